// The main thread's cost of the durable save that follows every answered choice with a payout:
// the coin grant's currency write (balances and their ids, journaled by the outbox), the whole
// player record (journaled by the outbox) and the reader's state committed to the settings
// store, all on files in a temporary data folder on this machine's disk.

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/log.h"
#include "engine/main_thread_queue.h"
#include "platform/cloud_database.h"
#include "platform/cloud_outbox.h"
#include "platform/json_record.h"
#include "platform/settings_store.h"
#include "player/player_records.h"
#include "story/save_manager.h"

namespace {

// A reader state of a book well under way: flags, meters, two casts of ten.
std::string ReaderStateText() {
  ink::EpisodeReaderJsonSave s;
  for (int k = 0; k < 120; ++k) s.sets.push_back(20000 + k);
  for (int m = 1; m <= 7; ++m) {
    s.pointsK.push_back(m);
    s.pointsV.push_back(m * 3);
  }
  for (int c = 0; c < 10; ++c) {
    ink::CharacterJSON ch;
    ch.key = "VLMC" + std::to_string(c);
    ch.name = "Name" + std::to_string(c);
    s.characterList.push_back(ch);
    s.characterListZql.push_back(ch);
  }
  s.lovename = {"Kai", "???", "Ro"};
  s.currentElement = 420;
  s.currentNode = 10420;
  s.currentChapter = 3;
  return ink::ToJsonText(s);
}

ink::JSON_Player_Data Record() {
  ink::JSON_Player_Data r;
  r.playerkey = "BENCHKEY";
  r.seriesprogress.emplace();
  ink::JSON_Player_SerieProgress p;
  p.key = "VLM";
  p.episodeprogress = 3.4f;
  for (int k = 0; k < 120; ++k) p.datasets.push_back(20000 + k);
  r.seriesprogress->serieprogress.push_back(p);
  r.settings.emplace();
  r.profile.emplace();
  r.currency.emplace();
  for (int k = 0; k < 200; ++k)
    r.currency->applied.push_back("story/VLM/3/" + std::to_string(10000 + k) + "/" +
                                  std::to_string(k) + "/premium");
  r.playerlogs.emplace();
  for (int k = 0; k < 300; ++k)
    r.playerlogs->kvplist.push_back({188870400 + k, "Premium Purchase #CURRENCY(diamond)#"});
  return r;
}

class NoTimer final : public ink::RetryTimer {
 public:
  void After(double, std::function<void()>) override {}
  void Cancel() override {}
};

void BM_DurableSaveOfAChoiceWithPayout(benchmark::State& state) {
  ink::SetStderrLogLevel(3);
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "inkvale-save-bench";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  {
    ink::MainThreadQueue queue;
    NoTimer timer;
    auto database =
        ink::EmbeddedCloudDatabase::Open(dir / ink::EmbeddedCloudDatabase::kFileName, queue);
    auto outbox =
        ink::CloudOutbox::Open(*database, dir / ink::CloudOutbox::kFileName, queue, timer);
    auto store = ink::SettingsStore::OpenInFolder(dir);
    const std::string reader = ReaderStateText();
    ink::JSON_Player_Data record = Record();
    int coins = 0;
    double worst = 0;
    const int parts = static_cast<int>(state.range(0));
    for (auto _ : state) {
      const auto start = std::chrono::steady_clock::now();
      record.currency->currency_coins = ++coins;
      if (parts & 1) {
        outbox->SetRawJsonValue("inkvale_users/BENCHKEY/currency",
                                ink::ToJsonText(*record.currency), nullptr);
        outbox->SetRawJsonValue("inkvale_users/BENCHKEY", ink::ToJsonText(record), nullptr);
      }
      if (parts & 2) {
        store->SetInt("TodaysChoicesMade", coins);
        store->SetString("gm.er.data", reader);
        store->Save();
      }
      const double ms =
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
              .count();
      if (ms > worst) worst = ms;
      state.PauseTiming();
      queue.Drain();  // completions, off the measured part as they run in a later frame
      state.ResumeTiming();
    }
    state.counters["worst_ms"] = worst;
    outbox.reset();
    database.reset();
  }
  std::filesystem::remove_all(dir);
}
// 3: all of it; 1: the two cloud writes through the outbox; 2: the reader's state alone.
BENCHMARK(BM_DurableSaveOfAChoiceWithPayout)
    ->Arg(3)
    ->Arg(1)
    ->Arg(2)
    ->Iterations(300)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
