#pragma once
// What the player record and the choice statistics read of the reader. The episode reader
// implements it and hands itself to PlayerManager::SetReader and PlayerChoiceManager::SetReader
// (or the scene wires it); the managers never include the reader itself.
//
// Per-book values come in pairs like the reader's own fields: the *Vlm ones belong to the first
// book ("Velmora"), the *Zql ones to the second.

#include <string_view>
#include <utility>
#include <vector>

#include "core/books.h"
#include "story/story_records.h"

namespace ink {

class ReaderProgress : public ReaderChapterState {
 public:
  // The loaded book's short id (its storyID); empty while no book is loaded.
  virtual std::string_view LoadedStoryKey() const = 0;
  virtual int CurrentElementVlm() const = 0;
  virtual int CurrentElementZql() const = 0;
  // Number of elements of the episode being read; 0 while none is loaded.
  virtual int CurrentEpisodeElementCount() const = 0;
  // The reader's character records of each book (characterList, characterListZql).
  virtual const std::vector<CharacterJSON>& CharacterListVlm() const = 0;
  virtual const std::vector<CharacterJSON>& CharacterListZql() const = 0;
  // The loaded book's character file as parsed (before the player changed anything).
  virtual const std::vector<CharacterJSON>& LoadedBookCharacters() const = 0;
  // The story flags granted so far.
  virtual const std::vector<int>& Sets() const = 0;
  // The meter totals, meter id to value, in the reader's table order.
  virtual std::vector<std::pair<int, int>> PointsTable() const = 0;
  virtual int CurrentBCKGVlm() const = 0;
  virtual int CurrentBCKGZql() const = 0;

  bool IsFirstBook() const { return CurrentStoryId() == kFirstBookTitle; }
  int CurrentElementOfCurrentBook() const {
    return IsFirstBook() ? CurrentElementVlm() : CurrentElementZql();
  }
};

}  // namespace ink
