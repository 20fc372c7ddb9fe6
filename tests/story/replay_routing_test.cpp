// Option jumps of compiled episodes read through the real reader: a replay with the other option
// and the other book's first episode must not follow a jump taken before. The sample book is
// compiled by the real tool; its first question is "Hug her" (jumps on its own flag), "Tease
// her" (falls through to "Still the joker, I see.") and "Walk past" (jumps on a compiler flag).

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/books.h"
#include "platform/json_record.h"
#include "story/reader_rig.h"
#include "support/test_paths.h"

namespace ink::test {
namespace {

namespace fs = std::filesystem;

const std::string kTool = std::string(INKVALE_BINARY_DIR) + "/inkvale-story";
const std::string kBook = std::string(INKVALE_FIXTURES_DIR) + "/sample_book";
constexpr char kTease[] = "Still the joker, I see.";
constexpr char kCold[] = "...Right. Nice to see you too.";
constexpr int kTeaseOption = 1, kWalkPastOption = 2;

std::string ReadText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

struct CompiledEpisode {
  std::vector<JSON_Episode_Element> elements;
  std::vector<CharacterJSON> characters;
  int question = -1;  // index of "#SMPPlayer_name#! You made it!"
};

// Compiles the sample book's episode 1 with this book file into dir; failures are test failures.
CompiledEpisode CompileEpisodeOne(const fs::path& book, const fs::path& dir) {
  CompiledEpisode out;
  const fs::path log = dir / "compile.log";
  const std::string cmd = kTool + " compile --book " + book.string() + " -o " + dir.string() + " " +
                          kBook + "/episode1.story >" + log.string() + " 2>&1";
  EXPECT_EQ(std::system(cmd.c_str()), 0) << ReadText(log);
  JSON_Episode episode;
  JSON_Characters characters;
  std::string why;
  EXPECT_TRUE(FromJsonText(ReadText(dir / "episode1.episode.json"), episode, &why)) << why;
  EXPECT_TRUE(FromJsonText(ReadText(dir / "characters.json"), characters, &why)) << why;
  out.elements = std::move(episode.elements);
  out.characters = std::move(characters.characters);
  for (size_t k = 0; k < out.elements.size(); ++k)
    if (out.elements[k].content == "#SMPPlayer_name#! You made it!") out.question = int(k);
  EXPECT_GE(out.question, 0);
  return out;
}

// What the reader shows after the player answers the question with this option.
std::string AnswerTheQuestion(ReaderRig& rig, const CompiledEpisode& ep, int option) {
  rig.PlayFrom(ep.question);
  EXPECT_EQ(rig.reader->wait(), ReaderWait::Options);
  rig.reader->StartReturnValue(option, false);
  // The jump steps pass on their own; reading stops at the next line.
  const JSON_Episode_Element* e = nullptr;
  rig.h.RunUntil(
      [&] {
        e = rig.reader->ElementAt(rig.Index());
        return rig.Index() != ep.question && e && !e->content.value_or("").empty();
      },
      3.0);
  return e ? e->content.value_or("") : "<no element at " + std::to_string(rig.Index()) + ">";
}

TEST(ReplayRouting, ReplayWithTheOtherOptionLeavesTheFirstPlaysJumpBehind) {
  TempDir dir;
  const CompiledEpisode ep = CompileEpisodeOne(kBook + "/sample.book", dir.path());
  ASSERT_GE(ep.question, 0);
  ReaderRig rig;
  rig.reader->currentChapterVlm = 1;
  rig.Load(ep.elements, ep.characters);
  EXPECT_EQ(AnswerTheQuestion(rig, ep, kWalkPastOption), kCold);

  // The chapter statistics' replay: the same chapter starts again, its flags shifted away.
  rig.reader->StartNewEpisode();
  rig.h.RunFor(1.0);
  EXPECT_EQ(rig.reader->currentChapterVlm, 1);
  const auto& sets = rig.reader->sets;
  const int walkPast = ep.elements[size_t(ep.question)].sets.at(kWalkPastOption);
  EXPECT_EQ(std::count(sets.begin(), sets.end(), walkPast), 0);
  EXPECT_EQ(std::count(sets.begin(), sets.end(), walkPast + 10000), 1);
  // The replay fetched the packed first episode; this test's compiled one is read again.
  rig.Load(ep.elements, ep.characters);
  EXPECT_EQ(AnswerTheQuestion(rig, ep, kTeaseOption), kTease);
}

TEST(ReplayRouting, OtherBooksFirstEpisodeDoesNotFollowAJumpTakenInTheFirstBook) {
  TempDir dirA, dirB;
  const CompiledEpisode a = CompileEpisodeOne(kBook + "/sample.book", dirA.path());
  // The second book: the same book with its own jump flags.
  const fs::path bookB = dirB.path() / "sample.book";
  {
    std::ofstream out(bookB, std::ios::binary);
    out << ReadText(kBook + "/sample.book") << "\njump flags: 8000..8999\n";
  }
  const CompiledEpisode b = CompileEpisodeOne(bookB, dirB.path());
  ASSERT_GE(a.question, 0);
  ASSERT_GE(b.question, 0);
  // The two books' "Walk past" jumps on different flags.
  const auto& flagsA = a.elements[size_t(a.question)].sets;
  const auto& flagsB = b.elements[size_t(b.question)].sets;
  ASSERT_EQ(flagsA.size(), 3u);
  ASSERT_EQ(flagsB.size(), 3u);
  EXPECT_NE(flagsA[kWalkPastOption], flagsB[kWalkPastOption]);

  ReaderRig rig;
  rig.reader->currentChapterVlm = 1;
  rig.Load(a.elements, a.characters);
  EXPECT_EQ(AnswerTheQuestion(rig, a, kWalkPastOption), kCold);

  // The second book's first episode in the same reader: the story flags are shared.
  rig.reader->CurrentStoryId = std::string(kSecondBookTitle);
  rig.reader->currentChapterZql = 1;
  rig.Load(b.elements, b.characters);
  EXPECT_NE(std::find(rig.reader->sets.begin(), rig.reader->sets.end(), flagsA[kWalkPastOption]),
            rig.reader->sets.end());
  EXPECT_EQ(AnswerTheQuestion(rig, b, kTeaseOption), kTease);
}

}  // namespace
}  // namespace ink::test
