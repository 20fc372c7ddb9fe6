#pragma once
// A durable outbox in front of a cloud database, so that no write the player made is lost when
// the network is down or the game closes first.
//
// - Every write is journaled to a SQLite file in the data folder before anything else, and sent
//   to the database one at a time, in the order made. A write that fails is kept and tried again
//   with back-off (1 s, doubling to 60 s) until it goes through; a restart picks up where the
//   journal left off.
// - A newer write replaces the older pending ones at its path and under it (they are part of
//   its subtree), so the database ends with what was written last. Because writes go strictly in
//   order, a retried write of a whole record never lands after a newer write of one of its parts.
// - A read answers what the database will hold once the outbox has drained: the database's value
//   with the pending writes laid over it (and, when a pending write covers the whole path, the
//   pending value itself without asking the database), so a download at sign-in never replaces
//   local state that a pending write holds newer.
//
// Threads: main thread only; completions run on the main thread through the queue.
// Failure policy: a write's completion runs once, when it (or the newer write that replaced it)
// has been delivered; while it waits, failures only log. A write the database refuses for good
// (bad JSON, bad path) is dropped with an error line and completes with that error. A journal
// that cannot be opened leaves the outbox working in memory, with one error line.

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/cloud_database.h"

namespace ink {

// Runs a function on the main thread after a delay; a new After replaces the pending one.
class RetryTimer {
 public:
  virtual ~RetryTimer() = default;
  virtual void After(double seconds, std::function<void()> fn) = 0;
  virtual void Cancel() = 0;
};

// A timer thread that posts to the main-thread queue when the delay is up (waking the loop).
class ThreadRetryTimer final : public RetryTimer {
 public:
  explicit ThreadRetryTimer(MainThreadQueue& queue);
  ~ThreadRetryTimer() override;
  void After(double seconds, std::function<void()> fn) override;
  void Cancel() override;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

class CloudOutbox final : public CloudDatabase {
 public:
  static constexpr const char* kFileName = "cloud_outbox.db";
  static constexpr double kFirstBackoffSeconds = 1.0;
  static constexpr double kMaxBackoffSeconds = 60.0;

  // `inner`, `queue` and `timer` must outlive the outbox. Pending writes of an earlier run are
  // loaded and sending starts at once. An empty `file` keeps the journal in memory.
  static std::unique_ptr<CloudOutbox> Open(CloudDatabase& inner, const std::filesystem::path& file,
                                           MainThreadQueue& queue, RetryTimer& timer);
  ~CloudOutbox() override;

  void GetValue(const std::string& path, ReadDone done) override;
  void SetRawJsonValue(const std::string& path, const std::string& json, WriteDone done) override;
  // Straight to the database: the caller journals its own changes.
  void ReadRecord(const std::string& path, ReadDone done) override {
    inner_.ReadRecord(path, std::move(done));
  }
  void WriteRecord(const std::string& path, const std::string& json, const RecordWrite& how,
                   WriteDone done) override {
    inner_.WriteRecord(path, json, how, std::move(done));
  }
  std::string Describe() const override;

  // Writes not yet delivered (the one being sent included).
  size_t PendingCount() const { return pending_.size(); }
  std::vector<std::string> PendingPaths() const;
  // Skips the back-off wait and sends the next write now.
  void RetryNow();
  double NextBackoffSeconds() const { return backoff_; }
  bool IsWaitingToRetry() const { return waiting_; }

  struct Journal;

 private:
  struct Entry {
    int64_t seq = 0;
    std::string path;
    std::string json;
    std::vector<WriteDone> done;
    bool superseded = false;
  };
  struct Overlay {
    int64_t seq;
    std::string path;
    std::string json;
  };

  CloudOutbox(CloudDatabase& inner, MainThreadQueue& queue, RetryTimer& timer);
  void Pump();
  void OnDelivered(int64_t seq, CloudWriteResult result);
  void Remove(int64_t seq);
  std::vector<Overlay> OverlaysFor(const std::string& path, int64_t fromSeq) const;
  static std::optional<std::string> Apply(const std::string& path, std::optional<std::string> base,
                                          std::vector<Overlay> overlays);

  CloudDatabase& inner_;
  MainThreadQueue& queue_;
  RetryTimer& timer_;
  std::unique_ptr<Journal> journal_;
  std::deque<Entry> pending_;
  int64_t nextSeq_ = 1;
  int64_t inFlight_ = 0;
  bool waiting_ = false;
  double backoff_ = kFirstBackoffSeconds;
  // Delivered writes kept while reads are out, so a read that raced a delivery still sees it.
  int outstandingReads_ = 0;
  std::vector<Overlay> recentlyDelivered_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace ink
