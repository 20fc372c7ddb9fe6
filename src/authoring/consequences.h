#pragma once
// What each option of a book changes: the flag it grants and where that flag is tested next,
// the meters it moves, its price, and how many elements it plays before the options meet
// again. A writer reads it to find options whose choice changes nothing later.

#include <string>
#include <vector>

#include "authoring/book.h"
#include "authoring/compiler.h"

namespace ink::script {

struct FlagTest {
  std::string file;
  int episode = 0;  // 0 when the episode number is unknown
  int line = 0;
};

struct MeterMove {
  int meter = 0;
  int value = 0;
};

struct OptionConsequences {
  std::string file;
  int episode = 0;
  int element = 0;  // index of the element that offers the option
  int option = 0;
  int line = 0;  // the option's line (the element's when the option has none)
  std::string text;
  int flag = 0;                   // 0 when the option grants none
  std::vector<FlagTest> tests;    // where the flag is tested, outside the option's own jump
  std::vector<MeterMove> meters;  // meter moves
  int price = 0;
  int ownElements = 0;  // elements played on this option's way before the options meet again
  int collects = -1;    // the collection piece this option keeps for good; -1 for none

  // Something later depends on the choice: a scene of its own, a flag tested further on, or a
  // piece kept in the collection.
  bool ChangesLater() const { return ownElements > 0 || !tests.empty() || collects >= 0; }
  // Only the points screen or the purse tell the options apart.
  bool OnlyMetersOrPrice() const { return !ChangesLater() && (!meters.empty() || price > 0); }
};

// Options of every element that offers a choice (wardrobe looks and the creator excepted:
// they dress a figure). Episodes are taken in the order given; flags an episode grants are
// looked for in the later ones under their carried number.
std::vector<OptionConsequences> ComputeConsequences(const std::vector<CompiledEpisode>& episodes);

// One line per option, a summary per episode and for the book.
std::string FormatConsequences(const std::vector<OptionConsequences>& options, const Book& book,
                               const std::string& title);

}  // namespace ink::script
