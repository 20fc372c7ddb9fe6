/*
 * Wires the managers to fakes that a test can steer, so that no result depends on real time or a
 * real network. A manager's cloud call goes to the outbox if there is one, and otherwise straight
 * to the switchable database, which counts it and either fails it or passes it to the embedded
 * one. Results return through the scene's main thread queue, so they arrive while frames run or
 * the queue is drained. Cloud and PutCloud go round the outbox and the switch and leave the
 * counters alone. A test builds the rig, adjusts clock, reader or stored data, calls Start, and
 * then signs in.
 */
#pragma once
// A small scene with the player, economy, reward and statistics managers on an in-memory store,
// a fake wall clock, a virtual frame clock and the embedded cloud database (optionally behind a
// database that can be switched off, and the durable outbox). Tests sign in, read the events
// and the cloud, and let frames and seconds pass.

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/game_manager.h"
#include "core/services.h"
#include "economy/currency_management.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/scene.h"
#include "platform/clock.h"
#include "platform/cloud_database.h"
#include "platform/cloud_outbox.h"
#include "platform/device.h"
#include "platform/random.h"
#include "platform/settings_store.h"
#include "player/authentication.h"
#include "player/player_log_event.h"
#include "player/player_manager.h"
#include "player/reader_progress.h"
#include "rewards/achievements_manager.h"
#include "rewards/daily_missions_manager.h"
#include "stats/ftue_manager.h"
#include "stats/player_choice_manager.h"
#include "ui/currency_display.h"
#include "ui/ui_manager.h"

namespace ink::test {

// A database that can be taken offline: every call fails while it is down.
class SwitchableDatabase final : public CloudDatabase {
 public:
  // Keeps references only, so the inner database and the queue must outlive this object.
  SwitchableDatabase(CloudDatabase& inner, MainThreadQueue& queue) : inner_(inner), queue_(queue) {}
  bool down = false;
  bool writesDown = false;  // reads still work
  // Counts attempts, including those that fail here; the same holds for reads. A test can thus
  // tell how often a caller tried, not just how often it succeeded.
  int writes = 0;
  int reads = 0;
  int failedReads = 0;
  // Reads fail this many more times, then work.
  int failNextReads = 0;

  void GetValue(const std::string& path, ReadDone done) override {
    ++reads;
    // With failNextReads at 3, the first three reads fail and the fourth reaches the inner
    // database, leaving reads at 4 and failedReads at 3. A read made while down is set uses up one
    // of these failures too.
    if (down || failNextReads > 0) {
      if (failNextReads > 0) --failNextReads;
      ++failedReads;
      // The failure is posted, not called on the spot, so the caller has returned from GetValue
      // before its callback runs, as with an answer that comes from the worker.
      queue_.Post([done] { done({false, std::nullopt, "offline", ""}); });
      return;
    }
    inner_.GetValue(path, std::move(done));
  }
  void SetRawJsonValue(const std::string& path, const std::string& json, WriteDone done) override {
    ++writes;
    if (down || writesDown) {
      queue_.Post([done] { done({false, "offline", true, false, ""}); });
      return;
    }
    inner_.SetRawJsonValue(path, json, std::move(done));
  }
  std::string Describe() const override { return "switchable -> " + inner_.Describe(); }

 private:
  CloudDatabase& inner_;
  MainThreadQueue& queue_;
};

// A timer the test fires by hand.
class ManualTimer final : public RetryTimer {
 public:
  void After(double seconds, std::function<void()> f) override {
    delay = seconds;
    fn = std::move(f);
  }
  void Cancel() override { fn = nullptr; }
  bool Armed() const { return static_cast<bool>(fn); }
  void Fire() {
    // The callback is moved out and the slot cleared before the call, so a callback that calls
    // After again leaves the timer armed. Clearing it afterwards would wipe out that new entry.
    // Firing an unarmed timer does nothing.
    auto f = std::move(fn);
    fn = nullptr;
    if (f) f();
  }
  double delay = 0;
  std::function<void()> fn;
};

// Tests write the fields and the managers read them through the interface. Most getters hand out
// views of or references to these fields, so a change is seen at the next call; PointsTable
// returns a copy.
class FakeReader final : public ReaderProgress {
 public:
  std::string storyId = "Velmora";
  std::string storyKey = "VLM";
  // The ten elements make fractions easy to read: chapter 2 at element 5 is a progress of 2 + 5 /
  // 10 = 2.5.
  int chapterVlm = 1, chapterZql = 1, elementVlm = 0, elementZql = 0, elementCount = 10;
  std::vector<CharacterJSON> charsVlm, charsZql, loaded;
  std::vector<int> sets;
  std::vector<std::pair<int, int>> points;
  int bckgVlm = 0, bckgZql = 0;

  std::string_view CurrentStoryId() const override { return storyId; }
  int CurrentChapterVlm() const override { return chapterVlm; }
  int CurrentChapterZql() const override { return chapterZql; }
  std::string_view LoadedStoryKey() const override { return storyKey; }
  int CurrentElementVlm() const override { return elementVlm; }
  int CurrentElementZql() const override { return elementZql; }
  int CurrentEpisodeElementCount() const override { return elementCount; }
  const std::vector<CharacterJSON>& CharacterListVlm() const override { return charsVlm; }
  const std::vector<CharacterJSON>& CharacterListZql() const override { return charsZql; }
  const std::vector<CharacterJSON>& LoadedBookCharacters() const override { return loaded; }
  const std::vector<int>& Sets() const override { return sets; }
  std::vector<std::pair<int, int>> PointsTable() const override { return points; }
  int CurrentBCKGVlm() const override { return bckgVlm; }
  int CurrentBCKGZql() const override { return bckgZql; }
};

class CountingDisplay final : public CurrencyDisplay {
 public:
  int updates = 0;
  void UpdateCurrencyUI() override { ++updates; }
};

// Collects log lines (any thread).
class LogCapture {
 public:
  LogCapture() {
    // The hook holds this object's address, so it is removed in the destructor and the object must
    // stay where it was built. The line's type is ignored: errors and plain messages count alike.
    id_ = AddLogHook([this](const std::string& text, const std::string&, LogType) {
      std::lock_guard lock(mutex_);
      lines_.push_back(text);
    });
  }
  ~LogCapture() { RemoveLogHook(id_); }
  int Count(std::string_view text) {
    std::lock_guard lock(mutex_);
    int n = 0;
    // Compares the whole line, and each match adds 1.
    for (const auto& l : lines_) n += l == text;
    return n;
  }
  int CountContaining(std::string_view text) {
    std::lock_guard lock(mutex_);
    int n = 0;
    // Adds 1 per line, even if the text occurs in it twice.
    for (const auto& l : lines_) n += l.find(text) != std::string::npos;
    return n;
  }

 private:
  int id_ = 0;
  std::mutex mutex_;
  std::vector<std::string> lines_;
};

struct RigOptions {
  bool outbox = false;                // the durable outbox in front of the database
  std::filesystem::path dataDir;      // where the database and outbox files live; empty: memory
  int64_t wallClock = 1797897600000;  // 2026-12-23T00:00:00Z
};

struct EconomyRig {
  // Virtual seconds per frame: one second of game time is about 20 frames, however long they
  // really take.
  static constexpr double kStep = 0.05;

  // Members are destroyed from the bottom up, and the order here follows from that: the outbox
  // refers to net, the scene's queue and the timer, net refers to db, and db posts into the scene,
  // so each comes after what it uses.
  std::unique_ptr<SettingsStore> settings;
  FakeClock clock;
  DeviceInfo device = DesktopDefault();
  Random random{42};
  Services services;
  Scene scene{std::make_unique<VirtualFrameClock>(kStep), Vec2{1080, 1920}};
  std::unique_ptr<EmbeddedCloudDatabase> db;
  std::unique_ptr<SwitchableDatabase> net;
  ManualTimer timer;
  std::unique_ptr<CloudOutbox> outbox;
  FakeReader reader;
  CountingDisplay display;

  GameManager* gm = nullptr;
  UIManager* ui = nullptr;
  PlayerManager* pm = nullptr;
  CurrencyManagement* cm = nullptr;
  PlayerLogEvent* events = nullptr;
  Authentication* auth = nullptr;
  AchievementsManager* achievements = nullptr;
  PlayerChoiceManager* choices = nullptr;
  FTUEManager* ftue = nullptr;

  explicit EconomyRig(RigOptions o = {}) {
    settings =
        o.dataDir.empty() ? SettingsStore::InMemory() : SettingsStore::OpenInFolder(o.dataDir);
    clock.Set(o.wallClock);
    db = o.dataDir.empty() ? EmbeddedCloudDatabase::InMemory(scene.mainThread())
                           : EmbeddedCloudDatabase::Open(
                                 o.dataDir / EmbeddedCloudDatabase::kFileName, scene.mainThread());
    net = std::make_unique<SwitchableDatabase>(*db, scene.mainThread());
    if (o.outbox)
      outbox = CloudOutbox::Open(
          *net, o.dataDir.empty() ? std::filesystem::path() : o.dataDir / CloudOutbox::kFileName,
          scene.mainThread(), timer);
    // All services are filled in before the first manager is created, because the managers receive
    // them in their constructors.
    services.settings = settings.get();
    services.clock = &clock;
    services.random = &random;
    services.device = &device;
    // The cast gives both branches a common type; without it the two unrelated pointer types would
    // not compile in one conditional.
    services.cloudDatabase = outbox ? static_cast<CloudDatabase*>(outbox.get()) : net.get();

    Node& managers = scene.root().AddChild("Managers");
    gm = &managers.AddBehaviour<GameManager>(services);
    ui = &managers.AddBehaviour<UIManager>(services);
    gm->userInterfaceManager = ui;
    ui->currencyDisplay = &display;
    pm = &managers.AddBehaviour<PlayerManager>(services);
    pm->version_id = "test1";
    gm->playerManager = pm;
    cm = &managers.AddBehaviour<CurrencyManagement>(services);
    gm->currencyManager = cm;
    events = &managers.AddBehaviour<PlayerLogEvent>(services);
    gm->playerLogEvent = events;
    auth = &managers.AddBehaviour<Authentication>(services);
    gm->authenticationHandler = auth;
    achievements = &managers.AddBehaviour<AchievementsManager>(services);
    choices = &managers.AddBehaviour<PlayerChoiceManager>(services);
    ftue = &managers.AddBehaviour<FTUEManager>(services);
    // Both managers read the same fake, so one change to it reaches the player record and the
    // choices alike.
    pm->SetReader(&reader);
    choices->SetReader(&reader);
  }

  ~EconomyRig() {
    // The database's worker posts into the scene's queue: stop it before the scene goes.
    db->Close();
  }

  // Separate from the constructor so that a test can set the clock or store data before the
  // managers start.
  void Start() { scene.Start(); }

  // Lets the database finish and its completions run.
  void Settle(int rounds = 4) {
    // One round carries one answer: the worker finishes, then the frame runs the completion. If
    // that completion asks the database again, the next round serves it. Four rounds advance the
    // game by 4 * 0.05 = 0.2 seconds, well short of a one second retry.
    for (int i = 0; i < rounds; ++i) {
      db->WaitIdle();
      scene.Frame();
    }
  }
  void RunFor(double seconds) {
    const double end = scene.time().unscaledTime + seconds;
    while (scene.time().unscaledTime < end) {
      // Waiting before each frame ties the answers to frames and not to the speed of the worker
      // thread.
      db->WaitIdle();
      scene.Frame();
    }
  }

  // Signs in as a returning player and waits for the download.
  void SignIn(std::string_view uid) {
    auth->OnAuthenticateCompleted(uid);
    // Returns after the usual rounds whether or not the download worked; a test with failing reads
    // goes on with RunFor.
    Settle();
  }

  // The raw JSON stored in the embedded database at path (behind any outbox).
  std::optional<std::string> Cloud(const std::string& path) {
    std::optional<std::string> out;
    bool got = false;
    db->GetValue(path, [&](CloudReadResult r) {
      got = true;
      out = r.rawJson;
    });
    // Drains the queue without running a frame, so looking at the cloud moves no game time and
    // lets no waiting routine go on. An empty result means that nothing came back for the path.
    for (int i = 0; i < 10 && !got; ++i) {
      db->WaitIdle();
      scene.mainThread().Drain();
    }
    return out;
  }
  void PutCloud(const std::string& path, const std::string& json) {
    // Works even while the switch is down, which lets a test lay out stored data without touching
    // the write counter.
    db->SetRawJsonValue(path, json, {});
    db->WaitIdle();
    scene.mainThread().Drain();
  }

  std::vector<std::string> EventTexts() const {
    std::vector<std::string> out;
    // Reads the record in memory, not the cloud. Events still waiting in the queue are not
    // included, and a record without a log gives an empty list.
    if (pm->currentPlayerData && pm->currentPlayerData->playerlogs)
      for (const auto& e : pm->currentPlayerData->playerlogs->kvplist) out.push_back(e.value);
    return out;
  }
};

}  // namespace ink::test
