// Two game processes play one account against one server, each with its own bot, through a
// network that is cut at random (no answer, or the write delivered and its answer lost), and
// each is killed and restarted now and then. At the end the server holds every grant and charge
// of both counted once (a charge the merged balance did not cover stops at 0 and says so in the
// log), the furthest progress of either, the flags of both and every event once.
//
// INKVALE_SOAK_MINUTES sets the virtual minutes each bot plays (default 5).
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <map>
#include <random>
#include <regex>
#include <set>
#include <thread>

#include "cloud_rig.h"
#include "core/game_manager.h"
#include "economy/currency_management.h"
#include "engine/log.h"
#include "player/authentication.h"
#include "player/player_log_event.h"
#include "player/player_manager.h"
#include "server_fixture.h"
#include "server_process.h"
#include "support/game_harness.h"

namespace ink::server::test {
namespace {

using ink::test::GameHarness;
using ink::test::HarnessOptions;

const char* const kCurrencies[] = {"coin", "diamond", "ticket"};
const char* const kBooks[] = {"vlm", "zql"};

struct Ledger {
  std::map<std::string, long> deltas;      // currency -> sum of applied grants and charges
  std::map<std::string, double> furthest;  // book -> furthest progress reached here
  std::map<std::string, std::set<int>> flags;
  std::vector<std::string> events;
  int transactions = 0, refused = 0, cuts = 0, restarts = 0;
  std::atomic<int> merges{0};
};

json ToJson(const Ledger& l) {
  json flags = json::object();
  for (const auto& [b, f] : l.flags) flags[b] = std::vector<int>(f.begin(), f.end());
  return {{"deltas", l.deltas}, {"furthest", l.furthest},         {"flags", flags},
          {"events", l.events}, {"transactions", l.transactions}, {"refused", l.refused},
          {"cuts", l.cuts},     {"restarts", l.restarts},         {"merges", l.merges.load()}};
}

// One device's bot; runs in its own process and reports through `ledgerFile`.
int RunBot(const std::filesystem::path& dir, int serverPort, const json& session, uint64_t seed,
           double minutes, const std::filesystem::path& ledgerFile, const std::string& name) {
  SetStderrLogLevel(3);
  CutProxy proxy(serverPort);
  WriteSession(dir, proxy.url(), session);
  std::mt19937_64 rng(seed);
  auto chance = [&rng](double p) { return std::uniform_real_distribution<>(0, 1)(rng) < p; };
  auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<>(lo, hi)(rng); };
  Ledger ledger;
  const int hook = AddLogHook([&ledger](const std::string& text, const std::string&, LogType) {
    if (text.find("merging this game's changes") != std::string::npos) ++ledger.merges;
  });
  HarnessOptions o;
  o.backendUrl = proxy.url();
  o.dataDir = dir;
  o.frameStep = 0.1;
  auto game = std::make_unique<GameHarness>(o);
  auto pump = [&](const std::function<bool()>& done, double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done() && std::chrono::steady_clock::now() < end) {
      game->RunFrames(1);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
  };
  auto pm = [&]() -> PlayerManager& { return *game->refs().gameManager->playerManager; };
  auto cm = [&]() -> CurrencyManagement& { return *game->refs().gameManager->currencyManager; };
  if (!pump([&] { return pm().HasReadCloudRecord(); }, 30)) return 2;
  const double end = minutes * 60;
  double now = 0;
  int eventNo = 0;
  while (now < end) {
    if (chance(0.02)) {
      proxy.mode = pick(0, 2);
      ++ledger.cuts;
    }
    if (chance(0.003)) {
      // Killed and started again, whatever was on its way.
      game.reset();
      game = std::make_unique<GameHarness>(o);
      ++ledger.restarts;
    }
    if (chance(0.15)) {
      const int what = pick(0, 9);
      if (what < 5) {
        const std::string currency = kCurrencies[pick(0, 2)];
        const Currency c = currency == "coin"      ? Currency::coin
                           : currency == "diamond" ? Currency::diamond
                                                   : Currency::ticket;
        // Spending a little more than earning keeps balances low, so the two devices'
        // charges meet balances that no longer cover them.
        const int amount = chance(0.45) ? pick(1, 30) : -pick(1, 30);
        // The free ticket would pay a ticket charge without a balance change: keep it out.
        game->refs().gameManager->freeTicket = false;
        if (cm().CompleteTransaction(c, amount, "Soak " + name)) {
          ledger.deltas[currency] += amount;
          ++ledger.transactions;
        } else {
          ++ledger.refused;
        }
      } else if (what < 8) {
        const std::string book = kBooks[pick(0, 1)];
        pm().StartNewSeries(book);
        if (pm().serieProgress) {
          JSON_Player_SerieProgress& e = *pm().serieProgress;
          e.episodeprogress += static_cast<float>(pick(1, 20)) / 100.0f;
          const int flag = pick(1, 60);
          if (std::find(e.datasets.begin(), e.datasets.end(), flag) == e.datasets.end())
            e.datasets.push_back(flag);
          ledger.furthest[book] = std::max(ledger.furthest[book], double{e.episodeprogress});
          ledger.flags[book].insert(flag);
          pm().SaveSerie();
        }
      } else {
        const std::string text = "soak " + name + " event " + std::to_string(++eventNo);
        game->refs().gameManager->playerLogEvent->SetValueWithCurrentTimestamp(text);
        ledger.events.push_back(text);
      }
    }
    game->RunFrames(1);
    now += o.frameStep;
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  proxy.mode = CutProxy::kPass;
  if (!pump([&] { return pm().HasReadCloudRecord() && pm().PendingChangeCount() == 0; }, 60))
    return 3;
  RemoveLogHook(hook);
  std::ofstream(ledgerFile) << ToJson(ledger).dump();
  return 0;
}

double SoakMinutes() {
  const char* v = std::getenv("INKVALE_SOAK_MINUTES");
  const double m = v ? std::atof(v) : 0;
  return m > 0 ? m : 5;
}

TEST(CloudSoak, TwoDevicesOnOneAccountWithRandomCutsLoseAndDoubleNothing) {
  const auto dir = TempFolder("soak");
  FakeFacebook facebook;
  std::ofstream(dir / "config.json") << facebook.ConfigJson();
  ServerProcess server({"--data", (dir / "server").string(), "--listen", "127.0.0.1:0", "--config",
                        (dir / "config.json").string()});
  ASSERT_GT(server.port(), 0) << "the server did not start";
  const json owner = FacebookSession(server.port());
  ASSERT_TRUE(owner.is_object() && owner.contains("user_id")) << "no session: " << owner.dump();
  const std::string uid = owner["user_id"];
  httplib::Client client("127.0.0.1", server.port());
  const httplib::Headers as = {{"Authorization", "Bearer " + owner["token"].get<std::string>()}};
  const json start = {
      {"playerkey", uid},
      {"seriesprogress",
       {{"serieprogress",
         json::array({{{"key", "vlm"}, {"episodeprogress", 1.5}, {"datasets", {3}}}})}}},
      {"currency", {{"currency_coins", 200}, {"currency_diamonds", 20}, {"currency_tickets", 5}}},
      {"playerlogs", {{"kvplist", json::array()}}}};
  auto put =
      client.Put(("/v1/db/inkvale_users/" + uid).c_str(), as, start.dump(), "application/json");
  ASSERT_TRUE(put && put->status == 200) << (put ? put->body : "no answer");
  const json sessions[2] = {FacebookSession(server.port()), FacebookSession(server.port())};
  // Sessions are made: from here on the parent has no threads of its own to fork with.
  facebook.Stop();

  const double minutes = SoakMinutes();
  pid_t pids[2];
  for (int i = 0; i < 2; ++i) {
    pids[i] = fork();
    ASSERT_GE(pids[i], 0);
    if (pids[i] == 0) {
      const std::string name = i == 0 ? "A" : "B";
      _exit(RunBot(dir / ("device-" + name), server.port(), sessions[i], 1000 + i, minutes,
                   dir / ("ledger-" + name + ".json"), name));
    }
  }
  for (pid_t p : pids) {
    int status = 0;
    waitpid(p, &status, 0);
    ASSERT_TRUE(WIFEXITED(status))
        << "a bot died of signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    ASSERT_EQ(WEXITSTATUS(status), 0) << "a bot did not finish (2: no download, 3: unsent)";
  }
  json ledgers[2];
  for (int i = 0; i < 2; ++i)
    ledgers[i] = json::parse(std::ifstream(dir / (i == 0 ? "ledger-A.json" : "ledger-B.json")));

  auto got = client.Get(("/v1/db/inkvale_users/" + uid).c_str(), as);
  ASSERT_TRUE(got && got->status == 200) << (got ? got->body : "no answer");
  const json stored = json::parse(got->body);
  std::vector<std::string> log;
  for (const auto& e : stored["playerlogs"]["kvplist"]) log.push_back(e["value"]);

  // Balances: the start, plus both ledgers, plus what each floor forgave.
  std::map<std::string, long> floored;
  const std::regex floor(R"(#CURRENCY\((\w+)\)##AMOUNT\(-?\d+\)##FLOORED\((\d+)\)#)");
  for (const std::string& e : log) {
    std::smatch m;
    if (std::regex_search(e, m, floor)) floored[m[1]] += std::stol(m[2]);
  }
  std::printf("soak: %.1f virtual minutes per device\n", minutes);
  for (const char* c : kCurrencies) {
    const std::string field =
        std::string("currency_") + (std::string(c) == "coin"      ? "coins"
                                    : std::string(c) == "diamond" ? "diamonds"
                                                                  : "tickets");
    const long a = ledgers[0]["deltas"].value(c, 0L), b = ledgers[1]["deltas"].value(c, 0L);
    const long expected = start["currency"][field].get<long>() + a + b + floored[c];
    std::printf(
        "soak: %-8s start %ld, device A %+ld, device B %+ld, floored %ld -> expected %ld, "
        "server %ld\n",
        c, start["currency"][field].get<long>(), a, b, floored[c], expected,
        stored["currency"][field].get<long>());
    EXPECT_EQ(stored["currency"][field].get<long>(), expected) << c;
  }
  // Progress: the furthest of either; flags: the union.
  for (const char* book : kBooks) {
    double furthest = std::string(book) == "vlm" ? 1.5 : 0;
    std::set<int> flags;
    if (std::string(book) == "vlm") flags.insert(3);
    for (const json& l : ledgers) {
      furthest = std::max(furthest, l["furthest"].value(book, 0.0));
      if (l["flags"].contains(book))
        for (int f : l["flags"][book]) flags.insert(f);
    }
    const json* entry = nullptr;
    for (const auto& e : stored["seriesprogress"]["serieprogress"])
      if (e["key"] == book) entry = &e;
    if (furthest == 0) continue;
    ASSERT_TRUE(entry) << book;
    std::set<int> storedFlags;
    for (int f : (*entry)["datasets"]) storedFlags.insert(f);
    std::printf("soak: %s progress furthest %.2f, server %.2f; %zu flags, server %zu\n", book,
                furthest, (*entry)["episodeprogress"].get<double>(), flags.size(),
                storedFlags.size());
    EXPECT_NEAR((*entry)["episodeprogress"].get<double>(), furthest, 1e-4) << book;
    EXPECT_EQ(storedFlags, flags) << book;
  }
  // Every bot event exactly once.
  int events = 0;
  for (const json& l : ledgers)
    for (const std::string e : l["events"]) {
      ++events;
      EXPECT_EQ(std::count(log.begin(), log.end(), e), 1) << e;
    }
  std::printf(
      "soak: transactions A %d B %d (refused %d/%d), %d bot events, cuts %d/%d, "
      "restarts %d/%d, merges into a newer record %d/%d, %zu log entries\n",
      ledgers[0]["transactions"].get<int>(), ledgers[1]["transactions"].get<int>(),
      ledgers[0]["refused"].get<int>(), ledgers[1]["refused"].get<int>(), events,
      ledgers[0]["cuts"].get<int>(), ledgers[1]["cuts"].get<int>(),
      ledgers[0]["restarts"].get<int>(), ledgers[1]["restarts"].get<int>(),
      ledgers[0]["merges"].get<int>(), ledgers[1]["merges"].get<int>(), log.size());
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace ink::server::test
