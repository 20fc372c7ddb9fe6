/*
 * Runs the settings store against real files in temporary folders, through a cycle of open,
 * change, close and reopen. Closing matters as much as saving, because the destructor also writes
 * pending changes, so the tests use scopes to decide when a store ends. Damage is judged from two
 * sides: the error lines caught by a log hook, and the files renamed with a ".corrupt-" mark. The
 * last test forks writers and kills them to check that saved values survive.
 */
#include "platform/settings_store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/log.h"
#include "support/test_paths.h"

namespace {

namespace fs = std::filesystem;
using ink::SettingsStore;

// Counts the error lines logged while it lives.
class ErrorLines {
 public:
  // The hook captures this, so the object must stay where it was built until the destructor
  // removes the hook.
  ErrorLines()
      : id_(ink::AddLogHook([this](const std::string& text, const std::string&, ink::LogType t) {
          if (t == ink::LogType::Error) lines_.push_back(text);
        })) {}
  ~ErrorLines() { ink::RemoveLogHook(id_); }
  const std::vector<std::string>& lines() const { return lines_; }

 private:
  // Declared before id_, so the list already exists when the hook that fills it is registered.
  std::vector<std::string> lines_;
  int id_;
};

// Recognises a set-aside file by ".corrupt-" anywhere in its name. The folder must exist, or the
// iterator throws.
std::vector<fs::path> MovedAside(const fs::path& folder) {
  std::vector<fs::path> found;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().filename().string().find(".corrupt-") != std::string::npos) {
      found.push_back(entry.path());
    }
  }
  return found;
}

// A failed ASSERT here returns from this helper only; the calling test records the failure but
// carries on.
void RunSql(const fs::path& file, const char* sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  char* error = nullptr;
  const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &error);
  // The text is copied before sqlite3_free releases it, and the handle is closed before the
  // assertion can return early.
  const std::string message = error ? error : "";
  sqlite3_free(error);
  sqlite3_close(db);
  ASSERT_EQ(rc, SQLITE_OK) << message;
}

class SettingsStoreTest : public ::testing::Test {
 protected:
  std::unique_ptr<SettingsStore> Open() { return SettingsStore::Open(file); }
  ink::test::TempDir dir;
  // Initialised from dir, so it must stay declared after it. The folder also outlives the path
  // this way.
  fs::path file = dir.path() / SettingsStore::kFileName;
};

TEST_F(SettingsStoreTest, WritesAreVisibleAtOnceAndDurableAfterSaveAndExit) {
  // Keys and values that would break a store that pasted them into SQL.
  const std::string nasty = "'; DROP TABLE settings; --";
  // The explicit length keeps the embedded NUL; without it the string would end after "a".
  const std::string withNul("a\0b", 3);
  {
    // The inner scope ends this store before the next one opens the same file, so the later reads
    // come from disk.
    auto store = Open();
    ASSERT_TRUE(store->IsPersistent());
    EXPECT_FALSE(store->HasKey("lastDayLogged"));
    EXPECT_EQ(store->GetInt("lastDayLogged", 1), 1);
    EXPECT_EQ(store->GetString("gm.er.data", "{}"), "{}");

    store->SetInt("lastDayLogged", 17);
    store->SetString("gm.er.data", R"({"a":1})");
    store->SetString(nasty, nasty);
    store->SetString(withNul, withNul);
    store->SetInt("min", std::numeric_limits<int>::min());
    EXPECT_EQ(store->GetInt("lastDayLogged", 1), 17);
    EXPECT_EQ(store->GetString("gm.er.data"), R"({"a":1})");
    EXPECT_TRUE(store->Save());
    EXPECT_FALSE(store->HasPendingChanges());
    store->SetInt("afterSave", 5);  // no Save: the destructor must flush it
  }
  auto store = Open();
  EXPECT_EQ(store->GetInt("lastDayLogged"), 17);
  EXPECT_EQ(store->GetString("gm.er.data"), R"({"a":1})");
  EXPECT_EQ(store->GetString(nasty), nasty);
  EXPECT_EQ(store->GetString(withNul), withNul);
  EXPECT_EQ(store->GetInt("min"), std::numeric_limits<int>::min());
  EXPECT_EQ(store->GetInt("afterSave"), 5);
  EXPECT_TRUE(MovedAside(dir.path()).empty());
}

TEST_F(SettingsStoreTest, AKeyHoldsOneKindAndSettingTheOtherReplacesIt) {
  {
    auto store = Open();
    store->SetString("asInt", "text first");
    store->SetInt("asInt", 3);
    store->SetInt("asString", 4);
    store->SetString("asString", "7");
    // The first pass reads values that are still pending, the second reads them after Save; both
    // must give the same answers.
    for (int pass = 0; pass < 2; ++pass) {
      EXPECT_EQ(store->GetInt("asInt", -1), 3);
      EXPECT_EQ(store->GetString("asInt", "default"), "default");
      EXPECT_EQ(store->GetInt("asString", -1), -1);  // "7" is a string, not an int
      EXPECT_EQ(store->GetString("asString"), "7");
      store->Save();
    }
  }
  auto store = Open();
  EXPECT_EQ(store->GetInt("asInt", -1), 3);
  EXPECT_EQ(store->GetString("asInt", "default"), "default");
  EXPECT_EQ(store->GetInt("asString", -1), -1);
  EXPECT_EQ(store->GetString("asString"), "7");
}

TEST_F(SettingsStoreTest, DeleteAllAndDeleteKeyAreSavedLikeWrites) {
  {
    auto store = Open();
    store->SetInt("a", 1);
    store->SetString("b", "2");
    store->SetInt("c", 3);
    ASSERT_TRUE(store->Save());
    store->DeleteAll();
    EXPECT_FALSE(store->HasKey("a"));
    EXPECT_FALSE(store->HasKey("b"));
    // Written after the clear but before the save, so the order must be kept: applying the clear
    // last would lose this key too.
    store->SetInt("afterClear", 1);
    ASSERT_TRUE(store->Save());
  }
  {
    auto store = Open();
    EXPECT_FALSE(store->HasKey("a"));
    EXPECT_FALSE(store->HasKey("c"));
    EXPECT_EQ(store->GetInt("afterClear"), 1);
    // No Save follows, so the deletion reaches the file through the destructor, just as a write
    // does.
    store->DeleteKey("afterClear");
    EXPECT_FALSE(store->HasKey("afterClear"));
  }
  EXPECT_FALSE(Open()->HasKey("afterClear"));
}

// Every case puts something unusable at the path, then expects one error line, one set-aside entry
// and a working store. A second open must be quiet, which shows that the replacement is itself a
// valid file.
TEST_F(SettingsStoreTest, UnusableFilesAreMovedAsideAndAFreshStoreWorks) {
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> make;
  };
  const Case cases[] = {
      {"garbage bytes",
       [](const fs::path& f) {
         std::ofstream(f, std::ios::binary) << std::string(5000, '\x5a') << "not sqlite";
       }},
      {"a SQLite file of another program",
       [](const fs::path& f) { RunSql(f, "CREATE TABLE people (name TEXT, age INT);"); }},
      {"another program's settings table",
       [](const fs::path& f) { RunSql(f, "CREATE TABLE settings (key TEXT, value);"); }},
      {"our id with the wrong columns",
       [](const fs::path& f) {
         RunSql(f, "CREATE TABLE settings (k TEXT); PRAGMA application_id=1229867862;");
       }},
      {"a folder in its place", [](const fs::path& f) { fs::create_directory(f); }},
      // Opening a pipe for reading would hang until a writer comes; it is never opened.
      {"a pipe in its place", [](const fs::path& f) { ASSERT_EQ(mkfifo(f.c_str(), 0600), 0); }},
      {"a truncated store",
       [](const fs::path& f) {
         {
           // The store is closed before the cut, so its 200 keys have been written and half of a
           // real file is lost.
           auto store = SettingsStore::Open(f);
           for (int i = 0; i < 200; ++i) store->SetString("k" + std::to_string(i), "v");
         }
         fs::resize_file(f, fs::file_size(f) / 2);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ink::test::TempDir caseDir;
    const fs::path f = caseDir.path() / "settings.db";
    c.make(f);
    {
      // Declared before the store, so the hook is still listening while the store closes. The
      // block ends both before the second open is measured.
      ErrorLines errors;
      auto store = SettingsStore::Open(f);
      EXPECT_EQ(errors.lines().size(), 1u);
      EXPECT_TRUE(store->IsPersistent());
      EXPECT_FALSE(store->HasKey("k1"));
      store->SetInt("fresh", 1);
      EXPECT_TRUE(store->Save());
    }
    EXPECT_EQ(MovedAside(caseDir.path()).size(), 1u);
    // A new listener starts with an empty list, so the error from the first open does not count
    // here.
    ErrorLines errors;
    EXPECT_EQ(SettingsStore::Open(f)->GetInt("fresh"), 1);
    EXPECT_TRUE(errors.lines().empty());
  }
}

TEST_F(SettingsStoreTest, ReadableStoreWithStrangeRowsIsKept) {
  {
    auto store = Open();
    store->SetInt("good", 1);
  }
  // Values no version of the game writes: a float, an out-of-range int, a blob, a null.
  RunSql(file,
         "INSERT INTO settings VALUES ('float', 1.5), ('huge', 9000000000), "
         "('blob', x'00ff'), ('null', NULL);");
  ErrorLines errors;
  auto store = Open();
  EXPECT_TRUE(errors.lines().empty());
  EXPECT_EQ(store->GetInt("good"), 1);
  // A row of an unsupported kind counts as absent: HasKey is false and the caller's default comes
  // back.
  for (const char* key : {"float", "huge", "blob", "null"}) {
    EXPECT_FALSE(store->HasKey(key)) << key;
    EXPECT_EQ(store->GetInt(key, -1), -1) << key;
  }
  // The strange row still occupies this key in the table, so the write has to replace it rather
  // than insert beside it.
  store->SetInt("huge", 2);
  EXPECT_TRUE(store->Save());
  EXPECT_TRUE(MovedAside(dir.path()).empty());
  // Ends the store before reopening, so the last check reads the file and not memory.
  store.reset();
  EXPECT_EQ(Open()->GetInt("huge"), 2);
}

TEST_F(SettingsStoreTest, AnEmptyFileIsAFreshStoreNotACorruptOne) {
  // Opening and closing the stream leaves a file of zero bytes.
  std::ofstream(file, std::ios::binary).close();
  ErrorLines errors;
  auto store = Open();
  EXPECT_TRUE(errors.lines().empty());
  store->SetInt("a", 1);
  EXPECT_TRUE(store->Save());
  EXPECT_TRUE(MovedAside(dir.path()).empty());
}

TEST_F(SettingsStoreTest, AMissingFolderKeepsValuesInMemory) {
  ErrorLines errors;
  auto store = SettingsStore::Open(dir.path() / "no" / "such" / "folder" / "settings.db");
  EXPECT_EQ(errors.lines().size(), 1u);
  EXPECT_FALSE(store->IsPersistent());
  store->SetInt("a", 4);
  EXPECT_EQ(store->GetInt("a"), 4);
  // Save reports false since nothing reached a disk, while the value stays readable in memory.
  EXPECT_FALSE(store->Save());
}

// A writer killed at any moment leaves a store that opens, keeps everything it reported as
// saved, and never holds half a transaction (counter and mirror always agree).
TEST_F(SettingsStoreTest, KilledWriterNeverBreaksTheStoreOrLosesSavedValues) {
  // Each run uses a new seed, so the kill moments vary; the trace prints the seed when a check
  // fails.
  const unsigned seed = std::random_device{}();
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> pauseMicros(0, 25000);
  int lastReported = -1;
  int killedWhileSaving = 0;

  // All rounds share one file, so each writer resumes from the counter that the killed one left
  // behind.
  for (int round = 0; round < 20; ++round) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    // The child stays in this loop until it is killed or leaves through _exit, which skips the
    // destructors and exit handlers inherited from the test process.
    if (pid == 0) {
      close(fds[0]);
      auto store = SettingsStore::Open(file);
      int counter = store->GetInt("counter", -1);
      for (;;) {
        ++counter;
        store->SetInt("counter", counter);
        store->SetString("mirror", std::to_string(counter));
        // Five keys take turns with values of up to 3999 bytes, so the size of the transactions
        // varies.
        store->SetString("bulk" + std::to_string(counter % 5), std::string(counter % 4000, 'x'));
        if (!store->Save()) _exit(2);
        // Reported only after Save succeeded, so every number in the pipe stands for a value that
        // must survive.
        if (write(fds[1], &counter, sizeof counter) != sizeof counter) _exit(3);
      }
    }
    // The parent must drop its copy of the write end, or draining the pipe below would block
    // instead of reaching its end.
    close(fds[1]);
    // Odd rounds wait until the writer is saving, so the kill lands mid-stream and not only
    // while it is still opening the store.
    int value = 0;
    if (round % 2 == 1 && read(fds[0], &value, sizeof value) == sizeof value) {
      lastReported = value;
      ++killedWhileSaving;
    }
    usleep(static_cast<useconds_t>(pauseMicros(rng)));
    kill(pid, SIGKILL);
    int status = 0;
    // Once the child has been reaped nothing more can enter the pipe, so the drain that follows
    // sees the final report.
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << "writer exited with " << WEXITSTATUS(status);
    while (read(fds[0], &value, sizeof value) == sizeof value) lastReported = value;
    close(fds[0]);

    ErrorLines errors;
    auto store = Open();
    ASSERT_TRUE(errors.lines().empty()) << errors.lines().front();
    ASSERT_TRUE(store->IsPersistent());
    const int counter = store->GetInt("counter", -1);
    // The counter may be ahead of the report: killed after saving 42 but before writing it, the
    // child leaves 42 in the store and 41 in the pipe.
    ASSERT_GE(counter, lastReported) << "round " << round;
    // The default "-1" matches the counter's default, so a writer killed before its first save
    // also passes.
    ASSERT_EQ(store->GetString("mirror", "-1"), std::to_string(counter)) << "round " << round;
  }
  EXPECT_TRUE(MovedAside(dir.path()).empty());
  // Rounds 1, 3, up to 19 wait for a report, which makes ten.
  EXPECT_EQ(killedWhileSaving, 10);
  EXPECT_GT(lastReported, 0);
}

}  // namespace
