// What one client must not be able to do to the others or to the truth of an answer: use one
// refresh token twice, keep a session past sign-out or refresh, write one change twice, read a
// file outside what is published, make players without end. Record cases run on SQLite and on
// PostgreSQL.
#include <dirent.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "crypto.h"
#include "server_fixture.h"

namespace ink::server::test {
namespace {

// Drives real servers over loopback HTTP and judges them by status codes, headers and the store's
// history. The parameterised cases get a new server for each test and backend, while the sign-up,
// published content and frozen database cases start one set up for their own purpose. Guest
// supplies the tokens that later requests carry, so it comes first wherever a signed-in player is
// needed. The frozen database case stops processes outside the test program, and has to wake them
// before any assertion can end it early.
int64_t Now() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// The test parameter is the backend name and goes to StartServer as it stands.
class Guards : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    ServerConfig config;
    // All requests come from one loopback address, so limits per address would count them together
    // and answer 429 in cases that test something else.
    config.addressRate = 0;
    config.signupRate = 0;
    run_ = StartServer(GetParam(), config);
    // A skip in SetUp keeps the test body from running, so the bodies may use run_ without a null
    // check.
    if (!run_) GTEST_SKIP() << "PostgreSQL is started only by the server-postgresql test entry";
  }
  // Each thread needs a client of its own: sharing one would put the requests in a queue on one
  // connection, and they would no longer race.
  std::unique_ptr<httplib::Client> NewClient() const {
    auto c = std::make_unique<httplib::Client>("127.0.0.1", run_->server->port());
    c->set_read_timeout(10);
    return c;
  }
  std::unique_ptr<Running> run_;
};

TEST_P(Guards, ARefreshTokenUsedAtOnceFromManyClientsGivesOneSession) {
  // A race may not show on the first try, so it is run five times, each with a new guest and an
  // unused token.
  for (int trial = 0; trial < 5; ++trial) {
    const json g = run_->Guest();
    const std::string body = json{{"refresh_token", g["refresh_token"]}}.dump();
    // The two counts must add up to 8. A request that times out or gets another status adds to
    // neither, so it fails the test instead of passing as a refusal.
    std::atomic<int> issued{0}, refused{0};
    std::vector<std::thread> clients;
    for (int i = 0; i < 8; ++i)
      clients.emplace_back([&] {
        auto c = NewClient();
        auto r = c->Post("/v1/auth/refresh", body, "application/json");
        if (r && r->status == 200) ++issued;
        if (r && r->status == 401) ++refused;
      });
    // The threads hold references to body and both counters, so they must end before the counts
    // are read and the locals go out of scope.
    for (auto& t : clients) t.join();
    EXPECT_EQ(issued.load(), 1) << "trial " << trial;
    EXPECT_EQ(refused.load(), 7) << "trial " << trial;
  }
}

TEST_P(Guards, SignOutAndRefreshEndTheTokensTheyReplace) {
  const json g = run_->Guest();
  const std::string path = "/v1/db/inkvale_users/" + g["user_id"].get<std::string>();
  // No record has been written for this guest, so 404 means the token was accepted and nothing was
  // found; a refused token gives 401. The checks below rely on that difference.
  ASSERT_EQ(run_->client->Get(path.c_str(), run_->As(g["token"]))->status, 404);
  auto r = run_->client->Post(
      "/v1/auth/refresh", json{{"refresh_token", g["refresh_token"]}}.dump(), "application/json");
  ASSERT_EQ(r->status, 200);
  const json next = json::parse(r->body);
  // The access token the refresh replaced is over at once, on this server.
  EXPECT_EQ(run_->client->Get(path.c_str(), run_->As(g["token"]))->status, 401);
  EXPECT_EQ(run_->client->Get(path.c_str(), run_->As(next["token"]))->status, 404);

  auto out = run_->client->Post("/v1/auth/signout", run_->As(next["token"]), "", "text/plain");
  ASSERT_EQ(out->status, 200);
  EXPECT_EQ(run_->client->Get(path.c_str(), run_->As(next["token"]))->status, 401);
  // The refresh token issued with it went too: nobody holding a copy can come back.
  EXPECT_EQ(run_->client
                ->Post("/v1/auth/refresh", json{{"refresh_token", next["refresh_token"]}}.dump(),
                       "application/json")
                ->status,
            401);
  EXPECT_EQ(
      run_->client->Post("/v1/auth/signout", run_->As(next["token"]), "", "text/plain")->status,
      401);

  // With only the refresh token (the access one expired), sign-out ends that pair.
  const json h = run_->Guest();
  ASSERT_EQ(run_->client
                ->Post("/v1/auth/signout", json{{"refresh_token", h["refresh_token"]}}.dump(),
                       "application/json")
                ->status,
            200);
  const std::string hPath = "/v1/db/inkvale_users/" + h["user_id"].get<std::string>();
  EXPECT_EQ(run_->client->Get(hPath.c_str(), run_->As(h["token"]))->status, 401);
}

TEST_P(Guards, ARepeatedIdempotencyKeyGetsTheFirstAnswerAndWritesOnce) {
  const json g = run_->Guest();
  const std::string path = "/v1/db/inkvale_users/" + g["user_id"].get<std::string>();
  // An empty ifMatch sends no If-Match header at all, which makes the write unconditional.
  auto put = [&](const std::string& sub, const std::string& body, const std::string& key,
                 const std::string& ifMatch = "") {
    auto h = run_->As(g["token"]);
    h.emplace("Idempotency-Key", key);
    if (!ifMatch.empty()) h.emplace("If-Match", ifMatch);
    return run_->client->Put((path + sub).c_str(), h, body, "application/json");
  };
  // Version 0 stands for a record that does not exist yet; the first write makes it version 1.
  auto first = put("", R"({"coins":1})", "change-1", "0");
  ASSERT_EQ(first->status, 200);
  EXPECT_EQ(first->get_header_value("ETag"), "\"1\"");
  // The answer was lost; the client sends the same change again with the same If-Match.
  auto again = put("", R"({"coins":1})", "change-1", "0");
  // Run as a new write, this would compare If-Match 0 with version 1 and be refused. A 200 with
  // the same body can only be the kept answer.
  ASSERT_EQ(again->status, 200);
  EXPECT_EQ(again->body, first->body);
  EXPECT_EQ(again->get_header_value("Idempotent-Replayed"), "true");
  // History holds replaced values, so after a single write it is empty; a second write would have
  // left an entry.
  EXPECT_TRUE(
      run_->server->store().History("inkvale_users/" + g["user_id"].get<std::string>()).empty());
  // A part of the record, twice with one key: one write.
  auto part = put("/coins", "5", "change-2");
  ASSERT_EQ(part->status, 200);
  EXPECT_EQ(put("/coins", "5", "change-2")->body, part->body);
  // A write to a part moves the version of the whole record: 1 became 2, and the repeat did not
  // make it 3.
  EXPECT_EQ(run_->client->Get(path.c_str(), run_->As(g["token"]))->get_header_value("ETag"),
            "\"2\"");
  // Another key is another change; a key reused for another body is too.
  EXPECT_EQ(put("/coins", "6", "change-3")->get_header_value("ETag"), "\"3\"");
  EXPECT_EQ(put("/coins", "7", "change-3")->get_header_value("ETag"), "\"4\"");
  // The key is bounded in length: 200 characters are refused, where the short ones above pass.
  EXPECT_EQ(put("/coins", "8", std::string(200, 'k'))->status, 400);
}

// The parameter becomes the last part of the test name, as in Backends/Guards.Name/sqlite, so a
// backend name may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Backends, Guards, ::testing::Values("sqlite", "postgresql"),
                         [](const auto& info) { return info.param; });

TEST(Guards, SignUpsPerAddressAreLimited) {
  ServerConfig config;
  config.addressRate = 0;
  // The burst lets three sign-ups through at once, and the rate is too low to earn a fourth during
  // the test. Guest itself expects 200, so a limit that came too early would fail in the loop.
  config.signupRate = 0.001;
  config.signupBurst = 3;
  auto run = StartServer("sqlite", config);
  for (int i = 0; i < 3; ++i) run->Guest();
  auto r = run->client->Post("/v1/auth/anonymous", R"({"device_id":"d"})", "application/json");
  ASSERT_EQ(r->status, 429);
  EXPECT_TRUE(r->has_header("Retry-After"));
  EXPECT_TRUE(json::parse(r->body).contains("error"));
}

class PublishedContent : public ::testing::Test {
 protected:
  void SetUp() override {
    content_ = TempFolder("published");
    for (const char* dir : {"PUBLISHED/android", "TESTING/android", "DRAFTS/android"})
      std::filesystem::create_directories(content_ / dir);
    // Each temporary stream closes at the end of its statement, so the files are complete before
    // the server starts.
    std::ofstream(content_ / "PUBLISHED/android/menuinfo") << "menu";
    std::ofstream(content_ / "TESTING/android/vlm1") << "episode";
    std::ofstream(content_ / "DRAFTS/android/vlm9") << "draft";
    std::ofstream(content_ / "PUBLISHED/android/.hidden") << "hidden";
    // The link has an allowed name in a published folder but leads outside it, to a file whose
    // text is easy to recognise in an answer.
    std::filesystem::create_symlink("/etc/passwd", content_ / "PUBLISHED/android/passwd");
    ServerConfig config;
    config.contentDir = content_.string();
    config.signingSecret = kSecret;
    run_ = StartServer("sqlite", config);
  }
  void TearDown() override { std::filesystem::remove_all(content_); }
  // An empty token sends no Authorization header. The path goes into the query unescaped, so it
  // must not hold characters such as & or spaces.
  httplib::Result Url(const std::string& path, const std::string& token) {
    httplib::Headers h;
    if (!token.empty()) h = run_->As(token);
    return run_->client->Get(("/v1/storage/url?path=" + path).c_str(), h);
  }
  // A URL signed as the server would, for a path it must still refuse to serve.
  httplib::Result Signed(const std::string& path) {
    // Ten minutes ahead, so that a refusal cannot be put down to expiry.
    const std::string exp = std::to_string(Now() + 600);
    return run_->client->Get(("/v1/content/" + path + "?expires=" + exp +
                              "&signature=" + HmacSha256Hex(kSecret, "GET\n" + path + "\n" + exp))
                                 .c_str());
  }
  // Must be the secret the server is given in SetUp, or Signed would make signatures the server
  // does not recognise.
  static constexpr const char* kSecret = "a-secret-the-operator-configured";
  std::filesystem::path content_;
  std::unique_ptr<Running> run_;
};

TEST_F(PublishedContent, UrlsAreForSignedInPlayersAndPublishedFilesOnly) {
  EXPECT_EQ(Url("PUBLISHED/android/menuinfo", "")->status, 401);
  const json g = run_->Guest();
  for (const char* ok : {"PUBLISHED/android/menuinfo", "TESTING/android/vlm1"}) {
    SCOPED_TRACE(ok);
    auto r = Url(ok, g["token"]);
    ASSERT_EQ(r->status, 200);
    const std::string url = json::parse(r->body)["url"];
    const std::string prefix = "http://127.0.0.1:" + std::to_string(run_->server->port());
    // Sent without a token: the signature in the URL is enough. The client takes only a path, so
    // scheme, host and port are cut off first.
    EXPECT_EQ(run_->client->Get(url.substr(prefix.size()).c_str())->status, 200);
  }
  // One case for each reason to refuse: a folder that is not published, a dot file, a link leading
  // outside, and a directory.
  for (const char* refused : {"DRAFTS/android/vlm9", "PUBLISHED/android/.hidden",
                              "PUBLISHED/android/passwd", "PUBLISHED/android"}) {
    SCOPED_TRACE(refused);
    // 404 (no such object), or 400 where the path itself is malformed.
    const int asked = Url(refused, g["token"])->status;
    EXPECT_TRUE(asked == 404 || asked == 400) << asked;
    // Asks for the content directly, so the serving side has to refuse by itself even when no URL
    // would have been issued.
    auto r = Signed(refused);
    EXPECT_TRUE(r->status == 404 || r->status == 400) << r->status;
    EXPECT_EQ(r->body.find("root:"), std::string::npos);
  }
}

// The PostgreSQL cluster frozen (every process of it stopped): requests and the health check
// are answered 503 within the store's timeouts instead of hanging, and all works once it thaws.
std::vector<pid_t> ClusterProcesses() {
  const char* info = std::getenv("INKVALE_TEST_PG_CTL");
  std::vector<pid_t> out;
  if (!info) return out;
  const std::string ctl = info;
  // Everything after " -D " is taken as the data folder, so it must be the last option: "pg_ctl -D
  // /tmp/pg" gives /tmp/pg/postmaster.pid, whose first line is the postmaster's process id.
  const size_t d = ctl.find(" -D ");
  if (d == std::string::npos) return out;
  std::ifstream pidFile(ctl.substr(d + 4) + "/postmaster.pid");
  pid_t postmaster = 0;
  if (!(pidFile >> postmaster) || postmaster <= 0) return out;
  out.push_back(postmaster);
  if (DIR* proc = opendir("/proc")) {
    while (dirent* e = readdir(proc)) {
      const pid_t pid = std::atoi(e->d_name);
      // Entries such as "self" or "meminfo" turn into 0 and are passed over.
      if (pid <= 0) continue;
      std::ifstream stat(std::string("/proc/") + e->d_name + "/stat");
      std::string line;
      std::getline(stat, line);
      // The command name stands in parentheses and may itself hold spaces or parentheses, so
      // fields are counted from the last one. "812 (postgres) S 800" leaves "S 800": state S,
      // parent 800. A process that has just ended gives an empty line and is skipped.
      const size_t close = line.rfind(')');
      if (close == std::string::npos) continue;
      std::istringstream rest(line.substr(close + 2));
      char state;
      pid_t parent = 0;
      rest >> state >> parent;
      if (parent == postmaster) out.push_back(pid);
    }
    closedir(proc);
  }
  return out;
}

TEST(Postgres, AFrozenDatabaseIsAnswered503AndHealthSaysSo) {
  auto run = StartServer("postgresql");
  if (!run) GTEST_SKIP() << "PostgreSQL is started only by the server-postgresql test entry";
  const json g = run->Guest();
  const std::string path = "/v1/db/inkvale_users/" + g["user_id"].get<std::string>();
  const auto cluster = ClusterProcesses();
  // The postmaster alone is not enough: a backend left running would go on answering the server's
  // queries.
  ASSERT_GT(cluster.size(), 1u);
  for (pid_t p : cluster) kill(p, SIGSTOP);
  std::vector<std::thread> clients;
  std::atomic<int> unavailable{0};
  for (int i = 0; i < 8; ++i)
    clients.emplace_back([&, i] {
      httplib::Client c("127.0.0.1", run->server->port());
      c.set_read_timeout(9);
      // Odd clients read and even ones write, four of each, so both paths meet the frozen store.
      auto r = i % 2 ? c.Get(path.c_str(), run->As(g["token"]))
                     : c.Put(path.c_str(), run->As(g["token"]), "1", "application/json");
      if (r && r->status == 503) ++unavailable;
    });
  httplib::Client health("127.0.0.1", run->server->port());
  health.set_read_timeout(9);
  auto h = health.Get("/healthz");
  for (auto& t : clients) t.join();
  // Comes before the assertions, since a failed ASSERT returns at once and would leave the cluster
  // stopped for the tests after this one.
  for (pid_t p : cluster) kill(p, SIGCONT);
  ASSERT_TRUE(h) << "the health check hung";
  EXPECT_EQ(h->status, 503);
  EXPECT_EQ(unavailable.load(), 8);
  // Thawed: the server connects again by itself.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(health.Get("/healthz")->status, 200);
  EXPECT_EQ(run->client->Put(path.c_str(), run->As(g["token"]), "2", "application/json")->status,
            200);
}

}  // namespace
}  // namespace ink::server::test
