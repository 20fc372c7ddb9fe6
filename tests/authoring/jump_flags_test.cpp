// Option jumps route through flags; the flags the compiler gives them must be ones the
// episode-end shift moves out of the way, apart from the game's own and the book's, and apart
// between the two books.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "authoring/script_test_support.h"

namespace ink::script {
namespace {

// The episode-end shift: every flag of 9999 or less moves up by chapter × 10000.
void ShiftAtEpisodeStart(std::vector<int>& sets, int chapter) {
  for (int& f : sets) {
    if (f <= kLastShiftedFlag) f += chapter * 10000;
  }
}

bool AllSet(const std::vector<int>& conditions, const std::vector<int>& sets) {
  return std::all_of(conditions.begin(), conditions.end(),
                     [&](int c) { return std::find(sets.begin(), sets.end(), c) != sets.end(); });
}

// Takes option k of element p the way the reader does (grants its flag, goes to the target and
// through the jump steps after it) and returns where reading goes on.
int Answer(const CompiledEpisode& ep, int p, int k, std::vector<int>& sets) {
  const auto& els = ep.episode.elements;
  if (k < static_cast<int>(els[p].sets.size()) && els[p].sets[k] != 0) {
    sets.push_back(els[p].sets[k]);
  }
  int i = els[p].target;
  while (i < static_cast<int>(els.size()) && ep.sources[i].generated) {
    if (AllSet(els[i].conditions, sets)) return els[i].target;
    ++i;
  }
  return i;
}

// Flags the compiler numbered itself: tested by a jump step, granted by an option with no
// [set ...] of its own in the script.
std::set<int> CompilerJumpFlags(const CompiledEpisode& ep, const Book& book) {
  std::set<int> out;
  for (size_t i = 0; i < ep.episode.elements.size(); ++i) {
    if (!ep.sources[i].generated || ep.episode.elements[i].conditions.empty()) continue;
    const int f = ep.episode.elements[i].conditions.back();
    if (!book.flagNames.count(f)) out.insert(f);
  }
  return out;
}

int ElementWithText(const CompiledEpisode& ep, std::string_view start) {
  for (size_t i = 0; i < ep.episode.elements.size(); ++i) {
    const auto& c = ep.episode.elements[i].content;
    if (c && c->rfind(start, 0) == 0) return static_cast<int>(i);
  }
  return -1;
}

TEST(JumpFlags, TheShiftClearsThemSoAReplayRoutesByTheNewAnswer) {
  const Book book = test::SampleBook();
  Diagnostics diags;
  const CompiledEpisode ep = test::CompileAndCheck(
      test::ReadText(test::SamplePath("episode1.story")), book, diags, "episode1.story");
  ASSERT_FALSE(diags.HasErrors());
  const int question = ElementWithText(ep, "#SMPPlayer_name#! You made it!");
  const int cold = ep.labels.at("cold");
  const int tease = ElementWithText(ep, "Still the joker");
  ASSERT_GE(question, 0);
  ASSERT_GE(tease, 0);

  std::vector<int> sets;
  EXPECT_EQ(Answer(ep, question, 2, sets), cold);   // "Walk past"
  ShiftAtEpisodeStart(sets, 1);                     // the replay of episode 1
  EXPECT_EQ(Answer(ep, question, 1, sets), tease);  // "Tease her" now goes where it says
  ShiftAtEpisodeStart(sets, 1);
  EXPECT_EQ(Answer(ep, question, 0, sets), ep.labels.at("hug"));

  // Every flag that routes a jump is one the shift moves and not one of the game's own.
  for (size_t i = 0; i < ep.episode.elements.size(); ++i) {
    if (!ep.sources[i].generated || ep.episode.elements[i].conditions.empty()) continue;
    const int f = ep.episode.elements[i].conditions.back();
    EXPECT_GE(f, kFirstStoryFlag) << i;
    EXPECT_LE(f, kLastShiftedFlag) << i;
  }
}

TEST(JumpFlags, EachEpisodeAndEachBookHasItsOwn) {
  const std::string bookText =
      "story: %\ncharacter PLAYER\n  key: %Player\ncharacter MAYA\n  key: %Maya\n"
      "flag met = 101\n";
  const auto bookFor = [&](std::string id, std::string range) {
    std::string text = bookText;
    for (size_t p; (p = text.find('%')) != std::string::npos;) text.replace(p, 1, id);
    if (!range.empty()) text += "jump flags: " + range + "\n";
    Book book;
    Diagnostics diags;
    ParseBook(text, id + ".book", book, diags);
    EXPECT_FALSE(diags.HasErrors());
    return book;
  };
  const Book velmora = bookFor("VLM", "8000..8999");
  const Book zenquil = bookFor("ZQL", "");  // the default range, 9000..9999
  std::set<int> seen;
  for (const Book* book : {&velmora, &zenquil}) {
    for (int episode = 1; episode <= kJumpFlagEpisodes; ++episode) {
      std::string script = "episode " + std::to_string(episode) + "\n";
      for (int q = 0; q < 3; ++q) {
        script += "MAYA: Which?\n  * A -> a" + std::to_string(q) + "\n  * B -> b" +
                  std::to_string(q) + "\n  * C [set met]\n== a" + std::to_string(q) +
                  " ==\nPLAYER: a\n== b" + std::to_string(q) + " ==\nPLAYER: b\n";
      }
      script += "next episode\n";
      Diagnostics diags;
      const CompiledEpisode ep = test::CompileAndCheck(script, *book, diags);
      ASSERT_FALSE(diags.HasErrors()) << episode;
      EXPECT_EQ(diags.WarningCount(), 0) << episode;
      const std::set<int> flags = CompilerJumpFlags(ep, *book);
      EXPECT_EQ(flags.size(), 6u);
      for (int f : flags) {
        EXPECT_TRUE(book->IsJumpFlag(f)) << f;
        EXPECT_FALSE(book->flagNames.count(f)) << f;
        EXPECT_TRUE(seen.insert(f).second) << "flag " << f << " is given twice";
      }
    }
  }
}

TEST(JumpFlags, AnEpisodeOutsideTheBookOrTooManyJumpsIsAnError) {
  Book book;
  Diagnostics diags;
  ParseBook("story: T\ncharacter PLAYER\n  key: TPlayer\njump flags: 9000..9009\n", "t.book", book,
            diags);
  ASSERT_FALSE(diags.HasErrors());
  // Two flags per episode: the third jumping option has none left.
  const std::string three = "MAYA: x\n  * a -> l\n  * b -> l\n  * c -> l\n== l ==\nnext episode\n";
  struct Case {
    std::string script;
    const char* message;
  };
  const Case cases[] = {
      {"episode 1\n" + three, "too many jumping options in one episode"},
      {"episode 6\nPLAYER: x\n  * a -> l\n  * b\n== l ==\nnext episode\n",
       "not episode 6; give the option [set FLAG]"},
  };
  for (const Case& c : cases) {
    Diagnostics d;
    CompiledEpisode ep;
    CompileEpisode(c.script, "t.story", book, ep, d);
    bool found = false;
    for (const auto& item : d.Items())
      found = found || item.message.find(c.message) != std::string::npos;
    EXPECT_TRUE(found) << c.message;
  }
}

}  // namespace
}  // namespace ink::script
