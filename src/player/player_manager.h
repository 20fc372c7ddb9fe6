#pragma once
// PlayerManager owns the player record: the key, the progress of every started book, settings,
// profile, balances and the event log. It keeps the record in memory, saves small parts of it in
// the settings store and mirrors it to the cloud database under "inkvale_users/<signed-in key>".
//
// Main thread only. Cloud reads and writes are asynchronous; their completions come back through
// the main-thread queue and are dropped if the manager is gone by then. Writes go through the
// cloud database the services hold (the game gives it a durable outbox in front, so a write
// made offline arrives later); a failed write only logs here. A failed or unreachable download
// is retried every second without limit.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/services.h"
#include "economy/currency.h"
#include "engine/behaviour.h"
#include "player/player_records.h"

namespace ink {

class GameManager;
class CloudDatabase;
class ReaderProgress;

class PlayerManager : public Behaviour {
 public:
  explicit PlayerManager(const Services& services);
  ~PlayerManager() override;

  static PlayerManager* Instance;

  // The record in memory; nullopt only when something dropped it (the code recreates it).
  std::optional<JSON_Player_Data> currentPlayerData;
  JSON_Player_Choices playerChoicesData;
  // The entry of the book being read; nullopt until a book is started or loaded.
  std::optional<JSON_Player_SerieProgress> serieProgress;
  // A build setting: prefix of the whole-record local save key.
  std::string version_id;
  std::string player_key;
  std::string loadedjsonsavedata;
  bool savedataexist = false;
  bool isFirstTimeLogin = false;
  GameManager* gm = nullptr;
  bool deleteAllSavesOnStart = false;
  CloudDatabase* fbdb = nullptr;
  bool isReadyToUpload = false;
  int failcounter = 0;
  std::vector<PlayerLogEvent_KVP> tempkvps;

  // The reader whose state UploadSaveGame and SaveProgressLocaly capture; null while none.
  void SetReader(ReaderProgress* reader) { reader_ = reader; }
  ReaderProgress* reader() const { return reader_; }

  // Player record (a first login only).
  void Register();
  void SetPlayerKey(std::string_view key);

  // Books.
  void StartNewSeries(std::string_view key);
  bool LoadSerie(std::string_view key);
  void UploadSaveGame();
  void SaveSerie();
  void SaveSerieBackground(int i);
  void SaveSerieCharacters(const std::vector<CharacterJSON>& characters);
  void SaveSerieAssets(const std::vector<std::pair<int, std::vector<uint8_t>>>& assets);
  void SaveSerieProgress(float f);
  void SaveDataSets(const std::vector<int>& datasets);
  void SaveSeriePoints(const std::vector<std::pair<int, int>>& points);
  void SetSerieToFinishedAndSave();
  void SetLocalProgressSaveToSave();

  // Local saves.
  void SaveGame();
  void SaveProgressLocaly();
  void LoadGame();
  void Login() { LoadGame(); }
  Routine LoadGameAsync();

  // The game timestamp: (year - 2021) * 31622400 + day of year * 86400 + h * 3600 + m * 60 + s.
  int GetTimeStamp() const;
  static int TimeStampFor(int year, int dayOfYear, int hour, int minute, int second);

  // Cloud.
  void GetDBRef();
  void SyncDataUpload();
  void SyncDataDownload();
  Routine TryDownloadingAgain();
  // The currency sub-record upload and the transaction event of an applied transaction. `id`
  // (empty for changes without one) names the change; the write that carries it is the one to
  // deliver once.
  void AuthorizeTransaction(Currency c, int amount, std::string_view desc,
                            std::string_view id = {});

  // Event log.
  void LogEvent(const PlayerLogEvent_KVP& kvp);
  void AddPlayerLogEventForLater(const PlayerLogEvent_KVP& kvp);
  Routine LogTempEvents();

  const Services& services() const { return services_; }

  // Error modal texts of the download retry.
  static constexpr std::string_view kFailTitle = "FAIL";
  static constexpr std::string_view kFailText =
      "Please Check your internet connection, Inkvale app was unable to connect to the server!";

  // Copies the current balances into the record's currency sub-record (created if missing).
  void CopyBalancesIntoRecord();

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  // The signed-in key and whether anyone is signed in (sign-in's playerkey / isLoggedIn).
  bool SignedIn() const;
  std::string SignedInKey() const;
  JSON_Player_Data EmptyRecord() const;
  void StartRetry();
  // Attaches the current entry to slot i of the record list (write-through); -1 detaches.
  void AttachCurrent(int i) { currentIndex_ = i; }
  void WriteThrough();
  JSON_Player_SeriesProgress& EnsureSeries();

  Services services_;
  ReaderProgress* reader_ = nullptr;
  // The list slot that holds the current entry, so changes to it show in the record the way a
  // shared entry would; -1 while the entry is not in the list.
  int currentIndex_ = -1;
  // Completions check it: a manager destroyed meanwhile is never touched.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace ink
