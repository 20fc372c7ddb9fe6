// inkvale --headless --autoplay plays whole episodes from files, ours and hand-written ones.

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <string>

#include <sys/wait.h>

#include "support/test_paths.h"

namespace ink::test {
namespace {

namespace fs = std::filesystem;

// Drives the built inkvale and inkvale-story binaries through the shell and judges them by exit
// status and printed text. The first test compiles the sample book, packs its first episode, and
// plays four inputs twice each with a fixed seed; the compile has to come first because the pack
// reads the JSON files it writes. The other two tests cover the failure exits: 1 when the episode
// data cannot be opened, 2 when the options are refused. Command output passes through a
// CommandRun, whose status stays -1 when there is no normal exit code.
struct CommandRun {
  int status = -1;
  std::string out;
};

// The pipe is read to its end before pclose, so a child that prints more than the pipe holds can
// still finish. A child ended by a signal gives -1, which no expected exit code matches.
CommandRun RunCommand(const std::string& cmd) {
  CommandRun r;
  FILE* p = popen((cmd + " 2>/dev/null").c_str(), "r");
  if (!p) return r;
  std::array<char, 4096> buf{};
  size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
  const int st = pclose(p);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

// Trailing newlines are dropped first, otherwise the text after the last newline would be empty.
// "a\nb\n" gives "b", and text without a newline comes back whole.
std::string LastLine(const std::string& s) {
  std::string t = s;
  while (!t.empty() && t.back() == '\n') t.pop_back();
  const size_t nl = t.rfind('\n');
  return nl == std::string::npos ? t : t.substr(nl + 1);
}

const std::string kGame = std::string(INKVALE_BINARY_DIR) + "/inkvale";
const std::string kTool = std::string(INKVALE_BINARY_DIR) + "/inkvale-story";
const std::string kFixtures = INKVALE_FIXTURES_DIR;

TEST(AutoplayCli, PlaysBothSampleEpisodesAndAHandWrittenOneToTheEnd) {
  TempDir dir;
  const std::string out = dir.path().string();
  const std::string book = kFixtures + "/sample_book/";
  // An ASSERT, since every later step reads what this compile leaves in the temporary folder.
  ASSERT_EQ(
      RunCommand(kTool + " compile " + book + "episode1.story " + book + "episode2.story -o " + out)
          .status,
      0);
  ASSERT_EQ(RunCommand(kTool + " pack episode --book vlm --chapter 1 --episode " + out +
                       "/episode1.episode.json --characters " + out + "/characters.json" +
                       " --constants " + out + "/constants.json --images " + kFixtures +
                       "/sample_book/art --out " + out + "/packed")
                .status,
            0);
  // The element count must start with a digit from 1 to 9, so a run that played nothing fails the
  // match, while zero choices or zero error lines are accepted.
  const std::regex summary(R"(played [1-9][0-9]* elements, [0-9]+ choices, [0-9]+ error lines)");
  struct Case {
    std::string name, args;
  };
  // The same episode 1 is played from loose JSON files and from its packed bundle. Episode 2
  // leaves out --constants, which shows that the option is not required.
  const Case cases[] = {
      {"episode 1", "--episode " + out + "/episode1.episode.json --characters " + out +
                        "/characters.json --constants " + out + "/constants.json"},
      {"episode 2 without constants",
       "--episode " + out + "/episode2.episode.json --characters " + out + "/characters.json"},
      {"packed bundle", "--bundle " + out + "/packed/TESTING/android/vlm1"},
      {"hand-written", "--chapter 2 --episode " + kFixtures +
                           "/reader/handmade.episode.json --characters " + kFixtures +
                           "/reader/handmade.characters.json --constants " + kFixtures +
                           "/reader/handmade.constants.json"},
  };
  // Each case runs to its end twice, and SCOPED_TRACE names the case in any failure.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CommandRun r = RunCommand("SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy " + kGame +
                                    " --headless --autoplay --seed 1 --log-level none " + c.args);
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(std::regex_match(LastLine(r.out), summary)) << LastLine(r.out);
    EXPECT_NE(r.out.find("(stopped: end of episode)"), std::string::npos) << r.out;
    // The same seed gives the same play-through.
    const CommandRun again =
        RunCommand("SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy " + kGame +
                   " --headless --autoplay --seed 1 --log-level none " + c.args);
    // (Error lines of background work, such as cloud writes, may differ by timing.)
    auto transcript = [](const std::string& s) { return s.substr(0, s.rfind("played ")); };
    // The summary line is cut off at the last "played " before comparing, because its error count
    // may differ between runs. Everything printed before it must be identical.
    EXPECT_EQ(transcript(again.out), transcript(r.out));
  }
}

TEST(AutoplayCli, AnEpisodeThatCannotBeOpenedExitsWithOne) {
  TempDir dir;
  const fs::path bad = dir.path() / "bad.json";
  FILE* f = fopen(bad.c_str(), "w");
  ASSERT_NE(f, nullptr);
  // The array and the object are left open, so the file exists but is not valid JSON.
  fputs("{\"elements\": [", f);
  fclose(f);
  // The middle entry is wrapped in std::string because a braced list in a range-for needs one
  // common type, and the entries beside it are already strings.
  for (const std::string& args : {"--episode " + bad.string() + " --characters " + bad.string(),
                                  std::string("--episode /no/such/file --characters /no/such/file"),
                                  "--bundle " + bad.string()}) {
    SCOPED_TRACE(args);
    const CommandRun r = RunCommand(kGame + " --headless --autoplay --seed 1 " + args);
    EXPECT_EQ(r.status, 1);
  }
}

TEST(AutoplayCli, OptionsThatDoNotGoTogetherAreRefusedWithUsage) {
  // Status 2 separates a refused command line from the 1 of data that fails to open. None of the
  // named files has to exist.
  for (const char* args : {"--autoplay", "--episode e.json", "--characters c.json",
                           "--bundle b.zip --episode e.json --characters c.json",
                           "--episode e.json --characters c.json --chapter 0",
                           "--episode e.json --characters c.json --node seven",
                           "--episode e.json --characters c.json --seed -1"}) {
    SCOPED_TRACE(args);
    EXPECT_EQ(RunCommand(kGame + " --headless " + args).status, 2);
  }
}

}  // namespace
}  // namespace ink::test
