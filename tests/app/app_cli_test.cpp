// Runs the built game the way a player or a script would.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include <sys/wait.h>

#include "support/test_paths.h"

namespace ink::test {
namespace {

int RunGame(const std::string& args, std::string* output = nullptr) {
  const std::string cmd =
      std::string("SDL_AUDIODRIVER=dummy ") + INKVALE_BINARY_DIR + "/inkvale " + args + " 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return -1;
  char buf[512];
  std::string out;
  while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
  const int status = pclose(p);
  if (output) *output = out;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool IsPng(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  char sig[8] = {};
  in.read(sig, 8);
  return in.gcount() == 8 && std::string(sig + 1, 3) == "PNG";
}

TEST(AppCli, HeadlessRunWritesAScreenshotInEitherLayout) {
  for (const char* device : {"phone", "tablet"}) {
    TempDir dir;
    const auto shot = dir.path() / "shot.png";
    const std::string args = "--headless --frames 120 --device " + std::string(device) +
                             " --data-dir " + (dir.path() / "data").string() + " --screenshot " +
                             shot.string();
    std::string out;
    ASSERT_EQ(RunGame(args, &out), 0) << out;
    EXPECT_TRUE(IsPng(shot)) << device;
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "data" / "settings.db")) << device;
  }
}

TEST(AppCli, BadArgumentsSayWhatIsWrong) {
  struct Case {
    const char* args;
    const char* message;
  };
  const Case cases[] = {
      {"--bogus", "unknown option '--bogus'"},
      {"--frames", "--frames needs a value"},
      {"--frames zero", "--frames needs a positive whole number"},
      {"--device watch", "--device must be phone, tablet or desktop"},
      {"--log-level loud", "--log-level must be"},
      {"--book", "--book needs a value"},
      {"--book Narnia --autoplay --headless", "--book must be Velmora or Zenquil, not 'Narnia'"},
      {"--book velmora --autoplay --headless", "--book must be Velmora or Zenquil"},
      {"--book Velmora --autoplay --headless --bundle vlm1", "--book plays a whole book"},
      {"--book Zenquil --autoplay --headless --episode e.json --characters c.json",
       "--book plays a whole book"},
      {"--book Velmora --autoplay --headless --chapter 2", "--book plays a whole book"},
      {"--book Velmora --headless", "--book needs --autoplay and --headless"},
      {"--book Velmora --autoplay", "--book needs --autoplay and --headless"},
      {"--book Velmora --autoplay --headless --diamonds 50", "not with --diamonds"},
      {"--autoplay", "need --bundle, --episode or --book"},
  };
  for (const Case& c : cases) {
    std::string out;
    EXPECT_EQ(RunGame(c.args, &out), 2) << c.args;
    EXPECT_NE(out.find(c.message), std::string::npos) << c.args << "\n" << out;
  }
  std::string help;
  EXPECT_EQ(RunGame("--help", &help), 0);
  EXPECT_NE(help.find("--headless"), std::string::npos);
  EXPECT_NE(help.find("--book Velmora|Zenquil"), std::string::npos);
}

// Files named on the command line take a bundle's limits and are refused from their size: a
// 3 GB episode file is turned away before a byte of it is read (it is sparse: it takes no disk).
TEST(AppCli, OversizedEpisodeFilesAreRefusedFromTheirSize) {
  TempDir dir;
  const auto big = dir.path() / "episode.json";
  const auto small = dir.path() / "characters.json";
  { std::ofstream(small) << "{\"characters\": []}"; }
  { std::ofstream(big) << "{}"; }
  std::filesystem::resize_file(big, 3ull * 1024 * 1024 * 1024);
  struct Case {
    std::string args;
    const char* message;
  };
  const Case cases[] = {
      {"--episode " + big.string() + " --characters " + small.string(),
       "more than the 16777216 a content bundle may hold"},
      {"--episode " + small.string() + " --characters " + big.string(),
       "more than the 16777216 a content bundle may hold"},
      {"--episode /dev/zero --characters " + small.string(), "not a regular file"},
  };
  for (const Case& c : cases) {
    std::string out;
    EXPECT_EQ(RunGame("--headless --frames 1 " + c.args, &out), 1) << c.args;
    EXPECT_NE(out.find(c.message), std::string::npos) << c.args << "\n" << out;
  }
}

// The whole-book bot plays over HTTP too: its storage and server options are taken.
TEST(AppCli, TheBookBotTakesAStorageUrlAndABackend) {
  for (const char* extra :
       {"--storage-url http://127.0.0.1:9/content", "--backend http://127.0.0.1:9"}) {
    std::string out;
    EXPECT_EQ(RunGame(std::string("--book Velmora --autoplay --headless --help ") + extra, &out), 0)
        << extra << "\n"
        << out;
  }
}

}  // namespace
}  // namespace ink::test
