// Record writes through inkvale-server on loopback against PostgreSQL's own rate for the same
// writes over libpq, and latency at 500 concurrent clients, on PostgreSQL (when
// INKVALE_TEST_POSTGRES names one: run under tests/server/with_postgres.sh) and on SQLite.
//
// Fairness: both sides write a player record of the real shape, each client its own record,
// with the version check the game sends (If-Match of the last version), on the same cluster with
// the same durability (synchronous_commit on, shown in the output), with the same number of
// clients. The sides take turns in short phases (server, direct, store, server, direct, ...)
// so a change in the machine's load hits them alike; each figure is the median of the phases.
//
// INKVALE_BENCH_PHASE_SECONDS and INKVALE_BENCH_ROUNDS shorten or lengthen a run;
// INKVALE_BENCH_SIDES=server (or pg, store, server_sqlite, ...) runs only those sides.
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <libpq-fe.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <barrier>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>
#include <vector>

#include "postgres_sql.h"
#include "server.h"

namespace {

using ink::server::Server;
using ink::server::ServerConfig;
using nlohmann::json;
using Clock = std::chrono::steady_clock;

// An unset variable and an empty one both give "", which the PostgreSQL benchmarks test for before
// they skip themselves.
std::string Postgres() {
  const char* v = std::getenv("INKVALE_TEST_POSTGRES");
  return v ? v : "";
}

double EnvNumber(const char* name, double fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::atof(v) : fallback;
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

// One server per backend for the whole run. On PostgreSQL its pool holds as many connections as
// the most clients the direct side is given, so both sides can have as many writes in flight.
constexpr int kPool = 64;

// The folder is kept next to the server because the SQLite store's file lives in it. Nothing here
// deletes the folder when the run ends.
struct Running {
  std::filesystem::path dir;
  std::unique_ptr<Server> server;
};

Running* Start(bool postgres) {
  static std::mutex m;
  static std::unique_ptr<Running> sqlite, pg;
  std::lock_guard lock(m);
  auto& slot = postgres ? pg : sqlite;
  if (slot) return slot.get();
  slot = std::make_unique<Running>();
  slot->dir = std::filesystem::temp_directory_path() /
              ("inkvale-bench-" + std::to_string(getpid()) + (postgres ? "-pg" : "-sqlite"));
  std::filesystem::create_directories(slot->dir);
  ServerConfig config;
  config.port = 0;
  config.logRequests = false;
  config.playerRate = 0;
  config.addressRate = 0;
  config.signupRate = 0;
  config.maxConnectionsPerAddress = 0;
  // A worker per concurrent client, as many as PostgreSQL's side has connections.
  config.threads = 600;
  auto store = postgres ? ink::server::OpenPostgresStore(Postgres(), kPool)
                        : ink::server::OpenSqliteStore((slot->dir / "bench.db").string());
  slot->server = std::make_unique<Server>(config, std::move(store));
  std::string error;
  if (!slot->server->Start(error)) {
    fprintf(stderr, "bench: %s\n", error.c_str());
    std::exit(1);
  }
  return slot.get();
}

// A writer is one client: Write() sends one record write and says whether it was taken.
struct Writer {
  virtual ~Writer() = default;
  virtual bool Write() = 0;
};

// A game client: one keep-alive connection without Nagle's delay, each request sent in one
// piece (as the game's HTTP client sends a small body), with the If-Match of the version it last
// wrote. Plain sockets, so the client's own cost stays near libpq's on the other side.
class HttpWriter final : public Writer {
 public:
  explicit HttpWriter(int port) : port_(port) {
    httplib::Client c("127.0.0.1", port);
    for (int attempt = 0; attempt < 50 && token_.empty(); ++attempt) {
      auto r = c.Post("/v1/auth/anonymous", R"({"device_id":"bench"})", "application/json");
      if (r && r->status == 200) {
        const json s = json::parse(r->body);
        token_ = s["token"].get<std::string>();
        path_ = "/v1/db/inkvale_users/" + s["user_id"].get<std::string>();
        body_ = PlayerRecord(s["user_id"]);
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
    }
    if (token_.empty()) {
      fprintf(stderr, "bench: no guest session\n");
      std::exit(1);
    }
  }
  ~HttpWriter() override {
    if (fd_ >= 0) close(fd_);
  }
  bool Write() override {
    std::string req =
        "PUT " + path_ + " HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " + token_ +
        "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body_.size()) +
        "\r\n";
    if (!etag_.empty()) req += "If-Match: " + etag_ + "\r\n";
    req += "\r\n" + body_;
    // A connection the server closed is opened again, once.
    for (int attempt = 0; attempt < 2; ++attempt) {
      if (fd_ < 0 && !Connect()) return false;
      int status = 0;
      if (SendAll(req) && ReadAnswer(status)) return status == 200;
      close(fd_);
      fd_ = -1;
    }
    return false;
  }
  int reconnects = 0;

 private:
  bool Connect() {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port_));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const int one = 1;
    setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    if (connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
      close(fd_);
      fd_ = -1;
      return false;
    }
    ++reconnects;
    return true;
  }
  bool SendAll(const std::string& s) {
    for (size_t off = 0; off < s.size();) {
      const ssize_t n = send(fd_, s.data() + off, s.size() - off, MSG_NOSIGNAL);
      if (n <= 0) return false;
      off += static_cast<size_t>(n);
    }
    return true;
  }
  // The status, the ETag and the body (by Content-Length); closes when the server says so.
  bool ReadAnswer(int& status) {
    std::string in;
    size_t end = std::string::npos;
    char buf[4096];
    while ((end = in.find("\r\n\r\n")) == std::string::npos) {
      const ssize_t n = recv(fd_, buf, sizeof buf, 0);
      if (n <= 0) return false;
      in.append(buf, static_cast<size_t>(n));
    }
    std::string head = in.substr(0, end + 2);
    for (auto& ch : head) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    if (head.size() < 12) return false;
    status = std::atoi(head.c_str() + 9);
    auto header = [&](const std::string& name) -> std::string {
      const size_t at = head.find("\r\n" + name + ":");
      if (at == std::string::npos) return {};
      size_t v = at + name.size() + 3;
      while (v < head.size() && head[v] == ' ') ++v;
      return in.substr(v, head.find("\r\n", v) - v);
    };
    const size_t length = static_cast<size_t>(std::atol(header("content-length").c_str()));
    while (in.size() < end + 4 + length) {
      const ssize_t n = recv(fd_, buf, sizeof buf, 0);
      if (n <= 0) return false;
      in.append(buf, static_cast<size_t>(n));
    }
    if (status == 200) etag_ = header("etag");
    if (header("connection") == "close") {
      close(fd_);
      fd_ = -1;
    }
    return true;
  }

  int port_;
  int fd_ = -1;
  std::string token_, path_, body_, etag_;
};

// PostgreSQL's own rate: the statements the store runs for one write, from libpq directly.
class DirectWriter final : public Writer {
 public:
  explicit DirectWriter(int n)
      : key_("bench/direct" + std::to_string(n)), body_(PlayerRecord(key_)) {
    c_ = PQconnectdb(Postgres().c_str());
    if (PQstatus(c_) != CONNECTION_OK) {
      fprintf(stderr, "bench: %s\n", PQerrorMessage(c_));
      std::exit(1);
    }
    // The store's own session settings.
    PQclear(PQexec(c_, "SET synchronous_commit = on"));
    PQclear(PQexec(c_, "SET client_min_messages = warning"));
    for (const auto& s : ink::server::pg::kStatements)
      PQclear(PQprepare(c_, s.name, s.sql, 0, nullptr));
  }
  ~DirectWriter() override { PQfinish(c_); }
  bool Write() override {
    const std::string now = std::to_string(std::time(nullptr)),
                      keep = std::to_string(ink::server::Store::kKeptVersions);
    const char* p[] = {key_.c_str(), version_.empty() ? nullptr : version_.c_str(), body_.c_str(),
                       now.c_str(), keep.c_str()};
    PGresult* r = PQexecPrepared(c_, "write", 5, p, nullptr, nullptr, 0);
    const bool ok =
        PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1 && PQgetvalue(r, 0, 0)[0] == 't';
    if (ok) version_ = PQgetvalue(r, 0, 1);
    PQclear(r);
    return ok;
  }

 private:
  PGconn* c_ = nullptr;
  std::string key_, body_, version_;
};

// The server's store alone, without HTTP: tells the store's cost from the server's. A whole
// record, as the server writes one (Put: no read first).
class StoreWriter final : public Writer {
 public:
  StoreWriter(ink::server::Store& store, int n)
      : store_(store), key_("bench/store" + std::to_string(n)), body_(PlayerRecord(key_)) {}
  bool Write() override {
    const auto r = store_.Put(key_, version_, body_);
    if (r.status != ink::server::UpdateStatus::Ok) return false;
    version_ = r.version;
    return true;
  }

 private:
  ink::server::Store& store_;
  std::string key_, body_;
  std::optional<int64_t> version_;
};

double ProcessCpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// The postmaster of the cluster the run started (its data folder is "data" in the socket
// folder): its children are the backends, the WAL writer and the rest of the cluster.
int Postmaster() {
  const std::string info = Postgres();
  const size_t at = info.find("host=");
  if (at == std::string::npos) return 0;
  const std::string dir = info.substr(at + 5, info.find(' ', at) - at - 5);
  std::ifstream in(dir + "/data/postmaster.pid");
  int pid = 0;
  in >> pid;
  return pid;
}

// CPU seconds of this run's PostgreSQL processes: what the database spends, to add to the
// writers' own. (Other clusters on the machine are not counted.)
double PostgresCpuSeconds() {
  static const int postmaster = Postmaster();
  if (postmaster == 0) return 0;
  double ticks = 0;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator("/proc", ec)) {
    std::ifstream in(e.path() / "stat");
    std::string line;
    if (!std::getline(in, line)) continue;
    const size_t close = line.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream rest(line.substr(close + 2));
    std::string state;
    int ppid = 0;
    rest >> state >> ppid;
    if (ppid != postmaster && std::atoi(e.path().filename().c_str()) != postmaster) continue;
    std::string field;
    // Fields 5 to 13 come next; utime and stime are 14 and 15.
    for (int i = 5; i <= 13; ++i) rest >> field;
    double utime = 0, stime = 0;
    rest >> utime >> stime;
    ticks += utime + stime;
  }
  return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// WAL flushes so far (pg_stat_wal): fewer per write means more commits shared one flush.
double WalSyncs() {
  if (Postgres().empty()) return 0;
  static PGconn* c = PQconnectdb(Postgres().c_str());
  PGresult* r = PQexec(c, "SELECT wal_sync FROM pg_stat_wal");
  const double v =
      PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) ? std::atof(PQgetvalue(r, 0, 0)) : 0;
  PQclear(r);
  return v;
}

struct Phase {
  double perSecond = 0;
  double cpuPerWrite = 0;  // seconds of this process (clients, and the server when in it)
  double pgCpuPerWrite = 0;
  double syncsPerWrite = 0;  // seconds of PostgreSQL's processes
  double p50 = 0, p99 = 0;   // seconds
  int failed = 0;
};

// Every writer writes as fast as it is answered for `seconds`, all starting together.
Phase RunPhase(std::vector<std::unique_ptr<Writer>>& writers, double seconds) {
  const int n = static_cast<int>(writers.size());
  std::barrier start(n + 1);
  std::atomic<bool> stop{false};
  std::vector<std::vector<double>> latencies(static_cast<size_t>(n));
  std::atomic<int> failed{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < n; ++i)
    threads.emplace_back([&, i] {
      auto& mine = latencies[static_cast<size_t>(i)];
      mine.reserve(4096);
      start.arrive_and_wait();
      while (!stop.load(std::memory_order_relaxed)) {
        const auto t0 = Clock::now();
        const bool ok = writers[static_cast<size_t>(i)]->Write();
        mine.push_back(std::chrono::duration<double>(Clock::now() - t0).count());
        if (!ok) ++failed;
      }
    });
  start.arrive_and_wait();
  const auto t0 = Clock::now();
  const double cpu0 = ProcessCpuSeconds(), pgCpu0 = PostgresCpuSeconds(), syncs0 = WalSyncs();
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  stop = true;
  for (auto& t : threads) t.join();
  const double cpu = ProcessCpuSeconds() - cpu0, pgCpu = PostgresCpuSeconds() - pgCpu0,
               syncs = WalSyncs() - syncs0;
  // Writes still in flight when the phase ended count: every thread stops after its last one.
  const double took = std::chrono::duration<double>(Clock::now() - t0).count();
  std::vector<double> all;
  for (const auto& l : latencies) all.insert(all.end(), l.begin(), l.end());
  std::sort(all.begin(), all.end());
  Phase p;
  p.perSecond = static_cast<double>(all.size()) / took;
  if (!all.empty()) {
    p.p50 = all[all.size() / 2];
    p.p99 = all[std::min(all.size() - 1, all.size() * 99 / 100)];
  }
  p.failed = failed.load();
  p.cpuPerWrite = all.empty() ? 0 : cpu / static_cast<double>(all.size());
  p.pgCpuPerWrite = all.empty() ? 0 : pgCpu / static_cast<double>(all.size());
  p.syncsPerWrite = all.empty() ? 0 : syncs / static_cast<double>(all.size());
  return p;
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

std::string PgSetting(const char* name) {
  PGconn* c = PQconnectdb(Postgres().c_str());
  const std::string sql = std::string("SHOW ") + name;
  PGresult* r = PQexec(c, sql.c_str());
  std::string v = PQntuples(r) ? PQgetvalue(r, 0, 0) : "?";
  PQclear(r);
  PQfinish(c);
  return v;
}

using MakeWriter = std::function<std::unique_ptr<Writer>(int)>;

// Each side gets `clients` writers, made once; then the sides take turns, round after round.
void Compare(benchmark::State& state, std::vector<std::pair<std::string, MakeWriter>> sides,
             int clients) {
  // INKVALE_BENCH_SIDES=server keeps only the named sides (to profile one of them).
  if (const char* only = std::getenv("INKVALE_BENCH_SIDES"); only && *only)
    std::erase_if(sides, [&](const auto& s) {
      return ("," + std::string(only) + ",").find("," + s.first + ",") == std::string::npos;
    });
  const double seconds = EnvNumber("INKVALE_BENCH_PHASE_SECONDS", 1.5);
  const int rounds = static_cast<int>(EnvNumber("INKVALE_BENCH_ROUNDS", 5));
  std::vector<std::vector<std::unique_ptr<Writer>>> writers(sides.size());
  for (size_t s = 0; s < sides.size(); ++s) {
    std::vector<std::thread> makers;
    writers[s].resize(static_cast<size_t>(clients));
    for (int i = 0; i < clients; ++i)
      makers.emplace_back([&, s, i] { writers[s][static_cast<size_t>(i)] = sides[s].second(i); });
    for (auto& t : makers) t.join();
  }
  for (auto _ : state) {
    std::vector<std::vector<double>> rate(sides.size()), p50(sides.size()), p99(sides.size()),
        cpu(sides.size()), pgCpu(sides.size()), syncs(sides.size());
    int failed = 0;
    // A short warm-up phase each, not counted: first writes make the rows and the history.
    for (auto& w : writers) RunPhase(w, 0.3);
    // What the cluster spends with nobody writing (autovacuum after the warm-up, the WAL writer,
    // idle connections): part of every phase's PostgreSQL CPU.
    {
      const double c0 = PostgresCpuSeconds();
      const auto t0 = Clock::now();
      std::this_thread::sleep_for(std::chrono::seconds(1));
      if (!Postgres().empty())
        state.counters["pg_idle_cores"] =
            (PostgresCpuSeconds() - c0) / std::chrono::duration<double>(Clock::now() - t0).count();
    }
    for (int r = 0; r < rounds; ++r)
      for (size_t s = 0; s < sides.size(); ++s) {
        const Phase p = RunPhase(writers[s], seconds);
        rate[s].push_back(p.perSecond);
        p50[s].push_back(p.p50 * 1000);
        p99[s].push_back(p.p99 * 1000);
        cpu[s].push_back(p.cpuPerWrite * 1e6);
        pgCpu[s].push_back(p.pgCpuPerWrite * 1e6);
        syncs[s].push_back(p.syncsPerWrite);
        failed += p.failed;
      }
    for (size_t s = 0; s < sides.size(); ++s) {
      state.counters[sides[s].first + "_per_s"] = Median(rate[s]);
      state.counters[sides[s].first + "_p50_ms"] = Median(p50[s]);
      state.counters[sides[s].first + "_p99_ms"] = Median(p99[s]);
      state.counters[sides[s].first + "_cpu_us"] = Median(cpu[s]);
      if (!Postgres().empty()) {
        state.counters[sides[s].first + "_pgcpu_us"] = Median(pgCpu[s]);
        state.counters[sides[s].first + "_walsyncs"] = Median(syncs[s]);
      }
    }
    if (sides.size() >= 2 && Median(rate[1]) > 0)
      state.counters["ratio"] = Median(rate[0]) / Median(rate[1]);
    state.counters["failed"] = failed;
  }
}

void BM_WritesVsPostgres(benchmark::State& state) {
  if (Postgres().empty()) {
    state.SkipWithError("no PostgreSQL (run under tests/server/with_postgres.sh)");
    return;
  }
  Running* run = Start(true);
  state.SetLabel("synchronous_commit=" + PgSetting("synchronous_commit") +
                 " fsync=" + PgSetting("fsync") + " pool=" + std::to_string(kPool));
  const int port = run->server->port();
  const int clients = static_cast<int>(state.range(0));
  static std::atomic<int> next{0};
  Compare(state,
          {{"server", [port](int) { return std::make_unique<HttpWriter>(port); }},
           {"pg", [](int) { return std::make_unique<DirectWriter>(next++); }},
           {"store",
            [run](int) { return std::make_unique<StoreWriter>(run->server->store(), next++); }}},
          clients);
}
BENCHMARK(BM_WritesVsPostgres)
    ->ArgName("clients")
    ->Arg(8)
    ->Arg(16)
    ->Arg(32)
    ->Arg(64)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// 500 clients at once, each a player writing its record: p50 and p99 of one write through the
// server on PostgreSQL, of PostgreSQL's own write with 500 connections, and through the server
// on SQLite.
void BM_Latency500(benchmark::State& state) {
  constexpr int kClients = 500;
  std::vector<std::pair<std::string, MakeWriter>> sides;
  static std::atomic<int> next{100000};
  if (!Postgres().empty()) {
    const int pgPort = Start(true)->server->port();
    sides.push_back({"server_pg", [pgPort](int) { return std::make_unique<HttpWriter>(pgPort); }});
    sides.push_back({"pg", [](int) { return std::make_unique<DirectWriter>(next++); }});
  }
  const int sqlitePort = Start(false)->server->port();
  sides.push_back(
      {"server_sqlite", [sqlitePort](int) { return std::make_unique<HttpWriter>(sqlitePort); }});
  Compare(state, sides, kClients);
}
BENCHMARK(BM_Latency500)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// SQLite through the server at the same client counts (no direct side: SQLite writes one at a
// time in the server's process).
void BM_WritesSqlite(benchmark::State& state) {
  Running* run = Start(false);
  const int port = run->server->port();
  static std::atomic<int> next{200000};
  Compare(state,
          {{"server", [port](int) { return std::make_unique<HttpWriter>(port); }},
           {"store",
            [run](int) { return std::make_unique<StoreWriter>(run->server->store(), next++); }}},
          static_cast<int>(state.range(0)));
}
BENCHMARK(BM_WritesSqlite)
    ->ArgName("clients")
    ->Arg(8)
    ->Arg(32)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

// Benchmarks register themselves during static initialization, before main runs, so the one
// defined below is included.
BENCHMARK_MAIN();
