/*
 * Holds the player's record in memory and carries what the player does to the cloud as a list of
 * changes. SubmitChange gives a change its id, saves the list and calls Pump, which lays the
 * changes over the last record read (base_), writes the result and drops them once OnWritten
 * reports success. Nothing is sent until the record of the signed-in key has been read, and Pump
 * has one request under way at a time. A write that lost to another device leads to a new read and
 * merge, other failures to a growing wait. The current book exists twice, as serieProgress and as
 * a list entry in currentPlayerData, linked by currentIndex_, where -1 means no link.
 */
#include "player/player_manager.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <random>

#include <fmt/format.h>

#include "core/game_manager.h"
#include "core/settings_keys.h"
#include "economy/currency_management.h"
#include "engine/log.h"
#include "engine/scene.h"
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

// The path also serves as the record's identity: waiting changes, base_ and running downloads are
// matched to a player by comparing it.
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

// Callbacks still under way hold a weak pointer to alive_ and return when it is false or gone,
// before they touch a member.
PlayerManager::~PlayerManager() {
  *alive_ = false;
  if (Instance == this) Instance = nullptr;
}

// gm comes first because the balances are handed to its currency manager. Changes left over from
// an earlier run are loaded before anything new can be submitted, as SaveChanges rewrites the
// whole stored list.
void PlayerManager::Awake() {
  gm = GameManager::Instance;
  GetDBRef();
  LoadChanges();
  LoadLastKnownBalances();
}

// From here on database answers are dropped, even if the object itself is freed later.
void PlayerManager::OnDestroy() {
  *alive_ = false;
}

void PlayerManager::GetDBRef() {
  fbdb = services_.cloudDatabase;
}

// No copy of the login state is kept here; it is read from the authentication handler each time,
// so a sign-out counts from the next call.
bool PlayerManager::SignedIn() const {
  const GameManager* g = gm ? gm : GameManager::Instance;
  return g && g->authenticationHandler && g->authenticationHandler->isLoggedIn;
}

// Says nothing about being signed in: playerkey has a starting value and survives a sign-out.
// SubmitChange and Pump therefore test SignedIn() as well.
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

// Creates the record and its series part where absent, so the reference can be used at once.
// Replacing currentPlayerData, as a download does, ends its validity.
JSON_Player_SeriesProgress& PlayerManager::EnsureSeries() {
  if (!currentPlayerData) currentPlayerData = EmptyRecord();
  if (!currentPlayerData->seriesprogress) currentPlayerData->seriesprogress.emplace();
  return *currentPlayerData->seriesprogress;
}

// Copies the working copy back into its slot of the record in memory; nothing is stored or sent.
// An index beyond the list is reset to -1 so that later calls stop at the first test.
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
  // The ids of grants and charges already paid travel with the balances they belong to.
  c.applied = cm->appliedIds;
  SaveLastKnownBalances();
}

// ---- the record of a new player

void PlayerManager::SetPlayerKey(std::string_view key) {
  // Authentication::FirstTimeLogin raises this flag just before calling. Without it, neither the
  // key nor the record changes.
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
  // A signed-in key of a-b becomes a_b here. While signed in, AdoptSignedInKey below puts a-b back
  // before the record is submitted, since the cloud path is built from the unchanged key.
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
  // The list has just been replaced, so a slot number from the old one no longer means anything.
  currentIndex_ = -1;
  // The record a new player starts with, as a change: it fills what the cloud lacks and never
  // replaces a record that turns out to be stored already.
  AdoptSignedInKey();
  SubmitChange(OrderedJson{{"kind", "create"}, {"record", ToJsonValue(*currentPlayerData)}});
  SyncDataUpload();
}

// ---- books

void PlayerManager::StartNewSeries(std::string_view key) {
  Log("PM:StartNewSeries(" + std::string(key) + ")");
  EnsureSeries();
  // A known book is selected with the progress it has; only an unknown key gets a new entry and a
  // started event. The progress is submitted in both cases.
  if (!LoadSerie(key)) {
    JSON_Player_SerieProgress entry;
    entry.key = std::string(key);
    // Progress is the chapter plus the fraction read, as in UploadSaveGame, so 1 stands for the
    // very start of chapter 1.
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
  if (serieProgress) SubmitProgress(*serieProgress);
  SyncDataUpload();
}

// The first entry with the key becomes the working copy. On false, serieProgress and currentIndex_
// keep the book selected before.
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
  // Element 5 of 20 in chapter 3 gives 0.25 + 3 = 3.25.
  e.episodeprogress = fraction + static_cast<float>(chapter);
  e.characters = first ? r.CharacterListVlm() : r.CharacterListZql();
  e.assets.clear();
  e.datasets = r.Sets();
  e.points.clear();
  for (const auto& [meter, value] : r.PointsTable()) e.points.push_back({meter, value});
  e.background = first ? r.CurrentBCKGVlm() : r.CurrentBCKGZql();
  // A save from the reader marks the book unfinished, so SetSerieToFinishedAndSave has to come
  // after it for the mark to last.
  e.isFinished = 0;
  SaveSerie();
}

void PlayerManager::SaveSerie() {
  if (!serieProgress) return;
  auto& list = EnsureSeries().serieprogress;
  int first = -1;
  for (size_t i = 0; i < list.size(); ++i) {
    // Every entry with this key is overwritten, so duplicates end up equal, and the link goes to
    // the first of them. Without a match the book is appended.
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
  SubmitProgress(*serieProgress);
  SyncDataUpload();
}

// Like the setters for characters, assets, progress, datasets and points below, this changes only
// the working copy and the record in memory. The cloud gets the value when the entry is next
// submitted, for instance by SaveSerie.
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
  // The list is replaced, not merged: a key absent from the argument is gone afterwards.
  serieProgress->points.clear();
  for (const auto& [key, value] : points) serieProgress->points.push_back({key, value});
  WriteThrough();
}

// Goes through SaveSerie and not just WriteThrough, so the finished mark is submitted at once.
void PlayerManager::SetSerieToFinishedAndSave() {
  Log("PM:SetSerieToFinishedAndSave()");
  if (!serieProgress) return;
  serieProgress->isFinished = 1;
  SaveSerie();
}

// Run after a download to settle which progress counts; the further one wins. A stored 4.5 against
// a working 3.25 loads the stored entry, while a stored 2 is replaced by the 3.25, and a tie keeps
// the working copy. The result stays in memory: nothing is submitted here.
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
  // Without a record the text null is stored, which replaces an earlier save under this version's
  // key.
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
    // The position in the list decides here, not the key: slot 0 for the first book, slot 1 for
    // the other.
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
  // 16.0 sets the flag and 15.5 clears it, so unlike UploadSaveGame this save can mark a book
  // finished by itself.
  e.isFinished = e.episodeprogress > 15.99f ? 1 : 0;
  WriteThrough();
  // Goes to the settings key that LoadGameAsync reads. No change is submitted, so this save alone
  // does not reach the cloud.
  if (services_.settings) keys::Write(*services_.settings, keys::kSeriesProgress, ToJsonText(e));
}

// Asks for the sign-in as well; once the start-up sign-in has run, that call only logs. The local
// save is then read in a routine, which needs an active component.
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
  // Parsed into a separate object, so an unreadable save leaves the present working copy as it
  // was.
  JSON_Player_SerieProgress parsed;
  std::string error;
  if (!FromJsonText(loadedjsonsavedata, parsed, &error)) {
    LogError("PM: the local serie save could not be read: " + error);
    co_return;
  }
  serieProgress = std::move(parsed);
  // The loaded book has no known slot. With -1 the setters cannot write it over another book's
  // entry, and SaveSerie finds the right slot by key.
  currentIndex_ = -1;
}

// ---- the game timestamp

int PlayerManager::TimeStampFor(int year, int dayOfYear, int hour, int minute, int second) {
  // 32-bit arithmetic that wraps like the original int math, without signed overflow.
  const int64_t wide = (int64_t{year} - 2021) * 31622400 + int64_t{dayOfYear} * 86400 +
                       int64_t{hour} * 3600 + int64_t{minute} * 60 + second;
  // Each year counts as 366 days (31622400 seconds), which keeps stamps in order across years: the
  // last second of a day 366 in 2021 is 31708799, and the first second of day 1 in 2022 is
  // 31708800. The stamps are not real elapsed time. The cast keeps the low 32 bits, so the value
  // turns negative late in 2088.
  return static_cast<int>(static_cast<uint32_t>(static_cast<uint64_t>(wide)));
}

// UTC keeps the stamp independent of the device's time zone. Without a clock the result is 0,
// which callers store like any other stamp.
int PlayerManager::GetTimeStamp() const {
  if (!services_.clock) {
    LogError("PM:GetTimeStamp without a clock");
    return 0;
  }
  const CalendarTime t = services_.clock->UtcNow();
  return TimeStampFor(t.year, t.dayOfYear, t.hour, t.minute, t.second);
}

// ---- cloud

void PlayerManager::AdoptSignedInKey() {
  const std::string signedKey = SignedInKey();
  // The signed-in key wins over the local one. Signed out or with equal keys nothing is touched,
  // so the settings are written only on a real change.
  if (!SignedIn() || signedKey == player_key) return;
  player_key = signedKey;
  if (currentPlayerData) currentPlayerData->playerkey = signedKey;
  if (services_.settings) keys::Write(*services_.settings, keys::kPlayerKey, signedKey);
}

// Makes no change of its own: it settles the key and the database pointer, then lets Pump send
// what SubmitChange has queued. While signed out it returns and the changes wait.
void PlayerManager::SyncDataUpload() {
  if (!SignedIn()) return;
  AdoptSignedInKey();
  if (!currentPlayerData) currentPlayerData = EmptyRecord();
  if (!fbdb) {
    Log("fbdb is null");
    // The service is looked up once more, in case it was not set yet when Awake ran.
    fbdb = services_.cloudDatabase;
    if (!fbdb) {
      LogError("PM:SyncDataUpload: no cloud database");
      return;
    }
  }
  Pump();
}

void PlayerManager::NoteReplayOfLoadedBook() {
  if (reader_ && !reader_->LoadedStoryKey().empty()) NoteReplay(reader_->LoadedStoryKey());
}

void PlayerManager::SubmitProgress(const JSON_Player_SerieProgress& entry) {
  OrderedJson body{{"kind", "progress"}, {"entry", ToJsonValue(entry)}};
  // erase returns how many keys it removed, so the first progress change after a book was noted
  // carries the replay mark and uses it up.
  if (replayBooks_.erase(entry.key) > 0) body["replay"] = true;
  SubmitChange(std::move(body));
}

// An id is the install's tag plus a running number: with 41 stored, the next one ends in -42. The
// number is written back before the id is returned. Without a settings store each call draws a new
// tag, and the tag alone keeps ids apart.
std::string PlayerManager::NextChangeId() {
  std::string tag;
  int seq = 0;
  if (services_.settings) {
    tag = keys::Read(*services_.settings, keys::kCloudChangeTag);
    seq = keys::Read(*services_.settings, keys::kCloudChangeSeq);
  }
  if (tag.empty()) {
    // Unique to this install, so two devices of one player never name a change alike.
    std::random_device rd;
    static constexpr char kHex[] = "0123456789abcdef";
    for (int i = 0; i < 16; ++i) tag += kHex[rd() & 15];
    if (services_.settings) keys::Write(*services_.settings, keys::kCloudChangeTag, tag);
  }
  if (seq == std::numeric_limits<int>::max()) {
    // A new tag rather than a reused number.
    if (services_.settings) keys::Write(*services_.settings, keys::kCloudChangeTag, "");
    seq = 0;
  }
  ++seq;
  if (services_.settings) keys::Write(*services_.settings, keys::kCloudChangeSeq, seq);
  return tag + "-" + std::to_string(seq);
}

void PlayerManager::LoadChanges() {
  changes_.clear();
  if (!services_.settings) return;
  const std::string text = keys::Read(*services_.settings, keys::kCloudChanges);
  OrderedJson list;
  if (!ParseJson(text, list) || !list.is_array()) {
    LogError("PM: the list of changes waiting for the cloud could not be read; kept aside");
    // Copied to a second key because the next SaveChanges overwrites the first one.
    services_.settings->SetString(std::string(keys::kCloudChanges.name) + ".unread", text);
    return;
  }
  for (const OrderedJson& j : list) {
    PlayerChange c;
    // Entries are read one at a time, so an unreadable one does not cost the others.
    if (FromJson(j, c))
      changes_.push_back(std::move(c));
    else
      LogError("PM: a change waiting for the cloud could not be read; dropped");
  }
  if (!changes_.empty())
    Log("PM: " + std::to_string(changes_.size()) + " changes wait for the cloud record");
}

void PlayerManager::SaveChanges() {
  if (!services_.settings) return;
  OrderedJson list = OrderedJson::array();
  for (const PlayerChange& c : changes_) list.push_back(ToJson(c));
  // Invalid UTF-8 in a text is replaced; the library's default would throw here, and the list
  // would not be stored.
  keys::Write(*services_.settings, keys::kCloudChanges,
              list.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
  // On disk before anything goes out: a change the player made survives a kill.
  services_.settings->Save();
}

void PlayerManager::SubmitChange(OrderedJson body, std::string_view id) {
  PlayerChange c;
  // Callers pass an id for something that must count once, such as a named grant. The search below
  // covers the changes still waiting in this list, not those already written.
  c.id = id.empty() ? NextChangeId() : std::string(id);
  if (!id.empty())
    for (const PlayerChange& p : changes_)
      if (p.id == c.id) {
        Log("PM: change " + c.id + " is already waiting; not made twice");
        return;
      }
  const std::string key = SignedInKey();
  // Without a valid signed-in key the change stays unbound, and Pump assigns it to the player who
  // is signed in when it can first send.
  if (SignedIn() && IsValidDatabaseKey(key)) c.record = UserPath(key);
  c.body = std::move(body);
  changes_.push_back(std::move(c));
  SaveChanges();
  Pump();
}

// The balances count as confirmed only when this run has read the record and no currency change is
// still waiting.
bool PlayerManager::BalancesUnsynced() const {
  if (!base_.known) return true;
  return std::any_of(changes_.begin(), changes_.end(),
                     [](const PlayerChange& c) { return c.body.value("kind", "") == "currency"; });
}

void PlayerManager::SaveLastKnownBalances() {
  if (!services_.settings || !currentPlayerData || !currentPlayerData->currency) return;
  keys::Write(*services_.settings, keys::kLastKnownBalances,
              ToJsonText(*currentPlayerData->currency));
}

void PlayerManager::LoadLastKnownBalances() {
  GameManager* g = gm ? gm : GameManager::Instance;
  CurrencyManagement* cm = g ? g->currencyManager : nullptr;
  if (!services_.settings || !cm) return;
  const std::string text = keys::Read(*services_.settings, keys::kLastKnownBalances);
  if (text.empty()) return;
  JSON_Player_Currency last;
  // A negative figure is treated like unreadable text: the balances already in place stay.
  if (!FromJsonText(text, last) || last.currency_coins < 0 || last.currency_diamonds < 0 ||
      last.currency_tickets < 0) {
    LogError("PM: the last known balances could not be read");
    return;
  }
  // Shown until the cloud answers, so an offline start does not show 0/0/0.
  cm->currency_coins = last.currency_coins;
  cm->currency_diamonds = last.currency_diamonds;
  cm->currency_tickets = last.currency_tickets;
  // These figures are provisional. base_ is still unknown at start-up, so BalancesUnsynced keeps
  // returning true until the record has been read.
  if (currentPlayerData) currentPlayerData->currency = last;
  cm->SyncCurrency();
}

// Makes a finished read the state that later merges build on. An empty answer counts as known too,
// with no document, which is what allows a new player's first write.
void PlayerManager::SetBase(const std::string& path, const CloudReadResult& result) {
  basePath_ = path;
  base_.known = true;
  base_.version = result.version;
  needsReread_ = false;
  if (!result.rawJson) {
    base_.doc.reset();
    return;
  }
  std::string text = *result.rawJson;
  // The shortest JSON object has two characters, so a shorter text, such as a lone 7, is taken as
  // an empty record.
  if (text.size() < 2) text = "{}";
  OrderedJson doc;
  if (ParseJson(text, doc)) {
    base_.doc = std::move(doc);
  } else {
    // Not JSON at all: held as text, so nothing can be merged into it or written over it.
    base_.doc = OrderedJson(*result.rawJson);
  }
}

// An empty result means that nothing is stored, which differs from a stored record that is an
// empty object.
std::optional<OrderedJson> PlayerManager::BaseForMerge() const {
  return base_.doc;
}

void PlayerManager::ReportUnreadable(const std::string& raw,
                                     const std::vector<std::string>& places) {
  std::string where;
  for (const std::string& p : places) where += (where.empty() ? "" : "; ") + p;
  LogError("PM: the stored record could not be read whole (" + where +
           "); those fields keep their defaults here and are not written over");
  // With the same raw text already kept, only the log line above is repeated. A different text
  // replaces it and brings up the dialog again.
  if (!services_.settings) return;
  // Kept beside the record as it was; the player hears of it once.
  if (keys::Read(*services_.settings, keys::kUnreadCloudRecord) == raw) return;
  keys::Write(*services_.settings, keys::kUnreadCloudRecord, raw);
  services_.settings->Save();
  GameManager* g = gm ? gm : GameManager::Instance;
  if (g && g->customConsole) g->customConsole->ShowErrorModal(kUnreadableTitle, kUnreadableText);
}

void PlayerManager::SyncDataDownload() {
  Download(false);
}

// A retry continues the running download under its generation number; any other call starts a new
// generation unless the same record is already being fetched.
void PlayerManager::Download(bool retry) {
  Log("SyncDataDownload()");
  if (!fbdb) GetDBRef();
  const std::string key = SignedInKey();
  const std::string path = UserPath(key);
  if (!retry) {
    // One download (with its retries) per sign-in: asked again for the same record while it is
    // under way, the one running answers for both.
    if (downloading_ && downloadPath_ == path) {
      Log("PM: the record's download is already under way");
      return;
    }
    // Answers and pending retries of an earlier download compare their number with this one and
    // drop out.
    ++downloadGen_;
  }
  downloadPath_ = path;
  downloading_ = true;
  // An unusable key or an absent database takes the same path as a failed read. downloading_ stays
  // up during the wait, so a repeated request for this record does not start a second chain.
  if (!fbdb || !IsValidDatabaseKey(key) || !IsValidDatabasePath(path)) {
    StartRetry();
    return;
  }
  std::weak_ptr<bool> alive = alive_;
  const int gen = downloadGen_;
  // The request runs on the database's worker, which the virtual clock waits for.
  fbdb->ReadRecord(path, [this, alive, path, gen](CloudReadResult result) {
    // Both tests are needed: the pointer is expired once the object is freed, while the flag is
    // false as soon as OnDestroy has run, even if the object still exists.
    if (alive.expired() || !*alive.lock()) return;
    if (gen != downloadGen_) return;  // a newer sign-in's download took over
    if (!result.ok) {
      LogError("PM:SyncDataDownload failed: " + result.error);
      StartRetry();
      return;
    }
    downloading_ = false;
    // A download for a player no longer signed in tells nothing about the current one.
    if (path != UserPath(SignedInKey())) return;
    // Done before the record is examined, because Pump sends nothing until a base for this path is
    // known.
    SetBase(path, result);
    if (!result.rawJson) {  // nothing stored for this player yet
      // A new player's record waits to be written: the one in memory is the record now.
      const bool registering =
          std::any_of(changes_.begin(), changes_.end(), [&path](const PlayerChange& c) {
            return (c.record.empty() || c.record == path) && c.body.value("kind", "") == "create";
          });
      // Without a waiting create change, events keep gathering in tempkvps, as there is no record
      // yet to show them in.
      if (registering && !isReadyToUpload) {
        isReadyToUpload = true;
        if (isActiveAndEnabled()) StartRoutine(LogTempEvents());
      }
      Pump();
      return;
    }
    std::vector<PlayerChange> mine;
    for (const PlayerChange& c : changes_)
      if (c.record.empty() || c.record == path) mine.push_back(c);
    // Unsent changes are laid over the stored record for the view in memory, so a download does
    // not take back what the player has just done. base_ itself stays as it was read.
    const MergeResult view = MergeChanges(BaseForMerge(), mine);
    JSON_Player_Data record;
    std::vector<std::string> bad;
    const bool object = base_.doc && base_.doc->is_object();
    // If the stored text is not an object, the record in memory is left alone and this answer
    // neither opens the event log nor sends anything.
    if (!object || !view.record || !FromJsonFieldByField(*view.record, record, bad)) {
      ReportUnreadable(*result.rawJson, {"the record is not a JSON object"});
      return;
    }
    if (!bad.empty()) ReportUnreadable(*result.rawJson, bad);
    currentPlayerData = std::move(record);
    // The list is new, so the old slot number is void; SetLocalProgressSaveToSave below sets the
    // link again if the list has entries.
    currentIndex_ = -1;
    Log("****finished-all()");
    GameManager* g = gm ? gm : GameManager::Instance;
    if (g && g->currencyManager) g->currencyManager->SyncCurrency();
    SaveLastKnownBalances();
    Log("FB:DWN:SUCCESS");
    SetLocalProgressSaveToSave();
    // Must be up before LogTempEvents starts: AppendEventInMemory would otherwise put the events
    // straight back into the queue.
    isReadyToUpload = true;
    if (isActiveAndEnabled()) StartRoutine(LogTempEvents());
    Pump();
  });
}

// Called whenever something may have unblocked sending. It returns while a request or a wait is
// under way, without a sign-in, or before the record is known, and whatever ends such a state
// calls it again.
void PlayerManager::Pump() {
  if (sending_ || retryWaiting_ || !SignedIn() || !fbdb) return;
  const std::string key = SignedInKey();
  const std::string path = UserPath(key);
  if (!IsValidDatabaseKey(key) || !IsValidDatabasePath(path)) return;
  // Nothing goes out before this run has read the record: what it holds is what we add to.
  if (!base_.known || basePath_ != path) return;
  // Changes made before a sign-in are bound to the player signed in now. The binding is saved at
  // once, so a later run under another account does not send them there.
  bool bound = false;
  for (PlayerChange& c : changes_)
    if (c.record.empty()) {
      c.record = path;
      bound = true;
    }
  if (bound) SaveChanges();
  std::vector<PlayerChange> batch;
  // Changes bound to another player's record stay in the list until that player is signed in
  // again.
  for (const PlayerChange& c : changes_)
    if (c.record == path) batch.push_back(c);
  if (batch.empty()) return;
  std::weak_ptr<bool> alive = alive_;
  // After a conflict base_ is out of date, so this round reads and the Pump in the answer merges
  // and writes. sending_ is held meanwhile to keep a second round out.
  if (needsReread_) {
    sending_ = true;
    fbdb->ReadRecord(path, [this, alive, path](CloudReadResult result) {
      if (alive.expired() || !*alive.lock()) return;
      sending_ = false;
      if (!result.ok) {
        LogWarning("PM: reading the newer record failed: " + result.error);
        RetrySendLater();
        return;
      }
      // Another sign-in may have moved the base to a different record during the read; this answer
      // must not replace it.
      if (path == basePath_) SetBase(path, result);
      Pump();
    });
    return;
  }
  MergeResult merged = MergeChanges(BaseForMerge(), batch);
  for (const std::string& note : merged.notes) LogWarning(note);
  if (!merged.held.empty())
    LogWarning("PM: " + std::to_string(merged.held.size()) +
               " changes wait: they touch a part of the record that cannot be read");
  // Changes the record holds already (a write whose answer was lost) are done.
  std::vector<std::string> fresh;
  std::set<std::string> known;
  if (base_.doc && base_.doc->is_object())
    if (auto it = base_.doc->find(kAppliedChangesKey); it != base_.doc->end() && it->is_array())
      for (const auto& v : *it)
        if (v.is_string()) known.insert(v.get<std::string>());
  // If the merge covers changes 1 and 2 and the record already lists 1, only 2 is fresh. One fresh
  // change is enough for a write, and its success drops both.
  for (const std::string& id : merged.applied)
    if (!known.count(id)) fresh.push_back(id);
  // Nothing new to write: changes the record already lists are dropped here, while held ones stay
  // in the list.
  if (fresh.empty()) {
    if (!merged.applied.empty()) {
      std::set<std::string> done(merged.applied.begin(), merged.applied.end());
      std::erase_if(changes_, [&done](const PlayerChange& c) { return done.count(c.id) > 0; });
      SaveChanges();
    }
    return;
  }
  const std::string json =
      merged.record->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  RecordWrite how;
  // With a known version the write is made conditional on it, which is how a write by another
  // device shows up as a conflict. An empty version means there is nothing to compare with.
  how.conditional = !base_.version.empty();
  how.ifVersion = base_.version;
  // The same write made again (after a lost answer) carries the same key.
  uint64_t h = 1469598103934665603ull;
  auto mix = [&h](std::string_view text) {
    for (const char ch : text) h = (h ^ static_cast<unsigned char>(ch)) * 1099511628211ull;
    // Ends each text with a byte that UTF-8 never contains, so the parts ab and c hash differently
    // from a and bc.
    h = (h ^ 0xff) * 1099511628211ull;
  };
  mix(path);
  mix(base_.version);
  for (const std::string& id : fresh) mix(id);
  how.idempotencyKey = fmt::format("{:016x}", h);
  Log("PM:SyncDataUpload uploading the record (" + std::to_string(json.size()) + " bytes, " +
      std::to_string(fresh.size()) + " changes)");
  sending_ = true;
  // The applied ids and the merged record are copied into the callback, because merged is gone
  // when the answer arrives and changes_ may have grown by then.
  fbdb->WriteRecord(path, json, how,
                    [this, alive, path, applied = merged.applied,
                     written = *merged.record](CloudWriteResult result) {
                      if (alive.expired() || !*alive.lock()) return;
                      OnWritten(path, applied, written, result);
                    });
}

void PlayerManager::OnWritten(const std::string& path, const std::vector<std::string>& applied,
                              const OrderedJson& written, const CloudWriteResult& result) {
  sending_ = false;
  if (result.ok) {
    backoff_ = 1;
    // What was written becomes the new base along with its new version, so the next change needs
    // no read. If the base has moved to another player's record, it is left alone.
    if (path == basePath_) {
      base_.doc = written;
      base_.version = result.version;
    }
    std::set<std::string> done(applied.begin(), applied.end());
    // Only the ids that were part of this write go; changes submitted while it was under way stay.
    std::erase_if(changes_, [&done](const PlayerChange& c) { return done.count(c.id) > 0; });
    SaveChanges();
    GameManager* g = gm ? gm : GameManager::Instance;
    if (g && g->playerLogEvent) g->playerLogEvent->SaveToMemory();
    // Comes after the removal above: the balances are the new base plus the currency changes still
    // waiting, and a written one would otherwise count as waiting.
    RefreshBalancesFromCloud();
    // The figures may now be confirmed.
    if (g && g->currencyManager) g->currencyManager->RefreshDisplay();
    // Sends what was submitted during the write, when sending_ made Pump return.
    Pump();
    return;
  }
  if (result.conflict) {
    // Another device wrote first: read its record and lay our changes over it.
    LogWarning("PM: the record changed in the cloud; merging this game's changes into it");
    // The changes stay in the list, and the next round reads the record before merging them again.
    // No wait is needed, as the service did answer.
    needsReread_ = true;
    Pump();
    return;
  }
  LogWarning("PM:SyncDataUpload failed: " + result.error);
  RetrySendLater();
}

void PlayerManager::RetrySendLater() {
  if (retryWaiting_) return;
  retryWaiting_ = true;
  const double wait = backoff_;
  // Starting from 1, the waits are 1, 2, 4, 8 and 16 seconds, then 30 each time until a write
  // succeeds.
  backoff_ = std::min(backoff_ * 2, 30.0);
  if (!isActiveAndEnabled()) {
    // No routine will run to lower the flag, so it is lowered here; otherwise Pump would return at
    // its first test from then on.
    retryWaiting_ = false;
    return;
  }
  StartRoutine(RetrySend(wait));
}

Routine PlayerManager::RetrySend(double seconds) {
  co_await WaitRealSeconds(seconds);
  // Lowered first, because Pump returns while it is up.
  retryWaiting_ = false;
  Pump();
}

void PlayerManager::RefreshBalancesFromCloud() {
  GameManager* g = gm ? gm : GameManager::Instance;
  CurrencyManagement* cm = g ? g->currencyManager : nullptr;
  if (!cm || !base_.doc || !base_.doc->is_object() || !currentPlayerData) return;
  std::vector<PlayerChange> mine;
  for (const PlayerChange& c : changes_)
    if (c.record == basePath_ && c.body.value("kind", "") == "currency") mine.push_back(c);
  const MergeResult view = MergeChanges(base_.doc, mine);
  // If a waiting currency change could not be laid over the record, the sum would be incomplete,
  // so the figures shown stay as they are.
  if (!view.record || !view.held.empty()) return;
  JSON_Player_Currency balances;
  auto it = view.record->find("currency");
  if (it == view.record->end() || !it->is_object()) return;
  std::string error;
  if (!FromJsonText(it->dump(), balances, &error)) return;
  // What another device earned or spent shows here too.
  if (currentPlayerData->currency && *currentPlayerData->currency == balances) return;
  currentPlayerData->currency = balances;
  cm->SyncCurrency();
  SaveLastKnownBalances();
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
  // Three failures pass quietly; the fourth brings up the dialog and starts the count again. The
  // retries go on either way.
  if (failcounter > 3) {
    GameManager* g = gm ? gm : GameManager::Instance;
    if (g && g->customConsole)
      g->customConsole->ShowErrorModal(kFailTitle, kFailText);
    else
      LogError(std::string(kFailTitle) + ": " + std::string(kFailText));
    failcounter = 0;
  }
  // Remembered before the wait: if another sign-in starts its own download within that second,
  // this chain ends.
  const int gen = downloadGen_;
  co_await WaitRealSeconds(1.0);
  if (gen == downloadGen_) Download(true);
}

void PlayerManager::AuthorizeTransaction(Currency c, int amount, std::string_view desc,
                                         std::string_view id) {
  // Takes the figures as CurrencyManagement holds them at this moment; the amount is not added to
  // them here.
  CopyBalancesIntoRecord();
  // The change, not the balance: merged into whatever the cloud holds by then.
  OrderedJson change{{"kind", "currency"},
                     {"currency", std::string(CurrencyName(c))},
                     {"amount", amount},
                     {"desc", std::string(desc)},
                     {"ts", GetTimeStamp()}};
  // A named grant or charge goes into the balances' own list of applied ids as well, so every
  // device that reads the record knows it is paid.
  if (!id.empty()) change["named"] = true;
  SubmitChange(std::move(change), id);
  const std::string eventText = CurrencyManagement::TransactionEventText(desc, c, amount);
  GameManager* g = gm ? gm : GameManager::Instance;
  if (g && g->playerLogEvent)
    g->playerLogEvent->SetValueWithCurrentTimestamp(eventText);
  else
    LogError("PM: no event log for the transaction " + eventText);
}

// ---- event log

void PlayerManager::LogEvent(const PlayerLogEvent_KVP& kvp) {
  // Delivered on its own, through the list of changes; the record in memory shows it too.
  SubmitChange(OrderedJson{{"kind", "event"}, {"key", kvp.key}, {"value", kvp.value}});
  // The change above is what reaches the cloud. This only updates the view in memory, so an event
  // parked in tempkvps is still delivered.
  AppendEventInMemory(kvp);
}

// Touches memory only and submits nothing, so LogTempEvents can replay queued events without
// sending them again.
void PlayerManager::AppendEventInMemory(const PlayerLogEvent_KVP& kvp) {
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
    AppendEventInMemory(e);
    // Spaces the events a second apart, starting at once: five queued events are all in after four
    // seconds.
    co_await WaitRealSeconds(1.0);
  }
  co_await NextFrame();
}

}  // namespace ink
