// Whatever an author's file holds, the tools report problems and never crash.
#include <gtest/gtest.h>

#include <random>

#include "authoring/script_test_support.h"

namespace ink::script {
namespace {

using test::ThroughEveryTool;

// Damage often leaves a script that is still valid (a changed letter inside a line of text), so
// not every damaged script has a diagnostic. What must hold: either the compiler reports an
// error, or what it compiled is an episode the tools carry exactly (decompiled and compiled
// again, it is the same file).
TEST(ScriptRobustness, DamagedScriptsGetAnErrorOrCompileToAnEpisodeThatComesBack) {
  const Book book = test::SampleBook();
  const std::string script = test::ReadText(test::SamplePath("episode1.story"));
  std::mt19937 rng(7);
  const std::string noise = "*@#:()[]->=\\\" \n\tifend0123456789MAYAx\xC3\xA9\xFF";
  int withErrors = 0, clean = 0;
  for (int round = 0; round < 400; ++round) {
    std::string s = script.substr(0, rng() % (script.size() + 1));
    for (int k = 0; k < 12; ++k) {
      if (s.empty()) break;
      s[rng() % s.size()] = noise[rng() % noise.size()];
    }
    ThroughEveryTool(s, book);
    Diagnostics diags;
    CompiledEpisode ep;
    if (!CompileEpisode(s, "x.story", book, ep, diags)) {
      ++withErrors;
      continue;
    }
    ++clean;
    const std::string decompiled = DecompileEpisode(ep.episode, book, ep.episodeNumber);
    Diagnostics again;
    CompiledEpisode back;
    ASSERT_TRUE(CompileEpisode(decompiled, "back.story", book, back, again))
        << "round " << round << "\n"
        << s << "\n---\n"
        << decompiled;
    ASSERT_EQ(EpisodeToJsonText(back.episode), EpisodeToJsonText(ep.episode))
        << "round " << round << "\n"
        << s << "\n---\n"
        << decompiled;
  }
  // The damage is real: both outcomes occur.
  EXPECT_GT(withErrors, 0);
  EXPECT_GT(clean, 0);
}

// A damaged book may still be a valid book; this checks that neither it nor a script against it
// can crash any tool.
TEST(ScriptRobustness, DamagedBooksGoThroughEveryToolWithoutCrashing) {
  const std::string script = test::ReadText(test::SamplePath("episode1.story"));
  const std::string bookText = test::ReadText(test::SamplePath("sample.book"));
  std::mt19937 rng(7);
  const std::string noise = "*@#:()[]->=\\\" \n\tifend0123456789MAYAx\xC3\xA9\xFF";
  for (int round = 0; round < 400; ++round) {
    std::string b = bookText;
    for (int k = 0; k < 8; ++k) b[rng() % b.size()] = noise[rng() % noise.size()];
    Book damaged;
    Diagnostics diags;
    ParseBook(b, "b.book", damaged, diags);
    CheckBook(damaged, diags);
    ThroughEveryTool(script, damaged);
  }
}

TEST(ScriptRobustness, ExtremeValuesAreReportedOrCarried) {
  const Book book = test::SampleBook();
  for (const char* s : {
           "if a: if a: if a: if a: if a: if a: if a: if a: if a: if a: MAYA: deep\n",
           "episode 2147483647\nMAYA: x\n  * a -> l\n  * b\n== l ==\nnext episode\n",
           "background 2147483647\nchange MAYA fronthair 2147483647\nchange MAYA body "
           "-2147483648\n",
           "MAYA: x\n  @target -2147483648\nnext episode\n",
           "element -5\n  @valueint 1,,,2\n  @emojis -7\n  @varsID 1\n",
           "* \n@\n==\n->\n(\n(:\nMAYA (\nMAYA ():\nif\nend end\n",
       }) {
    ThroughEveryTool(s, book);
  }
  std::string deep;
  for (int i = 0; i < 5000; ++i) deep += "if took_key\n";
  ThroughEveryTool(deep + "MAYA: x\n", book);
  std::string guarded;
  for (int i = 0; i < 5000; ++i) guarded += "if took_key: ";
  ThroughEveryTool(guarded + "MAYA: x\n", book);

  Book b;
  Diagnostics diags;
  ParseBook(
      "art: -2147483648..2147483647\nart: 2147483647..2147483647\n"
      "character A\n  look: fronthair 2147483647, body -2147483648\n",
      "b.book", b, diags);
  CheckBook(b, diags);
  EXPECT_TRUE(diags.HasErrors());
}

}  // namespace
}  // namespace ink::script
