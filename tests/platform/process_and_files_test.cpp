// Running programs without a shell, reading files whole and writing them atomically.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/file_io.h"
#include "platform/process.h"
#include "support/test_paths.h"

namespace ink {
namespace {

namespace fs = std::filesystem;
using State = ProgramRun::State;

// An exit code is reported only for a program that exited by itself; the other states give -1. The
// error text is empty exactly on success, so even a plain "exit 3" has to come with a message.
TEST(RunProgram, TellsSuccessFailureMissingAndKilledApart) {
  struct Case {
    const char* name;
    std::vector<std::string> argv;
    State state;
    int exitCode;
  };
  // In the killed case $$ is the shell's own process id, so it ends by a signal and has no exit
  // code.
  const Case cases[] = {
      {"succeeds", {"true"}, State::exited, 0},
      {"fails", {"sh", "-c", "exit 3"}, State::exited, 3},
      {"not installed", {"inkvale-no-such-program"}, State::notFound, -1},
      {"killed", {"sh", "-c", "kill -9 $$"}, State::killed, -1},
      {"nothing to run", {}, State::notStarted, -1},
  };
  for (const Case& c : cases) {
    const ProgramRun run = RunProgram(c.argv);
    EXPECT_EQ(run.state, c.state) << c.name;
    EXPECT_EQ(run.exitCode, c.exitCode) << c.name;
    EXPECT_EQ(run.Succeeded(), c.state == State::exited && c.exitCode == 0) << c.name;
    EXPECT_EQ(run.error.empty(), run.Succeeded()) << c.name << ": " << run.error;
  }
}

TEST(RunProgram, ArgumentsReachTheProgramUnread) {
  test::TempDir tmp;
  // Read by a shell, the semicolon would end the command and touch would create the file that is
  // looked for below.
  const std::string hostile = "a; touch '" + (tmp.path() / "pwned").string() + "' $(id) `id` |x";
  // $1 is compared as data: only a shell reading the argument could make the file.
  const ProgramRun run = RunProgram({"sh", "-c", "test \"$1\" = \"$2\"", "sh", hostile, hostile});
  EXPECT_TRUE(run.Succeeded()) << run.error;
  EXPECT_FALSE(fs::exists(tmp.path() / "pwned"));
  // Standard input is not ours: a program reading it sees its end at once.
  EXPECT_TRUE(RunProgram({"sh", "-c", "read line; test -z \"$line\""}).Succeeded());
}

TEST(StartProgram, ReturnsAtOnceAndIsReapedWhenFinished) {
  std::string why;
  const int pid = StartProgram({"sh", "-c", "exit 0"}, &why);
  ASSERT_GT(pid, 0) << why;
  bool finished = false;
  // Polls every 10 ms for about five seconds at most, so a child that never ends fails the test
  // instead of hanging it.
  for (int i = 0; i < 500 && !finished; ++i) {
    finished = ProgramFinished(pid);
    if (!finished) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(finished);
  // Asking again about a process already reported as finished must still answer true, so callers
  // may repeat the question.
  EXPECT_TRUE(ProgramFinished(pid));  // no longer ours
  EXPECT_LT(StartProgram({"inkvale-no-such-program"}, &why), 0);
  EXPECT_NE(why.find("not installed"), std::string::npos) << why;
}

TEST(FileIo, WritesAtomicallyAndReadsBack) {
  test::TempDir tmp;
  // Neither a nor b exists yet, so the write has to create the parent folders.
  const fs::path file = tmp.path() / "a" / "b" / "data.bin";
  // The explicit length of 9 keeps the embedded zero byte; without it the string would stop after
  // "one".
  const std::string bytes("one\0two\xff\n", 9);
  std::string why;
  ASSERT_TRUE(WriteFileAtomically(file, bytes, &why)) << why;
  std::string back;
  ASSERT_TRUE(ReadWholeFile(file, back, &why)) << why;
  EXPECT_EQ(back, bytes);
  // Replaces the nine bytes with none. back still holds the old content, so the next read must
  // also clear it.
  ASSERT_TRUE(WriteFileAtomically(file, "", &why)) << why;
  ASSERT_TRUE(ReadWholeFile(file, back, &why)) << why;
  EXPECT_EQ(back, "");
  // Only the file itself is left in its folder.
  int entries = 0;
  // Adds one per entry, so a leftover temporary file would raise the count to 2.
  for (const auto& e : fs::directory_iterator(file.parent_path())) entries += e.exists();
  EXPECT_EQ(entries, 1);
}

TEST(FileIo, AFailedWriteLeavesTheOldFileAndNoTemporary) {
  test::TempDir tmp;
  const fs::path folder = tmp.path() / "folder";
  fs::create_directory(folder);
  std::string why;
  // A folder cannot be replaced by a file.
  EXPECT_FALSE(WriteFileAtomically(folder, "x", &why));
  // The message has to name the target path, so the user can tell which write failed.
  EXPECT_NE(why.find(folder.string()), std::string::npos) << why;
  EXPECT_TRUE(fs::is_directory(folder));
  // Nor can a file be written below a file.
  const fs::path plain = tmp.path() / "plain";
  ASSERT_TRUE(WriteFileAtomically(plain, "old", &why)) << why;
  EXPECT_FALSE(WriteFileAtomically(plain / "child", "x", &why));
  std::string back;
  ASSERT_TRUE(ReadWholeFile(plain, back));
  EXPECT_EQ(back, "old");
  int entries = 0;
  for (const auto& e : fs::directory_iterator(tmp.path())) entries += e.exists();
  EXPECT_EQ(entries, 2);  // folder and plain
}

TEST(FileIo, ReadingRefusesWhatIsNotAFileOrTooLarge) {
  test::TempDir tmp;
  const fs::path big = tmp.path() / "big";
  // At 1000 bytes the file sits on the edge: a limit of 999 refuses it and a limit of 1000 accepts
  // it, so the limit is inclusive.
  ASSERT_TRUE(WriteFileAtomically(big, std::string(1000, 'x')));
  struct Case {
    fs::path path;
    std::uintmax_t limit;
    const char* says;
  };
  const Case cases[] = {
      {tmp.path() / "missing", kMaxReadFileBytes, "no such file"},
      {tmp.path(), kMaxReadFileBytes, "not a file"},
      {big, 999, "too large"},
  };
  for (const Case& c : cases) {
    // Filled beforehand to show that a refused read leaves the caller's string as it was.
    std::string data = "kept", why;
    EXPECT_FALSE(ReadWholeFile(c.path, data, &why, c.limit)) << c.says;
    EXPECT_NE(why.find(c.says), std::string::npos) << why;
    EXPECT_EQ(data, "kept");
  }
  std::string data;
  // Passing null for the message is allowed when the caller does not want the reason.
  EXPECT_TRUE(ReadWholeFile(big, data, nullptr, 1000));
  EXPECT_EQ(data.size(), 1000u);
}

TEST(FileIo, TemporaryFilesAreNewAndDistinct) {
  fs::path a, b;
  std::string why;
  ASSERT_TRUE(MakeTemporaryFile("inkvale-test-", a, &why)) << why;
  // The first file still exists here, so the same prefix has to lead to another name.
  ASSERT_TRUE(MakeTemporaryFile("inkvale-test-", b, &why)) << why;
  EXPECT_NE(a, b);
  EXPECT_TRUE(fs::is_regular_file(a));
  EXPECT_EQ(fs::file_size(a), 0u);
  // With a start position of 0, rfind can match only at the beginning, which makes this a prefix
  // test.
  EXPECT_EQ(a.filename().string().rfind("inkvale-test-", 0), 0u);
  // These files are not inside a TempDir, so the test has to remove them itself.
  fs::remove(a);
  fs::remove(b);
}

}  // namespace
}  // namespace ink
