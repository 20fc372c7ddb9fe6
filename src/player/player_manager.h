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
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/services.h"
#include "economy/currency.h"
#include "engine/behaviour.h"
#include "player/player_records.h"
#include "player/record_merge.h"

namespace ink {

class GameManager;
class CloudDatabase;
struct CloudReadResult;
struct CloudWriteResult;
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
  // The balance change and the transaction event of an applied transaction, as changes for the
  // cloud record. `id` names a grant or charge that must count once however often it is
  // made (empty: a new one each call).
  void AuthorizeTransaction(Currency c, int amount, std::string_view desc,
                            std::string_view id = {});

  // The cloud copy. Every change goes to a durable list first and reaches the cloud record only
  // after this run has read that record (returned or confirmed none), laid over what it holds.
  void SubmitChange(OrderedJson body, std::string_view id = {});
  size_t PendingChangeCount() const { return changes_.size(); }
  const std::vector<PlayerChange>& PendingChanges() const { return changes_; }
  bool HasReadCloudRecord() const { return base_.known; }
  // The balances shown are not yet what the cloud holds: the record was not read this run, or
  // a grant or charge is still on its way.
  bool BalancesUnsynced() const;
  // The next progress of the book sets its chapter on purpose (a replay), not the furthest.
  void NoteReplay(std::string_view bookKey) { replayBooks_.insert(std::string(bookKey)); }
  void NoteReplayOfLoadedBook();

  // Event log.
  void LogEvent(const PlayerLogEvent_KVP& kvp);
  void AddPlayerLogEventForLater(const PlayerLogEvent_KVP& kvp);
  Routine LogTempEvents();

  const Services& services() const { return services_; }

  // Error modal texts of the download retry.
  static constexpr std::string_view kFailTitle = "FAIL";
  static constexpr std::string_view kFailText =
      "Please Check your internet connection, Inkvale app was unable to connect to the server!";
  // Told once when the saved game in the cloud has parts this game cannot read.
  static constexpr std::string_view kUnreadableTitle = "Saved game";
  static constexpr std::string_view kUnreadableText =
      "Part of your saved game could not be read. It is kept as it was, and everything else you "
      "have is here. Changes to that part wait until it can be read.";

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
  // Step 2 of the upload: the signed-in key replaces one that differs.
  void AdoptSignedInKey();
  void SubmitProgress(const JSON_Player_SerieProgress& entry);
  void AppendEventInMemory(const PlayerLogEvent_KVP& kvp);
  void LoadChanges();
  void SaveChanges();
  std::string NextChangeId();
  void SetBase(const std::string& path, const CloudReadResult& result);
  std::optional<OrderedJson> BaseForMerge() const;
  // Sends the pending changes of the signed-in player's record when it can.
  void Pump();
  void OnWritten(const std::string& path, const std::vector<std::string>& applied,
                 const OrderedJson& written, const CloudWriteResult& result);
  void RetrySendLater();
  Routine RetrySend(double seconds);
  // After a write: the balances the record holds with what is still pending laid over.
  void RefreshBalancesFromCloud();
  void SaveLastKnownBalances();
  void LoadLastKnownBalances();
  void ReportUnreadable(const std::string& raw, const std::vector<std::string>& places);

  Services services_;
  ReaderProgress* reader_ = nullptr;
  // The list slot that holds the current entry, so changes to it show in the record the way a
  // shared entry would; -1 while the entry is not in the list.
  int currentIndex_ = -1;
  // Completions check it: a manager destroyed meanwhile is never touched.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

  // The changes not yet in the cloud record, in the order made (kept in the settings store).
  std::vector<PlayerChange> changes_;
  // The cloud record as last read or written this run.
  struct Base {
    bool known = false;
    std::optional<OrderedJson> doc;  // nullopt: nothing stored
    std::string version;
  };
  std::string basePath_;
  Base base_;
  bool sending_ = false;
  bool retryWaiting_ = false;
  bool needsReread_ = false;
  double backoff_ = 1;
  std::set<std::string> replayBooks_;
  // The download of this sign-in, while it (or its retry) is under way; a new sign-in's
  // download ends the older chain.
  void Download(bool retry);
  bool downloading_ = false;
  std::string downloadPath_;
  int downloadGen_ = 0;
};

}  // namespace ink
