/*
 * Keeps settings in an in-memory map and copies the changes to a one-table SQLite file. Opening
 * checks integrity, identity and columns before loading the rows; wrong content gets the file
 * renamed aside and one more attempt, while a busy or failing file stays where it is. Setters and
 * deletes touch only the map and note the key, or a clear flag, as pending. Save replays those
 * notes in one transaction and forgets them after the commit. A null database handle means memory
 * only.
 */
#include "platform/settings_store.h"

#include <chrono>
#include <ctime>
#include <limits>
#include <map>
#include <set>
#include <system_error>
#include <variant>
#include <vector>

#include <fmt/core.h>
#include <sqlite3.h>

#include "engine/log.h"
#include "platform/crash_point.h"

namespace ink {
namespace {

// "INKV": tells our store apart from any other SQLite file that happens to sit at the path.
constexpr int kApplicationId = 0x494E4B56;
constexpr int kBusyTimeoutMs = 2000;
constexpr const char* kSidecars[] = {"-wal", "-shm", "-journal"};

using Value = std::variant<int, std::string>;

// Unusable lets Open rename the file and start over; Unavailable leaves it in place and falls back
// to memory. A wrong choice could displace a good file.
enum class OpenOutcome { Ok, Unusable, Unavailable };

struct OpenError {
  OpenOutcome outcome = OpenOutcome::Ok;
  std::string why;
};

OpenError Unusable(std::string why) {
  return {OpenOutcome::Unusable, std::move(why)};
}
OpenError Unavailable(std::string why) {
  return {OpenOutcome::Unavailable, std::move(why)};
}

// Errors that say the bytes are not a store of ours, as opposed to the file being busy or the
// disk failing, where the file may be perfectly fine and must be left alone.
bool IsContentError(int rc) {
  // The low byte is the primary code, so extended codes match too: 267, a corruption variant, &
  // 0xff gives 11, SQLITE_CORRUPT.
  const int primary = rc & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || primary == SQLITE_FORMAT;
}

OpenError FromSqlite(sqlite3* db, int rc, std::string_view what) {
  // The handle's message describes the latest call on it, so this must run before anything else
  // uses db.
  std::string why = fmt::format("{}: {}", what, db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
  return IsContentError(rc) ? Unusable(std::move(why)) : Unavailable(std::move(why));
}

// Finalizes its statement on scope exit, early error returns included. Copying is off because two
// owners would finalize the same pointer. Prepare can be repeated, as it releases the old
// statement first.
class Statement {
 public:
  Statement() = default;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  ~Statement() { sqlite3_finalize(stmt_); }
  int Prepare(sqlite3* db, const char* sql) {
    sqlite3_finalize(stmt_);
    stmt_ = nullptr;
    return sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr);
  }
  sqlite3_stmt* get() const { return stmt_; }

 private:
  sqlite3_stmt* stmt_ = nullptr;
};

std::string ColumnText(sqlite3_stmt* stmt, int column) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
  // The byte count is asked for after the text, because fetching the text may convert the value
  // and change its length. Using the count keeps embedded zero bytes.
  const int bytes = sqlite3_column_bytes(stmt, column);
  return text ? std::string(text, static_cast<size_t>(bytes)) : std::string();
}

std::string UtcStamp() {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm tm{};
  gmtime_r(&now, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
  return buf;
}

bool Exists(const std::filesystem::path& p) {
  std::error_code ec;
  return std::filesystem::symlink_status(p, ec).type() != std::filesystem::file_type::not_found &&
         !ec;
}

// Renames the file and its journal files to "<name>.corrupt-<stamp>"; returns the new name.
bool MoveAside(const std::filesystem::path& file, std::filesystem::path& movedTo,
               std::string& why) {
  const std::string base = file.string() + ".corrupt-" + UtcStamp();
  std::filesystem::path target = base;
  // The stamp has one-second resolution, so a second move within the same second gets "-1", then
  // "-2".
  for (int n = 1; Exists(target) && n < 1000; ++n) target = base + "-" + std::to_string(n);
  std::error_code ec;
  if (Exists(file)) {
    std::filesystem::rename(file, target, ec);
    if (ec) {
      why = fmt::format("cannot rename it: {}", ec.message());
      return false;
    }
  }
  // The sidecars take the full new name plus their suffix, so SQLite still finds the log beside
  // the moved database. One that cannot be renamed is removed, since SQLite would otherwise find
  // it next to the new database.
  for (const char* suffix : kSidecars) {
    const std::filesystem::path sidecar = file.string() + suffix;
    if (!Exists(sidecar)) continue;
    std::filesystem::rename(sidecar, target.string() + suffix, ec);
    if (ec) std::filesystem::remove(sidecar, ec);
  }
  movedTo = target;
  return true;
}

}  // namespace

// values is what callers see; dirty and clearAll record what the file has yet to be told. After a
// clear, dirty holds only keys touched since.
struct SettingsStore::Impl {
  std::filesystem::path file;
  sqlite3* db = nullptr;
  bool readOnly = false;
  std::map<std::string, Value, std::less<>> values;
  // Keys changed since the last successful Save; a key missing from values is a deletion.
  std::set<std::string, std::less<>> dirty;
  bool clearAll = false;
  bool saveFailing = false;

  ~Impl() { Close(); }

  void Close() {
    if (db) sqlite3_close_v2(db);
    db = nullptr;
  }

  void MarkDirty(std::string_view key) {
    if (dirty.find(key) == dirty.end()) dirty.emplace(key);
  }

  int Exec(const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

  OpenError TryOpen();
  OpenError CheckSchema(bool& fresh);
  OpenError Load();
  bool WritePending(std::string& why);
};

// The order matters: integrity, then identity, and only then our own writes, so a foreign file is
// judged before we change it. On failure db may still be open and the caller must close it,
// because sqlite3_open_v2 usually hands back a handle even when it fails.
OpenError SettingsStore::Impl::TryOpen() {
  std::error_code ec;
  const auto status = std::filesystem::status(file, ec);
  const bool existed = !ec && std::filesystem::exists(status);
  if (existed && !std::filesystem::is_regular_file(status)) return Unusable("not a regular file");

  int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc != SQLITE_OK) {
    OpenError error = FromSqlite(db, rc, "cannot open");
    // An existing file that SQLite refuses to open at all counts as unusable; a missing folder
    // or a lock does not.
    if (existed && (rc & 0xff) == SQLITE_CANTOPEN) error.outcome = OpenOutcome::Unusable;
    return error;
  }
  sqlite3_extended_result_codes(db, 1);
  sqlite3_busy_timeout(db, kBusyTimeoutMs);

  {
    Statement check;
    // Opening does not read the file's content, so a file that is no database at all shows up
    // here, as a failing prepare or step.
    rc = check.Prepare(db, "PRAGMA quick_check");
    if (rc != SQLITE_OK) return FromSqlite(db, rc, "integrity check failed");
    std::vector<std::string> rows;
    while ((rc = sqlite3_step(check.get())) == SQLITE_ROW)
      rows.push_back(ColumnText(check.get(), 0));
    if (rc != SQLITE_DONE) return FromSqlite(db, rc, "integrity check failed");
    if (rows.size() != 1 || rows[0] != "ok") {
      return Unusable(fmt::format("integrity check failed: {}", rows.empty() ? "" : rows[0]));
    }
  }
  readOnly = sqlite3_db_readonly(db, "main") == 1;

  bool fresh = false;
  if (OpenError e = CheckSchema(fresh); e.outcome != OpenOutcome::Ok) return e;

  if (!readOnly) {
    // WAL with full sync: a commit is on disk when Save returns, and a crash at any moment
    // leaves either the old or the new state.
    Statement mode;
    if (mode.Prepare(db, "PRAGMA journal_mode=WAL") == SQLITE_OK &&
        sqlite3_step(mode.get()) == SQLITE_ROW && ColumnText(mode.get(), 0) != "wal") {
      LogWarning("Settings store: write-ahead log unavailable, using the rollback journal");
    }
    Exec("PRAGMA synchronous=FULL");
  }

  if (fresh) {
    if (readOnly) return Unavailable("the file is read-only");
    // The value column has no declared type, so an int is stored as an integer and a string as
    // text; with TEXT affinity 5 would come back as "5" and Load would take it for a string. Table
    // and application id commit together, so neither exists without the other.
    const std::string create = fmt::format(
        "BEGIN IMMEDIATE;"
        "CREATE TABLE settings (key TEXT PRIMARY KEY NOT NULL, value);"
        "PRAGMA application_id={};"
        "COMMIT;",
        kApplicationId);
    rc = Exec(create.c_str());
    if (rc != SQLITE_OK) {
      // The message is taken before the rollback, which would replace it. The script stops at its
      // first error, possibly with the transaction still open.
      OpenError error = FromSqlite(db, rc, "cannot create the table");
      Exec("ROLLBACK");
      return error;
    }
  }
  return Load();
}

// Sorts the file into fresh, ours or foreign. Fresh needs both no objects and id 0: our id without
// a table fails the column check as an unexpected schema, and tables with id 0 fail on the id. The
// statements are finalized on return, which TryOpen relies on, as SQLite refuses to switch to WAL
// while another statement is mid-result.
OpenError SettingsStore::Impl::CheckSchema(bool& fresh) {
  Statement id;
  int rc = id.Prepare(db, "PRAGMA application_id");
  if (rc != SQLITE_OK || sqlite3_step(id.get()) != SQLITE_ROW) {
    return FromSqlite(db, rc == SQLITE_OK ? sqlite3_errcode(db) : rc, "cannot read the header");
  }
  const int applicationId = sqlite3_column_int(id.get(), 0);

  Statement tables;
  rc = tables.Prepare(db,
                      "SELECT count(*) FROM sqlite_schema WHERE name NOT LIKE 'sqlite\\_%' "
                      "ESCAPE '\\'");
  if (rc != SQLITE_OK || sqlite3_step(tables.get()) != SQLITE_ROW) {
    return FromSqlite(db, rc == SQLITE_OK ? sqlite3_errcode(db) : rc, "cannot read the schema");
  }
  const int objectCount = sqlite3_column_int(tables.get(), 0);
  if (objectCount == 0 && applicationId == 0) {
    fresh = true;
    return {};
  }
  if (applicationId != kApplicationId) return Unusable("not an Inkvale settings store");

  Statement columns;
  rc = columns.Prepare(db, "SELECT name FROM pragma_table_info('settings') ORDER BY cid");
  if (rc != SQLITE_OK) return FromSqlite(db, rc, "cannot read the schema");
  std::vector<std::string> names;
  while ((rc = sqlite3_step(columns.get())) == SQLITE_ROW) {
    names.push_back(ColumnText(columns.get(), 0));
  }
  if (rc != SQLITE_DONE) return FromSqlite(db, rc, "cannot read the schema");
  if (names != std::vector<std::string>{"key", "value"}) return Unusable("unexpected schema");
  return {};
}

// Fills values without marking anything dirty. Skipped rows are missing from the map but stay in
// the table until their key is written or the table is cleared.
OpenError SettingsStore::Impl::Load() {
  Statement select;
  int rc = select.Prepare(db, "SELECT key, value FROM settings");
  if (rc != SQLITE_OK) return FromSqlite(db, rc, "cannot read the settings");
  int skipped = 0;
  while ((rc = sqlite3_step(select.get())) == SQLITE_ROW) {
    sqlite3_stmt* s = select.get();
    if (sqlite3_column_type(s, 0) != SQLITE_TEXT) {
      ++skipped;
      continue;
    }
    std::string key = ColumnText(s, 0);
    switch (sqlite3_column_type(s, 1)) {
      case SQLITE_INTEGER: {
        const sqlite3_int64 v = sqlite3_column_int64(s, 1);
        // Stored integers are 64-bit: 2147483648 is one above the int maximum and is skipped
        // rather than wrapped to a negative number.
        if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) {
          ++skipped;
        } else {
          values.insert_or_assign(std::move(key), static_cast<int>(v));
        }
        break;
      }
      case SQLITE_TEXT:
        values.insert_or_assign(std::move(key), ColumnText(s, 1));
        break;
      default:
        ++skipped;
        break;
    }
  }
  if (rc != SQLITE_DONE) {
    values.clear();
    return FromSqlite(db, rc, "cannot read the settings");
  }
  if (skipped > 0) {
    LogWarning(
        fmt::format("Settings store: ignored {} entries that hold neither an int nor a "
                    "string",
                    skipped));
  }
  return {};
}

// Leaves dirty and clearAll alone, so after a failure Save can repeat the same work. The clear
// runs before the keys: for DeleteAll followed by SetInt("a", 1), the table is emptied and then
// gets a = 1; the other way round that row would be lost.
bool SettingsStore::Impl::WritePending(std::string& why) {
  auto fail = [&](const char* what) {
    why = fmt::format("{}: {}", what, sqlite3_errmsg(db));
    // Autocommit is off only inside a transaction. A failed BEGIN opens none, and some errors make
    // SQLite roll back by itself, so ROLLBACK is sent only when one is still open.
    if (!sqlite3_get_autocommit(db)) Exec("ROLLBACK");
    return false;
  };
  if (Exec("BEGIN IMMEDIATE") != SQLITE_OK) return fail("cannot begin");
  if (clearAll && Exec("DELETE FROM settings") != SQLITE_OK) return fail("cannot clear");

  Statement upsert;
  Statement erase;
  if (upsert.Prepare(db, "INSERT OR REPLACE INTO settings (key, value) VALUES (?1, ?2)") !=
          SQLITE_OK ||
      erase.Prepare(db, "DELETE FROM settings WHERE key = ?1") != SQLITE_OK) {
    return fail("cannot prepare");
  }
  for (const std::string& key : dirty) {
    const auto it = values.find(key);
    sqlite3_stmt* s = it == values.end() ? erase.get() : upsert.get();
    // Both statements are reused across keys, and a stepped statement must be reset before it can
    // be bound again.
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
    // SQLITE_STATIC makes SQLite keep the pointer without copying, which holds because dirty owns
    // the key, values owns the text, and neither changes during the loop.
    sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    if (it != values.end()) {
      if (const int* i = std::get_if<int>(&it->second)) {
        sqlite3_bind_int(s, 2, *i);
      } else {
        const std::string& text = std::get<std::string>(it->second);
        sqlite3_bind_text(s, 2, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
      }
    }
    if (sqlite3_step(s) != SQLITE_DONE) return fail("cannot write");
  }
  if (Exec("COMMIT") != SQLITE_OK) return fail("cannot commit");
  return true;
}

SettingsStore::SettingsStore(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

SettingsStore::~SettingsStore() {
  try {
    Save();
  } catch (...) {
    // Nothing may escape a destructor; the error line was already written where possible.
  }
}

std::unique_ptr<SettingsStore> SettingsStore::InMemory() {
  return std::unique_ptr<SettingsStore>(new SettingsStore(std::make_unique<Impl>()));
}

std::unique_ptr<SettingsStore> SettingsStore::OpenInFolder(const std::filesystem::path& folder) {
  return Open(folder / kFileName);
}

// Retries at most once: if the second TryOpen fails, whatever its outcome, the store goes to
// memory. Each fallback closes the handle and clears the map, since TryOpen may have stopped
// halfway. The path is kept, so FilePath says nothing about persistence.
std::unique_ptr<SettingsStore> SettingsStore::Open(const std::filesystem::path& file) {
  auto impl = std::make_unique<Impl>();
  impl->file = file;
  OpenError error = impl->TryOpen();
  if (error.outcome == OpenOutcome::Unusable) {
    impl->Close();
    impl->values.clear();
    std::filesystem::path movedTo;
    std::string moveWhy;
    if (MoveAside(file, movedTo, moveWhy)) {
      OpenError retry = impl->TryOpen();
      if (retry.outcome == OpenOutcome::Ok) {
        LogError(
            fmt::format("Settings store {} was unusable ({}); moved it to {} and started a "
                        "new store",
                        file.string(), error.why, movedTo.string()));
        return std::unique_ptr<SettingsStore>(new SettingsStore(std::move(impl)));
      }
      LogError(
          fmt::format("Settings store {} was unusable ({}) and moved to {}, but a new one "
                      "cannot be started ({}); keeping settings in memory only",
                      file.string(), error.why, movedTo.string(), retry.why));
    } else {
      LogError(
          fmt::format("Settings store {} is unusable ({}) and {}; keeping settings in "
                      "memory only",
                      file.string(), error.why, moveWhy));
    }
    impl->Close();
    impl->values.clear();
  } else if (error.outcome == OpenOutcome::Unavailable) {
    LogError(fmt::format("Settings store {} cannot be used ({}); keeping settings in memory only",
                         file.string(), error.why));
    impl->Close();
    impl->values.clear();
  } else if (impl->readOnly) {
    // The handle stays open here, so IsPersistent reports true and the loaded values remain, while
    // a Save with pending changes fails.
    LogError(
        fmt::format("Settings store {} is read-only; changes will not be saved", file.string()));
  }
  return std::unique_ptr<SettingsStore>(new SettingsStore(std::move(impl)));
}

int SettingsStore::GetInt(std::string_view key, int defaultValue) const {
  const auto it = impl_->values.find(key);
  if (it == impl_->values.end()) return defaultValue;
  const int* value = std::get_if<int>(&it->second);
  return value ? *value : defaultValue;
}

void SettingsStore::SetInt(std::string_view key, int value) {
  impl_->values.insert_or_assign(std::string(key), value);
  impl_->MarkDirty(key);
}

std::string SettingsStore::GetString(std::string_view key, std::string_view defaultValue) const {
  const auto it = impl_->values.find(key);
  if (it != impl_->values.end()) {
    if (const std::string* value = std::get_if<std::string>(&it->second)) return *value;
  }
  return std::string(defaultValue);
}

void SettingsStore::SetString(std::string_view key, std::string_view value) {
  impl_->values.insert_or_assign(std::string(key), std::string(value));
  impl_->MarkDirty(key);
}

bool SettingsStore::HasKey(std::string_view key) const {
  return impl_->values.find(key) != impl_->values.end();
}

void SettingsStore::DeleteKey(std::string_view key) {
  const auto it = impl_->values.find(key);
  if (it == impl_->values.end()) return;
  impl_->values.erase(it);
  impl_->MarkDirty(key);
}

// Earlier pending keys are dropped because the clear covers them. The flag is set even when the
// map is empty, so the next successful Save also removes rows that Load skipped.
void SettingsStore::DeleteAll() {
  impl_->values.clear();
  impl_->dirty.clear();
  impl_->clearAll = true;
}

// A memory-only store answers false even with nothing pending, while a file-backed one then
// answers true without touching the disk.
bool SettingsStore::Save() {
  Impl& s = *impl_;
  if (!s.db) return false;
  if (s.dirty.empty() && !s.clearAll) return true;
  std::string why;
  if (s.readOnly) {
    why = "the file is read-only";
  } else if (s.WritePending(why)) {
    NoteDurableCommit();
    s.dirty.clear();
    s.clearAll = false;
    if (s.saveFailing) Log("Settings store: saving works again");
    s.saveFailing = false;
    return true;
  }
  // Only the first of a run of failures is logged; the next successful write resets saveFailing
  // and logs the recovery.
  if (!s.saveFailing) {
    LogError(fmt::format("Settings store {}: cannot save ({})", s.file.string(), why));
  }
  s.saveFailing = true;
  return false;
}

bool SettingsStore::IsPersistent() const {
  return impl_->db != nullptr;
}

bool SettingsStore::HasPendingChanges() const {
  return !impl_->dirty.empty() || impl_->clearAll;
}

const std::filesystem::path& SettingsStore::FilePath() const {
  return impl_->file;
}

}  // namespace ink
