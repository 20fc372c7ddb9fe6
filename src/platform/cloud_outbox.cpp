/*
 * Puts a queue of pending writes in front of another CloudDatabase. A write is journalled in
 * SQLite, added to pending_ and sent by Pump, one at a time and oldest first; OnDelivered removes
 * it on a final answer or sets the timer for another try with a growing delay. Reads lay the
 * pending writes over the database's answer, so a caller sees its own writes before they arrive.
 * The outbox's members have no lock, so its calls, the database's completions and the timer's
 * function must all run on the same thread; the timer thread just posts to the main-thread queue.
 */
#include "platform/cloud_outbox.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <nlohmann/json.hpp>

#include "engine/log.h"
#include "engine/main_thread_queue.h"
#include "platform/crash_point.h"

namespace ink {

// ---- the timer thread

struct ThreadRetryTimer::Impl {
  explicit Impl(MainThreadQueue& q) : queue(q) {
    // Started in the body, when the mutex, the condition variable and the other members Loop uses
    // already exist.
    thread = std::thread([this] { Loop(); });
  }
  ~Impl() {
    {
      // Setting the flag under the lock means Loop cannot miss it between testing stopping and
      // going to sleep. The join then keeps the members alive until Loop has returned.
      std::lock_guard lock(mutex);
      stopping = true;
    }
    wake.notify_all();
    thread.join();
  }
  void Loop() {
    std::unique_lock lock(mutex);
    while (!stopping) {
      if (!fn) {
        // Nothing is scheduled: sleep until After or the destructor wakes the thread. A wakeup
        // without cause just goes round again.
        wake.wait(lock);
        continue;
      }
      // After may set a new time during the wait, so a timeout alone proves nothing: the clock is
      // compared with the current due. If the old time passes but due has moved later, the loop
      // waits again.
      if (wake.wait_until(lock, due) == std::cv_status::timeout && fn &&
          std::chrono::steady_clock::now() >= due) {
        auto run = std::move(fn);
        // A moved-from std::function may still hold something, so it is cleared by hand or the
        // loop could run it twice.
        fn = nullptr;
        // Released while posting, so After and Cancel are not held up by the queue.
        lock.unlock();
        queue.Post(std::move(run));
        lock.lock();
      }
    }
  }

  MainThreadQueue& queue;
  std::mutex mutex;
  std::condition_variable wake;
  std::function<void()> fn;
  std::chrono::steady_clock::time_point due;
  bool stopping = false;
  std::thread thread;
};

ThreadRetryTimer::ThreadRetryTimer(MainThreadQueue& queue) : impl_(std::make_unique<Impl>(queue)) {}

ThreadRetryTimer::~ThreadRetryTimer() = default;

void ThreadRetryTimer::After(double seconds, std::function<void()> fn) {
  {
    std::lock_guard lock(impl_->mutex);
    // There is one slot: a second call replaces a function that has not fired yet.
    impl_->fn = std::move(fn);
    // A negative delay counts as 0; 1.5 seconds becomes 1500000 microseconds. The steady clock
    // keeps changes of the system time from moving the deadline.
    impl_->due = std::chrono::steady_clock::now() +
                 std::chrono::microseconds(static_cast<int64_t>(std::max(0.0, seconds) * 1e6));
  }
  impl_->wake.notify_all();
}

// Stops a function that is still in the slot. One already posted to the queue runs all the same,
// so it must check for itself whether its owner still exists.
void ThreadRetryTimer::Cancel() {
  {
    std::lock_guard lock(impl_->mutex);
    impl_->fn = nullptr;
  }
  impl_->wake.notify_all();
}

// ---- the journal

struct CloudOutbox::Journal {
  // Null means there is no journal: Insert, Delete and Load then do nothing and the outbox works
  // from memory alone.
  sqlite3* db = nullptr;
  std::string file;

  ~Journal() {
    if (db) sqlite3_close(db);
  }

  bool Exec(const char* sql) {
    char* msg = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &msg) == SQLITE_OK) return true;
    LogError(std::string("Cloud outbox: ") + (msg ? msg : sqlite3_errmsg(db)));
    sqlite3_free(msg);
    return false;
  }

  // Any failure closes the connection and puts db back to null, which switches the journal off for
  // the whole run.
  bool Open(const std::filesystem::path& path) {
    file = path.string();
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
      LogError("Cloud outbox: cannot open " + file + ": " + (db ? sqlite3_errmsg(db) : "?"));
      sqlite3_close(db);
      db = nullptr;
      return false;
    }
    sqlite3_busy_timeout(db, 2000);
    // FULL: a write the player made is on disk before we go on.
    if (!Exec("PRAGMA journal_mode=WAL;") || !Exec("PRAGMA synchronous=FULL;") ||
        !Exec("CREATE TABLE IF NOT EXISTS outbox (seq INTEGER PRIMARY KEY, path TEXT NOT NULL,"
              " json TEXT NOT NULL);")) {
      sqlite3_close(db);
      db = nullptr;
      return false;
    }
    return true;
  }

  // A failure is logged but not returned: the write stays in pending_ and is still sent, but would
  // not survive a restart.
  void Insert(int64_t seq, const std::string& path, const std::string& json) {
    if (!db) return;
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO outbox (seq, path, json) VALUES (?1, ?2, ?3)",
                       -1, &s, nullptr);
    sqlite3_bind_int64(s, 1, seq);
    sqlite3_bind_text(s, 2, path.data(), static_cast<int>(path.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(s, 3, json.data(), static_cast<int>(json.size()), SQLITE_TRANSIENT);
    // No transaction is open around this, so SQLite commits the row before the step reports
    // SQLITE_DONE.
    if (sqlite3_step(s) != SQLITE_DONE)
      LogError("Cloud outbox: cannot journal a write: " + std::string(sqlite3_errmsg(db)));
    else
      NoteDurableCommit();
    sqlite3_finalize(s);
  }

  // Deleting a seq that has no row also counts as done. A row whose delete failed is loaded and
  // sent again at the next start.
  void Delete(int64_t seq) {
    if (!db) return;
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, "DELETE FROM outbox WHERE seq = ?1", -1, &s, nullptr);
    sqlite3_bind_int64(s, 1, seq);
    if (sqlite3_step(s) != SQLITE_DONE)
      LogError("Cloud outbox: cannot clear a delivered write: " + std::string(sqlite3_errmsg(db)));
    else
      NoteDurableCommit();
    sqlite3_finalize(s);
  }

  template <typename Fn>
  void Load(Fn&& fn) {
    if (!db) return;
    sqlite3_stmt* s = nullptr;
    // seq order is the order of issue, so a restart sends the writes in the order they were made.
    sqlite3_prepare_v2(db, "SELECT seq, path, json FROM outbox ORDER BY seq", -1, &s, nullptr);
    while (sqlite3_step(s) == SQLITE_ROW) {
      const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s, 1));
      const auto* j = reinterpret_cast<const char*>(sqlite3_column_text(s, 2));
      // SQLite's column pointers end with the next step, so the callback gets its own strings.
      fn(sqlite3_column_int64(s, 0), std::string(p ? p : ""), std::string(j ? j : ""));
    }
    sqlite3_finalize(s);
  }
};

// ---- the outbox

namespace {

// Needs path to be ancestor or to lie under it. "a/b/c" relative to "a" gives "b" and "c"; equal
// paths give an empty list.
std::vector<std::string> SplitRelative(const std::string& path, const std::string& ancestor) {
  std::vector<std::string> out;
  if (path.size() <= ancestor.size()) return out;
  std::string rest = path.substr(ancestor.size() + 1);
  size_t start = 0;
  while (true) {
    const size_t slash = rest.find('/', start);
    out.push_back(
        rest.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return out;
}

bool ValidJson(const std::string& text) {
  return !nlohmann::ordered_json::parse(text, nullptr, false).is_discarded();
}

}  // namespace

CloudOutbox::CloudOutbox(CloudDatabase& inner, MainThreadQueue& queue, RetryTimer& timer)
    : inner_(inner), queue_(queue), timer_(timer), journal_(std::make_unique<Journal>()) {}

CloudOutbox::~CloudOutbox() {
  *alive_ = false;
  timer_.Cancel();
}

std::unique_ptr<CloudOutbox> CloudOutbox::Open(CloudDatabase& inner,
                                               const std::filesystem::path& file,
                                               MainThreadQueue& queue, RetryTimer& timer) {
  std::unique_ptr<CloudOutbox> box(new CloudOutbox(inner, queue, timer));
  // An empty file name asks for no journal, so it is not reported as a failure.
  if (!file.empty() && !box->journal_->Open(file))
    LogError("Cloud outbox: pending writes are kept in memory only this run");
  box->journal_->Load([&box](int64_t seq, std::string path, std::string json) {
    // A journal row that is not a valid write (damaged file) is dropped, not sent.
    if (!IsValidDatabasePath(path) || !ValidJson(json)) {
      LogError("Cloud outbox: dropping a damaged pending write");
      box->journal_->Delete(seq);
      return;
    }
    Entry e;
    e.seq = seq;
    e.path = std::move(path);
    e.json = std::move(json);
    box->pending_.push_back(std::move(e));
    // Numbering goes on above the highest loaded row: rows 4 and 7 make the next write 8. A reused
    // number would overwrite a journal row and break the order.
    box->nextSeq_ = std::max(box->nextSeq_, seq + 1);
  });
  if (!box->pending_.empty())
    Log("Cloud outbox: " + std::to_string(box->pending_.size()) + " pending writes to send");
  // Loaded writes start going out here, before the caller has the outbox. They carry no
  // completions, as those ended with the earlier run.
  box->Pump();
  return box;
}

std::string CloudOutbox::Describe() const {
  return "outbox(" + std::to_string(pending_.size()) + " pending) -> " + inner_.Describe();
}

std::vector<std::string> CloudOutbox::PendingPaths() const {
  std::vector<std::string> out;
  for (const Entry& e : pending_) out.push_back(e.path);
  return out;
}

void CloudOutbox::SetRawJsonValue(const std::string& path, const std::string& json,
                                  WriteDone done) {
  // Checked before journalling, since a write that can never succeed must not be stored and sent.
  if (!IsValidDatabasePath(path) || !ValidJson(json)) {
    CloudWriteResult r;
    r.error = IsValidDatabasePath(path) ? "the value is not valid JSON"
                                        : "not a valid path: \"" + path + "\"";
    r.retryable = false;
    queue_.Post([done = std::move(done), r]() {
      if (done) done(r);
    });
    return;
  }
  Entry e;
  e.seq = nextSeq_++;
  e.path = path;
  e.json = json;
  if (done) e.done.push_back(std::move(done));
  // The new row is stored before the older ones are deleted. If the program stops in between, both
  // are loaded and sent in seq order, which ends in the same value.
  journal_->Insert(e.seq, e.path, e.json);
  // Older writes at this path or under it are part of the new subtree: they go with it, and
  // their completions run when it is delivered.
  for (auto it = pending_.begin(); it != pending_.end();) {
    // A new write to "a/b" absorbs pending ones to "a/b" and "a/b/c". One to "a" stays, because it
    // also holds siblings of "a/b", and is sent first.
    if (!IsSameOrUnder(it->path, path)) {
      ++it;
      continue;
    }
    // Moved behind the new write's own completion, so they run after it and get the same result.
    for (auto& d : it->done) e.done.push_back(std::move(d));
    it->done.clear();
    if (it->seq == inFlight_) {
      // It cannot be erased while its answer is due, and its journal row stays until then. Its
      // completions have moved on, so that answer reaches no caller.
      it->superseded = true;  // on its way; dropped whatever the answer
      ++it;
    } else {
      journal_->Delete(it->seq);
      it = pending_.erase(it);
    }
  }
  // Added after the loop, or the new entry would match its own path and be erased.
  pending_.push_back(std::move(e));
  Pump();
}

void CloudOutbox::Pump() {
  // One write at a time keeps the order. An inFlight_ of 0 means none is out; waiting_ means a
  // retry is scheduled, which calls Pump itself. Extra calls are therefore harmless.
  if (inFlight_ != 0 || waiting_) return;
  auto it =
      std::find_if(pending_.begin(), pending_.end(), [](const Entry& e) { return !e.superseded; });
  if (it == pending_.end()) return;
  inFlight_ = it->seq;
  const int64_t seq = it->seq;
  std::weak_ptr<bool> alive = alive_;
  // The completion captures seq, not the iterator, because pending_ may change before the answer
  // comes.
  inner_.SetRawJsonValue(it->path, it->json, [this, alive, seq](CloudWriteResult result) {
    if (alive.expired() || !*alive.lock()) return;
    OnDelivered(seq, std::move(result));
  });
}

void CloudOutbox::Remove(int64_t seq) {
  journal_->Delete(seq);
  auto it = std::find_if(pending_.begin(), pending_.end(),
                         [seq](const Entry& e) { return e.seq == seq; });
  if (it == pending_.end()) return;
  // A read still out may have been answered before this write landed. The copy lets that read's
  // completion lay the value over the older answer, though the entry itself is gone.
  if (outstandingReads_ > 0) recentlyDelivered_.push_back({it->seq, it->path, it->json});
  pending_.erase(it);
}

void CloudOutbox::OnDelivered(int64_t seq, CloudWriteResult result) {
  inFlight_ = 0;
  auto it = std::find_if(pending_.begin(), pending_.end(),
                         [seq](const Entry& e) { return e.seq == seq; });
  if (it == pending_.end()) {
    Pump();
    return;
  }
  // These answers are final: stored, replaced by a newer write, or refused for good. Any other
  // failure leaves the entry where it is, to be sent again.
  if (result.ok || it->superseded || !result.retryable) {
    // The completions and the path are taken out first, because Remove destroys the entry.
    std::vector<WriteDone> done = std::move(it->done);
    const std::string path = it->path;
    if (!result.ok && !it->superseded)
      LogError("Cloud outbox: the database refused the write to " + path + " for good (" +
               result.error + "); dropped");
    Remove(seq);
    // A superseded write that failed in a passing way skips this: it has no completions left, and
    // the failure is no reason to shorten the delay.
    if (result.ok || !result.retryable) {
      backoff_ = kFirstBackoffSeconds;
      CloudWriteResult r = result;
      // A completion may issue a new write, which changes pending_ and may already start the next
      // send; the Pump below then does nothing.
      for (auto& d : done)
        if (d) d(r);
    }
    Pump();
    return;
  }
  LogWarning("Cloud outbox: the write to " + it->path + " failed (" + result.error +
             "); trying again in " + std::to_string(static_cast<int>(backoff_)) + " s");
  // inFlight_ is 0 during the wait, so a newer write that covers this one can erase it outright
  // instead of marking it superseded.
  waiting_ = true;
  const double delay = backoff_;
  // The delay just read is used now and the doubled one next time: d, 2d, 4d and so on up to
  // kMaxBackoffSeconds.
  backoff_ = std::min(backoff_ * 2, kMaxBackoffSeconds);
  std::weak_ptr<bool> alive = alive_;
  timer_.After(delay, [this, alive] {
    if (alive.expired() || !*alive.lock()) return;
    waiting_ = false;
    Pump();
  });
}

void CloudOutbox::RetryNow() {
  // Outside a wait there is nothing to hurry. backoff_ is left alone, so another failure goes on
  // with the longer delay.
  if (!waiting_) return;
  timer_.Cancel();
  waiting_ = false;
  Pump();
}

std::vector<CloudOutbox::Overlay> CloudOutbox::OverlaysFor(const std::string& path,
                                                           int64_t fromSeq) const {
  std::vector<Overlay> out;
  // Both directions matter when reading "a/b": a write to "a" holds the whole value, and a write
  // to "a/b/c" changes a part of it.
  auto relevant = [&path](const std::string& p) {
    return IsSameOrUnder(p, path) || IsSameOrUnder(path, p);
  };
  for (const Entry& e : pending_)
    if (e.seq >= fromSeq && relevant(e.path)) out.push_back({e.seq, e.path, e.json});
  for (const Overlay& o : recentlyDelivered_)
    if (o.seq >= fromSeq && relevant(o.path)) out.push_back(o);
  return out;
}

std::optional<std::string> CloudOutbox::Apply(const std::string& path,
                                              std::optional<std::string> base,
                                              std::vector<Overlay> overlays) {
  // The overlays come from two lists and are not in order. Applied oldest first, the later write
  // wins; a seq listed twice counts once.
  std::sort(overlays.begin(), overlays.end(),
            [](const Overlay& a, const Overlay& b) { return a.seq < b.seq; });
  overlays.erase(std::unique(overlays.begin(), overlays.end(),
                             [](const Overlay& a, const Overlay& b) { return a.seq == b.seq; }),
                 overlays.end());
  std::optional<nlohmann::ordered_json> value;
  if (base) {
    auto parsed = nlohmann::ordered_json::parse(*base, nullptr, false);
    // A stored null and text that does not parse both count as nothing stored.
    if (!parsed.is_discarded() && !parsed.is_null()) value = std::move(parsed);
  }
  for (const Overlay& o : overlays) {
    auto v = nlohmann::ordered_json::parse(o.json, nullptr, false);
    if (v.is_discarded()) continue;
    // With path "a/b", a write of {"b":5} to "a" gives 5, and a write of {"c":1} gives nothing,
    // since it replaced all of "a".
    if (IsSameOrUnder(path, o.path)) {
      // The write covers the whole path: our value is its part at the path.
      const nlohmann::ordered_json* cur = &v;
      for (const std::string& seg : SplitRelative(path, o.path)) {
        if (cur->is_object() && cur->contains(seg)) {
          cur = &(*cur)[seg];
        } else if (cur->is_array() && !seg.empty() &&
                   std::all_of(seg.begin(), seg.end(),
                               [](char c) { return c >= '0' && c <= '9'; }) &&
                   seg.size() < 9 && std::stoul(seg) < cur->size()) {
          // The test above admits at most eight digits, so stoul can neither throw nor overflow.
          // With [7,8], segment "1" gives 8.
          cur = &(*cur)[std::stoul(seg)];
        } else {
          cur = nullptr;
          break;
        }
      }
      if (cur && !cur->is_null())
        value = *cur;
      else
        value.reset();
      continue;
    }
    // The write is under the path: set that part.
    const std::vector<std::string> rel = SplitRelative(o.path, path);
    if (v.is_null()) {
      if (!value) continue;
      nlohmann::ordered_json* cur = &*value;
      // A removal creates nothing on its way down: if a level is missing or is not an object, cur
      // becomes null and there is nothing to erase.
      for (size_t i = 0; cur && i + 1 < rel.size(); ++i)
        cur = cur->is_object() && cur->contains(rel[i]) ? &(*cur)[rel[i]] : nullptr;
      if (cur && cur->is_object()) cur->erase(rel.back());
      continue;
    }
    if (!value || !value->is_object()) value = nlohmann::ordered_json::object();
    nlohmann::ordered_json* cur = &*value;
    for (size_t i = 0; i + 1 < rel.size(); ++i) {
      // operator[] adds a missing key as null, which the next line turns into an object, so a
      // write to "a/b/c" over an empty "a" gives {"b":{"c":...}}.
      nlohmann::ordered_json& next = (*cur)[rel[i]];
      if (!next.is_object()) next = nlohmann::ordered_json::object();
      cur = &next;
    }
    (*cur)[rel.back()] = std::move(v);
  }
  if (!value) return std::nullopt;
  return value->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void CloudOutbox::GetValue(const std::string& path, ReadDone done) {
  if (!IsValidDatabasePath(path)) {
    inner_.GetValue(path, std::move(done));  // the database reports the bad path
    return;
  }
  // Copied now, because these writes may be delivered and gone from pending_ before the answer
  // comes.
  std::vector<Overlay> overlays = OverlaysFor(path, 0);
  // A pending write to "a" answers a read of "a/b" without the database. One to "a/b/c" holds just
  // a part, so the rest must be fetched.
  const bool covered = std::any_of(overlays.begin(), overlays.end(), [&path](const Overlay& o) {
    return IsSameOrUnder(path, o.path);
  });
  if (covered) {
    // A pending write holds the whole value: it is what the database will have.
    CloudReadResult r;
    r.ok = true;
    r.rawJson = Apply(path, std::nullopt, std::move(overlays));
    queue_.Post([done = std::move(done), r]() {
      if (done) done(r);
    });
    return;
  }
  ++outstandingReads_;
  // Writes issued while the read is out get this number or a higher one, so the completion can add
  // them without repeating those already copied.
  const int64_t fromSeq = nextSeq_;
  std::weak_ptr<bool> alive = alive_;
  inner_.GetValue(path, [this, alive, path, fromSeq, overlays = std::move(overlays),
                         done = std::move(done)](CloudReadResult result) mutable {
    // With the outbox gone there is nothing to lay over; the caller still gets the database's
    // plain answer.
    if (alive.expired() || !*alive.lock()) {
      if (done) done(std::move(result));
      return;
    }
    // When the last read comes back, recentlyDelivered_ can be emptied, but not before this read
    // has taken its own copies from it.
    if (--outstandingReads_ == 0) {
      std::vector<Overlay> later = OverlaysFor(path, fromSeq);
      overlays.insert(overlays.end(), later.begin(), later.end());
      recentlyDelivered_.clear();
    } else {
      std::vector<Overlay> later = OverlaysFor(path, fromSeq);
      overlays.insert(overlays.end(), later.begin(), later.end());
    }
    // A failed read stays failed: pending parts alone would not show what else is stored at the
    // path.
    if (result.ok && !overlays.empty())
      result.rawJson = Apply(path, std::move(result.rawJson), std::move(overlays));
    if (done) done(std::move(result));
  });
}

}  // namespace ink
