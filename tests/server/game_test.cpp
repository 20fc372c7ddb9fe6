// The game against a real server: it registers, plays, and a second game with the same account
// sees the same progress; a write made while the server is down arrives once it is back.
#include <chrono>
#include <thread>

#include "core/game_manager.h"
#include "platform/remote_http.h"
#include "player/authentication.h"
#include "player/player_manager.h"
#include "server_fixture.h"
#include "support/game_harness.h"

namespace ink::server::test {
namespace {

using ink::test::GameHarness;
using ink::test::HarnessOptions;

// The server and the game's workers run in real time: frames go until the condition holds.
bool Pump(GameHarness& game, const std::function<bool()>& condition, double seconds = 20) {
  // The limit is real time on a steady clock, not game time. The condition is tested before each
  // frame and once more at the deadline, so a result that arrives during the last frame still
  // counts.
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < end) {
    if (condition()) return true;
    game.RunFrames(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return condition();
}

// Reads the store inside the server directly, so it shows what was really saved whatever the game
// believes. Empty when there is no such record.
std::optional<json> Stored(Server& server, const std::string& uid) {
  auto r = server.store().GetRecord("inkvale_users/" + uid);
  if (!r) return std::nullopt;
  return json::parse(r->json);
}

// Gives 0 for a missing record, a missing list or an unknown book alike, so a test has to wait for
// a value other than 0.
float StoredProgress(Server& server, const std::string& uid, const std::string& book) {
  auto doc = Stored(server, uid);
  if (!doc || !(*doc)["seriesprogress"].is_object()) return 0;
  for (const auto& e : (*doc)["seriesprogress"]["serieprogress"])
    if (e.value("key", "") == book) return e.value("episodeprogress", 0.0f);
  return 0;
}

TEST(GameAgainstServer, ASecondGameWithTheSameAccountSeesTheSameProgress) {
  auto run = StartServer("sqlite");
  const std::string url = "http://127.0.0.1:" + std::to_string(run->server->port());
  const auto secondDir = TempFolder("second-game");
  std::string uid;
  {
    HarnessOptions o;
    o.backendUrl = url;
    GameHarness game(o);
    Authentication* auth = game.refs().gameManager->authenticationHandler;
    PlayerManager* pm = game.refs().gameManager->playerManager;
    ASSERT_TRUE(Pump(game, [&] { return auth->isLoggedIn; }));
    // The id exists only after sign-in, and every look into the store below needs it.
    uid = auth->playerkey;
    // Registering uploaded the new record under the signed-in user's id.
    ASSERT_TRUE(Pump(game, [&] { return Stored(*run->server, uid).has_value(); }));
    EXPECT_EQ((*Stored(*run->server, uid))["playerkey"], uid);
    pm->StartNewSeries("vlm");
    ASSERT_TRUE(pm->serieProgress);
    pm->serieProgress->episodeprogress = 3.5f;
    pm->SaveSerie();
    // The save travels in the background, so the first game must stay alive until the store has
    // it. 3.5 has an exact binary form, so comparing with == works after the trip through JSON.
    ASSERT_TRUE(Pump(game, [&] { return StoredProgress(*run->server, uid, "vlm") == 3.5f; }));
    // Only the sign-in file goes to the second folder. The second game is thus the same account
    // with no local progress, and what it shows must have come from the server.
    std::filesystem::copy_file(game.dataDir() / RemoteSignIn::kFileName,
                               secondDir / RemoteSignIn::kFileName);
  }
  HarnessOptions o;
  o.backendUrl = url;
  o.dataDir = secondDir;
  GameHarness second(o);
  Authentication* auth = second.refs().gameManager->authenticationHandler;
  PlayerManager* pm = second.refs().gameManager->playerManager;
  // Login and player data arrive at different times, so each pointer is tested before it is
  // followed.
  ASSERT_TRUE(Pump(second, [&] {
    const auto& d = pm->currentPlayerData;
    return auth->isLoggedIn && d && d->seriesprogress && !d->seriesprogress->serieprogress.empty();
  }));
  EXPECT_EQ(auth->playerkey, uid);
  EXPECT_EQ(pm->currentPlayerData->seriesprogress->serieprogress[0].key, "vlm");
  EXPECT_EQ(pm->currentPlayerData->seriesprogress->serieprogress[0].episodeprogress, 3.5f);
  std::filesystem::remove_all(secondDir);
}

TEST(GameAgainstServer, AWriteWhileTheServerIsDownArrivesAfterItStarts) {
  auto run = StartServer("sqlite");
  // Kept because the game's address is fixed: the server started later must listen on this same
  // port, not on a new free one.
  const int port = run->server->port();
  HarnessOptions o;
  o.backendUrl = "http://127.0.0.1:" + std::to_string(port);
  GameHarness game(o);
  Authentication* auth = game.refs().gameManager->authenticationHandler;
  ASSERT_TRUE(Pump(game, [&] { return auth->isLoggedIn; }));
  const std::string uid = auth->playerkey;
  CloudOutbox& outbox = game.session().outbox();
  // Waits until the registration upload is through, so that the retry state seen later belongs to
  // the write made below.
  ASSERT_TRUE(Pump(game, [&] { return outbox.PendingCount() == 0 && Stored(*run->server, uid); }));

  // Destroys the server but keeps its folder, which the new server opens again.
  run->server.reset();
  bool delivered = false;
  outbox.SetRawJsonValue("inkvale_users/" + uid + "/currency",
                         R"({"currency_coins":77,"currency_diamonds":3,"currency_tickets":1})",
                         [&](CloudWriteResult r) { delivered = r.ok; });
  // Waiting to retry means that an attempt has already failed, so the write really met a server
  // that was down.
  ASSERT_TRUE(Pump(game, [&] { return outbox.IsWaitingToRetry(); }));
  EXPECT_FALSE(delivered);

  ServerConfig config;
  config.host = "127.0.0.1";
  config.port = port;
  config.logRequests = false;
  // The same secret that StartServer fills in by default, so that tokens the game already holds
  // are still valid after the restart.
  config.signingSecret = "test-secret-test-secret-test-secret";
  run->server =
      std::make_unique<Server>(config, OpenSqliteStore((run->dir / "inkvale.db").string()));
  std::string error;
  ASSERT_TRUE(run->server->Start(error)) << error;
  // Tries at once, without waiting for the outbox's own retry time.
  outbox.RetryNow();
  ASSERT_TRUE(Pump(game, [&] { return delivered; }));
  EXPECT_EQ((*Stored(*run->server, uid))["currency"]["currency_coins"], 77);
}

TEST(GameAgainstServer, PlainHttpGoesOnlyToThisMachine) {
  struct Case {
    const char* url;
    bool allow;
    bool ok;
  };
  const Case cases[] = {
      {"https://play.example.com", false, true}, {"http://127.0.0.1:8470", false, true},
      {"http://localhost:8470", false, true},    {"http://[::1]:8470", false, true},
      {"http://play.example.com", false, false}, {"http://127.0.0.1.example.com", false, false},
      {"http://play.example.com", true, true},   {"ftp://127.0.0.1", true, false},
  };
  // Plain http passes for loopback hosts, or for other hosts when allowed. 127.0.0.1.example.com
  // is refused, so the whole host name counts and not how it begins. Allowing plain http does not
  // let other schemes in, as ftp shows.
  for (const Case& c : cases) {
    std::string error;
    EXPECT_EQ(CheckBackendUrl(c.url, c.allow, error), c.ok) << c.url;
  }
}

}  // namespace
}  // namespace ink::server::test
