// Runs the built game the way a player or a script would.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include <sys/wait.h>

#include "platform/clock.h"
#include "platform/settings_store.h"
#include "support/test_paths.h"

namespace ink::test {
namespace {

// Gives back the exit code of one run, or -1 when the pipe cannot be opened or the shell does not
// end by a normal exit. Both strings go to the shell unquoted, so blanks split them into words;
// environment holds NAME=value text.
int RunGame(const std::string& args, std::string* output = nullptr,
            const std::string& environment = "") {
  // Assignments in front of the command hold for this run alone. The dummy driver lets SDL start
  // without a sound device, and 2>&1 is needed because popen reads standard output only, while
  // error messages may go to the other stream.
  const std::string cmd = std::string("SDL_AUDIODRIVER=dummy ") + environment + " " +
                          INKVALE_BINARY_DIR + "/inkvale " + args + " 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return -1;
  char buf[512];
  // The pipe is drained before pclose waits for the process; waiting first could hang both sides
  // once a long output fills the pipe.
  std::string out;
  while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
  const int status = pclose(p);
  // Replaces what the string held, so a caller can use one string for several runs.
  if (output) *output = out;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A missing or short file leaves gcount below 8 and counts as no PNG. Of the eight signature bytes
// only the letters at 1 to 3 are compared; byte 0 is not ASCII.
bool IsPng(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  char sig[8] = {};
  in.read(sig, 8);
  return in.gcount() == 8 && std::string(sig + 1, 3) == "PNG";
}

TEST(AppCli, HeadlessRunWritesAScreenshotInEitherLayout) {
  for (const char* device : {"phone", "tablet"}) {
    // Declared inside the loop, so the tablet's checks cannot be met by files the phone's run left
    // behind.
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

// A wrong command line exits with 2, unlike content that is refused at loading, which exits with 1
// further down.
TEST(AppCli, BadArgumentsSayWhatIsWrong) {
  struct Case {
    const char* args;
    const char* message;
  };
  // Messages are substrings, so a row quotes just the part it cares about. Some rows look almost
  // right: "velmora" fails on its small v, 2027-02-30 has the right shape but is no day, and
  // 2027-03-06 lacks the time.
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
      {"--now tomorrow", "--now needs a date and time such as 2027-03-06T10:00, not 'tomorrow'"},
      {"--now 2027-02-30T10:00", "--now needs a date and time"},
      {"--now 2027-03-06", "--now needs a date and time"},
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

// The game clock of the shipped program: a day rule tried on two dates a month apart, the
// second set through the environment. The 6th of the next month is another day.
TEST(AppCli, NowSetsTheGameClockForTheDailyRules) {
  TempDir dir;
  const std::string data = (dir.path() / "data").string();
  // Opens the store anew at each call, after the game has exited, so it sees what was written to
  // disk. A key never written reads as 0 and fails the comparison.
  auto missionDay = [&] {
    auto store = SettingsStore::Open(dir.path() / "data" / "settings.db");
    return store->GetInt("DailyMission_Date", 0);
  };
  std::string out;
  ASSERT_EQ(RunGame("--headless --frames 60 --now 2027-03-06T10:00 --data-dir " + data, &out), 0)
      << out;
  EXPECT_EQ(missionDay(), 20883);  // days from 1970-01-01 to 2027-03-06
  // Same data directory as the first run: the stored day has to be replaced, not just filled in.
  ASSERT_EQ(RunGame("--headless --frames 60 --data-dir " + data, &out,
                    "INKVALE_NOW=2027-04-06T09:30+02:00"),
            0)
      << out;
  // 20883 + 31, the length of March. 09:30+02:00 is 07:30 UTC, so the zone does not move the date.
  EXPECT_EQ(missionDay(), 20914);
  EXPECT_EQ(RunGame("--headless --frames 1 --data-dir " + data, &out, "INKVALE_NOW=soon"), 2);
  EXPECT_NE(out.find("INKVALE_NOW needs a date and time"), std::string::npos) << out;
}

TEST(AppCli, InstantsAreReadInUtcUnlessAZoneIsGiven) {
  EXPECT_EQ(ParseInstant("2027-03-06T10:00"), UtcMilliseconds(2027, 3, 6, 10));
  EXPECT_EQ(ParseInstant("2027-03-06T10:00:30Z"), UtcMilliseconds(2027, 3, 6, 10, 0, 30));
  // An offset is taken off to reach UTC: 10:00 at +02:00 is 08:00. The next line adds 5:30 for a
  // negative offset written without a colon, on a leap day that exists in 2028.
  EXPECT_EQ(ParseInstant("2027-03-06T10:00+02:00"), UtcMilliseconds(2027, 3, 6, 8));
  EXPECT_EQ(ParseInstant("2028-02-29T00:00-0530"), UtcMilliseconds(2028, 2, 29, 5, 30));
  // In order: empty, no zero padding, 29 February outside a leap year, hour 24, a sign without an
  // offset, trailing text, and a time before 1970.
  for (const char* bad : {"", "2027-3-6T10:00", "2027-02-29T10:00", "2027-03-06T24:00",
                          "2027-03-06T10:00+", "2027-03-06T10:00 junk", "1969-12-31T10:00"})
    EXPECT_EQ(ParseInstant(bad), std::nullopt) << bad;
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
  // The big file stands in each of the two places once, since either option could miss the check.
  // /dev/zero has no size to judge by and would never stop giving bytes, so its type has to refuse
  // it.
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
  // With --help in the line, exit code 0 speaks for the options being accepted beside --book, not
  // for a book played to its end.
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
