// The PostgreSQL store: a pool of connections, each with the statements prepared once, the
// schema made and migrated under an advisory lock (several servers may start together), every
// write one transaction: a whole record in one statement (one round trip), a part of one a read
// and that statement. A connection that broke is reset and a read tried once more; a write is
// tried again only with its once-key (the repeat then answers as the first did), else it is
// answered as of unknown outcome. Every wait is bounded: connecting, each statement (on the
// server and here) and waiting for a free connection.
#include <libpq-fe.h>
#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <type_traits>
#include <vector>

#include "postgres_sql.h"
#include "store.h"

namespace ink::server {

namespace {

using pg::kMigrations;
using pg::kStatements;

int64_t NowSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// The connection went (or stopped answering): resetting it may help. `sent`: the statement had
// left, so it may have run.
struct Broken : StoreError {
  Broken(const std::string& m, bool s) : StoreError(m), sent(s) {}
  bool sent;
};

class Result {
 public:
  explicit Result(PGresult* r) : r_(r) {}
  ~Result() { PQclear(r_); }
  Result(Result&& o) noexcept : r_(o.r_) { o.r_ = nullptr; }
  Result(const Result&) = delete;
  Result& operator=(const Result&) = delete;
  PGresult* get() const { return r_; }
  int Rows() const { return PQntuples(r_); }
  bool Null(int row, int col) const { return PQgetisnull(r_, row, col); }
  std::string Text(int row, int col) const {
    return std::string(PQgetvalue(r_, row, col), static_cast<size_t>(PQgetlength(r_, row, col)));
  }
  int64_t Int(int row, int col) const { return std::stoll(PQgetvalue(r_, row, col)); }

 private:
  PGresult* r_;
};

class Conn {
 public:
  Conn(const std::string& info, int timeoutMs) : info_(info), timeoutMs_(timeoutMs) { Connect(); }
  ~Conn() { PQfinish(c_); }

  void Connect() {
    if (c_) PQfinish(c_);
    prepared_ = false;
    // The caller's own connect_timeout (in `info`) wins over ours; libpq's least is 2 s.
    const std::string seconds = std::to_string(std::max(2, (timeoutMs_ + 999) / 1000));
    const char* keys[] = {"connect_timeout", "dbname", nullptr};
    const char* values[] = {seconds.c_str(), info_.c_str(), nullptr};
    c_ = PQconnectdbParams(keys, values, 1);
    if (PQstatus(c_) != CONNECTION_OK) {
      // The message names host and user, never the password.
      const std::string msg = std::string("postgresql: ") + PQerrorMessage(c_);
      PQfinish(c_);
      c_ = nullptr;
      throw Broken(msg, false);
    }
    PQsetnonblocking(c_, 1);
    Exec("SET synchronous_commit = on");
    Exec("SET client_min_messages = warning");
    const std::string st = "SET statement_timeout = " + std::to_string(timeoutMs_);
    Exec(st.c_str());
  }
  void Prepare() {
    if (prepared_) return;
    for (const auto& s : kStatements) {
      Await(PQsendPrepare(c_, s.name, s.sql, 0, nullptr), s.name);
    }
    prepared_ = true;
  }
  void Exec(const char* sql) { Query(sql); }
  Result Query(const char* sql) { return Await(c_ ? PQsendQuery(c_, sql) : 0, sql); }
  Result Run(const char* name, std::initializer_list<const std::string*> params) {
    std::vector<const char*> values;
    std::vector<int> lengths;
    for (const std::string* p : params) {
      values.push_back(p ? p->c_str() : nullptr);
      lengths.push_back(p ? static_cast<int>(p->size()) : 0);
    }
    return Await(c_ ? PQsendQueryPrepared(c_, name, static_cast<int>(values.size()), values.data(),
                                          lengths.data(), nullptr, 0)
                    : 0,
                 name);
  }
  bool Bad() const { return !c_ || PQstatus(c_) != CONNECTION_OK; }

 private:
  // The answer to what was just sent, waited for at most the statement time and a little more
  // (the server ends a statement past its own timeout; this bounds a server that does not answer
  // at all). A connection that did not answer in time is closed.
  Result Await(int sentOk, const char* what) {
    if (!sentOk) Lost(what, false);
    const auto until =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs_ + 500);
    for (;;) {
      const int f = PQflush(c_);
      if (f < 0) Lost(what, true);
      if (f == 0) break;
      Wait(POLLOUT | POLLIN, until, what);
      if (!PQconsumeInput(c_)) Lost(what, true);
    }
    // Held so that a wait that throws frees it.
    std::unique_ptr<PGresult, void (*)(PGresult*)> last(nullptr, &PQclear);
    for (;;) {
      while (PQisBusy(c_)) {
        Wait(POLLIN, until, what);
        if (!PQconsumeInput(c_)) Lost(what, true);
      }
      PGresult* r = PQgetResult(c_);
      if (!r) break;
      // The last result, or the first error (what followed it only tells it again).
      const ExecStatusType kept = last ? PQresultStatus(last.get()) : PGRES_COMMAND_OK;
      if (kept == PGRES_COMMAND_OK || kept == PGRES_TUPLES_OK)
        last.reset(r);
      else
        PQclear(r);
    }
    Result r(last.release());
    Check(r, what);
    return r;
  }
  void Wait(short events, std::chrono::steady_clock::time_point until, const char* what) {
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                            until - std::chrono::steady_clock::now())
                            .count();
      if (left <= 0) {
        PQfinish(c_);
        c_ = nullptr;
        throw Broken(std::string("postgresql (") + what + "): no answer in time", true);
      }
      pollfd p{PQsocket(c_), events, 0};
      const int n = poll(&p, 1, static_cast<int>(left));
      if (n > 0) return;
      if (n < 0 && errno != EINTR) Lost(what, true);
    }
  }
  [[noreturn]] void Lost(const char* what, bool sent) {
    const std::string msg =
        std::string("postgresql (") + what + "): " + (c_ ? PQerrorMessage(c_) : "no connection");
    PQfinish(c_);
    c_ = nullptr;
    throw Broken(msg, sent);
  }
  void Check(const Result& r, const char* what) {
    const ExecStatusType st = r.get() ? PQresultStatus(r.get()) : PGRES_FATAL_ERROR;
    if (st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK) return;
    const std::string msg = std::string("postgresql (") + what + "): " + PQerrorMessage(c_);
    if (PQstatus(c_) != CONNECTION_OK) throw Broken(msg, true);
    throw StoreError(msg);
  }

  std::string info_;
  int timeoutMs_;
  PGconn* c_ = nullptr;
  bool prepared_ = false;
};

class PostgresStore final : public Store {
 public:
  PostgresStore(const std::string& info, int poolSize, int timeoutMs) : timeoutMs_(timeoutMs) {
    auto first = std::make_unique<Conn>(info, timeoutMs);
    Migrate(*first);
    first->Prepare();
    free_.push_back(first.get());
    all_.push_back(std::move(first));
    for (int i = 1; i < std::max(1, poolSize); ++i) {
      auto c = std::make_unique<Conn>(info, timeoutMs);
      c->Prepare();
      free_.push_back(c.get());
      all_.push_back(std::move(c));
    }
  }

  std::optional<StoredRecord> GetRecord(const std::string& key) override {
    return With([&](Conn& c) -> std::optional<StoredRecord> {
      Result r = c.Run("get", {&key});
      if (r.Rows() == 0 || r.Null(0, 0)) return std::nullopt;
      return StoredRecord{r.Text(0, 0), r.Int(0, 1)};
    });
  }

  UpdateResult Put(const std::string& key, std::optional<int64_t> ifMatch,
                   const std::optional<std::string>& value, const std::string& once = {}) override {
    return With([&](Conn& c) { return Write(c, key, ifMatch, value, once); }, Kind::Write, &once);
  }

  // First without a lock: reads, makes the new value and writes it only if the record is still
  // the version read (two round trips). A writer that lost that race without an If-Match of its
  // own goes again holding the record's row lock, so it cannot lose twice.
  // With a once-key, only the locked way: a conflict of the first try is not the client's answer
  // and must not be kept as it.
  UpdateResult Update(const std::string& key, std::optional<int64_t> ifMatch, const Change& change,
                      const std::string& once = {}) override {
    if (once.empty()) {
      const std::optional<StoredRecord> current = GetRecord(key);
      const int64_t shown = current ? current->version : 0;
      if (ifMatch && *ifMatch != shown) return {UpdateStatus::Conflict, shown};
      const UpdateResult r =
          Put(key, shown, change(current ? std::optional(current->json) : std::nullopt));
      if (r.status == UpdateStatus::Ok || ifMatch) return r;
    }
    return With(
        [&](Conn& c) -> UpdateResult {
          c.Exec("BEGIN");
          try {
            Result r = c.Run("lock", {&key});
            std::optional<std::string> current;
            if (r.Rows() && !r.Null(0, 0)) current = r.Text(0, 0);
            const int64_t shown = current && r.Rows() ? r.Int(0, 1) : 0;
            if (!once.empty()) {
              Result o = c.Run("once", {&key, &once});
              if (o.Rows()) {
                c.Exec("ROLLBACK");
                return {o.Text(0, 0) == "t" ? UpdateStatus::Ok : UpdateStatus::Conflict,
                        o.Int(0, 1), true};
              }
            }
            if (ifMatch && *ifMatch != shown) {
              c.Exec("ROLLBACK");
              return {UpdateStatus::Conflict, shown};
            }
            const UpdateResult w = Write(c, key, shown, change(current), once);
            if (w.status != UpdateStatus::Ok)
              throw StoreError("postgresql: a locked record changed");
            c.Exec("COMMIT");
            return w;
          } catch (const Broken&) {
            throw;
          } catch (...) {
            try {
              c.Exec("ROLLBACK");
            } catch (...) {
            }
            throw;
          }
        },
        Kind::Write, &once);
  }

  std::vector<StoredRecord> History(const std::string& key) override {
    return With([&](Conn& c) {
      Result r = c.Run("history", {&key});
      std::vector<StoredRecord> out;
      for (int i = 0; i < r.Rows(); ++i) out.push_back({r.Text(i, 0), r.Int(i, 1)});
      return out;
    });
  }

  std::string CreateUser(const std::string& deviceId) override {
    const std::string id = NewUserId(), now = std::to_string(NowSeconds());
    With([&](Conn& c) {
      c.Run("user", {&id, &deviceId, &now});
      return 0;
    });
    return id;
  }

  std::string UserForIdentity(const std::string& provider, const std::string& subject) override {
    return With([&](Conn& c) {
      {
        Result r = c.Run("identity", {&provider, &subject});
        if (r.Rows()) return r.Text(0, 0);
      }
      const std::string id = NewUserId(), now = std::to_string(NowSeconds());
      c.Exec("BEGIN");
      try {
        c.Run("user", {&id, nullptr, &now});
        c.Run("bind", {&provider, &subject, &id});
        c.Exec("COMMIT");
      } catch (const Broken&) {
        throw;
      } catch (...) {
        try {
          c.Exec("ROLLBACK");
        } catch (...) {
        }
        throw;
      }
      // Another server may have bound the identity first: its user wins.
      Result r = c.Run("identity", {&provider, &subject});
      if (!r.Rows()) throw StoreError("identity vanished");
      return r.Text(0, 0);
    });
  }

  void PutSession(const std::string& tokenHash, const Session& s) override {
    const std::string exp = std::to_string(s.expiresAt), refresh = s.refresh ? "t" : "f",
                      old = std::to_string(NowSeconds() - 86400);
    With([&](Conn& c) {
      c.Run("session",
            {&tokenHash, &s.userId, &exp, &refresh, s.partner.empty() ? nullptr : &s.partner});
      c.Run("gc", {&old});
      return 0;
    });
  }

  std::optional<Session> FindSession(const std::string& tokenHash) override {
    return With([&](Conn& c) -> std::optional<Session> {
      Result r = c.Run("find", {&tokenHash});
      if (!r.Rows()) return std::nullopt;
      return Session{r.Text(0, 0), r.Int(0, 1), r.Text(0, 2) == "t", r.Text(0, 3)};
    });
  }

  // One statement that deletes and returns: of two servers taking one token at once, the row
  // goes to one. Not tried again once sent (the first may have taken it).
  std::optional<Session> TakeSession(const std::string& tokenHash) override {
    return With(
        [&](Conn& c) -> std::optional<Session> {
          Result r = c.Run("take", {&tokenHash});
          if (!r.Rows()) return std::nullopt;
          return Session{r.Text(0, 0), r.Int(0, 1), r.Text(0, 2) == "t", r.Text(0, 3)};
        },
        Kind::Once);
  }

  void DeleteSession(const std::string& tokenHash) override {
    With([&](Conn& c) {
      c.Run("drop", {&tokenHash});
      return 0;
    });
  }

  std::string Describe() const override { return "postgresql"; }

 private:
  static void Migrate(Conn& c) {
    c.Exec("SELECT pg_advisory_lock(847001)");
    try {
      c.Exec("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)");
      c.Exec(
          "INSERT INTO schema_version (version) SELECT 0 WHERE NOT EXISTS (SELECT 1 FROM "
          "schema_version)");
      const Result r = c.Query("SELECT version FROM schema_version");
      const int have = r.Rows() ? static_cast<int>(r.Int(0, 0)) : 0;
      const int want = static_cast<int>(std::size(kMigrations));
      for (int v = have; v < want; ++v) {
        c.Exec("BEGIN");
        c.Exec(kMigrations[v]);
        const std::string sql = "UPDATE schema_version SET version = " + std::to_string(v + 1);
        c.Exec(sql.c_str());
        c.Exec("COMMIT");
      }
      c.Exec("SELECT pg_advisory_unlock(847001)");
    } catch (...) {
      try {
        c.Exec("ROLLBACK");
        c.Exec("SELECT pg_advisory_unlock(847001)");
      } catch (...) {
      }
      throw;
    }
  }

  static UpdateResult Write(Conn& c, const std::string& key, std::optional<int64_t> ifMatch,
                            const std::optional<std::string>& value, const std::string& once) {
    const std::string match = ifMatch ? std::to_string(*ifMatch) : std::string(),
                      now = std::to_string(NowSeconds()), keep = std::to_string(kKeptVersions);
    const std::string* json = value ? &*value : nullptr;
    Result r = once.empty() ? c.Run("write", {&key, ifMatch ? &match : nullptr, json, &now, &keep})
                            : c.Run("write_once",
                                    {&key, ifMatch ? &match : nullptr, json, &now, &keep, &once});
    if (r.Rows() != 1) throw StoreError("postgresql: a write answered no row");
    return {r.Text(0, 0) == "t" ? UpdateStatus::Ok : UpdateStatus::Conflict, r.Int(0, 1),
            !once.empty() && r.Text(0, 2) == "t"};
  }

  // What may be tried again on a new connection after the first broke: a read always; a write
  // when it had not left, or carries a once-key; anything else (Once) only when it had not left.
  enum class Kind { Read, Write, Once };
  template <typename F>
  std::invoke_result_t<F, Conn&> With(F f, Kind kind = Kind::Read,
                                      const std::string* once = nullptr) {
    Conn* c = Acquire();
    struct Back {
      PostgresStore* s;
      Conn* c;
      ~Back() { s->Release(c); }
    } back{this, c};
    bool sent = false;
    for (int attempt = 0;; ++attempt) {
      try {
        if (c->Bad()) c->Connect();
        c->Prepare();
        return f(*c);
      } catch (const Broken& e) {
        sent = sent || e.sent;
        const bool again =
            kind == Kind::Read || !e.sent || (kind == Kind::Write && once && !once->empty());
        if (attempt >= 1 || !again) {
          if (kind == Kind::Write && sent)
            throw OutcomeUnknown(std::string(e.what()) + " (the write may have been stored)");
          throw;
        }
      }
    }
  }
  // Connections go to waiting requests first come, first served (a request that just gave one
  // back cannot take it again ahead of them), so no request waits behind an unlucky draw.
  struct Waiter {
    std::condition_variable handed;
    Conn* conn = nullptr;
  };
  // A request waits for a connection at most the store's timeout (every one busy with a
  // database that stopped answering): then it is answered 503 instead of queueing without end.
  Conn* Acquire() {
    std::unique_lock lock(mutex_);
    if (!free_.empty() && waiting_.empty()) {
      Conn* c = free_.back();
      free_.pop_back();
      return c;
    }
    Waiter w;
    waiting_.push_back(&w);
    if (!w.handed.wait_for(lock, std::chrono::milliseconds(timeoutMs_),
                           [&] { return w.conn != nullptr; })) {
      waiting_.erase(std::find(waiting_.begin(), waiting_.end(), &w));
      throw StoreError("postgresql: no connection free in time");
    }
    return w.conn;
  }
  void Release(Conn* c) {
    std::lock_guard lock(mutex_);
    if (waiting_.empty()) {
      free_.push_back(c);
      return;
    }
    Waiter* w = waiting_.front();
    waiting_.pop_front();
    w->conn = c;
    // Under the lock: the waiter cannot leave (and take its condition with it) before this.
    w->handed.notify_one();
  }

  int timeoutMs_;
  std::mutex mutex_;
  std::deque<Waiter*> waiting_;
  std::vector<Conn*> free_;
  std::vector<std::unique_ptr<Conn>> all_;
};

}  // namespace

std::unique_ptr<Store> OpenPostgresStore(const std::string& conninfo, int poolSize, int timeoutMs) {
  return std::make_unique<PostgresStore>(conninfo, poolSize, timeoutMs);
}

}  // namespace ink::server
