#include <gtest/gtest.h>

#include <regex>

#include "authoring/decompiler.h"
#include "authoring/diagnostic_codes.h"
#include "authoring/graph.h"
#include "authoring/script_test_support.h"
#include "authoring/stats.h"

namespace ink::script {
namespace {

// Compiles one script and returns its JSON text. A function with a return value cannot use the
// fatal ASSERT macros, so a failed compile is only recorded and the text of whatever was compiled
// still goes back to the caller.
std::string CompileText(const std::string& script, const Book& book, const std::string& file) {
  CompiledEpisode ep;
  Diagnostics diags;
  EXPECT_TRUE(CompileEpisode(script, file, book, ep, diags));
  // A warning fails the test just as an error does, so a round trip must be free of diagnostics as
  // well as equal in bytes.
  for (const auto& d : diags.Items()) ADD_FAILURE() << FormatDiagnostic(d) << "\n" << script;
  return EpisodeToJsonText(ep.episode);
}

TEST(ScriptRoundTrip, SampleEpisodesCompileDecompileCompileByteForByte) {
  const Book book = test::SampleBook();
  for (const char* name : {"episode1.story", "episode2.story"}) {
    const std::string first = CompileText(test::ReadText(test::SamplePath(name)), book, name);
    JSON_Episode episode;
    ASSERT_TRUE(FromJsonText(first, episode));
    const std::string script = DecompileEpisode(episode, book, EpisodeNumberFromFileName(name));
    const std::string second = CompileText(script, book, "decompiled.story");
    EXPECT_EQ(first, second) << script;
    // Only this episode has the option looked for. The name is a const char*, so it is wrapped in
    // a string to compare characters rather than addresses.
    if (std::string(name) == "episode1.story") {
      // The compiler's guarded jumps come back as the options' own jumps.
      EXPECT_NE(script.find("* Hug her [set hugged_maya, emoji heart, love1 +2] -> hug_her\n"),
                std::string::npos)
          << script;
    }
  }
}

TEST(ScriptRoundTrip, WithoutTheBookAGeneratedBookGivesTheSameEpisode) {
  const Book book = test::SampleBook();
  const std::string first =
      CompileText(test::ReadText(test::SamplePath("episode1.story")), book, "episode1.story");
  JSON_Episode episode;
  ASSERT_TRUE(FromJsonText(first, episode));
  // The exported cast serves twice: the generated book is written from it, and the parsed form of
  // that book must export an equal one.
  const JSON_Characters characters = book.CharacterFile();
  const std::string bookText = BookTextFromCharacters(characters, book.art, 5);
  Book generated;
  Diagnostics diags;
  ParseBook(bookText, "generated.book", generated, diags);
  ASSERT_FALSE(diags.HasErrors()) << bookText;
  EXPECT_EQ(generated.CharacterFile(), characters);
  // The script uses the generated book's names, so the same book has to compile it again.
  const std::string script = DecompileEpisode(episode, generated, 1);
  EXPECT_EQ(CompileText(script, generated, "x.story"), first) << script;
}

// The two books' episodes decompiled without their book: the book decompile writes names the
// love interest whose gender the player picks where the episode shows it (episode 1 always
// does), every label has a name rather than an element number, and the episode compiles back
// to the same bytes.
TEST(ScriptRoundTrip, TheBooksEpisodesWithoutTheirBook) {
  const std::filesystem::path books = std::filesystem::path(INKVALE_SOURCE_DIR) / "books";
  for (const char* name : {"velmora", "zenquil"}) {
    Book book;
    Diagnostics bookDiags;
    ParseBook(test::ReadText(books / name / (std::string(name) + ".book")), name, book, bookDiags);
    ASSERT_FALSE(bookDiags.HasErrors()) << name;
    for (int n = 1; n <= 5; ++n) {
      const std::string file = "episode" + std::to_string(n) + ".story";
      // CompileText is told the file but not the book, so the trace adds both to failures recorded
      // inside it.
      SCOPED_TRACE(std::string(name) + " " + file);
      const std::string first = CompileText(test::ReadText(books / name / file), book, file);
      JSON_Episode episode;
      ASSERT_TRUE(FromJsonText(first, episode));
      // The third argument is the number of emojis the book has. The fourth lets the writer read
      // the episode too, which the test above leaves out.
      const std::string bookText = BookTextFromCharacters(
          book.CharacterFile(), book.art, static_cast<int>(book.emojis.size()), &episode);
      Book made;
      Diagnostics diags;
      ParseBook(bookText, "made.book", made, diags);
      ASSERT_FALSE(diags.HasErrors()) << bookText;
      // The cast keeps its proportions through the made book.
      const auto theirs = book.CharacterFile().characters;
      const auto ours = made.CharacterFile().characters;
      // The loop indexes both lists with one counter, so a shorter list must stop the test before
      // it is read past its end.
      ASSERT_EQ(ours.size(), theirs.size());
      for (size_t i = 0; i < ours.size(); ++i) {
        EXPECT_EQ(ours[i].height, theirs[i].height) << theirs[i].name;
        EXPECT_EQ(ours[i].build, theirs[i].build) << theirs[i].name;
      }
      // Episode 1 must lead to the right character. A later episode may leave the made book
      // without a multigender line, but if there is one, it must name the same character.
      if (n == 1 || made.multigenderLoc.line > 0) {
        EXPECT_EQ(made.constants.multigenderChar, book.constants.multigenderChar) << bookText;
      }
      const std::string script = DecompileEpisode(episode, made, n);
      // Matches a label line made of e and digits only: "== e12 ==" fails the test, "== end =="
      // does not. The group at the front covers the first line as well as later ones.
      EXPECT_FALSE(std::regex_search(script, std::regex("(^|\n)== e[0-9]+ =="))) << script;
      EXPECT_EQ(CompileText(script, made, "made.story"), first) << script;
    }
  }
}

// Content made elsewhere need not look like the compiler's own output; every field still
// comes back.
TEST(ScriptRoundTrip, ForeignElementFilesComeBackExactly) {
  const Book book = test::SampleBook();
  const char* const kForeign = R"({"elements":[
{"nodeID":7,"type":1,"subtype":2,"character":1,"emotion":3,"content":"","prices":[0,0],"choices":["a","b"],"varsID":[6],"varsChoice":[5],"varsValue":[1],"emojis":[-1,-1],"sets":[0,0],"target":3},
{"nodeID":9,"type":15,"choices":["odd"],"content":"  padded  ","target":1},
{"type":2,"assets":[61001,61002],"valueint":[4],"conditions":[57,1],"target":0},
{"type":1,"subtype":9,"character":42,"emotion":77,"content":"* not an option\n[x] -> y","istimecave":1,"target":99},
{"type":7,"conditions":[101],"target":0},
{"type":7,"conditions":[101],"target":2},
{"type":4,"character":-1,"subtype":3,"assets":[1,2],"choices":["x","y","z"],"greenchoice":2},
{"type":13,"subtype":5,"sets":[1,2,3]},
{"type":0},
{"nodeID":2147483647,"type":8},
{"type":99,"salecopy":"s"},
{"type":3,"choices":["go -> there","[tag]"," padded ","end]","back\\slash","\"\""],"assets":[62001]},
{"type":1,"character":0,"content":"MAYA: not a speaker","choices":["a","b"],"emojis":[0,-1,2]}
]})";
  JSON_Episode episode;
  ASSERT_TRUE(FromJsonText(kForeign, episode));
  const std::string script = DecompileEpisode(episode, book);
  // The expected text is the parsed episode written out again, not kForeign itself, whose layout
  // and omitted fields are its own.
  EXPECT_EQ(CompileText(script, book, "foreign.story"), EpisodeToJsonText(episode)) << script;
}

TEST(EpisodeGraph, ShowsLabelsChoicesAndConditions) {
  const Book book = test::SampleBook();
  CompiledEpisode ep;
  Diagnostics diags;
  ASSERT_TRUE(CompileEpisode(test::ReadText(test::SamplePath("episode1.story")), "episode1.story",
                             book, ep, diags));
  const std::string dot = EpisodeGraphDot(ep, book, "Episode 1");
  // rfind with position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(dot.rfind("digraph episode {", 0), 0u);
  EXPECT_NE(dot.find("label=\"Episode 1\""), std::string::npos);
  // The DOT text holds a backslash and an n here, which Graphviz turns into a line break inside
  // the label.
  EXPECT_NE(dot.find("== hug ==\\n"), std::string::npos);
  EXPECT_NE(dot.find("label=\" Hug her\""), std::string::npos);
  EXPECT_NE(dot.find("Take the tour [20 diamonds]"), std::string::npos);
  EXPECT_NE(dot.find("if hugged_maya"), std::string::npos);
  EXPECT_NE(dot.find("not hugged_maya"), std::string::npos);
  EXPECT_NE(dot.find("dashed"), std::string::npos);
  // The compiler's jump steps are drawn as the options' edges, not as boxes.
  EXPECT_EQ(dot.find("goto"), std::string::npos);
}

TEST(EpisodeStats, CountsKindsWordsAndOptions) {
  JSON_Episode episode;
  ASSERT_TRUE(FromJsonText(R"({"elements":[{"type":1,"content":"one two  three",)"
                           R"("choices":["four five","six"]},{"type":0},{"type":9}]})",
                           episode));
  const EpisodeStats s = ComputeStats(episode);
  EXPECT_EQ(s.elements, 3);
  EXPECT_EQ(s.perType.at(1), 1);
  EXPECT_EQ(s.perType.at(9), 1);
  // Three words of content, where the double space adds none, plus "four five" and "six" from the
  // choices: 3 + 2 + 1 = 6.
  EXPECT_EQ(s.words, 6);
  EXPECT_EQ(s.options, 2);
  EXPECT_EQ(s.choicePoints, 1);
  // Reading time is the 6 words at the reading speed plus one pause for the single choice point,
  // not one for each of its two options.
  EXPECT_NEAR(s.readingMinutes, 6 / kWordsPerMinute + kSecondsPerChoice / 60.0, 1e-9);
  const std::string text = FormatStats(s, "ep");
  EXPECT_NE(text.find("conversation"), std::string::npos);
  EXPECT_NE(text.find("words         6"), std::string::npos);
}

// Every kind that ends an episode is drawn as an ending; a chapter that ends on its rewards has
// no "target outside the episode".
TEST(EpisodeGraph, AnEpisodeEndingOnItsRewardsIsAnEnding) {
  const Book book = test::SampleBook();
  Diagnostics diags;
  const auto ep = test::CompileAndCheck("MAYA: Bye.\nrewards\n", book, diags);
  ASSERT_FALSE(diags.HasErrors());
  const std::string dot = EpisodeGraphDot(ep, book, "t");
  EXPECT_EQ(dot.find("outside the episode"), std::string::npos) << dot;
  // The ending is recognised by its fill colour, so a new colour in the graph writer needs the
  // same change here.
  EXPECT_NE(dot.find("fillcolor=\"#dcefdc\""), std::string::npos) << dot;
}

// Text the language cannot hold (a NUL from an escaped "\u0000") still gives its element, and
// compiling the script says what is wrong there instead of losing the element.
TEST(ScriptRoundTrip, AnElementNoStatementCanHoldIsStillWritten) {
  const Book book = test::SampleBook();
  JSON_Episode episode;
  ASSERT_TRUE(FromJsonText(
      R"({"elements":[{"type":1,"subtype":2,"character":1,"content":"a\u0000b"},{"type":9}]})",
      episode));
  const std::string script = DecompileEpisode(episode, book, 1);
  EXPECT_NE(script.find("element 1\n"), std::string::npos) << script;
  Diagnostics diags;
  CompiledEpisode back;
  EXPECT_FALSE(CompileEpisode(script, "x.story", book, back, diags));
  bool nul = false;
  // Other diagnostics may come with it, so the list is searched for the code instead of comparing
  // a single entry.
  for (const auto& d : diags.Items()) nul = nul || d.code == code::kNulByte;
  EXPECT_TRUE(nul) << script;
  // back() on an empty vector is undefined, hence the fatal check. The element after the broken
  // one must still be there although the compile failed.
  ASSERT_FALSE(back.episode.elements.empty());
  EXPECT_EQ(back.episode.elements.back().type, ToInt(ElementType::next));
}

}  // namespace
}  // namespace ink::script
