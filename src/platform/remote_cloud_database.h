#pragma once
// The cloud database on the game server (GET and PUT /v1/db/<path>), with the same subtree
// rules as the embedded one. Every record carries a version: a write is sent with the version
// this game last saw (If-Match); when another device wrote in between (412), the current version
// is read and this game's state written again on top, so the later write wins and the server
// keeps the one it replaced.
//
// Threads: main thread only; one worker sends the requests in the order issued and completions
// run on the main thread through the queue, in that order.
// Failure policy: nothing throws. No answer, a refused session that cannot be renewed, 429 or a
// server error: ok = false, retryable (the outbox tries again later). A path or body the server
// refuses (400, 403, 413): ok = false, not retryable.

#include <map>
#include <memory>
#include <string>

#include "platform/cloud_database.h"

namespace ink {

class RemoteSignIn;

class RemoteCloudDatabase final : public CloudDatabase {
 public:
  // `signIn` and `queue` must outlive the database.
  RemoteCloudDatabase(RemoteSignIn& signIn, MainThreadQueue& queue);
  ~RemoteCloudDatabase() override;

  void GetValue(const std::string& path, ReadDone done) override;
  void SetRawJsonValue(const std::string& path, const std::string& json, WriteDone done) override;
  // With the server's version: a conditional write that finds a newer record reports a conflict
  // and writes nothing, so the caller can merge its changes into the newer one.
  void ReadRecord(const std::string& path, ReadDone done) override;
  void WriteRecord(const std::string& path, const std::string& json, const RecordWrite& how,
                   WriteDone done) override;
  std::string Describe() const override;

  // Main thread. Blocks until every issued request has been answered (tests and shutdown).
  void WaitIdle();
  // Main thread. Drops the requests not started; their completions never run.
  void Close();

 private:
  CloudReadResult Read(const std::string& path);
  CloudWriteResult Write(const std::string& path, const std::string& json);
  CloudWriteResult WriteOnce(const std::string& path, const std::string& json,
                             const RecordWrite& how);

  RemoteSignIn& signIn_;
  std::unique_ptr<WorkerExecutor> worker_;
  // Worker only: the version last seen of each record ("inkvale_users/<id>").
  std::map<std::string, std::string> versions_;
};

}  // namespace ink
