#pragma once
// The PostgreSQL schema and statements of the store, in one place so that the benchmark runs
// exactly what the server runs.

namespace ink::server::pg {

// Each step brings the schema from version i to i + 1; never change one once shipped.
inline const char* const kMigrations[] = {
    "CREATE TABLE records (key TEXT PRIMARY KEY, json TEXT, version BIGINT NOT NULL);"
    "CREATE TABLE record_history (key TEXT NOT NULL, version BIGINT NOT NULL, json TEXT, "
    "replaced_at BIGINT NOT NULL, PRIMARY KEY (key, version));"
    "CREATE TABLE users (id TEXT PRIMARY KEY, device_id TEXT, created_at BIGINT NOT NULL);"
    "CREATE TABLE identities (provider TEXT NOT NULL, subject TEXT NOT NULL, user_id TEXT NOT "
    "NULL, PRIMARY KEY (provider, subject));"
    "CREATE TABLE sessions (token_hash TEXT PRIMARY KEY, user_id TEXT NOT NULL, expires_at "
    "BIGINT NOT NULL, refresh BOOLEAN NOT NULL);"
    "CREATE INDEX sessions_expiry ON sessions (expires_at);",
};

struct Statement {
  const char* name;
  const char* sql;
};
inline const Statement kStatements[] = {
    {"get", "SELECT json, version FROM records WHERE key = $1"},
    // Makes the row when there is none and locks it either way, in one round trip.
    {"lock",
     "INSERT INTO records AS r (key, json, version) VALUES ($1, NULL, 0) ON CONFLICT (key) DO "
     "UPDATE SET version = r.version RETURNING json, version"},
    // Keeps the replaced value (when there was one), forgets kept ones past the last few (each
    // write adds one to the version), and stores the new value.
    {"put",
     "WITH kept AS (INSERT INTO record_history (key, version, json, replaced_at) SELECT $1, "
     "$2::bigint, $3, $4::bigint WHERE $3::text IS NOT NULL ON CONFLICT (key, version) DO UPDATE "
     "SET json = excluded.json), trimmed AS (DELETE FROM record_history WHERE key = $1 AND "
     "version <= $2::bigint - $5::bigint) UPDATE records SET json = $6, version = $2::bigint + 1 "
     "WHERE key = $1"},
    {"history", "SELECT json, version FROM record_history WHERE key = $1 ORDER BY version DESC"},
    {"user", "INSERT INTO users (id, device_id, created_at) VALUES ($1, $2, $3)"},
    {"identity", "SELECT user_id FROM identities WHERE provider = $1 AND subject = $2"},
    {"bind",
     "INSERT INTO identities (provider, subject, user_id) VALUES ($1, $2, $3) ON CONFLICT DO "
     "NOTHING"},
    {"session",
     "INSERT INTO sessions (token_hash, user_id, expires_at, refresh) VALUES ($1, $2, $3, $4)"},
    {"find", "SELECT user_id, expires_at, refresh FROM sessions WHERE token_hash = $1"},
    {"drop", "DELETE FROM sessions WHERE token_hash = $1"},
    {"gc", "DELETE FROM sessions WHERE expires_at < $1"},
};

}  // namespace ink::server::pg
