#pragma once
// The cloud JSON database: a tree of JSON values addressed by paths ("inkvale_users/K/currency").
// A write replaces the whole subtree at its path (null removes it); a read returns the subtree
// as JSON text, or "nothing stored" for a path never written. Both are asynchronous.
//
// Threads: call from the main thread only. Completions run on the main thread, at the start of
// a later frame (never inside the call), in the order the operations were issued.
// Failure policy: nothing throws. A read or write that could not reach the database completes
// with ok = false and an error text; a bad path or bad JSON text fails the same way, at once
// (still through the main-thread queue). Reading a path never written is ok with no value.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace ink {

class MainThreadQueue;
class WorkerExecutor;

struct CloudReadResult {
  bool ok = false;
  // Nothing stored at the path: ok with no value.
  std::optional<std::string> rawJson;
  std::string error;
  // The record's version where the database keeps one (the server's ETag), else empty.
  std::string version;
};

struct CloudWriteResult {
  bool ok = false;
  std::string error;
  // False when trying again cannot help (a bad path, bad JSON, a key that cannot name a node).
  bool retryable = true;
  // A conditional write found a newer record than the version it was made on: nothing written.
  bool conflict = false;
  // The record's version after the write (or the newer one on a conflict), where kept.
  std::string version;
};

// How a whole record is written: on the version it was made from (refused with `conflict` when
// the database holds another), and under a key that names this write, so a retry after a lost
// answer can be recognised by a database that keeps them.
struct RecordWrite {
  bool conditional = false;
  std::string ifVersion;
  std::string idempotencyKey;
};

// Segments of one or more characters joined by '/'; a segment holds no control character and
// none of . # $ [ ] /. At most 32 segments and 768 bytes. Keys of written objects follow the
// same rule for one segment.
bool IsValidDatabasePath(std::string_view path);
bool IsValidDatabaseKey(std::string_view key);
// "a/b/c" from its segments (no checking: pass the result through IsValidDatabasePath).
std::string JoinDatabasePath(std::initializer_list<std::string_view> segments);
// Whether `path` is `ancestor` itself or lies under it.
bool IsSameOrUnder(std::string_view path, std::string_view ancestor);

class CloudDatabase {
 public:
  using ReadDone = std::function<void(CloudReadResult)>;
  using WriteDone = std::function<void(CloudWriteResult)>;

  virtual ~CloudDatabase() = default;

  virtual void GetValue(const std::string& path, ReadDone done) = 0;
  virtual void SetRawJsonValue(const std::string& path, const std::string& json,
                               WriteDone done) = 0;
  // A record read and written as a whole, with its version, straight to the database (the
  // caller keeps what it has not delivered). Without versions (one device, the embedded
  // database) they are the plain read and write.
  virtual void ReadRecord(const std::string& path, ReadDone done) {
    GetValue(path, std::move(done));
  }
  virtual void WriteRecord(const std::string& path, const std::string& json, const RecordWrite&,
                           WriteDone done) {
    SetRawJsonValue(path, json, std::move(done));
  }
  // For the logs: what kind of database this is and where (never a secret).
  virtual std::string Describe() const = 0;
};

// The embedded database: a SQLite file in the data folder holding one row per JSON node, worked
// on by one worker thread so operations apply in the order issued.
class EmbeddedCloudDatabase final : public CloudDatabase {
 public:
  static constexpr const char* kFileName = "cloud_database.db";

  // Opens or creates the file. A file we cannot use is renamed aside with one error line and a
  // new one started; without any usable file the database lives in memory. `queue` must outlive
  // the database (or Close() must run first).
  static std::unique_ptr<EmbeddedCloudDatabase> Open(const std::filesystem::path& file,
                                                     MainThreadQueue& queue);
  // A database that never touches the disk.
  static std::unique_ptr<EmbeddedCloudDatabase> InMemory(MainThreadQueue& queue);
  ~EmbeddedCloudDatabase() override;

  void GetValue(const std::string& path, ReadDone done) override;
  void SetRawJsonValue(const std::string& path, const std::string& json, WriteDone done) override;
  std::string Describe() const override;

  // Main thread. Finishes the operation that is running and drops the ones not started (their
  // completions never run); later calls fail. Call before the main-thread queue goes.
  void Close();
  // Main thread. Blocks until every issued operation has run (its completion is then posted).
  void WaitIdle();

  struct Impl;

 private:
  explicit EmbeddedCloudDatabase(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace ink
