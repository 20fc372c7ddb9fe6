// The cloud copy against a real server: a record the game cannot read whole is kept, nothing is
// written before the record has been read, two devices of one player keep each other's gains,
// one sign-in and one download per start, and the event log reaching the cloud by itself.
#include <chrono>
#include <thread>

#include "cloud_rig.h"
#include "core/game_manager.h"
#include "core/settings_keys.h"
#include "economy/currency_management.h"
#include "engine/log.h"
#include "platform/settings_store.h"
#include "player/authentication.h"
#include "player/player_log_event.h"
#include "player/player_manager.h"
#include "server_fixture.h"
#include "support/game_harness.h"
#include "ui/menu_widgets.h"

namespace ink::server::test {
namespace {

using ink::test::GameHarness;
using ink::test::HarnessOptions;

bool Pump(GameHarness& game, const std::function<bool()>& condition, double seconds = 20) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < end) {
    if (condition()) return true;
    game.RunFrames(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return condition();
}

class Lines {
 public:
  Lines() {
    id_ = AddLogHook([this](const std::string& text, const std::string&, LogType) {
      std::lock_guard lock(mutex_);
      lines_.push_back(text);
    });
  }
  ~Lines() { RemoveLogHook(id_); }
  int Containing(std::string_view text) {
    std::lock_guard lock(mutex_);
    int n = 0;
    for (const auto& l : lines_) n += l.find(text) != std::string::npos;
    return n;
  }

 private:
  int id_ = 0;
  std::mutex mutex_;
  std::vector<std::string> lines_;
};

// One player's server, trusting the fake Facebook check so several devices share the account.
struct Cloud {
  FakeFacebook facebook;
  std::unique_ptr<Running> run;
  std::string uid;
  std::string token;

  explicit Cloud(const std::string& backend) {
    ServerConfig config;
    config.facebookVerifyUrl = facebook.verifyUrl();
    config.facebookAppId = "123";
    config.facebookAppToken = "app|secret";
    config.playerRate = 0;
    config.addressRate = 0;
    run = StartServer(backend, config);
    if (!run) return;
    const json s = FacebookSession(port());
    uid = s["user_id"];
    token = s["token"];
  }
  int port() const { return run->server->port(); }
  void Put(const json& record) {
    auto r = run->client->Put(("/v1/db/inkvale_users/" + uid).c_str(), run->As(token),
                              record.dump(), "application/json");
    ASSERT_TRUE(r);
    ASSERT_EQ(r->status, 200);
  }
  json Stored() {
    auto r = run->server->store().GetRecord("inkvale_users/" + uid);
    return r ? json::parse(r->json) : json();
  }
  std::vector<std::string> Log() {
    std::vector<std::string> out;
    const json doc = Stored();
    if (doc.is_object() && doc["playerlogs"].is_object())
      for (const auto& e : doc["playerlogs"]["kvplist"]) out.push_back(e["value"]);
    return out;
  }
};

// A device of the player: its own data folder, session and cuttable network.
struct Device {
  std::filesystem::path dir;
  std::unique_ptr<CutProxy> proxy;
  std::unique_ptr<GameHarness> game;

  Device(Cloud& cloud, const std::string& name) {
    dir = TempFolder("device-" + name);
    proxy = std::make_unique<CutProxy>(cloud.port());
    WriteSession(dir, proxy->url(), FacebookSession(cloud.port()));
  }
  ~Device() {
    game.reset();
    std::filesystem::remove_all(dir);
  }
  void Start() {
    HarnessOptions o;
    o.backendUrl = proxy->url();
    o.dataDir = dir;
    game = std::make_unique<GameHarness>(o);
  }
  void Stop() { game.reset(); }
  PlayerManager& pm() { return *game->refs().gameManager->playerManager; }
  CurrencyManagement& cm() { return *game->refs().gameManager->currencyManager; }
  bool Pump(const std::function<bool()>& c, double s = 20) { return test::Pump(*game, c, s); }
  bool Read() {
    return Pump([&] { return pm().HasReadCloudRecord(); });
  }
  bool Sent() {
    return Pump([&] { return pm().HasReadCloudRecord() && pm().PendingChangeCount() == 0; });
  }
};

class CloudCopy : public ::testing::TestWithParam<std::string> {};

json Balances(int coins, int diamonds, int tickets) {
  return {
      {"currency_coins", coins}, {"currency_diamonds", diamonds}, {"currency_tickets", tickets}};
}

json Record(const std::string& uid, json currency) {
  return {{"playerkey", uid},
          {"seriesprogress",
           {{"serieprogress", json::array({{{"key", "vlm"},
                                            {"episodeprogress", 3.5},
                                            {"datasets", {4, 9, 12}},
                                            {"background", 7}}})}}},
          {"settings", {{"isSoundOn", 1}}},
          {"profile", {{"playername", "Mira"}, {"playerage", 18}}},
          {"currency", std::move(currency)},
          {"playerlogs", {{"kvplist", json::array({{{"key", 1}, {"value", "older event"}}})}}}};
}

TEST_P(CloudCopy, AFieldThatCannotBeReadIsKeptAndTheRestPlaysOn) {
  Cloud cloud(GetParam());
  if (!cloud.run) GTEST_SKIP() << "PostgreSQL is started by the server-postgresql entry";
  json currency = Balances(0, 50, 5);
  currency["currency_coins"] = "500";
  cloud.Put(Record(cloud.uid, currency));
  const std::string raw = cloud.run->server->store().GetRecord("inkvale_users/" + cloud.uid)->json;
  Device d(cloud, "unreadable");
  Lines lines;
  d.Start();
  ASSERT_TRUE(d.Read());
  // Read field by field: the bad one keeps its default, the rest is the player's.
  EXPECT_EQ(d.cm().currency_diamonds, 50);
  EXPECT_EQ(d.cm().currency_tickets, 5);
  EXPECT_EQ(d.cm().currency_coins, 0);
  EXPECT_EQ(d.pm().currentPlayerData->profile->playername, "Mira");
  EXPECT_EQ(keys::Read(d.game->settings(), keys::kUnreadCloudRecord), raw);
  EXPECT_GE(lines.Containing("currency.currency_coins"), 1);

  // Play on: a coin grant touches the unreadable field and waits; the rest goes out.
  EXPECT_TRUE(d.cm().CompleteTransaction(Currency::coin, 20, "End Episode Reward"));
  EXPECT_TRUE(d.cm().CompleteTransaction(Currency::diamond, -5, "Premium Purchase"));
  d.pm().StartNewSeries("vlm");
  ASSERT_TRUE(d.Pump([&] {
    const json s = cloud.Stored();
    return s["currency"]["currency_diamonds"] == 45 && d.pm().PendingChangeCount() == 1;
  }));
  const json s = cloud.Stored();
  EXPECT_EQ(s["currency"]["currency_coins"], "500");
  EXPECT_EQ(s["currency"]["currency_tickets"], 5);
  EXPECT_EQ(s["seriesprogress"]["serieprogress"].size(), 1u);
  EXPECT_EQ(s["seriesprogress"]["serieprogress"][0]["episodeprogress"], 3.5);
  EXPECT_EQ(s["seriesprogress"]["serieprogress"][0]["datasets"], json({4, 9, 12}));
  EXPECT_EQ(s["profile"]["playername"], "Mira");
  const auto log = cloud.Log();
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.front(), "older event");
  EXPECT_NE(std::find(log.begin(), log.end(), "Premium Purchase #CURRENCY(diamond)##AMOUNT(-5)#"),
            log.end());
}

TEST_P(CloudCopy, NothingIsWrittenBeforeTheRecordIsReadAndOfflineShowsTheLastBalances) {
  Cloud cloud(GetParam());
  if (!cloud.run) GTEST_SKIP() << "PostgreSQL is started by the server-postgresql entry";
  cloud.Put(Record(cloud.uid, Balances(500, 50, 5)));
  Device d(cloud, "offline");
  d.Start();
  ASSERT_TRUE(d.Sent());
  d.Stop();

  // The next start has no network: the download fails and is retried; nothing goes out.
  d.proxy->mode = CutProxy::kDown;
  const json before = cloud.Stored();
  d.Start();
  ASSERT_TRUE(
      d.Pump([&] { return d.game->refs().gameManager->authenticationHandler->isLoggedIn; }));
  EXPECT_EQ(d.cm().currency_coins, 500);
  EXPECT_EQ(d.cm().currency_diamonds, 50);
  EXPECT_EQ(d.cm().currency_tickets, 5);
  EXPECT_TRUE(d.pm().BalancesUnsynced());
  MenuController& menu = *d.game->refs().gameManager->menuController;
  ASSERT_TRUE(menu.currency_diamonds);
  EXPECT_EQ(menu.currency_diamonds->text, "50");
  EXPECT_EQ(menu.currency_diamonds->color.a, MenuController::kUnsyncedAlpha);
  EXPECT_TRUE(d.cm().CompleteTransaction(Currency::diamond, -10, "Premium Purchase"));
  d.pm().StartNewSeries("zql");
  d.game->RunFor(3);
  EXPECT_FALSE(d.pm().HasReadCloudRecord());
  EXPECT_EQ(cloud.Stored(), before);

  // Back online: the record is read, the changes laid over it.
  d.proxy->mode = CutProxy::kPass;
  ASSERT_TRUE(d.Sent());
  EXPECT_FALSE(d.pm().BalancesUnsynced());
  EXPECT_EQ(menu.currency_diamonds->text, "40");
  EXPECT_EQ(menu.currency_diamonds->color.a, 255);
  const json s = cloud.Stored();
  EXPECT_EQ(s["currency"], Balances(500, 40, 5));
  ASSERT_EQ(s["seriesprogress"]["serieprogress"].size(), 2u);
  EXPECT_EQ(s["seriesprogress"]["serieprogress"][0]["episodeprogress"], 3.5);
  EXPECT_EQ(s["seriesprogress"]["serieprogress"][1]["key"], "zql");
  const auto log = cloud.Log();
  EXPECT_NE(std::find(log.begin(), log.end(), "User started story zql"), log.end());
}

TEST_P(CloudCopy, TwoDevicesInterleavedCountEveryGrantAndChargeOnce) {
  Cloud cloud(GetParam());
  if (!cloud.run) GTEST_SKIP() << "PostgreSQL is started by the server-postgresql entry";
  cloud.Put(Record(cloud.uid, Balances(100, 10, 2)));
  Device a(cloud, "a"), b(cloud, "b");
  a.Start();
  b.Start();
  ASSERT_TRUE(a.Sent());
  ASSERT_TRUE(b.Sent());
  Lines lines;
  // A writes first; B's write is made on the record it read and must merge, not overwrite.
  EXPECT_TRUE(a.cm().CompleteTransaction(Currency::coin, 30, "End Episode Reward"));
  ASSERT_TRUE(a.Sent());
  EXPECT_TRUE(b.cm().CompleteTransaction(Currency::coin, -20, "Exchanging coins for diamonds"));
  ASSERT_TRUE(b.Sent());
  EXPECT_GE(lines.Containing("merging this game's changes"), 1);
  EXPECT_EQ(cloud.Stored()["currency"]["currency_coins"], 110);

  // B's next write lands but its answer is lost: the retry must not count it again.
  b.proxy->mode = CutProxy::kLoseAnswer;
  const int puts = b.proxy->dbPuts;
  EXPECT_TRUE(b.cm().CompleteTransaction(Currency::diamond, 5, "Achievement Reward"));
  ASSERT_TRUE(b.Pump([&] { return b.proxy->dbPuts > puts; }));
  b.proxy->mode = CutProxy::kPass;
  ASSERT_TRUE(b.Sent());
  EXPECT_EQ(cloud.Stored()["currency"]["currency_diamonds"], 15);

  // Both spend the same tickets: the later merge finds too few, stops at 0 and says so.
  EXPECT_TRUE(b.cm().CompleteTransaction(Currency::ticket, -1, "Next Episode"));
  ASSERT_TRUE(b.Sent());
  EXPECT_TRUE(a.cm().CompleteTransaction(Currency::ticket, -2, "Replay Story"));
  ASSERT_TRUE(a.Sent());
  const json s = cloud.Stored();
  EXPECT_EQ(s["currency"], Balances(110, 15, 0));
  const auto log = cloud.Log();
  EXPECT_EQ(std::count(log.begin(), log.end(), "Achievement Reward #CURRENCY(diamond)##AMOUNT(5)#"),
            1);
  EXPECT_EQ(std::count_if(log.begin(), log.end(),
                          [](const std::string& e) {
                            return e.find("#CURRENCY(ticket)##AMOUNT(-2)##FLOORED(1)#") !=
                                   std::string::npos;
                          }),
            1);
  // Each device shows what the other did once it has written.
  EXPECT_EQ(a.cm().currency_diamonds, 15);
  EXPECT_EQ(a.cm().currency_coins, 110);
}

TEST_P(CloudCopy, ChangesPendingWhenTheGameIsKilledMergeIntoTheOtherDevicesRecord) {
  Cloud cloud(GetParam());
  if (!cloud.run) GTEST_SKIP() << "PostgreSQL is started by the server-postgresql entry";
  cloud.Put(Record(cloud.uid, Balances(100, 10, 2)));
  Device a(cloud, "killed"), b(cloud, "other");
  a.Start();
  ASSERT_TRUE(a.Sent());
  a.proxy->mode = CutProxy::kDown;
  EXPECT_TRUE(a.cm().CompleteTransaction(Currency::coin, 40, "End Episode Reward"));
  a.pm().StartNewSeries("zql");
  a.game->RunFor(1);
  ASSERT_GT(a.pm().PendingChangeCount(), 0u);
  a.Stop();  // gone with its changes unsent

  b.Start();
  ASSERT_TRUE(b.Sent());
  EXPECT_TRUE(b.cm().CompleteTransaction(Currency::coin, -60, "Exchanging coins for diamonds"));
  EXPECT_TRUE(b.cm().CompleteTransaction(Currency::diamond, 1, "Exchanging coins for diamonds"));
  ASSERT_TRUE(b.Sent());

  a.proxy->mode = CutProxy::kPass;
  a.Start();
  ASSERT_TRUE(a.Sent());
  const json s = cloud.Stored();
  EXPECT_EQ(s["currency"], Balances(80, 11, 2));
  ASSERT_EQ(s["seriesprogress"]["serieprogress"].size(), 2u);
  EXPECT_EQ(s["seriesprogress"]["serieprogress"][0]["episodeprogress"], 3.5);
  EXPECT_EQ(a.cm().currency_coins, 80);
}

TEST_P(CloudCopy, OneSignInAndOneDownloadPerStartAndTheLogArrivesOnItsOwn) {
  Cloud cloud(GetParam());
  if (!cloud.run) GTEST_SKIP() << "PostgreSQL is started by the server-postgresql entry";
  const auto dir = TempFolder("device-guest");
  CutProxy proxy(cloud.port());
  std::string uid;
  {
    HarnessOptions o;
    o.backendUrl = proxy.url();
    o.dataDir = dir;
    GameHarness game(o);
    PlayerManager& pm = *game.refs().gameManager->playerManager;
    ASSERT_TRUE(
        Pump(game, [&] { return pm.HasReadCloudRecord() && pm.PendingChangeCount() == 0; }));
    uid = game.refs().gameManager->authenticationHandler->playerkey;
    EXPECT_EQ(proxy.dbGets, 1);
  }
  auto log = [&] {
    std::vector<std::string> out;
    auto r = cloud.run->server->store().GetRecord("inkvale_users/" + uid);
    if (!r) return out;
    const json doc = json::parse(r->json);
    for (const auto& e : doc["playerlogs"]["kvplist"]) out.push_back(e["value"]);
    return out;
  };
  const std::string registered = "User has registered with key '" + uid + "'";
  const std::string loggedIn = "Player with key '" + uid + "' has just logged in!";
  EXPECT_EQ(log(), (std::vector<std::string>{registered, loggedIn}));

  HarnessOptions o;
  o.backendUrl = proxy.url();
  o.dataDir = dir;
  GameHarness game(o);
  PlayerManager& pm = *game.refs().gameManager->playerManager;
  ASSERT_TRUE(Pump(game, [&] { return pm.HasReadCloudRecord() && pm.PendingChangeCount() == 0; }));
  EXPECT_EQ(proxy.dbGets, 2);
  EXPECT_EQ(log(), (std::vector<std::string>{registered, loggedIn, loggedIn}));
  // An event goes out by itself, with no other change to carry it.
  game.refs().gameManager->playerLogEvent->SetValueWithCurrentTimestamp("a quiet moment");
  ASSERT_TRUE(Pump(
      game, [&] { return log().size() == 4; }, 5));
  EXPECT_EQ(log().back(), "a quiet moment");
  std::filesystem::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Backends, CloudCopy, ::testing::Values("sqlite", "postgresql"),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace ink::server::test
