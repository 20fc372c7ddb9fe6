/*
 * Stores a JSON tree in one SQLite table, a row per node keyed by its full path. A write deletes
 * the rows at and under its path, makes the ancestors objects and inserts the new subtree, all in
 * one transaction; a read fetches the same range of paths and rebuilds the JSON from parent and
 * position. The public calls check the path on the calling thread, then hand Read or Write to the
 * worker, and results come back through the main-thread queue. The connection is opened without
 * SQLite's own mutex, so two threads must not use it at once: it is set up before the first job
 * and closed after the worker is gone.
 */
#include "platform/cloud_database.h"


#include <sqlite3.h>

#include <chrono>
#include <map>
#include <mutex>
#include <system_error>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/log.h"
#include "engine/main_thread_queue.h"
#include "engine/worker_executor.h"
#include "platform/crash_point.h"

namespace ink {

// ---- paths

bool IsValidDatabaseKey(std::string_view key) {
  // The limit counts bytes, not characters. Refusing the empty key is also what makes "/a", "a/"
  // and "a//b" fail as paths.
  if (key.empty() || key.size() > 256) return false;
  for (const char c : key) {
    // Where char is signed, a UTF-8 byte such as 0xC3 is negative and would pass for a control
    // character without this cast.
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F) return false;
    if (c == '.' || c == '#' || c == '$' || c == '[' || c == ']' || c == '/') return false;
  }
  return true;
}

bool IsValidDatabasePath(std::string_view path) {
  if (path.empty() || path.size() > 768) return false;
  int segments = 0;
  size_t start = 0;
  // For "a/b" the first round checks "a" and moves start to 2; the second finds no slash, checks
  // "b" and returns true. For "a/" the second round sees an empty segment and fails.
  while (true) {
    const size_t slash = path.find('/', start);
    const std::string_view seg = path.substr(
        start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
    if (!IsValidDatabaseKey(seg)) return false;
    // Counted before the test, so 32 segments pass and the 33rd is refused.
    if (++segments > 32) return false;
    if (slash == std::string_view::npos) return true;
    start = slash + 1;
  }
}

std::string JoinDatabasePath(std::initializer_list<std::string_view> segments) {
  std::string out;
  for (std::string_view s : segments) {
    // An empty segment at the front leaves no trace ("", "a" gives "a"), but one in the middle
    // gives "a//b", which IsValidDatabasePath refuses.
    if (!out.empty()) out += '/';
    out += s;
  }
  return out;
}

bool IsSameOrUnder(std::string_view path, std::string_view ancestor) {
  if (path.size() < ancestor.size() || path.substr(0, ancestor.size()) != ancestor) return false;
  // A shared prefix is not enough: "ab" starts with "a" but lies beside it, so the byte after the
  // prefix must be a slash.
  return path.size() == ancestor.size() || path[ancestor.size()] == '/';
}

// ---- the embedded database

namespace {

// These numbers are stored in the kind column, and WriteLocked spells kObject as a literal 0 in
// its SQL, so changing them would misread existing files.
enum NodeKind : int { kObject = 0, kArray = 1, kScalar = 2 };

// "a/b/c" gives "a/b". A top-level name gives the empty string, which is stored as its parent and
// also ends the ancestor loop in WriteLocked.
std::string ParentOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// The end of the range of paths under `path`: '0' is the byte after '/'.
std::string SubtreeEnd(const std::string& path) {
  // For "a" the range runs from "a/" up to but not including "a0": it holds "a/b" and "a/b/c" but
  // not "ab". This relies on SQLite comparing text byte by byte, its default.
  return path + "0";
}

// Owns one prepared statement. If preparing fails the pointer stays null, and Step then returns an
// error code, neither SQLITE_ROW nor SQLITE_DONE, so callers that test the result of Step catch
// that too.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr); }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  bool ok() const { return stmt_ != nullptr; }
  Statement& Bind(int i, const std::string& s) {
    // SQLITE_TRANSIENT makes SQLite copy the text, which lets callers bind temporaries such as
    // path + "/" that die before Step.
    sqlite3_bind_text(stmt_, i, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
    return *this;
  }
  Statement& Bind(int i, int64_t v) {
    sqlite3_bind_int64(stmt_, i, v);
    return *this;
  }
  Statement& BindNull(int i) {
    sqlite3_bind_null(stmt_, i);
    return *this;
  }
  int Step() { return sqlite3_step(stmt_); }
  void Reset() {
    sqlite3_reset(stmt_);
    // Resetting a statement keeps its bound values, so they are cleared separately before the next
    // row.
    sqlite3_clear_bindings(stmt_);
  }
  int64_t Int(int col) const { return sqlite3_column_int64(stmt_, col); }
  std::string Text(int col) const {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, col));
    // A NULL column, such as the value of an object or array, reads as an empty string.
    return p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(stmt_, col)))
             : std::string();
  }

 private:
  sqlite3_stmt* stmt_ = nullptr;
};

// A row of the nodes table in memory. pos orders siblings; value is JSON text for a scalar and
// empty for a container.
struct Row {
  std::string path;
  std::string parent;
  int64_t pos;
  int kind;
  std::string value;
};

}  // namespace

struct EmbeddedCloudDatabase::Impl {
  explicit Impl(MainThreadQueue& q) : queue(q), worker(std::make_unique<WorkerExecutor>(q, 1)) {}
  ~Impl() {
    // The worker must go first: its jobs hold a raw pointer to this Impl and use db. After Close()
    // it is already null and this does nothing.
    worker.reset();
    if (db) sqlite3_close(db);
  }

  MainThreadQueue& queue;
  std::unique_ptr<WorkerExecutor> worker;
  sqlite3* db = nullptr;
  std::string where;  // for Describe
  bool closed = false;

  bool Exec(const char* sql, std::string& error) {
    char* msg = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &msg) == SQLITE_OK) return true;
    // The text is copied into error before SQLite's buffer is freed.
    error = msg ? msg : sqlite3_errmsg(db);
    sqlite3_free(msg);
    return false;
  }

  // SQLite reads a file's contents on first use, not on opening, so a file that is no database is
  // usually found out here. IF NOT EXISTS lets the same call serve new and existing files. The
  // index on parent and pos serves NextPos.
  bool Setup(std::string& error) {
    return Exec("PRAGMA journal_mode=WAL;", error) && Exec("PRAGMA synchronous=NORMAL;", error) &&
           Exec(
               "CREATE TABLE IF NOT EXISTS nodes ("
               " path TEXT PRIMARY KEY, parent TEXT NOT NULL, pos INTEGER NOT NULL,"
               " kind INTEGER NOT NULL, value TEXT);"
               "CREATE INDEX IF NOT EXISTS nodes_parent ON nodes(parent, pos);",
               error);
  }

  // Worker thread only, from here on.

  std::string DbError() const { return db ? sqlite3_errmsg(db) : "no database"; }

  // Appends the node and its whole subtree in no promised order; Read does the sorting.
  bool Fetch(const std::string& path, std::vector<Row>& rows, std::string& error) {
    Statement q(db,
                "SELECT path, parent, pos, kind, value FROM nodes"
                " WHERE path = ?1 OR (path >= ?2 AND path < ?3)");
    if (!q.ok()) {
      error = DbError();
      return false;
    }
    q.Bind(1, path).Bind(2, path + "/").Bind(3, SubtreeEnd(path));
    int rc;
    while ((rc = q.Step()) == SQLITE_ROW)
      rows.push_back({q.Text(0), q.Text(1), q.Int(2), static_cast<int>(q.Int(3)), q.Text(4)});
    // The loop also ends on an error, when rows may hold just part of the subtree; returning false
    // tells the caller not to use them.
    if (rc != SQLITE_DONE) {
      error = DbError();
      return false;
    }
    return true;
  }

  // Groups the fetched rows by parent, sorts the siblings by pos, then builds the value from the
  // top node down.
  CloudReadResult Read(const std::string& path) {
    CloudReadResult result;
    std::vector<Row> rows;
    if (!Fetch(path, rows, result.error)) return result;
    result.ok = true;
    if (rows.empty()) return result;
    std::map<std::string, std::vector<const Row*>> children;
    const Row* top = nullptr;
    for (const Row& r : rows) {
      if (r.path == path)
        top = &r;
      else
        children[r.parent].push_back(&r);
    }
    if (!top) return result;  // a subtree without its node cannot happen; read as nothing
    for (auto& [parent, list] : children)
      std::sort(list.begin(), list.end(),
                [](const Row* a, const Row* b) { return a->pos < b->pos; });
    // A std::function because the lambda calls itself. ordered_json keeps insertion order, so
    // adding children by pos gives object keys back in the order they were written.
    std::function<nlohmann::ordered_json(const Row&)> build = [&](const Row& r) {
      if (r.kind == kScalar) {
        auto v = nlohmann::ordered_json::parse(r.value, nullptr, false);
        // A stored scalar that does not parse reads as null, so one bad row does not fail the
        // whole read.
        return v.is_discarded() ? nlohmann::ordered_json() : v;
      }
      nlohmann::ordered_json out =
          r.kind == kArray ? nlohmann::ordered_json::array() : nlohmann::ordered_json::object();
      auto it = children.find(r.path);
      // A container without child rows is still a value: it reads back as {} or [].
      if (it == children.end()) return out;
      // Array elements go by pos alone and their names are ignored. Object keys are the tail of
      // the path: under "a/b", the child "a/b/c" gives substr(4), "c".
      for (const Row* c : it->second) {
        if (r.kind == kArray)
          out.push_back(build(*c));
        else
          out[c->path.substr(r.path.size() + 1)] = build(*c);
      }
      return out;
    };
    // By default dump throws on text that is not UTF-8; the replace handler puts in a substitute
    // character instead.
    result.rawJson = build(*top).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return result;
  }

  // Runs before the transaction starts, so a bad key at any depth means nothing is written. A key
  // holding a slash would otherwise turn into extra levels in the path. Array indexes are plain
  // digits and need no check.
  static bool CheckKeys(const nlohmann::ordered_json& v, std::string& error) {
    if (v.is_object()) {
      for (auto it = v.begin(); it != v.end(); ++it) {
        if (!IsValidDatabaseKey(it.key())) {
          error = "key \"" + it.key() + "\" cannot name a node";
          return false;
        }
        if (!CheckKeys(it.value(), error)) return false;
      }
    } else if (v.is_array()) {
      for (const auto& e : v)
        if (!CheckKeys(e, error)) return false;
    }
    return true;
  }

  // Writes a node, then its children, depth first. {"x":[5]} at "a" becomes three rows: "a" an
  // object, "a/x" an array at pos 0, and "a/x/0" the scalar 5.
  bool Insert(Statement& ins, const std::string& path, const std::string& parent, int64_t pos,
              const nlohmann::ordered_json& v, std::string& error) {
    const int kind = v.is_object() ? kObject : v.is_array() ? kArray : kScalar;
    ins.Bind(1, path).Bind(2, parent).Bind(3, pos).Bind(4, int64_t{kind});
    if (kind == kScalar)
      ins.Bind(5, v.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    else
      ins.BindNull(5);
    const int rc = ins.Step();
    // Must come before the recursion below, because the children run the same statement.
    ins.Reset();
    if (rc != SQLITE_DONE) {
      error = DbError();
      return false;
    }
    if (v.is_object()) {
      int64_t i = 0;
      for (auto it = v.begin(); it != v.end(); ++it)
        if (!Insert(ins, path + "/" + it.key(), path, i++, it.value(), error)) return false;
    } else if (v.is_array()) {
      for (size_t i = 0; i < v.size(); ++i)
        if (!Insert(ins, path + "/" + std::to_string(i), path, static_cast<int64_t>(i), v[i],
                    error))
          return false;
    }
    return true;
  }

  int64_t NextPos(const std::string& parent) {
    // MAX over no rows is NULL, so a first child gets 0. Gaps are not filled: siblings at 0 and 4
    // give 5.
    Statement q(db, "SELECT COALESCE(MAX(pos) + 1, 0) FROM nodes WHERE parent = ?1");
    q.Bind(1, parent);
    return q.Step() == SQLITE_ROW ? q.Int(0) : 0;
  }

  // Must run inside a transaction: it deletes before it inserts, and a failure halfway relies on
  // the caller's rollback to bring the old subtree back.
  bool WriteLocked(const std::string& path, const nlohmann::ordered_json& value,
                   std::string& error) {
    // The node keeps its place among its siblings when it is replaced.
    int64_t pos = -1;
    {
      Statement q(db, "SELECT pos FROM nodes WHERE path = ?1");
      q.Bind(1, path);
      if (q.Step() == SQLITE_ROW) pos = q.Int(0);
    }
    {
      // The old subtree goes first. Otherwise children missing from the new value would live on,
      // and the inserts would clash with the primary key.
      Statement del(db, "DELETE FROM nodes WHERE path = ?1 OR (path >= ?2 AND path < ?3)");
      del.Bind(1, path).Bind(2, path + "/").Bind(3, SubtreeEnd(path));
      if (del.Step() != SQLITE_DONE) {
        error = DbError();
        return false;
      }
    }
    // A null stops after the delete: no ancestors are created, existing ones stay even if now
    // empty, and removing a path never written succeeds.
    if (value.is_null()) return true;
    // Every ancestor becomes an object (a scalar there is replaced, an array keeps its children
    // under their index names).
    std::vector<std::string> ancestors;
    // Collected nearest first ("a/b", "a" for "a/b/c") and walked in reverse, so a parent's row
    // exists before its child's.
    for (std::string p = ParentOf(path); !p.empty(); p = ParentOf(p)) ancestors.push_back(p);
    for (auto it = ancestors.rbegin(); it != ancestors.rend(); ++it) {
      const std::string& a = *it;
      Statement q(db, "SELECT kind FROM nodes WHERE path = ?1");
      q.Bind(1, a);
      if (q.Step() == SQLITE_ROW) {
        // Only the kind and value change, so the node keeps its place and its children. With [5,6]
        // at "a", writing 7 to "a/2" makes "a" read as {"0":5,"1":6,"2":7}.
        if (q.Int(0) != kObject) {
          Statement up(db, "UPDATE nodes SET kind = 0, value = NULL WHERE path = ?1");
          up.Bind(1, a);
          if (up.Step() != SQLITE_DONE) {
            error = DbError();
            return false;
          }
        }
        continue;
      }
      const std::string parent = ParentOf(a);
      Statement ins(
          db, "INSERT INTO nodes (path, parent, pos, kind, value) VALUES (?1, ?2, ?3, 0, NULL)");
      ins.Bind(1, a).Bind(2, parent).Bind(3, NextPos(parent));
      if (ins.Step() != SQLITE_DONE) {
        error = DbError();
        return false;
      }
    }
    const std::string parent = ParentOf(path);
    // A new node goes after its last sibling.
    if (pos < 0) pos = NextPos(parent);
    Statement ins(db,
                  "INSERT INTO nodes (path, parent, pos, kind, value) VALUES (?1, ?2, ?3, ?4, ?5)");
    return Insert(ins, path, parent, pos, value, error);
  }

  // Faults in the value itself are marked not retryable; SQLite errors keep the default of true,
  // as they may pass.
  CloudWriteResult Write(const std::string& path, const std::string& json) {
    CloudWriteResult result;
    auto value = nlohmann::ordered_json::parse(json, nullptr, false);
    if (value.is_discarded()) {
      result.error = "the value is not valid JSON";
      result.retryable = false;
      return result;
    }
    if (!CheckKeys(value, result.error)) {
      result.retryable = false;
      return result;
    }
    // IMMEDIATE takes the write lock now, so a busy database fails here, with nothing to roll
    // back, instead of midway through the write.
    if (!Exec("BEGIN IMMEDIATE;", result.error)) return result;
    if (!WriteLocked(path, value, result.error)) {
      std::string ignored;
      Exec("ROLLBACK;", ignored);
      return result;
    }
    if (!Exec("COMMIT;", result.error)) {
      std::string ignored;
      // A failed COMMIT can leave the transaction open, and the next BEGIN would then fail. The
      // rollback's own error is dropped so the caller gets the first one.
      Exec("ROLLBACK;", ignored);
      return result;
    }
    NoteDurableCommit();
    result.ok = true;
    return result;
  }
};

namespace {

// The caller owns the returned connection. SQLite usually hands out a handle even when opening
// fails, so the failure branch reads its message and then closes it.
sqlite3* OpenFile(const std::filesystem::path& file, std::string& error) {
  sqlite3* db = nullptr;
  const int rc =
      sqlite3_open_v2(file.string().c_str(), &db,
                      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    error = db ? sqlite3_errmsg(db) : "cannot open";
    sqlite3_close(db);
    return nullptr;
  }
  // Waits up to 2000 ms for another connection's lock before reporting busy.
  sqlite3_busy_timeout(db, 2000);
  return db;
}

}  // namespace

EmbeddedCloudDatabase::EmbeddedCloudDatabase(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

EmbeddedCloudDatabase::~EmbeddedCloudDatabase() = default;

std::unique_ptr<EmbeddedCloudDatabase> EmbeddedCloudDatabase::Open(
    const std::filesystem::path& file, MainThreadQueue& queue) {
  auto impl = std::make_unique<Impl>(queue);
  std::string error;
  impl->db = OpenFile(file, error);
  if (impl->db && !impl->Setup(error)) {
    // Not ours or damaged: keep it aside for a look, never delete a player's data.
    sqlite3_close(impl->db);
    // Cleared so that a failure further on cannot lead ~Impl to close the same connection twice.
    impl->db = nullptr;
    const auto stamp = std::chrono::duration_cast<std::chrono::seconds>(
                           std::chrono::system_clock::now().time_since_epoch())
                           .count();
    std::filesystem::path aside = file;
    aside += ".corrupt-" + std::to_string(stamp);
    std::error_code ec;
    // The error_code overload keeps a failed rename from throwing.
    std::filesystem::rename(file, aside, ec);
    LogError("Cloud database: " + file.string() + " is unusable (" + error + "); moved aside to " +
             aside.string());
    impl->db = OpenFile(file, error);
    if (impl->db && !impl->Setup(error)) {
      sqlite3_close(impl->db);
      impl->db = nullptr;
    }
  }
  // Reached when the file could not be opened at all, in which case it is not renamed, or when the
  // second attempt failed as well.
  if (!impl->db) {
    LogError("Cloud database: cannot use " + file.string() + " (" + error +
             "); keeping it in memory");
    return InMemory(queue);
  }
  impl->where = "embedded:" + file.string();
  return std::unique_ptr<EmbeddedCloudDatabase>(new EmbeddedCloudDatabase(std::move(impl)));
}

// The data lives as long as this connection. If even this open fails, db stays null and later
// reads and writes fail at once.
std::unique_ptr<EmbeddedCloudDatabase> EmbeddedCloudDatabase::InMemory(MainThreadQueue& queue) {
  auto impl = std::make_unique<Impl>(queue);
  std::string error;
  impl->db = OpenFile(":memory:", error);
  if (impl->db) {
    std::string ignored;
    impl->Exec(
        "CREATE TABLE nodes (path TEXT PRIMARY KEY, parent TEXT NOT NULL, pos INTEGER NOT NULL,"
        " kind INTEGER NOT NULL, value TEXT);"
        "CREATE INDEX nodes_parent ON nodes(parent, pos);",
        ignored);
  }
  impl->where = "embedded:memory";
  return std::unique_ptr<EmbeddedCloudDatabase>(new EmbeddedCloudDatabase(std::move(impl)));
}

std::string EmbeddedCloudDatabase::Describe() const {
  return impl_->where;
}

void EmbeddedCloudDatabase::GetValue(const std::string& path, ReadDone done) {
  if (!IsValidDatabasePath(path) || impl_->closed || !impl_->db) {
    CloudReadResult r;
    r.error = impl_->closed ? "the database is closed" : "not a valid path: \"" + path + "\"";
    // Posted, not called directly, so that done never runs inside GetValue, even for an error
    // known at once.
    impl_->queue.Post([done = std::move(done), r = std::move(r)]() mutable {
      if (done) done(std::move(r));
    });
    return;
  }
  auto result = std::make_shared<CloudReadResult>();
  // The job holds a raw pointer, which is valid because the worker is destroyed before the rest of
  // Impl. The shared result is filled on the worker and read by the completion afterwards.
  Impl* impl = impl_.get();
  impl->worker->Run([impl, path, result] { *result = impl->Read(path); },
                    [done = std::move(done), result] {
                      if (done) done(std::move(*result));
                    });
}

void EmbeddedCloudDatabase::SetRawJsonValue(const std::string& path, const std::string& json,
                                            WriteDone done) {
  if (!IsValidDatabasePath(path) || impl_->closed || !impl_->db) {
    CloudWriteResult r;
    r.error = impl_->closed ? "the database is closed" : "not a valid path: \"" + path + "\"";
    // A closed database says nothing against the write itself, so it may be tried again elsewhere;
    // a bad path stays bad.
    r.retryable = impl_->closed;
    impl_->queue.Post([done = std::move(done), r = std::move(r)]() mutable {
      if (done) done(std::move(r));
    });
    return;
  }
  auto result = std::make_shared<CloudWriteResult>();
  Impl* impl = impl_.get();
  impl->worker->Run([impl, path, json, result] { *result = impl->Write(path, json); },
                    [done = std::move(done), result] {
                      if (done) done(std::move(*result));
                    });
}

void EmbeddedCloudDatabase::Close() {
  if (impl_->closed) return;
  // Set along with dropping the worker: GetValue and SetRawJsonValue test this flag before they
  // use the worker pointer, which is null from here on. The connection itself stays open until
  // Impl is destroyed.
  impl_->closed = true;
  impl_->worker.reset();
}

void EmbeddedCloudDatabase::WaitIdle() {
  // After Close() there is no worker left, so this returns at once.
  if (impl_->worker) impl_->worker->WaitIdle();
}

}  // namespace ink
