#include "player/player_manager.h"

#include <algorithm>
#include <cstdint>

#include <fmt/format.h>

#include "core/game_manager.h"
#include "core/settings_keys.h"
#include "economy/currency_management.h"
#include "engine/log.h"
#include "platform/clock.h"
#include "platform/cloud_database.h"
#include "platform/settings_store.h"
#include "player/authentication.h"
#include "player/player_log_event.h"
#include "player/reader_progress.h"
#include "ui/custom_console.h"

namespace ink {
namespace {

constexpr std::string_view kUsersRoot = "inkvale_users";

std::string UserPath(std::string_view key) {
  return JoinDatabasePath({kUsersRoot, key});
}

}  // namespace

PlayerManager* PlayerManager::Instance = nullptr;

PlayerManager::PlayerManager(const Services& services) : services_(services) {
  Instance = this;
  // An empty record from the start, so a first sign-in can stamp its key onto it.
  JSON_Player_Data record;
  record.seriesprogress = JSON_Player_SeriesProgress{};
  record.settings = JSON_Player_Settings{};
  record.profile = JSON_Player_Profile{};
  record.currency = JSON_Player_Currency{};
  currentPlayerData = std::move(record);
}

PlayerManager::~PlayerManager() {
  *alive_ = false;
  if (Instance == this) Instance = nullptr;
}

void PlayerManager::Awake() {
  gm = GameManager::Instance;
  GetDBRef();
}

void PlayerManager::OnDestroy() {
  *alive_ = false;
}

void PlayerManager::GetDBRef() {
  fbdb = services_.cloudDatabase;
}

bool PlayerManager::SignedIn() const {
  const GameManager* g = gm ? gm : GameManager::Instance;
  return g && g->authenticationHandler && g->authenticationHandler->isLoggedIn;
}

std::string PlayerManager::SignedInKey() const {
  const GameManager* g = gm ? gm : GameManager::Instance;
  if (!g || !g->authenticationHandler) return {};
  return g->authenticationHandler->playerkey;
}

JSON_Player_Data PlayerManager::EmptyRecord() const {
  JSON_Player_Data record;
  record.playerkey = player_key;
  return record;
}

JSON_Player_SeriesProgress& PlayerManager::EnsureSeries() {
  if (!currentPlayerData) currentPlayerData = EmptyRecord();
  if (!currentPlayerData->seriesprogress) currentPlayerData->seriesprogress.emplace();
  return *currentPlayerData->seriesprogress;
}

void PlayerManager::WriteThrough() {
  if (!serieProgress || currentIndex_ < 0 || !currentPlayerData ||
      !currentPlayerData->seriesprogress)
    return;
  auto& list = currentPlayerData->seriesprogress->serieprogress;
  if (static_cast<size_t>(currentIndex_) >= list.size()) {
    currentIndex_ = -1;
    return;
  }
  list[static_cast<size_t>(currentIndex_)] = *serieProgress;
}

void PlayerManager::CopyBalancesIntoRecord() {
  GameManager* g = gm ? gm : GameManager::Instance;
  const CurrencyManagement* cm = g ? g->currencyManager : nullptr;
  if (!cm) return;
  if (!currentPlayerData) currentPlayerData = EmptyRecord();
  if (!currentPlayerData->currency) currentPlayerData->currency.emplace();
  JSON_Player_Currency& c = *currentPlayerData->currency;
  c.currency_coins = cm->currency_coins;
  c.currency_diamonds = cm->currency_diamonds;
  c.currency_tickets = cm->currency_tickets;
  c.applied = cm->appliedIds;
}

// ---- the record of a new player

void PlayerManager::SetPlayerKey(std::string_view key) {
  if (!isFirstTimeLogin) {
    LogError("Can't change key when ever you want!");
    return;
  }
  player_key = std::string(key);
  if (!currentPlayerData) currentPlayerData = EmptyRecord();
  currentPlayerData->playerkey = player_key;
  if (services_.settings) keys::Write(*services_.settings, keys::kPlayerKey, player_key);
  Log("PlayerKey is set to " + player_key);
  Register();
}

void PlayerManager::Register() {
  Log("Registering locally!");
  std::string key = SignedInKey();
  std::replace(key.begin(), key.end(), '-', '_');
  player_key = key;
  if (services_.settings) keys::Write(*services_.settings, keys::kPlayerKey, player_key);

  const int now = GetTimeStamp();
  JSON_Player_Data record;
  record.playerkey = player_key;
  record.seriesprogress = JSON_Player_SeriesProgress{};
  record.settings = JSON_Player_Settings{1};
  record.profile = JSON_Player_Profile{"Unkown", 18, now, 0, now};
  record.currency = JSON_Player_Currency{};
  record.playerlogs = PlayerLogEvent_KVPList{};
  currentPlayerData = std::move(record);
  currentIndex_ = -1;
  SyncDataUpload();
}

// ---- books

void PlayerManager::StartNewSeries(std::string_view key) {
  Log("PM:StartNewSeries(" + std::string(key) + ")");
  EnsureSeries();
  if (!LoadSerie(key)) {
    JSON_Player_SerieProgress entry;
    entry.key = std::string(key);
    entry.episodeprogress = 1;
    entry.isFinished = 0;
    auto& list = currentPlayerData->seriesprogress->serieprogress;
    list.push_back(entry);
    serieProgress = std::move(entry);
    currentIndex_ = static_cast<int>(list.size()) - 1;
    GameManager* g = gm ? gm : GameManager::Instance;
    if (g && g->playerLogEvent)
      g->playerLogEvent->SetValueWithCurrentTimestamp("User started story " + std::string(key));
    else
      LogError("PM: no event log; \"User started story\" not recorded");
  }
  SyncDataUpload();
}

bool PlayerManager::LoadSerie(std::string_view key) {
  if (!currentPlayerData || !currentPlayerData->seriesprogress) return false;
  const auto& list = currentPlayerData->seriesprogress->serieprogress;
  for (size_t i = 0; i < list.size(); ++i) {
    if (list[i].key == key) {
      serieProgress = list[i];
      currentIndex_ = static_cast<int>(i);
      return true;
    }
  }
  return false;
}

void PlayerManager::UploadSaveGame() {
  if (!reader_) {
    LogError("PM:UploadSaveGame without a reader");
    return;
  }
  const ReaderProgress& r = *reader_;
  const bool first = r.IsFirstBook();
  if (!serieProgress) serieProgress.emplace();
  JSON_Player_SerieProgress& e = *serieProgress;
  e.key = std::string(r.LoadedStoryKey());
  const int element = first ? r.CurrentElementVlm() : r.CurrentElementZql();
  const int chapter = first ? r.CurrentChapterVlm() : r.CurrentChapterZql();
  const int count = r.CurrentEpisodeElementCount();
  // No episode loaded (count 0) would divide by zero; the chapter alone is the honest value.
  const float fraction = count > 0 ? static_cast<float>(element) / static_cast<float>(count) : 0;
  e.episodeprogress = fraction + static_cast<float>(chapter);
  e.characters = first ? r.CharacterListVlm() : r.CharacterListZql();
  e.assets.clear();
  e.datasets = r.Sets();
  e.points.clear();
  for (const auto& [meter, value] : r.PointsTable()) e.points.push_back({meter, value});
  e.background = first ? r.CurrentBCKGVlm() : r.CurrentBCKGZql();
  e.isFinished = 0;
  SaveSerie();
}

void PlayerManager::SaveSerie() {
  if (!serieProgress) return;
  auto& list = EnsureSeries().serieprogress;
  int first = -1;
  for (size_t i = 0; i < list.size(); ++i) {
    if (list[i].key == serieProgress->key) {
      list[i] = *serieProgress;
      if (first < 0) first = static_cast<int>(i);
    }
  }
  if (first < 0) {
    list.push_back(*serieProgress);
    first = static_cast<int>(list.size()) - 1;
  }
  currentIndex_ = first;
  SyncDataUpload();
}

void PlayerManager::SaveSerieBackground(int i) {
  Log("PM:SaveSerieBackground(" + std::to_string(i) + ")");
  if (!serieProgress) return;
  serieProgress->background = i;
  WriteThrough();
}

void PlayerManager::SaveSerieCharacters(const std::vector<CharacterJSON>& characters) {
  Log("PM:SaveSerieCharacters(" + std::to_string(characters.size()) + ")");
  if (!serieProgress) return;
  serieProgress->characters = characters;
  WriteThrough();
}

void PlayerManager::SaveSerieAssets(
    const std::vector<std::pair<int, std::vector<uint8_t>>>& assets) {
  Log("PM:SaveSerieAssets(" + std::to_string(assets.size()) + ")");
  if (!serieProgress) return;
  serieProgress->assets.clear();
  for (const auto& [key, bytes] : assets) serieProgress->assets.push_back({key, {bytes}});
  WriteThrough();
}

void PlayerManager::SaveSerieProgress(float f) {
  Log("PM:SaveSerieProgress(" + fmt::format("{}", f) + ")");
  if (!serieProgress) return;
  serieProgress->episodeprogress = f;
  WriteThrough();
}

void PlayerManager::SaveDataSets(const std::vector<int>& datasets) {
  Log("PM:SaveDataSets(" + std::to_string(datasets.size()) + ")");
  if (!serieProgress) return;
  serieProgress->datasets = datasets;
  WriteThrough();
}

void PlayerManager::SaveSeriePoints(const std::vector<std::pair<int, int>>& points) {
  Log("PM:SaveSeriePoints(" + std::to_string(points.size()) + ")");
  if (!serieProgress) return;
  serieProgress->points.clear();
  for (const auto& [key, value] : points) serieProgress->points.push_back({key, value});
  WriteThrough();
}

void PlayerManager::SetSerieToFinishedAndSave() {
  Log("PM:SetSerieToFinishedAndSave()");
  if (!serieProgress) return;
  serieProgress->isFinished = 1;
  SaveSerie();
}

void PlayerManager::SetLocalProgressSaveToSave() {
  if (!currentPlayerData || !currentPlayerData->seriesprogress ||
      currentPlayerData->seriesprogress->serieprogress.empty())
    return;
  auto& list = currentPlayerData->seriesprogress->serieprogress;
  // Only the first slot takes part, whatever its key.
  if (!serieProgress || serieProgress->key.empty() ||
      list[0].episodeprogress > serieProgress->episodeprogress) {
    serieProgress = list[0];
  } else {
    list[0] = *serieProgress;
  }
  currentIndex_ = 0;
}

// ---- local saves

void PlayerManager::SaveGame() {
  if (!services_.settings) {
    LogError("PM:SaveGame without a settings store");
    return;
  }
  const std::string text = currentPlayerData ? ToJsonText(*currentPlayerData) : "null";
  services_.settings->SetString(keys::MainSaveFileKey(version_id), text);
}

void PlayerManager::SaveProgressLocaly() {
  if (!reader_) return;
  const ReaderProgress& r = *reader_;
  const bool first = r.IsFirstBook();
  if (currentPlayerData && currentPlayerData->seriesprogress &&
      !currentPlayerData->seriesprogress->serieprogress.empty()) {
    auto& list = currentPlayerData->seriesprogress->serieprogress;
    const size_t slot = first ? 0 : 1;
    if (slot < list.size()) {
      serieProgress = list[slot];
      currentIndex_ = static_cast<int>(slot);
    } else {
      // The second book has no slot of its own yet: keep it apart rather than index past the end.
      LogError("PM:SaveProgressLocaly: no list entry for the second book");
      serieProgress = JSON_Player_SerieProgress{};
      serieProgress->key = "ZQL";
      currentIndex_ = -1;
    }
  } else if (currentPlayerData && currentPlayerData->seriesprogress) {
    if (!serieProgress) serieProgress.emplace();
    serieProgress->key = "VLM";
    currentIndex_ = -1;
  } else {
    if (!serieProgress) serieProgress.emplace();
    serieProgress->key = first ? "VLM" : "ZQL";
    currentIndex_ = -1;
  }
  JSON_Player_SerieProgress& e = *serieProgress;
  const int element = first ? r.CurrentElementVlm() : r.CurrentElementZql();
  const int chapter = first ? r.CurrentChapterVlm() : r.CurrentChapterZql();
  const int count = r.CurrentEpisodeElementCount();
  const float fraction = count > 0 ? static_cast<float>(element) / static_cast<float>(count) : 0;
  e.episodeprogress = fraction + static_cast<float>(chapter);
  e.characters = r.LoadedBookCharacters();
  e.datasets = r.Sets();
  e.points.clear();
  for (const auto& [meter, value] : r.PointsTable()) e.points.push_back({meter, value});
  e.background = first ? r.CurrentBCKGVlm() : r.CurrentBCKGZql();
  e.isFinished = e.episodeprogress > 15.99f ? 1 : 0;
  WriteThrough();
  if (services_.settings) keys::Write(*services_.settings, keys::kSeriesProgress, ToJsonText(e));
}

void PlayerManager::LoadGame() {
  Log("Loading... localy!");
  GameManager* g = gm ? gm : GameManager::Instance;
  if (g && g->authenticationHandler) g->authenticationHandler->Authenticate();
  if (isActiveAndEnabled()) StartRoutine(LoadGameAsync());
}

Routine PlayerManager::LoadGameAsync() {
  if (services_.settings)
    loadedjsonsavedata =
        services_.settings->GetString(keys::kSeriesProgress.name, loadedjsonsavedata);
  co_await NextFrame();
  if (loadedjsonsavedata.empty()) co_return;
  JSON_Player_SerieProgress parsed;
  std::string error;
  if (!FromJsonText(loadedjsonsavedata, parsed, &error)) {
    LogError("PM: the local serie save could not be read: " + error);
    co_return;
  }
  serieProgress = std::move(parsed);
  currentIndex_ = -1;
}

// ---- the game timestamp

int PlayerManager::TimeStampFor(int year, int dayOfYear, int hour, int minute, int second) {
  // 32-bit arithmetic that wraps like the original int math, without signed overflow.
  const int64_t wide = (int64_t{year} - 2021) * 31622400 + int64_t{dayOfYear} * 86400 +
                       int64_t{hour} * 3600 + int64_t{minute} * 60 + second;
  return static_cast<int>(static_cast<uint32_t>(static_cast<uint64_t>(wide)));
}

int PlayerManager::GetTimeStamp() const {
  if (!services_.clock) {
    LogError("PM:GetTimeStamp without a clock");
    return 0;
  }
  const CalendarTime t = services_.clock->UtcNow();
  return TimeStampFor(t.year, t.dayOfYear, t.hour, t.minute, t.second);
}

// ---- cloud

void PlayerManager::SyncDataUpload() {
  if (!SignedIn()) return;
  const std::string signedKey = SignedInKey();
  if (signedKey != player_key) {
    player_key = signedKey;
    if (currentPlayerData) currentPlayerData->playerkey = signedKey;
    if (services_.settings) keys::Write(*services_.settings, keys::kPlayerKey, signedKey);
  }
  if (!currentPlayerData) currentPlayerData = EmptyRecord();
  if (!fbdb) {
    Log("fbdb is null");
    fbdb = services_.cloudDatabase;
    if (!fbdb) {
      LogError("PM:SyncDataUpload: no cloud database");
      return;
    }
  } else {
    Log("PM: database " + fbdb->Describe());
  }
  // The key comes from sign-in; one that is not a plain path segment must not reach another
  // player's record or the root.
  const std::string path = UserPath(signedKey);
  if (!IsValidDatabaseKey(signedKey) || !IsValidDatabasePath(path)) {
    LogError("PM:SyncDataUpload: the player key is not a valid record name");
    return;
  }
  const std::string json = ToJsonText(*currentPlayerData);
  Log("PM:SyncDataUpload uploading the record (" + std::to_string(json.size()) + " bytes)");
  std::weak_ptr<bool> alive = alive_;
  fbdb->SetRawJsonValue(path, json, [this, alive](CloudWriteResult result) {
    if (alive.expired() || !*alive.lock()) return;
    if (!result.ok) {
      LogError("PM:SyncDataUpload failed: " + result.error);
      return;
    }
    GameManager* g = gm ? gm : GameManager::Instance;
    if (g && g->playerLogEvent) g->playerLogEvent->SaveToMemory();
  });
}

void PlayerManager::SyncDataDownload() {
  Log("SyncDataDownload()");
  if (!fbdb) GetDBRef();
  const std::string key = SignedInKey();
  const std::string path = UserPath(key);
  if (!fbdb || !IsValidDatabaseKey(key) || !IsValidDatabasePath(path)) {
    StartRetry();
    return;
  }
  std::weak_ptr<bool> alive = alive_;
  fbdb->GetValue(path, [this, alive](CloudReadResult result) {
    if (alive.expired() || !*alive.lock()) return;
    if (!result.ok) {
      LogError("PM:SyncDataDownload failed: " + result.error);
      StartRetry();
      return;
    }
    if (!result.rawJson) return;  // nothing stored for this player yet
    std::string text = *result.rawJson;
    if (text.size() < 2) text = "{}";
    JSON_Player_Data record;
    std::string error;
    if (!FromJsonText(text, record, &error)) {
      LogError("PM:SyncDataDownload: the stored record could not be read: " + error);
      return;
    }
    currentPlayerData = std::move(record);
    currentIndex_ = -1;
    Log("****finished-all()");
    GameManager* g = gm ? gm : GameManager::Instance;
    if (g && g->currencyManager) g->currencyManager->SyncCurrency();
    Log("FB:DWN:SUCCESS");
    SetLocalProgressSaveToSave();
    isReadyToUpload = true;
    if (isActiveAndEnabled()) StartRoutine(LogTempEvents());
  });
}

void PlayerManager::StartRetry() {
  if (!isActiveAndEnabled()) {
    LogError("PM: download retry needs an active player manager");
    return;
  }
  StartRoutine(TryDownloadingAgain());
}

Routine PlayerManager::TryDownloadingAgain() {
  failcounter += 1;
  if (failcounter > 3) {
    GameManager* g = gm ? gm : GameManager::Instance;
    if (g && g->customConsole)
      g->customConsole->ShowErrorModal(kFailTitle, kFailText);
    else
      LogError(std::string(kFailTitle) + ": " + std::string(kFailText));
    failcounter = 0;
  }
  co_await WaitRealSeconds(1.0);
  SyncDataDownload();
}

void PlayerManager::AuthorizeTransaction(Currency c, int amount, std::string_view desc,
                                         std::string_view id) {
  CopyBalancesIntoRecord();
  const std::string eventText = CurrencyManagement::TransactionEventText(desc, c, amount);
  auto logEvent = [this, eventText] {
    GameManager* g = gm ? gm : GameManager::Instance;
    if (g && g->playerLogEvent)
      g->playerLogEvent->SetValueWithCurrentTimestamp(eventText);
    else
      LogError("PM: no event log for the transaction " + eventText);
  };
  const std::string key = SignedInKey();
  const std::string path = JoinDatabasePath({kUsersRoot, key, "currency"});
  // Signed out there is no record of ours to write into (the default key belongs to no one).
  if (!SignedIn() || !IsValidDatabaseKey(key) || !IsValidDatabasePath(path) || !fbdb ||
      !currentPlayerData || !currentPlayerData->currency) {
    if (!SignedIn())
      Log("PM:AuthorizeTransaction: signed out, the balances wait for an upload");
    else
      LogError("PM:AuthorizeTransaction: cannot upload the balances");
    logEvent();
    return;
  }
  // The balances and the ids applied to them go in one write: `id` is that write's
  // idempotency key.
  const JSON_Player_Currency& cur = *currentPlayerData->currency;
  const std::string json = ToJsonText(cur);
  Log(fmt::format("PM:AuthorizeTransaction uploading currency {} coins, {} diamonds, {} tickets{}",
                  cur.currency_coins, cur.currency_diamonds, cur.currency_tickets,
                  id.empty() ? std::string() : " for " + std::string(id)));
  std::weak_ptr<bool> alive = alive_;
  fbdb->SetRawJsonValue(path, json, [alive, logEvent](CloudWriteResult result) {
    if (alive.expired() || !*alive.lock()) return;
    if (!result.ok) LogError("PM:AuthorizeTransaction upload failed: " + result.error);
    logEvent();
  });
}

// ---- event log

void PlayerManager::LogEvent(const PlayerLogEvent_KVP& kvp) {
  if (!isReadyToUpload) {
    tempkvps.push_back(kvp);
    return;
  }
  if (!currentPlayerData) return;
  if (!currentPlayerData->playerlogs) currentPlayerData->playerlogs.emplace();
  currentPlayerData->playerlogs->kvplist.push_back(kvp);
}

void PlayerManager::AddPlayerLogEventForLater(const PlayerLogEvent_KVP& kvp) {
  tempkvps.push_back(kvp);
}

Routine PlayerManager::LogTempEvents() {
  // Taken out at the start: a second download while this runs must not append them twice.
  std::vector<PlayerLogEvent_KVP> queued;
  queued.swap(tempkvps);
  for (const PlayerLogEvent_KVP& e : queued) {
    LogEvent(e);
    co_await WaitRealSeconds(1.0);
  }
  co_await NextFrame();
}

}  // namespace ink
