// inkvale-server under abuse, measured side by side in one run: an attacker on 127.0.0.2 holds
// 1,000 idle connections and 100 slow-loris ones (a head a byte at a time, opened again when the
// server cuts them) while normal clients on 127.0.0.1 GET and PUT 2 KB player records at 16, 64
// and 256 connections; PUT is set against PostgreSQL's own rate for the same upsert (pgbench,
// same statement, same cluster, phases taking turns); the server's peak memory is read at the
// end.
//
// Run under tests/server/with_postgres.sh (INKVALE_PG_MAX_CONNECTIONS=400) with the path of
// inkvale-server built next to this. The server runs with its defaults but for the request and
// sign-up rate limits (off: the load clients stand for many players, not one), as its own
// process, so its memory is its own. INKVALE_BENCH_PHASE_SECONDS (default 3) and
// INKVALE_BENCH_ROUNDS (default 3) shorten or lengthen the run.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <barrier>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "server/server_process.h"

namespace {

using Clock = std::chrono::steady_clock;
using nlohmann::json;

double EnvNumber(const char* name, double fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::atof(v) : fallback;
}

int Connect(int port, const char* from) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return -1;
  if (from) {
    sockaddr_in local{};
    local.sin_family = AF_INET;
    inet_pton(AF_INET, from, &local.sin_addr);
    bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local);
  }
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const int one = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  timeval tv{10, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

bool SendAll(int fd, const std::string& s) {
  for (size_t off = 0; off < s.size();) {
    const ssize_t n = send(fd, s.data() + off, s.size() - off, MSG_NOSIGNAL);
    if (n <= 0) return false;
    off += static_cast<size_t>(n);
  }
  return true;
}

// One answer: status, ETag, body (by Content-Length). False when the connection went.
bool ReadAnswer(int fd, int& status, std::string& etag, std::string& body, bool& closing) {
  std::string in;
  size_t end;
  char buf[8192];
  while ((end = in.find("\r\n\r\n")) == std::string::npos) {
    const ssize_t n = recv(fd, buf, sizeof buf, 0);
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
    const ssize_t n = recv(fd, buf, sizeof buf, 0);
    if (n <= 0) return false;
    in.append(buf, static_cast<size_t>(n));
  }
  etag = header("etag");
  body = in.substr(end + 4, length);
  closing = header("connection") == "close";
  return true;
}

std::string Record(const std::string& user) {
  json v = {{"playerkey", user}, {"coins", 120}, {"gems", 4}, {"pad", ""}};
  v["pad"] = std::string(2048 - v.dump().size(), 'x');
  return v.dump();
}

// A game client: a guest of its own, one keep-alive connection, its record.
class Player {
 public:
  Player(int port) : port_(port) {
    const std::string body = R"({"device_id":"bench"})";
    for (int attempt = 0; attempt < 50 && token_.empty(); ++attempt) {
      const int fd = Connect(port, nullptr);
      if (fd < 0) continue;
      int status = 0;
      std::string etag, answer;
      bool closing = false;
      if (SendAll(fd,
                  "POST /v1/auth/anonymous HTTP/1.1\r\nHost: b\r\nContent-Type: "
                  "application/json\r\nContent-Length: " +
                      std::to_string(body.size()) + "\r\n\r\n" + body) &&
          ReadAnswer(fd, status, etag, answer, closing) && status == 200) {
        const json s = json::parse(answer);
        token_ = s["token"];
        path_ = "/v1/db/inkvale_users/" + s["user_id"].get<std::string>();
        record_ = Record(s["user_id"]);
      }
      close(fd);
    }
  }
  ~Player() {
    if (fd_ >= 0) close(fd_);
  }
  bool ok() const { return !token_.empty(); }
  bool Put() {
    std::string req =
        "PUT " + path_ + " HTTP/1.1\r\nHost: b\r\nAuthorization: Bearer " + token_ +
        "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(record_.size()) +
        "\r\n\r\n" + record_;
    return Send(req, 200);
  }
  bool Get() {
    return Send(
        "GET " + path_ + " HTTP/1.1\r\nHost: b\r\nAuthorization: Bearer " + token_ + "\r\n\r\n",
        200);
  }

 private:
  bool Send(const std::string& req, int want) {
    for (int attempt = 0; attempt < 2; ++attempt) {
      if (fd_ < 0 && (fd_ = Connect(port_, nullptr)) < 0) return false;
      int status = 0;
      std::string etag, body;
      bool closing = false;
      if (SendAll(fd_, req) && ReadAnswer(fd_, status, etag, body, closing)) {
        if (closing) {
          close(fd_);
          fd_ = -1;
        }
        if (status != want) {
          static std::atomic<int> told{0};
          if (told++ < 5) fprintf(stderr, "answer %d: %s\n", status, body.substr(0, 120).c_str());
        }
        return status == want;
      }
      close(fd_);
      fd_ = -1;
    }
    return false;
  }
  int port_;
  int fd_ = -1;
  std::string token_, path_, record_;
};

struct Phase {
  double perSecond = 0, p50 = 0, p99 = 0;
  int failed = 0;
};

Phase Run(std::vector<std::unique_ptr<Player>>& players, size_t n, bool put, double seconds) {
  std::barrier start(static_cast<std::ptrdiff_t>(n + 1));
  std::atomic<bool> stop{false};
  std::atomic<int> failed{0};
  std::vector<std::vector<double>> lat(n);
  std::vector<std::thread> threads;
  for (size_t i = 0; i < n; ++i)
    threads.emplace_back([&, i] {
      start.arrive_and_wait();
      while (!stop.load(std::memory_order_relaxed)) {
        const auto t0 = Clock::now();
        const bool ok = put ? players[i]->Put() : players[i]->Get();
        lat[i].push_back(std::chrono::duration<double>(Clock::now() - t0).count());
        if (!ok) ++failed;
      }
    });
  start.arrive_and_wait();
  const auto t0 = Clock::now();
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  stop = true;
  for (auto& t : threads) t.join();
  const double took = std::chrono::duration<double>(Clock::now() - t0).count();
  std::vector<double> all;
  for (auto& l : lat) all.insert(all.end(), l.begin(), l.end());
  std::sort(all.begin(), all.end());
  Phase p;
  p.perSecond = static_cast<double>(all.size()) / took;
  if (!all.empty()) {
    p.p50 = all[all.size() / 2] * 1000;
    p.p99 = all[std::min(all.size() - 1, all.size() * 99 / 100)] * 1000;
  }
  p.failed = failed;
  return p;
}

// pgbench with the store's own write statement for one 2 KB record per client.
double Pgbench(const std::filesystem::path& dir, int clients, double seconds) {
  const std::string pg = std::getenv("INKVALE_TEST_POSTGRES");
  const auto script = dir / "write.sql";
  {
    std::ofstream out(script);
    out << "SELECT written FROM inkvale_write('bench/pgbench' || :client_id::text, NULL, :body, "
           "extract(epoch from now())::bigint, 5);\n";
  }
  std::string body = Record("pgbench");
  std::string quoted;
  for (const char c : body) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  std::string bindir;
  for (const auto& e : std::filesystem::directory_iterator("/usr/lib/postgresql"))
    bindir = std::max(bindir, (e.path() / "bin").string());
  const std::string cmd = bindir + "/pgbench -n -M prepared -c " + std::to_string(clients) +
                          " -j " + std::to_string(std::min(clients, 8)) + " -T " +
                          std::to_string(static_cast<int>(std::max(1.0, seconds))) + " -f " +
                          script.string() + " -D 'body=" + quoted + "' '" + pg +
                          "' 2>&1 | grep -o 'tps = [0-9.]*' | tail -1";
  FILE* p = popen(cmd.c_str(), "r");
  char line[256] = {};
  double tps = 0;
  if (p && fgets(line, sizeof line, p)) tps = std::atof(line + 6);
  if (p) pclose(p);
  return tps;
}

long PeakKb(int pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string key;
  long kb = 0;
  while (in >> key)
    if (key == "VmHWM:") {
      in >> kb;
      break;
    }
  return kb;
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// The attacker: idle connections and slow-loris ones from 127.0.0.2, opened again whenever the
// server closes or refuses them, until stopped.
class Attacker {
 public:
  Attacker(int port, int idle, int slow) : port_(port), idle_(idle, -1), slow_(slow, -1) {
    thread_ = std::thread([this] { Loop(); });
  }
  ~Attacker() {
    stop_ = true;
    thread_.join();
    for (int fd : idle_)
      if (fd >= 0) close(fd);
    for (int fd : slow_)
      if (fd >= 0) close(fd);
  }
  int held() const { return held_; }
  long opened() const { return opened_; }

 private:
  static bool Alive(int fd) {
    char c;
    const ssize_t n = recv(fd, &c, 1, MSG_DONTWAIT | MSG_PEEK);
    return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
  }
  void Loop() {
    while (!stop_) {
      // Counted before the gaps are filled again: what the server had let stay open.
      int held = 0;
      for (int& fd : idle_) {
        if (fd >= 0 && !Alive(fd)) {
          close(fd);
          fd = -1;
        }
        held += fd >= 0;
      }
      for (int& fd : slow_) {
        if (fd >= 0 && !SendAll(fd, "a")) {
          close(fd);
          fd = -1;
        }
        held += fd >= 0;
      }
      held_ = held;
      for (int& fd : idle_)
        if (fd < 0 && (fd = Connect(port_, "127.0.0.2")) >= 0) ++opened_;
      for (int& fd : slow_)
        if (fd < 0 && (fd = Connect(port_, "127.0.0.2")) >= 0) {
          ++opened_;
          SendAll(fd, "POST /v1/auth/anonymous HTTP/1.1\r\nHost: b\r\nX-Slow: ");
        }
      for (int i = 0; i < 10 && !stop_; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }
  int port_;
  std::vector<int> idle_, slow_;
  std::atomic<bool> stop_{false};
  std::atomic<int> held_{0};
  std::atomic<long> opened_{0};
  std::thread thread_;
};

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("INKVALE_TEST_POSTGRES")) {
    fprintf(stderr, "run under tests/server/with_postgres.sh\n");
    return 2;
  }
  rlimit files{};
  getrlimit(RLIMIT_NOFILE, &files);
  files.rlim_cur = files.rlim_max;
  setrlimit(RLIMIT_NOFILE, &files);
  const double seconds = EnvNumber("INKVALE_BENCH_PHASE_SECONDS", 3);
  const int rounds = static_cast<int>(EnvNumber("INKVALE_BENCH_ROUNDS", 3));
  const int perAddress = argc > 1 ? std::atoi(argv[1]) : 256;
  const auto dir =
      std::filesystem::temp_directory_path() / ("inkvale-abuse-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  {
    std::ofstream cfg(dir / "config.json");
    json settings = json{{"player_rate", 0},
                         {"address_rate", 0},
                         {"signup_rate", 0},
                         {"max_connections_per_address", perAddress}};
    cfg << settings.dump();
  }
  ink::server::test::ServerProcess server(
      {"--database", std::getenv("INKVALE_TEST_POSTGRES"), "--listen", "127.0.0.1:0", "--data",
       (dir / "data").string(), "--config", (dir / "config.json").string()});
  if (server.port() <= 0) {
    fprintf(stderr, "the server did not start\n");
    return 1;
  }
  std::vector<std::unique_ptr<Player>> players;
  for (int i = 0; i < 256; ++i) {
    players.push_back(std::make_unique<Player>(server.port()));
    if (!players.back()->ok()) {
      fprintf(stderr, "no guest session\n");
      return 1;
    }
  }
  // Every record written once before the clock starts.
  Run(players, 256, true, 0.5);
  Attacker attacker(server.port(), 1000, 100);
  std::this_thread::sleep_for(std::chrono::seconds(2));
  printf(
      "inkvale-server under abuse (max_connections_per_address %d; phases of %.0f s, %d "
      "rounds, medians)\n",
      perAddress, seconds, rounds);
  struct Row {
    const char* name;
    size_t clients;
    bool put;
    std::vector<double> rate, p50, p99;
    int failed = 0;
    std::vector<double> pg;
  };
  std::vector<Row> rows = {{"GET", 16, false, {}, {}, {}, 0, {}},
                           {"PUT", 16, true, {}, {}, {}, 0, {}},
                           {"GET", 64, false, {}, {}, {}, 0, {}},
                           {"PUT", 64, true, {}, {}, {}, 0, {}},
                           {"GET", 256, false, {}, {}, {}, 0, {}}};
  int held = 0, heldLeast = 1100;
  for (int r = 0; r < rounds; ++r)
    for (Row& row : rows) {
      const Phase p = Run(players, row.clients, row.put, seconds);
      row.rate.push_back(p.perSecond);
      row.p50.push_back(p.p50);
      row.p99.push_back(p.p99);
      row.failed += p.failed;
      held = std::max(held, attacker.held());
      heldLeast = std::min(heldLeast, attacker.held());
      if (row.put) row.pg.push_back(Pgbench(dir, static_cast<int>(row.clients), seconds));
    }
  printf("attacker on 127.0.0.2: %d to %d of its 1100 connections open, %ld opened in all\n",
         heldLeast, held, attacker.opened());
  printf("%-4s %8s %10s %8s %8s %7s %12s %6s\n", "", "clients", "per_s", "p50_ms", "p99_ms",
         "failed", "pgbench_tps", "ratio");
  for (const Row& row : rows) {
    printf("%-4s %8zu %10.0f %8.2f %8.2f %7d", row.name, row.clients, Median(row.rate),
           Median(row.p50), Median(row.p99), row.failed);
    if (row.put)
      printf(" %12.0f %6.2f", Median(row.pg), Median(row.rate) / std::max(1.0, Median(row.pg)));
    printf("\n");
  }
  // The server's own peak: read before it stops.
  printf("server peak resident memory: %.1f MB\n",
         static_cast<double>(PeakKb(server.pid())) / 1024);
  std::filesystem::remove_all(dir);
  return 0;
}
