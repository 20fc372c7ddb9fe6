// The SQLite store: one file in WAL mode, one connection behind a lock (SQLite writes one at a
// time anyway), every statement prepared once with bound values.
#include <sqlite3.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "crypto.h"
#include "store.h"

namespace ink::server {

// One character comes from each random byte, as the remainder by the 62 letters and digits: byte
// 200 gives 200 % 62 = 14, an 'O'. The cast matters where char is signed, since a byte of 128 or
// more would otherwise index before the table.
std::string NewUserId() {
  static constexpr char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  const std::string bytes = RandomBytes(20);
  std::string out;
  for (const char c : bytes) out += kChars[static_cast<unsigned char>(c) % 62];
  return out;
}

namespace {

// Wall-clock time, because these values are stored and compared again after a restart.
int64_t NowSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// A statement of the store's cache, in use: reset (and its values unbound) when it goes, so no
// statement holds a read open after its call.
class Stmt {
 public:
  Stmt(sqlite3* db, sqlite3_stmt* s) : db_(db), s_(s) {}
  ~Stmt() {
    sqlite3_reset(s_);
    sqlite3_clear_bindings(s_);
  }
  Stmt(const Stmt&) = delete;
  Stmt& operator=(const Stmt&) = delete;
  Stmt& Bind(int i, const std::string& v) {
    sqlite3_bind_text(s_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
    return *this;
  }
  Stmt& Bind(int i, int64_t v) {
    sqlite3_bind_int64(s_, i, v);
    return *this;
  }
  Stmt& BindNull(int i) {
    sqlite3_bind_null(s_, i);
    return *this;
  }
  bool Row() {
    const int rc = sqlite3_step(s_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    throw StoreError(std::string("sqlite: ") + sqlite3_errmsg(db_));
  }
  void Run() { Row(); }
  int64_t Int(int c) { return sqlite3_column_int64(s_, c); }
  bool IsNull(int c) { return sqlite3_column_type(s_, c) == SQLITE_NULL; }
  std::string Text(int c) {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s_, c));
    return p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(s_, c))) : std::string();
  }

 private:
  sqlite3* db_;
  sqlite3_stmt* s_;
};

class SqliteStore final : public Store {
 public:
  explicit SqliteStore(const std::string& file) : file_(file) {
    if (sqlite3_open_v2(file.c_str(), &db_,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
      const std::string msg = db_ ? sqlite3_errmsg(db_) : "out of memory";
      sqlite3_close(db_);
      db_ = nullptr;
      throw StoreError("cannot open " + file + ": " + msg);
    }
    sqlite3_busy_timeout(db_, 5000);
    Exec("PRAGMA journal_mode=WAL;");
    // FULL: a write is on the disk before it is answered (NORMAL could lose the last ones to a
    // power cut).
    Exec("PRAGMA synchronous=FULL;");
    Exec(
        "CREATE TABLE IF NOT EXISTS records (key TEXT PRIMARY KEY, json TEXT, version INTEGER "
        "NOT NULL);"
        "CREATE TABLE IF NOT EXISTS record_history (key TEXT NOT NULL, version INTEGER NOT NULL, "
        "json TEXT, replaced_at INTEGER NOT NULL, PRIMARY KEY (key, version));"
        "CREATE TABLE IF NOT EXISTS users (id TEXT PRIMARY KEY, device_id TEXT, created_at "
        "INTEGER NOT NULL);"
        "CREATE TABLE IF NOT EXISTS identities (provider TEXT NOT NULL, subject TEXT NOT NULL, "
        "user_id TEXT NOT NULL, PRIMARY KEY (provider, subject));"
        "CREATE TABLE IF NOT EXISTS sessions (token_hash TEXT PRIMARY KEY, user_id TEXT NOT NULL, "
        "expires_at INTEGER NOT NULL, refresh INTEGER NOT NULL);"
        "CREATE TABLE IF NOT EXISTS write_once (key TEXT NOT NULL, once TEXT NOT NULL, written "
        "INTEGER NOT NULL, version INTEGER NOT NULL, created_at INTEGER NOT NULL, PRIMARY KEY "
        "(key, once));");
    // Databases made before refresh tokens knew their access token get the column.
    bool hasPartner = false;
    {
      Stmt q(db_, Prepared("SELECT 1 FROM pragma_table_info('sessions') WHERE name = 'partner'"));
      hasPartner = q.Row();
    }
    if (!hasPartner) Exec("ALTER TABLE sessions ADD COLUMN partner TEXT;");
    Exec("CREATE INDEX IF NOT EXISTS sessions_partner ON sessions (partner);");
    // The WAL is copied back into the database by a thread of its own, off the writers' lock; a
    // writer does it itself only when that thread falls far behind.
    Exec("PRAGMA wal_autocheckpoint=4000;");
    checkpointer_ = std::thread([this] { Checkpoints(); });
  }
  ~SqliteStore() override {
    {
      std::lock_guard lock(checkpointMutex_);
      stopping_ = true;
    }
    checkpointWake_.notify_one();
    checkpointer_.join();
    for (auto& [sql, stmt] : cache_) sqlite3_finalize(stmt);
    sqlite3_close(db_);
  }

  std::optional<StoredRecord> GetRecord(const std::string& key) override {
    std::lock_guard lock(mutex_);
    Stmt q(db_, Prepared("SELECT json, version FROM records WHERE key = ?1"));
    q.Bind(1, key);
    if (!q.Row() || q.IsNull(0)) return std::nullopt;
    return StoredRecord{q.Text(0), q.Int(1)};
  }

  UpdateResult Update(const std::string& key, std::optional<int64_t> ifMatch, const Change& change,
                      const std::string& once = {}) override {
    return Write(key, ifMatch, &change, nullptr, once);
  }

  UpdateResult Put(const std::string& key, std::optional<int64_t> ifMatch,
                   const std::optional<std::string>& value, const std::string& once = {}) override {
    return Write(key, ifMatch, nullptr, &value, once);
  }

  std::vector<StoredRecord> History(const std::string& key) override {
    std::lock_guard lock(mutex_);
    Stmt q(
        db_,
        Prepared("SELECT json, version FROM record_history WHERE key = ?1 ORDER BY version DESC"));
    q.Bind(1, key);
    std::vector<StoredRecord> out;
    while (q.Row()) out.push_back({q.Text(0), q.Int(1)});
    return out;
  }

  std::string CreateUser(const std::string& deviceId) override {
    std::lock_guard lock(mutex_);
    const std::string id = NewUserId();
    Stmt q(db_, Prepared("INSERT INTO users (id, device_id, created_at) VALUES (?1, ?2, ?3)"));
    q.Bind(1, id).Bind(2, deviceId).Bind(3, NowSeconds()).Run();
    return id;
  }

  std::string UserForIdentity(const std::string& provider, const std::string& subject) override {
    std::lock_guard lock(mutex_);
    Exec("BEGIN IMMEDIATE;");
    try {
      {
        Stmt q(db_,
               Prepared("SELECT user_id FROM identities WHERE provider = ?1 AND subject = ?2"));
        q.Bind(1, provider).Bind(2, subject);
        if (q.Row()) {
          std::string id = q.Text(0);
          Exec("COMMIT;");
          return id;
        }
      }
      const std::string id = NewUserId();
      Stmt u(db_, Prepared("INSERT INTO users (id, device_id, created_at) VALUES (?1, NULL, ?2)"));
      u.Bind(1, id).Bind(2, NowSeconds()).Run();
      Stmt i(db_,
             Prepared("INSERT INTO identities (provider, subject, user_id) VALUES (?1, ?2, ?3)"));
      i.Bind(1, provider).Bind(2, subject).Bind(3, id).Run();
      Exec("COMMIT;");
      return id;
    } catch (...) {
      sqlite3_exec(db_, "ROLLBACK;", nullptr, nullptr, nullptr);
      throw;
    }
  }

  void PutSession(const std::string& tokenHash, const Session& s) override {
    std::lock_guard lock(mutex_);
    Stmt q(
        db_,
        Prepared(
            "INSERT INTO sessions (token_hash, user_id, expires_at, refresh, partner) VALUES (?1, "
            "?2, ?3, ?4, ?5)"));
    q.Bind(1, tokenHash).Bind(2, s.userId).Bind(3, s.expiresAt).Bind(4, int64_t{s.refresh});
    if (s.partner.empty())
      q.BindNull(5);
    else
      q.Bind(5, s.partner);
    q.Run();
    // Expired sessions go as new ones come, so the table does not grow without end.
    Stmt gc(db_, Prepared("DELETE FROM sessions WHERE expires_at < ?1"));
    gc.Bind(1, NowSeconds() - 86400).Run();
  }

  std::optional<Session> FindSession(const std::string& tokenHash) override {
    std::lock_guard lock(mutex_);
    Stmt q(db_, Prepared("SELECT user_id, expires_at, refresh, partner FROM sessions WHERE "
                         "token_hash = ?1"));
    q.Bind(1, tokenHash);
    if (!q.Row()) return std::nullopt;
    return Session{q.Text(0), q.Int(1), q.Int(2) != 0, q.Text(3)};
  }

  std::optional<Session> TakeSession(const std::string& tokenHash) override {
    std::lock_guard lock(mutex_);
    Stmt q(db_, Prepared("DELETE FROM sessions WHERE token_hash = ?1 RETURNING user_id, "
                         "expires_at, refresh, partner"));
    q.Bind(1, tokenHash);
    if (!q.Row()) return std::nullopt;
    Session s{q.Text(0), q.Int(1), q.Int(2) != 0, q.Text(3)};
    while (q.Row()) {
    }
    return s;
  }

  void DeleteSession(const std::string& tokenHash) override {
    std::lock_guard lock(mutex_);
    Stmt q(db_, Prepared("DELETE FROM sessions WHERE token_hash = ?1 OR partner = ?1"));
    q.Bind(1, tokenHash).Run();
  }

  // Needs no lock: file_ does not change after construction.
  std::string Describe() const override { return "sqlite " + file_; }

 private:
  // Runs one or more statements separated by semicolons and stops at the first that fails. The
  // message belongs to SQLite and is copied before it is freed.
  void Exec(const char* sql) {
    char* msg = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &msg) != SQLITE_OK) {
      std::string m = msg ? msg : "error";
      sqlite3_free(msg);
      throw StoreError("sqlite: " + m);
    }
  }

  // One write in one transaction: the new value is what `change` makes of the current one, or
  // `value` (then the current one is never read out).
  // A write waiting for its turn. Writes that arrive while another batch is being written go
  // together in the next one: one transaction, each write in a savepoint of its own, so one
  // that fails leaves the others (and its record) as they were, and none is answered before
  // the transaction is committed.
  struct Pending {
    const std::string& key;
    std::optional<int64_t> ifMatch;
    const Change* change;
    const std::optional<std::string>* value;
    const std::string& once;
    UpdateResult result;
    std::exception_ptr error;
    bool done = false;
    std::condition_variable wake;
  };
  static constexpr size_t kMaxBatch = 64;

  UpdateResult Write(const std::string& key, std::optional<int64_t> ifMatch, const Change* change,
                     const std::optional<std::string>* value, const std::string& once) {
    Pending me{key, ifMatch, change, value, once, {}, nullptr, false, {}};
    std::unique_lock q(queueMutex_);
    queue_.push_back(&me);
    while (!me.done) {
      if (leading_) {
        me.wake.wait(q);
        continue;
      }
      leading_ = true;
      std::vector<Pending*> batch;
      while (!queue_.empty() && batch.size() < kMaxBatch) {
        batch.push_back(queue_.front());
        queue_.pop_front();
      }
      q.unlock();
      WriteBatch(batch);
      q.lock();
      leading_ = false;
      for (Pending* p : batch) {
        p->done = true;
        if (p != &me) p->wake.notify_one();
      }
      // The first still waiting writes the next batch.
      if (!queue_.empty()) queue_.front()->wake.notify_one();
    }
    if (me.error) std::rethrow_exception(me.error);
    return me.result;
  }

  void WriteBatch(const std::vector<Pending*>& batch) {
    std::lock_guard lock(mutex_);
    try {
      Stmt(db_, Prepared("BEGIN IMMEDIATE")).Run();
    } catch (...) {
      for (Pending* p : batch) p->error = std::current_exception();
      return;
    }
    for (Pending* p : batch) {
      try {
        Stmt(db_, Prepared("SAVEPOINT one_write")).Run();
        p->result = WriteOnce(*p);
        Stmt(db_, Prepared("RELEASE one_write")).Run();
      } catch (...) {
        p->error = std::current_exception();
        sqlite3_exec(db_, "ROLLBACK TO one_write; RELEASE one_write;", nullptr, nullptr, nullptr);
      }
    }
    try {
      Stmt(db_, Prepared("COMMIT")).Run();
    } catch (...) {
      sqlite3_exec(db_, "ROLLBACK;", nullptr, nullptr, nullptr);
      for (Pending* p : batch)
        if (!p->error) p->error = std::current_exception();
    }
  }

  // A write with a once-key answers as the first with that key did, else writes and keeps its
  // answer with it (a day; older keys of the record go as it is written).
  UpdateResult WriteOnce(const Pending& p) {
    if (p.once.empty()) return WriteOne(p.key, p.ifMatch, p.change, p.value);
    {
      Stmt q(db_, Prepared("SELECT written, version FROM write_once WHERE key = ?1 AND once = ?2"));
      q.Bind(1, p.key).Bind(2, p.once);
      if (q.Row()) return {q.Int(0) ? UpdateStatus::Ok : UpdateStatus::Conflict, q.Int(1), true};
    }
    const UpdateResult r = WriteOne(p.key, p.ifMatch, p.change, p.value);
    const int64_t now = NowSeconds();
    Stmt gc(db_, Prepared("DELETE FROM write_once WHERE key = ?1 AND created_at < ?2"));
    gc.Bind(1, p.key).Bind(2, now - 86400).Run();
    Stmt k(db_, Prepared("INSERT INTO write_once (key, once, written, version, created_at) VALUES "
                         "(?1, ?2, ?3, ?4, ?5)"));
    k.Bind(1, p.key)
        .Bind(2, p.once)
        .Bind(3, int64_t{r.status == UpdateStatus::Ok})
        .Bind(4, r.version)
        .Bind(5, now)
        .Run();
    return r;
  }

  // One write inside the batch's transaction; the store's lock is held.
  UpdateResult WriteOne(const std::string& key, std::optional<int64_t> ifMatch,
                        const Change* change, const std::optional<std::string>* value) {
    std::optional<std::string> current;
    bool had = false;
    int64_t version = 0;
    {
      Stmt q(db_,
             Prepared(change ? "SELECT json IS NOT NULL, version, json FROM records WHERE "
                               "key = ?1"
                             : "SELECT json IS NOT NULL, version FROM records WHERE key = ?1"));
      q.Bind(1, key);
      if (q.Row()) {
        had = q.Int(0) != 0;
        version = q.Int(1);
        if (had && change) current = q.Text(2);
      }
    }
    const int64_t shown = had ? version : 0;
    if (ifMatch && *ifMatch != shown) return {UpdateStatus::Conflict, shown};
    const std::optional<std::string> made = change ? (*change)(current) : std::nullopt;
    const std::optional<std::string>& next = change ? made : *value;
    // Versions only grow, even across a removal, so a stale If-Match can never match again.
    const int64_t nextVersion = version + 1;
    if (had) {
      Stmt h(db_, Prepared("INSERT OR REPLACE INTO record_history (key, version, json, "
                           "replaced_at) SELECT key, version, json, ?2 FROM records WHERE key "
                           "= ?1"));
      h.Bind(1, key).Bind(2, NowSeconds()).Run();
      // Each write adds one to the version: the last few replaced ones are the newest.
      Stmt trim(db_, Prepared("DELETE FROM record_history WHERE key = ?1 AND version <= ?2"));
      trim.Bind(1, key).Bind(2, version - kKeptVersions).Run();
    }
    Stmt up(db_, Prepared("INSERT INTO records (key, json, version) VALUES (?1, ?2, ?3) ON "
                          "CONFLICT(key) DO UPDATE SET json = excluded.json, version = "
                          "excluded.version"));
    up.Bind(1, key);
    if (next)
      up.Bind(2, *next);
    else
      up.BindNull(2);
    up.Bind(3, nextVersion).Run();
    return {UpdateStatus::Ok, next ? nextVersion : 0};
  }

  // Every few hundred milliseconds, a passive checkpoint on a connection of its own: it never
  // waits for a writer and a writer never waits for it. A failure only leaves the WAL longer.
  void Checkpoints() {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file_.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) ==
        SQLITE_OK)
      sqlite3_busy_timeout(db, 1000);
    std::unique_lock lock(checkpointMutex_);
    while (!stopping_) {
      checkpointWake_.wait_for(lock, std::chrono::milliseconds(250));
      if (stopping_ || !db) continue;
      lock.unlock();
      sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
      lock.lock();
    }
    sqlite3_close(db);
  }

  // Statements are prepared once and kept (the lock is held while one is in use).
  sqlite3_stmt* Prepared(const char* sql) {
    auto it = cache_.find(sql);
    if (it != cache_.end()) return it->second;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK)
      throw StoreError(std::string("sqlite: ") + sqlite3_errmsg(db_));
    cache_.emplace(sql, stmt);
    return stmt;
  }

  std::string file_;
  sqlite3* db_ = nullptr;
  std::mutex mutex_;
  std::unordered_map<std::string, sqlite3_stmt*> cache_;
  std::mutex queueMutex_;
  std::deque<Pending*> queue_;
  bool leading_ = false;
  std::mutex checkpointMutex_;
  std::condition_variable checkpointWake_;
  bool stopping_ = false;
  std::thread checkpointer_;
};

}  // namespace

std::unique_ptr<Store> OpenSqliteStore(const std::string& file) {
  return std::make_unique<SqliteStore>(file);
}

}  // namespace ink::server
