// The inkvale-story script commands, run the way the executable runs them.
#include "authoring/commands.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "story/story_records.h"
#include "support/test_paths.h"

namespace ink::script {
namespace {

namespace fs = std::filesystem;

// What one command run leaves behind. The tests below expect status 0 for success, 1 for problems
// in the content of the input, and 2 for a wrong command line or an input that cannot be read.
struct ToolRun {
  int status;
  std::string out;
  std::string err;
};

// Runs a command inside the test process. The arguments begin with the command name, without a
// program name, and both streams are captured, so messages can be searched as text.
ToolRun Tool(std::vector<std::string> args) {
  std::ostringstream out, err;
  const int status = RunStoryCommand(args, out, err);
  return {status, out.str(), err.str()};
}

// Reads in binary mode, so that comparisons see the exact bytes. A file that cannot be opened
// gives an empty string, so callers check the command's status or the file's existence first where
// that matters.
std::string Read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The temporary stream closes at the end of the statement, so the text is on disk before the next
// command reads it. An existing file is replaced, which lets a test reuse one path; the parent
// folder must already exist.
void Write(const fs::path& p, const std::string& text) {
  std::ofstream(p, std::ios::binary) << text;
}

// The three paths below are built from this one during static initialisation, which runs in the
// order of definition within a file, so it has to stay above them.
const fs::path kSample = ink::test::FixturePath("sample_book");
const std::string kBook = (kSample / "sample.book").string();
const std::string kEp1 = (kSample / "episode1.story").string();
const std::string kEp2 = (kSample / "episode2.story").string();

TEST(StoryCommands, EveryCommandHasHelp) {
  for (const char* c : {"compile", "check", "graph", "decompile", "stats"}) {
    const ToolRun r = Tool({c, "--help"});
    EXPECT_EQ(r.status, 0) << c;
    EXPECT_NE(r.out.find(std::string("usage: inkvale-story ") + c), std::string::npos) << c;
  }
  // pack is missing from the list above but must appear in the tool's general usage; the test of
  // the executable runs its help.
  EXPECT_NE(StoryToolUsage().find("pack"), std::string::npos);
  // An unknown command and an unknown option both count as wrong usage.
  EXPECT_EQ(Tool({"frobnicate"}).status, 2);
  EXPECT_EQ(Tool({"compile", "--bogus", kEp1}).status, 2);
}

TEST(StoryCommands, CompileWritesTheBundleInputsAndDecompileRoundTrips) {
  ink::test::TempDir tmp;
  const fs::path out = tmp.path() / "out";
  // The output folder does not exist yet, so compile has to create it. With -o each script gives a
  // file named after its stem, next to the two files of the book.
  ToolRun r = Tool({"compile", "--book", kBook, "-o", out.string(), kEp1, kEp2});
  ASSERT_EQ(r.status, 0) << r.err;
  for (const char* f :
       {"episode1.episode.json", "episode2.episode.json", "characters.json", "constants.json"}) {
    EXPECT_TRUE(fs::exists(out / f)) << f;
  }
  EpisodeInfo constants;
  ASSERT_TRUE(BookConstantsFromJsonText(Read(out / "constants.json"), constants));
  EXPECT_EQ(constants.storyID, "SMP");
  EXPECT_EQ(Read(out / "constants.json").find("episode_json"), std::string::npos);

  // Back to a script, with and without the book, and compiled again.
  const fs::path script = tmp.path() / "again" / "episode1.story";
  r = Tool({"decompile", "--book", kBook, "--episode", (out / "episode1.episode.json").string(),
            "--characters", (out / "characters.json").string(), "-o", script.string(),
            "--episode-number", "1"});
  ASSERT_EQ(r.status, 0) << r.err;
  const fs::path again = tmp.path() / "again.json";
  // --episode-out names a single file, unlike -o, which names a folder.
  r = Tool({"compile", "--book", kBook, script.string(), "--episode-out", again.string()});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Read(again), Read(out / "episode1.episode.json"));

  const fs::path book2 = tmp.path() / "made.book";
  const fs::path script2 = tmp.path() / "made.story";
  r = Tool({"decompile", "--episode", (out / "episode2.episode.json").string(), "--characters",
            (out / "characters.json").string(), "--book-out", book2.string(), "-o",
            script2.string()});
  ASSERT_EQ(r.status, 0) << r.err;
  const fs::path again2 = tmp.path() / "again2.json";
  const fs::path chars2 = tmp.path() / "chars2.json";
  r = Tool({"compile", "--book", book2.string(), script2.string(), "--episode-out", again2.string(),
            "--characters-out", chars2.string()});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Read(again2), Read(out / "episode2.episode.json"));
  // The cast must survive as well: character file to made book and back gives the same bytes.
  EXPECT_EQ(Read(chars2), Read(out / "characters.json"));
}

// Without the book, the book decompile writes knows what the episode shows of it: the script
// checks as the original did (meetings, placeholders, pronoun pairs, the episode number).
TEST(StoryCommands, DecompileWithoutTheBookChecksLikeTheOriginal) {
  ink::test::TempDir tmp;
  const fs::path out = tmp.path() / "out";
  ASSERT_EQ(Tool({"compile", "--book", kBook, "-o", out.string(), kEp1}).status, 0);
  const fs::path book = tmp.path() / "made.book";
  const fs::path script = tmp.path() / "made.story";
  // constants.json is not passed on, so the story, love ids and multigender lines expected below
  // have to come from the episode and the character file.
  ToolRun r = Tool({"decompile", "--episode", (out / "episode1.episode.json").string(),
                    "--characters", (out / "characters.json").string(), "--book-out", book.string(),
                    "-o", script.string()});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string bookText = Read(book);
  EXPECT_NE(bookText.find("story: SMP\n"), std::string::npos) << bookText;
  EXPECT_NE(bookText.find("love ids: KAI\n"), std::string::npos) << bookText;
  EXPECT_NE(bookText.find("multigender: KAI\n"), std::string::npos) << bookText;
  // made.story has no number in its name, so the script itself must state the episode.
  EXPECT_NE(Read(script).find("episode 1\n"), std::string::npos);
  r = Tool({"check", "--book", book.string(), script.string()});
  EXPECT_EQ(r.status, 0) << r.err;
  // Warnings leave the status at 0, so the text is searched too.
  EXPECT_EQ(r.err.find("placeholder"), std::string::npos) << r.err;
  const fs::path again = tmp.path() / "again.json";
  ASSERT_EQ(
      Tool({"compile", "--book", book.string(), script.string(), "--episode-out", again.string()})
          .status,
      0);
  EXPECT_EQ(Read(again), Read(out / "episode1.episode.json"));
}

// A flag of an earlier episode is written with that episode; the compiler writes its shifted
// number, check knows it as set there, and decompile writes it back by name.
TEST(StoryCommands, FlagsOfEarlierEpisodesAreWrittenWithTheirEpisode) {
  ink::test::TempDir tmp;
  const fs::path later = tmp.path() / "episode2.story";
  // The name before the dot says which episode owns the flag; this script is episode 2 and reads a
  // flag of episode 1.
  Write(later, "episode 2\nif ep1.hugged_maya: MAYA: You hugged me.\nnext episode\n");
  // Checking episode 1 in the same run supplies the option that sets the flag, so not even a
  // warning may appear.
  ToolRun r = Tool({"check", "--book", kBook, kEp1, later.string()});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err.find("warning"), std::string::npos) << r.err;
  // Alone, nothing sets it.
  r = Tool({"check", "--book", kBook, later.string()});
  EXPECT_NE(r.err.find("flag ep1.hugged_maya is tested here but no element sets it"),
            std::string::npos)
      << r.err;
  const fs::path out = tmp.path() / "e.json";
  r = Tool({"compile", "--book", kBook, later.string(), "--episode-out", out.string()});
  ASSERT_EQ(r.status, 0) << r.err;
  // 20101 is the number compiled for ep1.hugged_maya when read from episode 2.
  EXPECT_NE(Read(out).find("\"conditions\":[20101]"), std::string::npos) << Read(out);
  const fs::path characters = tmp.path() / "c.json";
  ASSERT_EQ(Tool({"compile", "--book", kBook, later.string(), "--episode-out",
                  (tmp.path() / "x.json").string(), "--characters-out", characters.string()})
                .status,
            0);
  // Without -o the script goes to standard output, so it is found in r.out.
  r = Tool({"decompile", "--book", kBook, "--episode", out.string(), "--characters",
            characters.string()});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("if ep1.hugged_maya"), std::string::npos) << r.out;
  // In episode 1 the flag is still hugged_maya.
  Write(later, "episode 1\nif ep1.hugged_maya: MAYA: Hm.\nnext episode\n");
  // The file is still called episode2.story, yet the message speaks of episode 1: the statement in
  // the script decides over the name.
  r = Tool({"check", "--book", kBook, later.string()});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("in episode 1 write 'hugged_maya'"), std::string::npos) << r.err;
}

// Checks of several files: a flag one episode grants counts in the others, even while that
// episode has an error (a line it lost must not turn into a warning in every file reading it).
TEST(StoryCommands, CheckOfSeveralFilesCountsEveryFilesFlags) {
  // One pair of scripts checked in a single run. Each string in reported must occur in the error
  // output, and none in notReported may.
  struct Case {
    const char* name;
    std::string first, second;  // episode1.story, episode2.story
    int status;
    std::vector<std::string> reported, notReported;
  };
  // The base pair: the first script grants took_key through an option, the second reads it as
  // ep1.took_key. The cases break one side at a time.
  const std::string ask = "MAYA: Go?\n  * Yes [set took_key]\n  * No\nnext episode\n";
  const std::string reads = "episode 2\nif ep1.took_key: MAYA: You took it.\nnext episode\n";
  const std::string neverSet = "flag ep1.took_key is tested here but no element sets it";
  const Case cases[] = {
      {"clean", ask, reads, 0, {}, {"warning"}},
      {"the granting line is skipped",
       "MAYA: Go?\n  * Yes caf\xE9 [set took_key]\n  * No\nnext episode\n",
       reads,
       1,
       {"episode1.story:2:12: error[IVS0211]"},
       {neverSet, "episode2.story"}},
      {"an error elsewhere in the granting file",
       "ODA: Hello.\n" + ask,
       reads,
       1,
       {"error[IVS0001]: unknown character 'ODA'"},
       {neverSet}},
      {"granted nowhere", "MAYA: Go?\n  * Yes\n  * No\nnext episode\n", reads, 0, {neverSet}, {}},
      {"an error in the reading file",
       ask,
       "episode 2\nif ep1.took_key: MAYA: You took it.\n-> nowhere\nnext episode\n",
       1,
       {"unknown label 'nowhere'"},
       {neverSet}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh folder for each case keeps one case's scripts away from the next.
    ink::test::TempDir tmp;
    const fs::path first = tmp.path() / "episode1.story";
    const fs::path second = tmp.path() / "episode2.story";
    Write(first, c.first);
    Write(second, c.second);
    const ToolRun r = Tool({"check", "--book", kBook, first.string(), second.string()});
    EXPECT_EQ(r.status, c.status) << r.err;
    for (const std::string& s : c.reported) EXPECT_NE(r.err.find(s), std::string::npos) << r.err;
    for (const std::string& s : c.notReported) EXPECT_EQ(r.err.find(s), std::string::npos) << r.err;
  }
}

TEST(StoryCommands, CheckReportsFileLineColumnAndFails) {
  ink::test::TempDir tmp;
  const fs::path bad = tmp.path() / "bad.story";
  Write(bad, "MAYA: hi\n-> nowhere\nMAYA (sms): last\n");
  ToolRun r = Tool({"check", "--book", kBook, bad.string()});
  EXPECT_EQ(r.status, 1);
  // The column points at the label and not at the arrow: in "-> nowhere" the name starts at column
  // 4.
  EXPECT_NE(r.err.find(bad.string() + ":2:4: error[IVS0002]: unknown label 'nowhere'"),
            std::string::npos)
      << r.err;
  // The wrong ending is found in the same run as the unknown label, so the first error does not
  // hide the second, and the summary counts 2.
  EXPECT_NE(r.err.find(":3:1: error[IVS0305]: the episode cannot end"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("2 errors"), std::string::npos) << r.err;
  // Nothing is written when there are errors.
  r = Tool({"compile", "--book", kBook, "-o", (tmp.path() / "o").string(), bad.string()});
  EXPECT_EQ(r.status, 1);
  // Not even the output folder may be created, so a failed compile leaves no trace that looks like
  // a result.
  EXPECT_FALSE(fs::exists(tmp.path() / "o"));

  r = Tool({"check", "--book", kBook, kEp1, kEp2});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err.find(": error:"), std::string::npos) << r.err;

  // A book that cannot be read gives status 2, unlike the status 1 of errors inside a script.
  r = Tool({"check", "--book", (tmp.path() / "missing.book").string(), kEp1});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("cannot read"), std::string::npos);
}

TEST(StoryCommands, AnArtFolderAddsImagesAndTheBookIsCheckedAlone) {
  ink::test::TempDir tmp;
  const fs::path script = tmp.path() / "e.story";
  Write(script, "background 69999\nnext episode\n");
  // The sample book alone does not know image 69999, so this first run has to fail for the later
  // success to mean something.
  EXPECT_EQ(Tool({"check", "--book", kBook, script.string()}).status, 1);
  fs::create_directory(tmp.path() / "art");
  // The files are empty: the image number is taken from the file name. cover.png has no number in
  // its name and must not disturb the check.
  Write(tmp.path() / "art" / "69999.png", "");
  Write(tmp.path() / "art" / "cover.png", "");
  ToolRun r =
      Tool({"check", "--book", kBook, "--art", (tmp.path() / "art").string(), script.string()});
  EXPECT_EQ(r.status, 0) << r.err;
  r = Tool({"check", "--book", kBook, "--art", (tmp.path() / "none").string(), script.string()});
  EXPECT_EQ(r.status, 2);

  const fs::path book = tmp.path() / "b.book";
  Write(book, "story: X\ncharacter P\n  name: P\nrange plot: 0..0\n");
  // No script is given, so the book is checked by itself. The faulty range stands on the fourth
  // line of the text written above.
  r = Tool({"check", "--book", book.string()});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(
      r.err.find(book.string() + ":4:1: error[IVS0505]: range plot: the maximum must be above 0"),
      std::string::npos)
      << r.err;
}

// The complete example of the language page is what authors copy first: it must check clean.
TEST(StoryCommands, TheDocumentedExampleChecksWithoutProblems) {
  const std::string doc = Read(fs::path(INKVALE_SOURCE_DIR) / "docs" / "story-language.md");
  ink::test::TempDir tmp;
  std::vector<std::string> files;
  for (const char* name : {"harbour.book", "episode1.story"}) {
    // The page must keep this exact form: the file name in backticks, a colon, an empty line and a
    // plain fence. Another layout makes the search below fail.
    const std::string head = std::string("`") + name + "`:\n\n```\n";
    const size_t begin = doc.find(head);
    // If the heading is not found, begin is npos and the sum below would wrap round to a small
    // offset, so the test has to stop here.
    ASSERT_NE(begin, std::string::npos) << name;
    const size_t body = begin + head.size();
    // Searching from body skips the opening fence, so the first match is the closing one.
    const size_t end = doc.find("```", body);
    ASSERT_NE(end, std::string::npos) << name;
    Write(tmp.path() / name, doc.substr(body, end - body));
    // The order of the names in the loop matters: files[0] is passed as the book and files[1] as
    // the script.
    files.push_back((tmp.path() / name).string());
  }
  const ToolRun r = Tool({"check", "--book", files[0], files[1]});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err.find("warning"), std::string::npos) << r.err;
}

TEST(StoryCommands, TheBookNextToTheScriptIsFound) {
  // No --book is given; sample.book lies in the same folder as both scripts.
  const ToolRun r = Tool({"check", kEp1, kEp2});
  EXPECT_EQ(r.status, 0) << r.err;
}

TEST(StoryCommands, GraphWritesDotAndSvg) {
  ink::test::TempDir tmp;
  ToolRun r = Tool({"graph", "--book", kBook, kEp1});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.rfind("digraph", 0), 0u);
  const fs::path dot = tmp.path() / "g.dot";
  ASSERT_EQ(Tool({"graph", "--book", kBook, kEp1, "-o", dot.string()}).status, 0);
  // r still holds the first run, so this compares the file with what the same command printed to
  // standard output.
  EXPECT_EQ(Read(dot), r.out);
  // Rendering needs Graphviz's dot program. The skip leaves the test at this point, so checks of
  // plain DOT output belong above it, where they run on machines without Graphviz too.
  if (std::system("command -v dot >/dev/null 2>&1") != 0) GTEST_SKIP() << "Graphviz not installed";
  const fs::path svg = tmp.path() / "g.svg";
  r = Tool({"graph", "--book", kBook, kEp1, "-o", svg.string()});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string text = Read(svg);
  EXPECT_NE(text.find("<svg"), std::string::npos);
  EXPECT_NE(text.find("Hug her"), std::string::npos);
  // The DOT text handed to Graphviz must not be left beside the picture.
  EXPECT_FALSE(fs::exists(svg.string() + ".dot.tmp"));
  // A PNG is a PNG, not DOT text under that name; other names are refused.
  const fs::path png = tmp.path() / "g.png";
  r = Tool({"graph", "--book", kBook, kEp1, "-o", png.string()});
  ASSERT_EQ(r.status, 0) << r.err;
  // A PNG file begins with byte 89 followed by the letters PNG, which DOT text cannot match.
  EXPECT_EQ(Read(png).rfind("\x89PNG", 0), 0u);
  r = Tool({"graph", "--book", kBook, kEp1, "-o", (tmp.path() / "g.txt").string()});
  EXPECT_EQ(r.status, 2);
  EXPECT_FALSE(fs::exists(tmp.path() / "g.txt"));
}

TEST(StoryCommands, StatsOfScriptsAndEpisodeFiles) {
  ToolRun r = Tool({"stats", "--book", kBook, kEp1, kEp2});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("total"), std::string::npos);
  EXPECT_NE(r.out.find("reading time"), std::string::npos);
  ink::test::TempDir tmp;
  const fs::path ep = tmp.path() / "e.json";
  // An episode file needs no book to be counted; "Hello there" gives the 2 words expected below.
  Write(ep, R"({"elements":[{"type":1,"content":"Hello there"}]})");
  r = Tool({"stats", "--episode", ep.string()});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("words         2"), std::string::npos) << r.out;
  // Broken JSON is a problem in the content, so the status is 1 and not 2.
  Write(ep, "{nope");
  EXPECT_EQ(Tool({"stats", "--episode", ep.string()}).status, 1);
}

// A writer sees the code, the line and a caret under the column; a file with many errors stops
// after a hundred of them.
TEST(StoryCommands, DiagnosticsShowTheLineAndStopAfterAHundredErrors) {
  ink::test::TempDir tmp;
  const fs::path bad = tmp.path() / "bad.story";
  Write(bad, "MAYA: Go?\n\t* Yes (price 5)\n  * No\nnext episode\n");
  ToolRun r = Tool({"check", "--book", kBook, bad.string()});
  EXPECT_EQ(r.status, 1);
  // The tab counts as one column: tab 1, star 2, space 3, "Yes" 4 to 6, space 7, bracket 8.
  EXPECT_NE(r.err.find(bad.string() + ":2:8: error[IVS0101]: option attributes go in square "
                                      "brackets"),
            std::string::npos)
      << r.err;
  // The excerpt is indented by two spaces, and the caret line repeats the tab before its six
  // spaces. The caret thus stays under the bracket whatever width a terminal gives a tab.
  EXPECT_NE(r.err.find("\n  \t* Yes (price 5)\n  \t      ^\n"), std::string::npos) << r.err;

  std::string many;
  // The names BOB0 to BOB149 give 150 separate errors, one on each line.
  for (int i = 0; i < 150; ++i) many += "BOB" + std::to_string(i) + ": hi\n";
  Write(bad, many + "next episode\n");
  r = Tool({"check", "--book", kBook, bad.string()});
  EXPECT_EQ(r.status, 1);
  size_t shown = 0;
  // Starting one character after the last match counts each message once.
  for (size_t p = r.err.find("unknown character 'BOB"); p != std::string::npos;
       p = r.err.find("unknown character 'BOB", p + 1)) {
    ++shown;
  }
  EXPECT_EQ(shown, 100u);
  // 150 errors less the 100 shown leaves 50 for the closing line.
  EXPECT_NE(r.err.find(bad.string() + ": 50 more errors"), std::string::npos) << r.err;
}

// Each diagnostic shows its own line, whatever ends the lines: a byte-order mark before the
// first, CRLF, and a last line with no end of line.
TEST(StoryCommands, DiagnosticsShowTheirOwnLineWithAnyLineEnds) {
  ink::test::TempDir tmp;
  const fs::path bad = tmp.path() / "ends.story";
  // The byte-order mark is a literal of its own because a hex escape takes in every hex digit that
  // follows: joined to BOB0, the last escape would swallow the B.
  Write(bad,
        "\xEF\xBB\xBF"
        "BOB0: first\r\nMAYA: fine\r\n  BOB1: middle\r\nnext episode\r\nBOB2: last");
  const ToolRun r = Tool({"check", "--book", kBook, bad.string()});
  EXPECT_EQ(r.status, 1);
  // The mark takes up no column, so the first name is at 1:1. BOB1 is at column 3 after its two
  // spaces, and the last line is reported although no line end follows it.
  for (const char* shown : {":1:1: error[IVS0001]: unknown character 'BOB0'",
                            ":3:3: error[IVS0001]: unknown character 'BOB1'",
                            ":5:1: error[IVS0001]: unknown character 'BOB2'"}) {
    EXPECT_NE(r.err.find(bad.string() + shown), std::string::npos) << shown << "\n" << r.err;
  }
  // Each excerpt has two spaces of its own before the source line, so BOB1 shows four.
  for (const char* excerpt :
       {"\n  BOB0: first\n  ^\n", "\n    BOB1: middle\n    ^\n", "\n  BOB2: last\n  ^\n"}) {
    EXPECT_NE(r.err.find(excerpt), std::string::npos) << excerpt << "\n" << r.err;
  }
  EXPECT_EQ(r.err.find('\r'), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("\xEF\xBB\xBF"), std::string::npos) << r.err;
}

// A duplicate label points back at its first definition on a note line, with that line shown.
TEST(StoryCommands, DuplicateLabelNotesTheFirstDefinition) {
  ink::test::TempDir tmp;
  const fs::path bad = tmp.path() / "twice.story";
  Write(bad, "== start ==\nMAYA: hi\n== start ==\nMAYA: again\nnext episode\n");
  ToolRun r = Tool({"check", "--book", kBook, bad.string()});
  EXPECT_EQ(r.status, 1);
  const size_t error = r.err.find(bad.string() + ":3:1: error[IVS0008]: label 'start'");
  const size_t note =
      r.err.find(bad.string() + ":1:1: note: 'start' is first defined here\n  == start ==\n  ^");
  EXPECT_NE(error, std::string::npos) << r.err;
  EXPECT_NE(note, std::string::npos) << r.err;
  // Both texts being present is not enough: the note has to follow the error it explains.
  EXPECT_LT(error, note) << r.err;
}

// Content made elsewhere may carry huge emoji ids and thousands of characters of one name: the
// book written for it stays small and is written in one pass over the characters.
TEST(StoryCommands, DecompileWritesABoundedBookForHostileFiles) {
  ink::test::TempDir tmp;
  const fs::path episode = tmp.path() / "e.json";
  const fs::path characters = tmp.path() / "c.json";
  const fs::path book = tmp.path() / "made.book";
  const fs::path script = tmp.path() / "made.story";
  struct Case {
    const char* name;
    std::string emojis;
    int characterCount;
    size_t bookBound;
  };
  // A book listing a name for every emoji id up to 2147483646 would run to gigabytes, so 4096
  // bytes shows that such ids are not filled in. The second limit allows 64 bytes for each of the
  // 100000 characters.
  const Case cases[] = {
      {"emoji ids near the largest int", "2147483646, 2147483647, -2147483648, 3", 1, 4096},
      {"one name, many characters", "0", 100000, 100000 * 64},
  };
  for (const Case& c : cases) {
    Write(episode,
          R"({"elements":[{"type":1,"subtype":2,"character":0,"content":"hi","choices":["a","b"],)"
          R"("emojis":[)" +
              c.emojis + R"(]},{"type":9}]})");
    std::string list = R"({"characters":[)";
    for (int i = 0; i < c.characterCount; ++i) {
      // The keys differ (Maya0, Maya1 and so on) while the name stays the same, so the names in
      // the book have to be made distinct by the writer.
      list +=
          std::string(i ? "," : "") + R"({"key":"Maya)" + std::to_string(i) + R"(","name":"Maya"})";
    }
    Write(characters, list + "]}");
    const ToolRun r =
        Tool({"decompile", "--episode", episode.string(), "--characters", characters.string(),
              "--book-out", book.string(), "-o", script.string()});
    ASSERT_EQ(r.status, 0) << c.name << ": " << r.err;
    EXPECT_LT(fs::file_size(book), c.bookBound) << c.name;
    const std::string text = Read(book);
    EXPECT_NE(text.find("character MAYA\n"), std::string::npos) << c.name;
    if (c.characterCount > 1) {
      // The first character keeps plain MAYA, and the number added to the last equals the count:
      // MAYA_100000. Trying suffixes from the start for each character would take about 5 billion
      // steps.
      EXPECT_NE(text.find("character MAYA_" + std::to_string(c.characterCount) + "\n"),
                std::string::npos)
          << c.name;
    }
    // The script compiles with the book it came with; ids the book cannot name are numbers.
    EXPECT_NE(Read(script).find("emoji"), std::string::npos) << c.name;
    const ToolRun again = Tool({"check", "--book", book.string(), script.string()});
    if (c.characterCount == 1) {
      EXPECT_EQ(again.status, 1) << c.name;
      EXPECT_NE(again.err.find("emoji 2147483646 does not exist"), std::string::npos) << again.err;
    } else {
      EXPECT_EQ(again.status, 0) << c.name << ": " << again.err;
    }
  }
}

// The executable itself, when the build made it.
TEST(StoryCommands, TheExecutableDispatchesCommands) {
  const fs::path exe = fs::path(INKVALE_BINARY_DIR) / "inkvale-story";
  // A build without the tool skips this test instead of failing it.
  if (!fs::exists(exe)) GTEST_SKIP() << "inkvale-story not built";
  // The quotes keep a path with spaces together as one word in the shell.
  const std::string base = "'" + exe.string() + "' ";
  // std::system returns a wait status rather than the exit code, so WEXITSTATUS takes the code out
  // of it.
  EXPECT_EQ(WEXITSTATUS(std::system((base + "--help >/dev/null").c_str())), 0);
  EXPECT_EQ(WEXITSTATUS(std::system((base + "check --help >/dev/null").c_str())), 0);
  EXPECT_EQ(WEXITSTATUS(std::system((base + "pack --help >/dev/null").c_str())), 0);
  EXPECT_EQ(
      WEXITSTATUS(std::system((base + "check '" + kEp1 + "' '" + kEp2 + "' 2>/dev/null").c_str())),
      0);
  EXPECT_NE(WEXITSTATUS(std::system((base + "nonsense 2>/dev/null").c_str())), 0);
}

}  // namespace
}  // namespace ink::script
