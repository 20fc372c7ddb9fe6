// inkvale --autoplay --next-episode: one episode's run leaves the state the next episode's run
// in the same data folder starts from, as a player's Next Episode would.

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>

#include <sys/wait.h>

#include "support/test_paths.h"

namespace ink::test {
namespace {

// Runs the game binary on bundles the build has already packed and checks its exit status and
// combined output. The first test plays chapters 1 and 2 as two separate processes, so the data
// folder is all that can carry state from one to the other, and their order matters. The second
// test checks the diamond grant and the refusal of bad amounts. Each test has its own temporary
// folder, so the granted diamonds do not reach the other test.
struct CommandRun {
  int status = -1;
  std::string out;
};

CommandRun RunGame(const std::string& args) {
  CommandRun r;
  // Error output is merged into the pipe because the refusal message for --diamonds is looked up
  // in the same text as the normal transcript.
  const std::string cmd = std::string("SDL_AUDIODRIVER=dummy ") + INKVALE_BINARY_DIR +
                          "/inkvale --headless --log-level none " + args + " 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  std::array<char, 4096> buf{};
  size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
  const int st = pclose(p);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

// The sample book packed by the build, as the game downloads it.
std::string Bundle(int chapter) {
  return std::string(INKVALE_BINARY_DIR) + "/content-sample/TESTING/android/vlm" +
         std::to_string(chapter);
}

TEST(NextEpisodeCli, TheSecondEpisodeStartsAtItsFirstElementWithTheFirstOnesState) {
  TempDir dir;
  // Both runs get this same folder; with separate ones the second would begin from a new player's
  // state.
  const std::string data = " --data-dir " + (dir.path() / "data").string();
  const CommandRun first =
      RunGame("--autoplay --next-episode --seed 3" + data + " --bundle " + Bundle(1));
  ASSERT_EQ(first.status, 0) << first.out;
  EXPECT_NE(first.out.find("(stopped: end of episode)"), std::string::npos) << first.out;

  const CommandRun second =
      RunGame("--autoplay --next-episode --seed 3" + data + " --bundle " + Bundle(2));
  ASSERT_EQ(second.status, 0) << second.out;
  // rfind limited to position 0 is a starts-with test: the very first output must be element 0,
  // not a position left over from episode 1.
  EXPECT_EQ(second.out.rfind("0 n=", 0), 0u) << "episode 2 starts at its first element:\n"
                                             << second.out;
  EXPECT_NE(second.out.find("(stopped: end of episode)"), std::string::npos) << second.out;
}

TEST(NextEpisodeCli, DiamondsAreGrantedForTheRunAndBadAmountsRefused) {
  TempDir dir;
  const std::string data = " --data-dir " + (dir.path() / "data").string();
  const CommandRun granted =
      RunGame("--autoplay --diamonds 40 --seed 1" + data + " --bundle " + Bundle(1));
  ASSERT_EQ(granted.status, 0) << granted.out;
  EXPECT_NE(granted.out.find("(granted 40 diamonds)"), std::string::npos) << granted.out;
  // A negative number, a word and a number that is too large are each refused as a usage error,
  // with the same message.
  for (const char* bad : {"--diamonds -5", "--diamonds lots", "--diamonds 99999999"}) {
    const CommandRun r = RunGame(std::string("--autoplay ") + bad + " --bundle " + Bundle(1));
    EXPECT_EQ(r.status, 2) << bad;
    EXPECT_NE(r.out.find("--diamonds needs a whole number"), std::string::npos) << bad << r.out;
  }
}

}  // namespace
}  // namespace ink::test
