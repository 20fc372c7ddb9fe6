// Servers as separate processes: two on one PostgreSQL share everything; a server killed in the
// middle of writes leaves every record whole; PostgreSQL restarted under load loses no write the
// server acknowledged.
#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>

#include "server_fixture.h"
#include "server_process.h"

namespace ink::server::test {
namespace {

// The short timeouts bound how long a request can hang on a server that was killed, and so how
// long a test waits to join its writer.
std::unique_ptr<httplib::Client> ClientFor(int port) {
  auto c = std::make_unique<httplib::Client>("127.0.0.1", port);
  c->set_read_timeout(10);
  c->set_connection_timeout(2);
  return c;
}

// Signs in a new guest and returns the reply, from which the tests take user_id and token.
json GuestOn(httplib::Client& c) {
  auto r = c.Post("/v1/auth/anonymous", R"({"device_id":"d"})", "application/json");
  EXPECT_TRUE(r && r->status == 200);
  return r ? json::parse(r->body) : json::object();
}

// If-Match is sent only when a version is given; without it the write carries no condition.
httplib::Headers As(const json& s, const std::string& ifMatch = "") {
  httplib::Headers h{{"Authorization", "Bearer " + s["token"].get<std::string>()}};
  if (!ifMatch.empty()) h.emplace("If-Match", ifMatch);
  return h;
}

// A configuration without rate limits, for streams of writes.
std::string Unlimited(const std::filesystem::path& dir) {
  // The stream is a temporary, closed at the end of its statement, so the file is complete before
  // a server is given its path.
  const auto file = dir / "unlimited.json";
  std::ofstream(file) << R"({"player_rate": 0, "address_rate": 0})";
  return file.string();
}

TEST(Postgres, TwoServersOnOneDatabaseShareSessionsRecordsAndVersions) {
  if (PostgresInfo().empty())
    GTEST_SKIP() << "PostgreSQL is started by the server-postgresql entry";
  const auto dir = TempFolder("two-servers");
  // Each server gets its own data folder, so whatever they share can only come through the
  // database.
  ServerProcess one(
      {"--database", PostgresInfo(), "--listen", "127.0.0.1:0", "--data", (dir / "one").string()});
  ServerProcess two(
      {"--database", PostgresInfo(), "--listen", "127.0.0.1:0", "--data", (dir / "two").string()});
  ASSERT_GT(one.port(), 0);
  ASSERT_GT(two.port(), 0);
  auto a = ClientFor(one.port()), b = ClientFor(two.port());
  const json s = GuestOn(*a);  // signed in through one, used through both
  const std::string path = "/v1/db/inkvale_users/" + s["user_id"].get<std::string>();
  ASSERT_EQ(a->Put(path.c_str(), As(s), R"({"coins":5})", "application/json")->status, 200);
  auto read = b->Get(path.c_str(), As(s));
  ASSERT_EQ(read->status, 200);
  EXPECT_EQ(read->body, R"({"coins":5})");
  // The version as the second server reports it. The first server must accept it in the next
  // write, so versions cannot be local to one process.
  const std::string seen = read->get_header_value("ETag");
  ASSERT_EQ(a->Put((path + "/coins").c_str(), As(s, seen), "6", "application/json")->status, 200);
  // The write of 6 has moved the version on, so the same tag is now stale: 412, and the 7 is not
  // stored. The tag was read from the whole record yet guards a write to one field, so versions
  // belong to the record.
  EXPECT_EQ(b->Put((path + "/coins").c_str(), As(s, seen), "7", "application/json")->status, 412);
  EXPECT_EQ(b->Get(path.c_str(), As(s))->body, R"({"coins":6})");
  std::filesystem::remove_all(dir);
}

// Writes numbered values as fast as one client can, until `stop`; returns the last number the
// server acknowledged.
int WriteStream(httplib::Client& c, const json& s, const std::string& path, std::atomic<bool>& stop,
                std::atomic<int>& acked, std::atomic<int>& sent) {
  // The padding makes the record large enough for a partial write to show, either as broken JSON
  // or as a wrong length.
  const std::string pad(2000, 'x');
  for (int i = 1; !stop; ++i) {
    // Set before the request, while acked is set only after a 200, so the stored number must lie
    // between the two. If the kill comes during write 58, acked is 57 and the record may hold 57
    // or 58.
    sent = i;
    auto r = c.Put(path.c_str(), As(s), json{{"n", i}, {"pad", pad}}.dump(), "application/json");
    if (r && r->status == 200) acked = i;
    if (!r) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return acked;
}

TEST(Faults, AServerKilledDuringWritesLeavesEveryRecordWhole) {
  const auto dir = TempFolder("sigkill");
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    auto proc = std::make_unique<ServerProcess>(std::vector<std::string>{
        "--data", dir.string(), "--listen", "127.0.0.1:0", "--config", Unlimited(dir)});
    ASSERT_GT(proc->port(), 0);
    auto c = ClientFor(proc->port());
    // Static, so that rounds 1 and 2 go on with the guest of round 0. The token and the record
    // must therefore survive each kill in the shared folder.
    static json s;
    if (round == 0) s = GuestOn(*c);
    const std::string path = "/v1/db/inkvale_users/" + s["user_id"].get<std::string>();
    std::atomic<bool> stop{false};
    std::atomic<int> acked{0}, sent{0};
    std::thread writer([&] { WriteStream(*c, s, path, stop, acked, sent); });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // The kill comes before stop is set, so the writer is still sending when the process dies.
    proc->Stop(SIGKILL);
    stop = true;
    writer.join();
    // Numbering starts at 1 again in each round. One acknowledged write is needed to replace the
    // last round's value, or the bounds below would compare numbers from different rounds.
    ASSERT_GT(acked.load(), 0);
    // Opens the folder the killed server left behind. It ends with this round's scope, before the
    // next round starts its own server there.
    ServerProcess again({"--data", dir.string(), "--listen", "127.0.0.1:0"});
    auto r = ClientFor(again.port())->Get(path.c_str(), As(s));
    ASSERT_TRUE(r);
    ASSERT_EQ(r->status, 200);
    // Parsing without exceptions turns broken JSON into a value that is not an object, so the
    // assertion below can report it.
    const json v = json::parse(r->body, nullptr, false);
    ASSERT_TRUE(v.is_object()) << "a half-written record";
    EXPECT_EQ(v["pad"].get<std::string>().size(), 2000u);
    // Never older than what was acknowledged, never newer than what was sent.
    EXPECT_GE(v["n"].get<int>(), acked.load());
    EXPECT_LE(v["n"].get<int>(), sent.load());
  }
  std::filesystem::remove_all(dir);
}

TEST(Postgres, RestartedUnderLoadTheServerReconnectsAndKeepsEveryAcknowledgedWrite) {
  const char* pgCtl = std::getenv("INKVALE_TEST_PG_CTL");
  if (PostgresInfo().empty() || !pgCtl)
    GTEST_SKIP() << "PostgreSQL is started by the server-postgresql entry";
  ServerConfig config;
  config.playerRate = 0;
  config.addressRate = 0;
  auto run = StartServer("postgresql", config);
  const json s = run->Guest();
  const std::string base = "/v1/db/inkvale_users/" + s["user_id"].get<std::string>() + "/w";
  std::atomic<bool> stop{false};
  std::vector<int> acked;
  std::mutex ackedMutex;
  std::vector<std::thread> writers;
  for (int w = 0; w < 4; ++w)
    writers.emplace_back([&, w] {
      httplib::Client c("127.0.0.1", run->server->port());
      c.set_read_timeout(10);
      // Four writers step by 4 from their own start, so no key is written twice: writer 1 takes
      // k1, k5, k9. A failed write is not repeated under its key, so a later write cannot hide a
      // lost one.
      for (int i = w; !stop; i += 4) {
        auto r = c.Put((base + "/k" + std::to_string(i)).c_str(), As(s), std::to_string(i),
                       "application/json");
        if (r && r->status == 200) {
          // The writers share one list, so each append takes the lock. The list is read without it
          // only after all the threads are joined.
          std::lock_guard lock(ackedMutex);
          acked.push_back(i);
        } else {
          std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
      }
    });
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  // Fast mode drops open connections instead of waiting for clients to leave, and -w returns only
  // once the database is up again.
  const std::string restart = std::string(pgCtl) + " -m fast -w restart >/dev/null 2>&1";
  ASSERT_EQ(std::system(restart.c_str()), 0);
  // Leaves the writers running for a while against the restarted database before they are stopped.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  stop = true;
  for (auto& t : writers) t.join();
  auto r = run->client->Get(base.c_str(), run->As(s["token"]));
  ASSERT_TRUE(r);
  ASSERT_EQ(r->status, 200) << "the server did not reconnect";
  const json v = json::parse(r->body);
  ASSERT_FALSE(acked.empty());
  size_t missing = 0;
  // Adds 1 for each acknowledged key that is absent, so a loss is reported as one count, not as
  // one failure per key.
  for (int i : acked) missing += !v.contains("k" + std::to_string(i));
  EXPECT_EQ(missing, 0u) << "of " << acked.size() << " acknowledged writes";
  // Writes go on after the restart.
  EXPECT_EQ(
      run->client->Put((base + "/after").c_str(), run->As(s["token"]), "1", "application/json")
          ->status,
      200);
}

}  // namespace
}  // namespace ink::server::test
