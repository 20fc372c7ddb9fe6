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
    // One write in one statement (one round trip, its own transaction): locks the record (made
    // when there is none), checks the version the writer last saw (NULL: no check; 0: the
    // record holds nothing), keeps the replaced value and forgets kept ones past the last
    // `p_keep` (each write adds one to the version), stores the new value (NULL removes it).
    // Answers whether it wrote and the version after (0 when it holds nothing), or the current
    // version on a conflict.
    "CREATE FUNCTION inkvale_write(p_key TEXT, p_if_match BIGINT, p_json TEXT, p_now BIGINT, "
    "p_keep BIGINT) RETURNS TABLE (written BOOLEAN, now_version BIGINT) LANGUAGE plpgsql AS $f$ "
    "DECLARE cur_json TEXT; cur_version BIGINT; shown BIGINT; "
    "BEGIN "
    "  SELECT r.json, r.version INTO cur_json, cur_version FROM records r WHERE r.key = p_key "
    "    FOR UPDATE; "
    "  IF NOT FOUND THEN "
    "    IF p_if_match IS NOT NULL AND p_if_match <> 0 THEN "
    "      RETURN QUERY SELECT false, 0::BIGINT; RETURN; "
    "    END IF; "
    "    INSERT INTO records (key, json, version) VALUES (p_key, NULL, 0) ON CONFLICT DO NOTHING; "
    "    SELECT r.json, r.version INTO cur_json, cur_version FROM records r WHERE r.key = p_key "
    "      FOR UPDATE; "
    "  END IF; "
    "  shown := CASE WHEN cur_json IS NULL THEN 0 ELSE cur_version END; "
    "  IF p_if_match IS NOT NULL AND p_if_match <> shown THEN "
    "    RETURN QUERY SELECT false, shown; RETURN; "
    "  END IF; "
    "  IF cur_json IS NOT NULL THEN "
    "    INSERT INTO record_history (key, version, json, replaced_at) "
    "      VALUES (p_key, cur_version, cur_json, p_now) "
    "      ON CONFLICT (key, version) DO UPDATE SET json = excluded.json; "
    "    DELETE FROM record_history h WHERE h.key = p_key AND h.version <= cur_version - p_keep; "
    "  END IF; "
    "  UPDATE records r SET json = p_json, version = cur_version + 1 WHERE r.key = p_key; "
    "  RETURN QUERY SELECT true, CASE WHEN p_json IS NULL THEN 0 ELSE cur_version + 1 END; "
    "END $f$;",
    // The same write, forgetting only the kept version that falls out: each write adds one to
    // the version, so that is cur_version - p_keep, unless the version before held nothing (its
    // write had nothing to keep, so forgot nothing): then down the range as before. The range
    // on every write walked the dead index entry of each version forgotten since the last
    // vacuum, most of the database's time per write.
    "CREATE OR REPLACE FUNCTION inkvale_write(p_key TEXT, p_if_match BIGINT, p_json TEXT, "
    "p_now BIGINT, p_keep BIGINT) RETURNS TABLE (written BOOLEAN, now_version BIGINT) "
    "LANGUAGE plpgsql AS $f$ "
    "DECLARE cur_json TEXT; cur_version BIGINT; shown BIGINT; "
    "BEGIN "
    "  SELECT r.json, r.version INTO cur_json, cur_version FROM records r WHERE r.key = p_key "
    "    FOR UPDATE; "
    "  IF NOT FOUND THEN "
    "    IF p_if_match IS NOT NULL AND p_if_match <> 0 THEN "
    "      RETURN QUERY SELECT false, 0::BIGINT; RETURN; "
    "    END IF; "
    "    INSERT INTO records (key, json, version) VALUES (p_key, NULL, 0) ON CONFLICT DO NOTHING; "
    "    SELECT r.json, r.version INTO cur_json, cur_version FROM records r WHERE r.key = p_key "
    "      FOR UPDATE; "
    "  END IF; "
    "  shown := CASE WHEN cur_json IS NULL THEN 0 ELSE cur_version END; "
    "  IF p_if_match IS NOT NULL AND p_if_match <> shown THEN "
    "    RETURN QUERY SELECT false, shown; RETURN; "
    "  END IF; "
    "  IF cur_json IS NOT NULL THEN "
    "    INSERT INTO record_history (key, version, json, replaced_at) "
    "      VALUES (p_key, cur_version, cur_json, p_now) "
    "      ON CONFLICT (key, version) DO UPDATE SET json = excluded.json; "
    "    IF cur_version - 1 - p_keep >= 1 AND NOT EXISTS (SELECT 1 FROM record_history h "
    "        WHERE h.key = p_key AND h.version = cur_version - 1) THEN "
    "      DELETE FROM record_history h WHERE h.key = p_key "
    "        AND h.version <= cur_version - p_keep; "
    "    ELSE "
    "      DELETE FROM record_history h WHERE h.key = p_key "
    "        AND h.version = cur_version - p_keep; "
    "    END IF; "
    "  END IF; "
    "  UPDATE records r SET json = p_json, version = cur_version + 1 WHERE r.key = p_key; "
    "  RETURN QUERY SELECT true, CASE WHEN p_json IS NULL THEN 0 ELSE cur_version + 1 END; "
    "END $f$;",
    // Refresh tokens know the access token issued with them (sign-out and refresh end both);
    // writes may carry the client's once-key: the first answer is kept with the write, in its
    // transaction, and a repeat gets it again. The record's row lock (made when there is none)
    // orders two writes with one key.
    "ALTER TABLE sessions ADD COLUMN partner TEXT;"
    "CREATE INDEX sessions_partner ON sessions (partner);"
    "CREATE TABLE write_once (key TEXT NOT NULL, once TEXT NOT NULL, written BOOLEAN NOT NULL, "
    "version BIGINT NOT NULL, created_at BIGINT NOT NULL, PRIMARY KEY (key, once));"
    "CREATE FUNCTION inkvale_write_once(p_key TEXT, p_if_match BIGINT, p_json TEXT, p_now BIGINT, "
    "p_keep BIGINT, p_once TEXT) RETURNS TABLE (written BOOLEAN, now_version BIGINT, repeated "
    "BOOLEAN) LANGUAGE plpgsql AS $f$ "
    "DECLARE w BOOLEAN; v BIGINT; "
    "BEGIN "
    "  INSERT INTO records (key, json, version) VALUES (p_key, NULL, 0) ON CONFLICT DO NOTHING; "
    "  PERFORM 1 FROM records r WHERE r.key = p_key FOR UPDATE; "
    "  SELECT o.written, o.version INTO w, v FROM write_once o "
    "    WHERE o.key = p_key AND o.once = p_once; "
    "  IF FOUND THEN "
    "    RETURN QUERY SELECT w, v, true; RETURN; "
    "  END IF; "
    "  SELECT t.written, t.now_version INTO w, v "
    "    FROM inkvale_write(p_key, p_if_match, p_json, p_now, p_keep) t; "
    "  DELETE FROM write_once o WHERE o.key = p_key AND o.created_at < p_now - 86400; "
    "  INSERT INTO write_once (key, once, written, version, created_at) "
    "    VALUES (p_key, p_once, w, v, p_now); "
    "  RETURN QUERY SELECT w, v, false; "
    "END $f$;",
};

struct Statement {
  const char* name;
  const char* sql;
};
inline const Statement kStatements[] = {
    {"get", "SELECT json, version FROM records WHERE key = $1"},
    // key, If-Match (NULL: none), new value (NULL: remove), now, versions kept.
    {"write", "SELECT written, now_version FROM inkvale_write($1, $2, $3, $4, $5)"},
    // Makes the row when there is none and locks it either way, in one round trip.
    {"lock",
     "INSERT INTO records AS r (key, json, version) VALUES ($1, NULL, 0) ON CONFLICT (key) DO "
     "UPDATE SET version = r.version RETURNING json, version"},
    {"history", "SELECT json, version FROM record_history WHERE key = $1 ORDER BY version DESC"},
    {"user", "INSERT INTO users (id, device_id, created_at) VALUES ($1, $2, $3)"},
    {"identity", "SELECT user_id FROM identities WHERE provider = $1 AND subject = $2"},
    {"bind",
     "INSERT INTO identities (provider, subject, user_id) VALUES ($1, $2, $3) ON CONFLICT DO "
     "NOTHING"},
    // key, If-Match, new value, now, versions kept, once-key.
    {"write_once",
     "SELECT written, now_version, repeated FROM inkvale_write_once($1, $2, $3, $4, $5, $6)"},
    {"once", "SELECT written, version FROM write_once WHERE key = $1 AND once = $2"},
    {"session",
     "INSERT INTO sessions (token_hash, user_id, expires_at, refresh, partner) VALUES ($1, $2, "
     "$3, $4, $5)"},
    {"find", "SELECT user_id, expires_at, refresh, partner FROM sessions WHERE token_hash = $1"},
    {"take",
     "DELETE FROM sessions WHERE token_hash = $1 RETURNING user_id, expires_at, refresh, partner"},
    {"drop", "DELETE FROM sessions WHERE token_hash = $1 OR partner = $1"},
    {"gc", "DELETE FROM sessions WHERE expires_at < $1"},
};

}  // namespace ink::server::pg
