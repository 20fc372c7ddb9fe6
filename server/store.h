#pragma once
// Where the server keeps everything another server process may need: player records with their
// versions and replaced versions, users, bound identities and sessions. Two kinds: SQLite (one
// machine) and PostgreSQL (several server processes on one database).
//
// Threads: every method may be called from any request thread at once.
// Failure policy: a store that cannot do what was asked throws StoreError; the request answers
// 503 and nothing was changed (every write is one transaction).

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace ink::server {

struct StoreError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A write whose outcome the store cannot tell: the connection went after the write was sent, so
// it may have been committed. Asking again (or repeating it with its once-key) tells.
struct OutcomeUnknown : StoreError {
  using StoreError::StoreError;
};

struct StoredRecord {
  std::string json;
  int64_t version = 0;
};

enum class UpdateStatus { Ok, Conflict };

struct UpdateResult {
  UpdateStatus status = UpdateStatus::Ok;
  int64_t version = 0;    // the record's version after the write (or the current one on conflict)
  bool repeated = false;  // the answer of an earlier write with the same once-key
};

struct Session {
  std::string userId;
  int64_t expiresAt = 0;  // unix seconds
  bool refresh = false;   // a refresh token, good only for getting a new session
  std::string partner;    // of a refresh token: the hash of the access token issued with it
};

class Store {
 public:
  // How many replaced versions of each record are kept for an operator to recover. PostgreSQL
  // forgets the one that falls out on each write: lowering this leaves the older ones there
  // until a migration forgets them.
  static constexpr int kKeptVersions = 5;

  virtual ~Store() = default;

  // The record named `key` ("inkvale_users/<user id>"); nothing when never written or removed.
  virtual std::optional<StoredRecord> GetRecord(const std::string& key) = 0;
  // In one transaction: reads the record, refuses with Conflict when `ifMatch` is given and is not
  // the current version (0 matches only a record that holds nothing), else stores what `change`
  // makes of it (nothing: the record is removed). The replaced value joins the kept versions.
  // `change` may be called more than once (a store may read again when another writer won).
  // `once` (optional, the client's idempotency key): a write of this record with a once-key
  // already answered gets that first answer again (with `repeated`) and changes nothing; keys
  // are kept a day, in the same transaction as the write they answer.
  using Change = std::function<std::optional<std::string>(const std::optional<std::string>&)>;
  virtual UpdateResult Update(const std::string& key, std::optional<int64_t> ifMatch,
                              const Change& change, const std::string& once = {}) = 0;
  // Update with a new value that does not depend on the current one (a whole record written):
  // the store need not read the record first.
  virtual UpdateResult Put(const std::string& key, std::optional<int64_t> ifMatch,
                           const std::optional<std::string>& value,
                           const std::string& once = {}) = 0;
  // Replaced versions, newest first.
  virtual std::vector<StoredRecord> History(const std::string& key) = 0;

  // A new user id (letters and digits only).
  virtual std::string CreateUser(const std::string& deviceId) = 0;
  // The user bound to a provider's subject ("google", "1234"), made on first use.
  virtual std::string UserForIdentity(const std::string& provider, const std::string& subject) = 0;
  virtual void PutSession(const std::string& tokenHash, const Session& session) = 0;
  virtual std::optional<Session> FindSession(const std::string& tokenHash) = 0;
  // Removes the session and returns what it was, in one step: of several callers with one token
  // at most one gets it.
  virtual std::optional<Session> TakeSession(const std::string& tokenHash) = 0;
  // Removes the session and any refresh token issued with it (its partner).
  virtual void DeleteSession(const std::string& tokenHash) = 0;

  virtual std::string Describe() const = 0;
};

std::unique_ptr<Store> OpenSqliteStore(const std::string& file);
// `conninfo` is a libpq connection string or a postgresql:// URL; `poolSize` connections.
// `timeoutMs` bounds each wait: connecting (at least 2 s), a statement, a free connection.
std::unique_ptr<Store> OpenPostgresStore(const std::string& conninfo, int poolSize,
                                         int timeoutMs = 2000);

// A random user id: 20 letters and digits.
std::string NewUserId();

}  // namespace ink::server
