// One option reader for every inkvale-story command.
#include "authoring/arguments.h"

#include <gtest/gtest.h>

#include <sstream>

#include "authoring/commands.h"

namespace ink::script {
namespace {

const KnownOptions kKnown{
    .valued = {"book", "out"}, .repeatable = {"episode"}, .switches = {"quiet"}};

// Parsing starts at index 1, past the command name. The line mixes the spellings on purpose: "-o"
// stands for "--out", a value may follow a space or "=", and everything after "--" is positional,
// which is how "-dash.story" gets through despite its dash. Repeated episodes keep their order.
TEST(Arguments, ReadsValuesSwitchesAndPositionals) {
  const Arguments a =
      ParseArguments({"cmd", "--book", "b.book", "x.story", "-o", "dir", "--episode=1.json",
                      "--episode", "2.json", "--quiet", "--", "-dash.story"},
                     1, kKnown);
  EXPECT_EQ(a.problem, "");
  EXPECT_FALSE(a.help);
  EXPECT_EQ(a.Get("book"), "b.book");
  EXPECT_EQ(a.Get("out"), "dir");
  EXPECT_EQ(a.All("episode"), (std::vector<std::string>{"1.json", "2.json"}));
  EXPECT_TRUE(a.Has("quiet"));
  EXPECT_FALSE(a.Has("missing"));
  EXPECT_EQ(a.Get("missing"), "");
  EXPECT_EQ(a.ValueOr("missing", "fallback"), "fallback");
  EXPECT_EQ(a.positional, (std::vector<std::string>{"x.story", "-dash.story"}));
}

TEST(Arguments, UsageProblemsAreNamed) {
  struct Case {
    std::vector<std::string> args;
    const char* problem;
  };
  // The double "--book" uses both spellings, so a duplicate has to be noticed across them.
  // "--quiet=yes" is refused because a switch cannot carry a value.
  const Case cases[] = {
      {{"cmd", "--bogus"}, "unknown option --bogus"},
      {{"cmd", "-x"}, "unknown option -x"},
      {{"cmd", "--book"}, "--book needs a value"},
      {{"cmd", "--book", "a", "--book=b"}, "--book is given twice"},
      {{"cmd", "--quiet=yes"}, "--quiet takes no value"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseArguments(c.args, 1, kKnown).problem, c.problem) << c.problem;
  }
  // Asking for help does not stop the remaining options from being read: "--book" is still known,
  // so Require complains about "--out" alone.
  Arguments a = ParseArguments({"cmd", "-h", "--book", "x"}, 1, kKnown);
  EXPECT_TRUE(a.help);
  EXPECT_FALSE(a.Require({"book", "out"}));
  EXPECT_EQ(a.problem, "--out is required");
}

// Every command, pack included, is reached the same way and reads its options the same way.
TEST(Arguments, EveryCommandSharesTheReader) {
  for (const char* command : {"compile", "check", "graph", "decompile", "stats", "pack"}) {
    std::ostringstream out, err;
    EXPECT_TRUE(IsStoryCommand(command)) << command;
    // Help is a success: exit code 0, with the usage text on the output stream and not the error
    // stream.
    EXPECT_EQ(RunStoryCommand({command, "--help"}, out, err), 0) << command;
    EXPECT_NE(out.str().find(std::string("inkvale-story ") + command), std::string::npos)
        << command;
    std::ostringstream out2, err2;
    // "--out" takes one value and is not repeatable, so giving it twice must fail with code 2 and
    // name the option, whichever command is run.
    const std::vector<std::string> twice = {command, "inspect", "--out", "a", "--out", "b"};
    EXPECT_EQ(RunStoryCommand(twice, out2, err2), 2) << command;
    EXPECT_NE(err2.str().find("--out"), std::string::npos) << command << ": " << err2.str();
  }
}

TEST(Arguments, PackRefusesWhatItCannotPack) {
  struct Case {
    std::vector<std::string> args;
    const char* says;
  };
  // Each row gets one step further than the last: no kind, an unknown kind, a known kind without
  // its required option, and a complete command with one argument too many.
  const Case cases[] = {
      {{"pack"}, "say what to pack"},
      {{"pack", "bogus", "--out", "x"}, "unknown kind \"bogus\""},
      {{"pack", "menu", "--out", "x"}, "--catalogue is required"},
      {{"pack", "menu", "--catalogue", "c", "--out", "x", "stray"}, "unexpected argument"},
  };
  for (const Case& c : cases) {
    std::ostringstream out, err;
    EXPECT_EQ(RunStoryCommand(c.args, out, err), 2) << c.says;
    EXPECT_NE(err.str().find(c.says), std::string::npos) << err.str();
  }
}

}  // namespace
}  // namespace ink::script
