// Record writes through inkvale-server on loopback, on SQLite and on PostgreSQL (when
// INKVALE_TEST_POSTGRES names one: run under tests/server/with_postgres.sh), against
// PostgreSQL's own rate for the same upserts over libpq; and latency at 500 concurrent clients.
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <libpq-fe.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>
#include <vector>

#include "server.h"

namespace {

using ink::server::Server;
using ink::server::ServerConfig;
using nlohmann::json;

// An unset variable and an empty one both give "", which the PostgreSQL benchmarks test for before
// they skip themselves.
std::string Postgres() {
  const char* v = std::getenv("INKVALE_TEST_POSTGRES");
  return v ? v : "";
}

// A player record of the real shape: one started book with characters, flags and points, a
// few dozen log events.
std::string PlayerRecord(const std::string& key) {
  json characters = json::array();
  for (int i = 0; i < 4; ++i)
    characters.push_back({{"characterID", i},
                          {"name", "Name" + std::to_string(i)},
                          {"outfit", {1, 2, 3}},
                          {"hair", 2},
                          {"face", 1}});
  // Keys run from 0 to 5 and each value is three times its key, so the last point is key 5 with
  // value 15.
  json points = json::array();
  for (int i = 0; i < 6; ++i) points.push_back({{"key", i}, {"value", i * 3}});
  json logs = json::array();
  for (int i = 0; i < 30; ++i)
    logs.push_back({{"key", 86400 + i}, {"value", "User started story vlm"}});
  return json{
      {"playerkey", key},
      {"seriesprogress",
       {{"serieprogress",
         {{{"key", "vlm"},
           {"episodeprogress", 2.4},
           {"characters", characters},
           {"assets", json::array()},
           {"datasets", {1, 4, 9}},
           {"points", points},
           {"background", 3},
           {"isFinished", 0}}}}}},
      {"settings", {{"isSoundOn", 1}}},
      {"profile",
       {{"playername", "Unkown"},
        {"playerage", 18},
        {"playerregistertimestamp", 86400},
        {"playerlogtimetotal", 0},
        {"playerlogtimelastsession", 86400}}},
      {"currency", {{"currency_coins", 120}, {"currency_diamonds", 4}, {"currency_tickets", 2}}},
      {"playerlogs", {{"kvplist", logs}}}}
      .dump();
}

// The folder is kept next to the server because the SQLite store's file lives in it. Nothing here
// deletes the folder when the run ends.
struct Running {
  std::filesystem::path dir;
  std::unique_ptr<Server> server;
};

// Starts at most one server for each backend and hands the same one to every later caller. The
// lock matters because all the threads of a benchmark call this at once: the first builds the
// server while the others wait, then find the slot filled. The pointer stays good until the
// process exits.
Running* Start(bool postgres) {
  static std::mutex m;
  static std::unique_ptr<Running> sqlite, pg;
  std::lock_guard lock(m);
  auto& slot = postgres ? pg : sqlite;
  if (slot) return slot.get();
  slot = std::make_unique<Running>();
  slot->dir =
      std::filesystem::temp_directory_path() / ("inkvale-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(slot->dir);
  ServerConfig config;
  // Port 0 lets the system pick a free port, so callers must ask the running server for its
  // port().
  config.port = 0;
  config.logRequests = false;
  config.playerRate = 0;
  config.addressRate = 0;
  // The HTTP library gives each open connection a worker: one per concurrent client.
  config.threads = 600;
  auto store = postgres ? ink::server::OpenPostgresStore(Postgres(), 32)
                        : ink::server::OpenSqliteStore((slot->dir / "bench.db").string());
  slot->server = std::make_unique<Server>(config, std::move(store));
  std::string error;
  if (!slot->server->Start(error)) {
    fprintf(stderr, "bench: %s\n", error.c_str());
    // Callers use the returned pointer unchecked, so a server that can't start ends the whole
    // process instead of giving null.
    std::exit(1);
  }
  return slot.get();
}

// Signs in and returns the parsed reply, whose user_id and token the callers use. It tries up to
// 50 times with 20 ms between tries, about a second of pauses in all, then ends the process.
json Guest(int port) {
  httplib::Client c("127.0.0.1", port);
  for (int attempt = 0; attempt < 50; ++attempt) {
    auto r = c.Post("/v1/auth/anonymous", R"({"device_id":"bench"})", "application/json");
    // The result is empty when no response came back, so it has to be tested before its status is
    // read.
    if (r && r->status == 200) return json::parse(r->body);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  fprintf(stderr, "bench: no guest session\n");
  std::exit(1);
}

// The body of both write benchmarks, run by each benchmark thread with its own session and
// connection. Sign-in and building the record come before the loop and so are not timed.
void Writes(benchmark::State& state, bool postgres) {
  if (postgres && Postgres().empty()) {
    state.SkipWithError("no PostgreSQL (run under tests/server/with_postgres.sh)");
    return;
  }
  Running* run = Start(postgres);
  const json s = Guest(run->server->port());
  const std::string uid = s["user_id"];
  const std::string path = "/v1/db/inkvale_users/" + uid;
  const std::string body = PlayerRecord(uid);
  httplib::Client c("127.0.0.1", run->server->port());
  // One connection serves the whole loop. Without this each write would also pay for a new TCP
  // connection.
  c.set_keep_alive(true);
  // Small packets go out at once; otherwise the kernel may hold them back for an acknowledgement
  // and that wait would show up as server time.
  c.set_tcp_nodelay(true);
  const httplib::Headers h{{"Authorization", "Bearer " + s["token"].get<std::string>()}};
  int64_t failed = 0;
  for (auto _ : state) {
    auto r = c.Put(path.c_str(), h, body, "application/json");
    // Adds 1 for a missing response or any status but 200. Failed writes still count as items
    // below, so the rate has to be read together with this counter.
    failed += !r || r->status != 200;
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["failed"] = static_cast<double>(failed);
  // Time spent inside the server per request, from its own metrics.
  if (state.thread_index() == 0) {
    auto m = c.Get("/metrics");
    double sum = 0, count = 0;
    if (m) {
      const std::string& t = m->body;
      // Finds the metric's text and parses the number right after it. The names passed in end with
      // a space so that the offset lands on the digits: a line ending in `{route="db"} 1.5` gives
      // 1.5. A metric that isn't there gives 0.
      auto num = [&](const std::string& name) {
        const size_t at = t.find(name);
        return at == std::string::npos ? 0.0 : std::atof(t.c_str() + at + name.size());
      };
      sum = num("inkvale_request_seconds_sum{route=\"db\"} ");
      count = num("inkvale_request_seconds_count{route=\"db\"} ");
    }
    // Seconds to milliseconds: a sum of 1.5 over 3000 requests gives 0.5. Nothing is subtracted
    // for requests the shared server counted before this run.
    state.counters["server_ms_total_avg"] = count > 0 ? sum / count * 1000 : 0;
  }
}

void BM_ServerWrites_Sqlite(benchmark::State& state) {
  Writes(state, false);
}
void BM_ServerWrites_Postgres(benchmark::State& state) {
  Writes(state, true);
}
// Runs with 1, 2, 4, 8, 16 and 32 threads. Wall time is used because a client thread mostly waits
// on its socket, which CPU time would not show.
BENCHMARK(BM_ServerWrites_Sqlite)->ThreadRange(1, 32)->UseRealTime();
BENCHMARK(BM_ServerWrites_Postgres)->ThreadRange(1, 32)->UseRealTime();

// The same upsert the store makes, from libpq directly: a row lock, the kept version, the write.
void BM_PostgresUpsertDirect(benchmark::State& state) {
  if (Postgres().empty()) {
    state.SkipWithError("no PostgreSQL (run under tests/server/with_postgres.sh)");
    return;
  }
  Start(true);  // the schema
  PGconn* c = PQconnectdb(Postgres().c_str());
  // A key for each thread, so that threads don't queue for one another's row lock.
  const std::string key = "bench/direct" + std::to_string(state.thread_index());
  const std::string body = PlayerRecord(key);
  PQclear(PQexec(c, "SET client_min_messages = warning"));
  // The store's own two statements, as the server's schema has them.
  PQclear(PQprepare(c, "lock",
                    "INSERT INTO records AS r (key, json, version) VALUES ($1, NULL, 0) ON "
                    "CONFLICT (key) DO UPDATE SET version = r.version RETURNING json, version",
                    0, nullptr));
  // Does three things in one round trip: keeps the old text under its old version, drops versions
  // that are too old, and writes the new text. With version 7 and 5 to keep, it stores 7 in the
  // history, deletes versions up to 2, leaving at most 3 to 7, and the record becomes version 8.
  PQclear(PQprepare(
      c, "put",
      "WITH kept AS (INSERT INTO record_history (key, version, json, replaced_at) SELECT $1, "
      "$2::bigint, $3, $4::bigint WHERE $3::text IS NOT NULL ON CONFLICT (key, version) DO UPDATE "
      "SET json = excluded.json), trimmed AS (DELETE FROM record_history WHERE key = $1 AND "
      "version <= $2::bigint - $5::bigint) UPDATE records SET json = $6, version = $2::bigint + 1 "
      "WHERE key = $1",
      0, nullptr));
  for (auto _ : state) {
    const char* p1[] = {key.c_str()};
    // The row lock lasts until COMMIT, so the version read by "lock" can't change before "put"
    // uses it. Each iteration makes four round trips.
    PQclear(PQexec(c, "BEGIN"));
    // The update that sets the version to itself is there to lock the row and have RETURNING give
    // it back. A missing key is inserted with NULL text and version 0, so a row comes back in that
    // case too.
    PGresult* r = PQexecPrepared(c, "lock", 1, p1, nullptr, nullptr, 0);
    const bool row = PQntuples(r) > 0;
    // Copied into strings because the pointers libpq returns belong to the result, which is
    // cleared below.
    const std::string version = row ? PQgetvalue(r, 0, 1) : "0";
    const std::string current = row ? PQgetvalue(r, 0, 0) : "";
    // libpq returns an empty string for NULL, so this flag is what tells "no earlier text" from
    // empty text.
    const bool had = row && !PQgetisnull(r, 0, 0);
    PQclear(r);
    const std::string now = "86400", keep = "5";
    // A null pointer is sent as SQL NULL, and the statement then keeps no history row. That is the
    // case on the first write of a key.
    const char* p2[] = {key.c_str(), version.c_str(), had ? current.c_str() : nullptr,
                        now.c_str(), keep.c_str(),    body.c_str()};
    PQclear(PQexecPrepared(c, "put", 6, p2, nullptr, nullptr, 0));
    PQclear(PQexec(c, "COMMIT"));
  }
  PQfinish(c);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PostgresUpsertDirect)->ThreadRange(1, 32)->UseRealTime();

// 500 clients at once, each a player writing its record; p50 and p99 of one write.
void Latency500(benchmark::State& state, bool postgres) {
  if (postgres && Postgres().empty()) {
    state.SkipWithError("no PostgreSQL (run under tests/server/with_postgres.sh)");
    return;
  }
  Running* run = Start(postgres);
  const int port = run->server->port();
  constexpr int kClients = 500, kWrites = 10;
  std::vector<json> guests;
  // Sessions are made one after another before the loop, so sign-in is left out of the timing.
  for (int i = 0; i < kClients; ++i) guests.push_back(Guest(port));
  for (auto _ : state) {
    std::vector<double> all;
    std::mutex m;
    std::atomic<int> failed{0};
    std::vector<std::thread> clients;
    // Each thread gets its own copy of the index, since the loop moves on while threads start, and
    // touches only its own guest.
    for (int i = 0; i < kClients; ++i)
      clients.emplace_back([&, i] {
        httplib::Client c("127.0.0.1", port);
        c.set_keep_alive(true);
        c.set_tcp_nodelay(true);
        c.set_read_timeout(60);
        const std::string uid = guests[i]["user_id"];
        const std::string path = "/v1/db/inkvale_users/" + uid, body = PlayerRecord(uid);
        const httplib::Headers h{
            {"Authorization", "Bearer " + guests[i]["token"].get<std::string>()}};
        // Samples are gathered per client and merged under the lock once at the end, so clients
        // don't wait on the mutex between writes.
        std::vector<double> mine;
        for (int k = 0; k < kWrites; ++k) {
          const auto t0 = std::chrono::steady_clock::now();
          auto r = c.Put(path.c_str(), h, body, "application/json");
          mine.push_back(
              std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
          // A failed write is counted here, but its time is already among the samples.
          if (!r || r->status != 200) ++failed;
        }
        std::lock_guard lock(m);
        all.insert(all.end(), mine.begin(), mine.end());
      });
    // After the joins no other thread touches the samples, so they are sorted and read without the
    // lock.
    for (auto& t : clients) t.join();
    std::sort(all.begin(), all.end());
    // 500 clients with 10 writes give 5000 samples, so p50 is the sorted sample at index 2500 and
    // p99 the one at 4950.
    state.counters["p50_ms"] = all[all.size() / 2] * 1000;
    state.counters["p99_ms"] = all[all.size() * 99 / 100] * 1000;
    state.counters["failed"] = failed.load();
    state.counters["writes"] = static_cast<double>(all.size());
  }
}
void BM_Latency500_Sqlite(benchmark::State& state) {
  Latency500(state, false);
}
void BM_Latency500_Postgres(benchmark::State& state) {
  Latency500(state, true);
}
// One iteration already yields all 5000 samples, and the counters are overwritten by each
// iteration.
BENCHMARK(BM_Latency500_Sqlite)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Latency500_Postgres)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

// Benchmarks register themselves during static initialization, before main runs, so the one
// defined below is included.
BENCHMARK_MAIN();

namespace {
// The store alone, without HTTP: tells the store's cost from the server's.
void BM_PostgresStoreUpdate(benchmark::State& state) {
  if (Postgres().empty()) {
    state.SkipWithError("no PostgreSQL (run under tests/server/with_postgres.sh)");
    return;
  }
  // Opened once, even when several threads arrive together, and shared by them all. It is separate
  // from the store inside the benchmark server.
  static auto store = ink::server::OpenPostgresStore(Postgres(), 32);
  const std::string key = "bench/store" + std::to_string(state.thread_index());
  const std::string body = PlayerRecord(key);
  for (auto _ : state)
    store->Update(key, std::nullopt, [&](const std::optional<std::string>&) { return body; });
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PostgresStoreUpdate)->ThreadRange(1, 32)->UseRealTime();
}  // namespace
