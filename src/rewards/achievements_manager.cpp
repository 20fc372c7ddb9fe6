/*
 * Keeps the list of achievements, the counters and flags that decide when one is reached, and the
 * marks that say its reward was paid. The list joins a fixed table of one-time achievements with
 * the delivered ones. Check methods raise a counter in the settings store and pass the new total
 * to AnnounceReached, which offers each reached goal that is neither paid nor already announced.
 * Reached and paid are separate: the popup pays later and reports back through MarkPaid.
 * MigratePaidMarks has to run before a counter is raised.
 */
#include "rewards/achievements_manager.h"

#include <algorithm>
#include <array>
#include <utility>

#include "content/download_story.h"
#include "core/books.h"
#include "core/game_manager.h"
#include "core/settings_keys.h"
#include "economy/currency_management.h"
#include "engine/log.h"
#include "platform/settings_store.h"
#include "rewards/achievement_category_popup.h"
#include "rewards/daily_missions_manager.h"
#include "rewards/game_data_keys.h"
#include "story_screens/ui_notification.h"
#include "ui/ui_manager.h"

namespace ink {
namespace {

// An achievement reached by an event instead of a count; `key` is the settings entry that becomes
// 1 once it has happened.
struct OneTimeRow {
  std::string_view name;
  AchievementType type;
  int reward;
  std::string_view key;
};

// The names work as ids: the flag lookup, the paid mark and the grant id are all made from them,
// so a renamed row counts as unpaid again. The array size has to follow the rows, since too large
// a size would add rows with empty names.
constexpr std::array<OneTimeRow, 13> kOneTime{{
    {"Exchange Coins", AchievementType::Purchase, 10, GameDataKeys::CoinsExchanged},
    {"First Plot Point", AchievementType::Points, 10, GameDataKeys::FirstPlotPoint},
    {"First Romance Point", AchievementType::Points, 10, GameDataKeys::FirstRomancePoint},
    {"First Ethos Point", AchievementType::Points, 10, GameDataKeys::FirstEthosPoint},
    {"First Collectable", AchievementType::Collectable, 10, GameDataKeys::FirstCollectable},
    {"First Collection Filled", AchievementType::Collectable, 10,
     GameDataKeys::FirstCollectionFilled},
    {"First In-Game Challenge", AchievementType::IGC, 10, GameDataKeys::FirstIGC},
    {"Drink Something", AchievementType::IGC, 0, GameDataKeys::DrinkSomething},
    {"Adopt a Pet", AchievementType::IGC, 0, GameDataKeys::AdoptPet},
    {"Meet a Friend", AchievementType::IGC, 0, GameDataKeys::MeetFriend},
    {"First Choice", AchievementType::IGC, 10, GameDataKeys::FirstChoice},
    {"Polygamy", AchievementType::IGC, 0, GameDataKeys::Polygamy},
    {"Social Login", AchievementType::Social, 10, GameDataKeys::SocialLogin},
}};

// Category names as callers pass them, matched exactly and with case. The titles the player sees
// are chosen in SetCategoryPopup.
constexpr std::array<std::pair<std::string_view, AchievementType>, 9> kCategories{{
    {"Episode", AchievementType::Episode},
    {"Serie", AchievementType::Serie},
    {"Premium Choice", AchievementType::PremiumChoice},
    {"Premium Outfit", AchievementType::PremiumOutfit},
    {"Purchase", AchievementType::Purchase},
    {"Points", AchievementType::Points},
    {"Collectable", AchievementType::Collectable},
    {"IGC", AchievementType::IGC},
    {"Social", AchievementType::Social},
}};

}  // namespace

namespace OneTimeAchievements {
// Built at the first call and kept for the rest of the run, so the reference stays good.
const std::vector<Achievement>& OneTimeAchievementsData() {
  static const std::vector<Achievement> data = [] {
    std::vector<Achievement> out;
    out.reserve(kOneTime.size());
    for (const OneTimeRow& row : kOneTime) {
      Achievement a;
      a.AchievementName = std::string(row.name);
      a.AchievementType = row.type;
      a.AchievementCondition = AchievementConditionType::None;
      a.AchievementReward = AchievementRewardType::Coin;
      a.RewardAmount = row.reward;
      // The goal only fills the field: these types have no counter, so completion is read from the
      // flag.
      a.ConditionGoalValue = 1;
      a.AchievementSprite = kNoImage;  // drawn with the shared coin image
      out.push_back(std::move(a));
    }
    return out;
  }();
  return data;
}
}  // namespace OneTimeAchievements

// Empty for a name that is not in the table; callers test for that before they read the store.
std::string_view OneTimeAchievementKey(std::string_view achievementName) {
  for (const OneTimeRow& row : kOneTime)
    if (row.name == achievementName) return row.key;
  return {};
}

// The four types that are counted. The rest give an empty key, which callers take as "no progress
// to show". No one-time row uses a counted type, so AnnounceReached does not pick those rows up
// from a counter.
std::string_view CounterKeyOf(AchievementType type) {
  switch (type) {
    case AchievementType::Episode:
      return GameDataKeys::ChaptersCompleted;
    case AchievementType::Serie:
      return GameDataKeys::ReadStories;
    case AchievementType::PremiumChoice:
      return GameDataKeys::PremiumChoicesMade;
    case AchievementType::PremiumOutfit:
      return GameDataKeys::PremiumOutfitsChosen;
    default:
      return {};
  }
}

// Leaves `type` as it was when the name is unknown, so the caller has to look at the result first.
bool AchievementTypeFromCategory(std::string_view category, AchievementType& type) {
  for (const auto& [name, t] : kCategories) {
    if (name == category) {
      type = t;
      return true;
    }
  }
  return false;
}

AchievementsManager* AchievementsManager::Instance = nullptr;

// The newest manager takes over Instance, even while an older one still exists.
AchievementsManager::AchievementsManager(const Services& services) : services_(services) {
  Instance = this;
}

AchievementsManager::~AchievementsManager() {
  // Clears the pointer only if it is still ours: when a new manager was built before this one
  // goes, Instance must keep pointing to the new one.
  if (Instance == this) Instance = nullptr;
}

void AchievementsManager::Awake() {
  gameManager = GameManager::Instance;
  StartRoutine(DownloadAchievementsData());
}

Routine AchievementsManager::DownloadAchievementsData() {
  co_await WaitSeconds(1.5);
  // Looked up after the wait, so a game manager that appeared in those 1.5 seconds is still found.
  GameManager* gm = Gm();
  if (gm && gm->downloadStory)
    gm->downloadStory->StartAchievementsDataDownload();
  else
    LogError("AM: no content download for the achievement list");
}

// Looks again while the pointer is null, as Awake may have run before the game manager existed.
GameManager* AchievementsManager::Gm() {
  if (!gameManager) gameManager = GameManager::Instance;
  return gameManager;
}

void AchievementsManager::SetAchievementsData(const AchievementsData& data) {
  achievementsData = data;
  GetAchievementsList();
}

void AchievementsManager::GetAchievementsList() {
  // The list is built once and later calls leave it alone, so the delivered data has to be set
  // before the first call for its entries to be in it. SetAchievementsData keeps that order.
  if (!achievementsList.empty()) return;
  const auto& fixed = OneTimeAchievements::OneTimeAchievementsData();
  achievementsList.assign(fixed.begin(), fixed.end());
  if (achievementsData)
    achievementsList.insert(achievementsList.end(), achievementsData->achievementsList.begin(),
                            achievementsData->achievementsList.end());
  // Needs the filled list, because it walks the entries to find goals that were passed earlier.
  MigratePaidMarks();
}

void AchievementsManager::ShowAchievementCategory(std::string_view categoryTitle) {
  if (GameManager* gm = Gm(); gm && gm->userInterfaceManager)
    gm->userInterfaceManager->ShowScreen(Screens::AchievementCategoryPopup, 0);
  if (categoryPopup)
    categoryPopup->SetCategoryPopup(categoryTitle);
  else
    LogError("AM: no category popup to fill");
}

// Tells the player and stores nothing. A set `announce` hook replaces the banner completely.
void AchievementsManager::Announce(const Achievement& achievement) {
  Log("AM: achievement reached: " + achievement.AchievementName);
  if (announce) {
    announce(achievement);
    return;
  }
  GameManager* gm = Gm();
  if (UINotification* banner = UINotification::Instance)
    banner->PushNotification(achievement.AchievementName, "", achievement.AchievementReward,
                             achievement.RewardAmount, gm ? gm->coinSprite : Sprite{}, achievement,
                             true);
}

// Stored with the balance and asked for again by IsPaid, so "achievement/First Choice" must be
// built the same way in every version of the game.
std::string AchievementsManager::GrantId(std::string_view achievementName) {
  return "achievement/" + std::string(achievementName);
}

// Either source is enough: the mark in the settings or the grant id known to the currency manager.
// The second covers a reward whose mark did not reach the store.
bool AchievementsManager::IsPaid(std::string_view achievementName) const {
  const SettingsStore* store = services_.settings;
  if (store && store->GetInt(keys::AchievementPaidKey(achievementName), 0) == 1) return true;
  const GameManager* gm = GameManager::Instance;
  const CurrencyManagement* cm =
      gm && gm->currencyManager ? gm->currencyManager : CurrencyManagement::Instance;
  return cm && cm->WasApplied(GrantId(achievementName));
}

void AchievementsManager::MarkPaid(std::string_view achievementName) {
  // The paid mark takes over from here, so the name is no longer needed among the announced ones.
  std::erase(announced_, std::string(achievementName));
  if (!services_.settings) return;
  services_.settings->SetInt(keys::AchievementPaidKey(achievementName), 1);
  services_.settings->Save();
}

// Looks at all goals up to `value`, not just the newest: with goals 1, 5 and 10 and a value of 5,
// goal 1 is skipped if paid and goal 5 is announced. A goal passed over by a jump in the counter
// is found the same way.
void AchievementsManager::AnnounceReached(AchievementType type, int value, bool pauseChapterEnd) {
  for (const Achievement& a : achievementsList) {
    if (a.AchievementType != type || a.ConditionGoalValue > value) continue;
    if (IsPaid(a.AchievementName)) continue;
    // Offered but not collected yet: without this check each further chapter would announce it
    // again. The methods here do not save the list, so a later run of the game can offer the
    // unpaid reward once more.
    if (std::find(announced_.begin(), announced_.end(), a.AchievementName) != announced_.end())
      continue;
    announced_.push_back(a.AchievementName);
    // Raised before Announce, so the hook already sees the pause. The popup's CollectRoutine
    // lowers it.
    if (pauseChapterEnd) shouldPauseChapterEndScreen = true;
    Announce(a);
  }
}

// Runs once per store, and callers must run it before they raise a counter. With 4 stored and a
// goal of 5 just being reached, the goals up to 4 are marked paid and 5 is still announced; run
// afterwards, it would mark 5 as paid without an offer.
void AchievementsManager::MigratePaidMarks() {
  SettingsStore* store = services_.settings;
  // Only with the delivered list: it names the achievements those counters passed.
  if (!store || !achievementsData || store->HasKey(keys::kPaidMarksMigrated.name)) return;
  // The old counters announced each goal they reached: those rewards were offered already.
  for (const Achievement& a : achievementsList) {
    const std::string_view counter = CounterKeyOf(a.AchievementType);
    // One-time achievements have no counter and get no mark here.
    if (!counter.empty() && store->GetInt(counter, 0) >= a.ConditionGoalValue)
      store->SetInt(keys::AchievementPaidKey(a.AchievementName), 1);
  }
  // Written after the marks and saved together with them, so that the step is not recorded as done
  // before the marks are set.
  keys::Write(*store, keys::kPaidMarksMigrated, 1);
  store->Save();
}

// For callers that name no book: the chapter counts for the first one.
void AchievementsManager::CheckChapterAchievementConditions(int currentChapter) {
  CheckChapterAchievementConditions(kFirstBookTitle, currentChapter);
}

void AchievementsManager::CheckChapterAchievementConditions(std::string_view book,
                                                            int currentChapter) {
  SettingsStore* store = services_.settings;
  if (!store) {
    LogError("AM: no settings store for the chapter achievements");
    return;
  }
  MigratePaidMarks();
  // Distinct episodes finished, over both books: "Velmora/1,Zenquil/3".
  const std::string episode = std::string(book) + "/" + std::to_string(currentChapter);
  std::string finished = keys::Read(*store, keys::kFinishedEpisodes);
  std::vector<std::string> list;
  // Splits at the commas and drops empty pieces. The last piece has no comma, so its end is the
  // text's length, and start then moves past it and ends the loop.
  for (size_t start = 0; start < finished.size();) {
    size_t end = finished.find(',', start);
    if (end == std::string::npos) end = finished.size();
    if (end > start) list.emplace_back(finished.substr(start, end - start));
    start = end + 1;
  }
  // A reread episode is not added twice, and a chapter below 1 not at all. The list and the text
  // grow together, as the counts below use the list and the store gets the text.
  if (currentChapter >= 1 && std::find(list.begin(), list.end(), episode) == list.end()) {
    list.push_back(episode);
    finished += (finished.empty() ? "" : ",") + episode;
    keys::Write(*store, keys::kFinishedEpisodes, finished);
  }
  // A book counts as read once its episode 5 is in the list, whether or not the earlier ones are.
  int booksRead = 0;
  for (std::string_view b : {kFirstBookTitle, kSecondBookTitle})
    if (std::find(list.begin(), list.end(), std::string(b) + "/5") != list.end()) ++booksRead;
  // Counters only grow (an older store may hold more than its list shows).
  const int episodes =
      std::max(store->GetInt(GameDataKeys::ChaptersCompleted, 0), static_cast<int>(list.size()));
  booksRead = std::max(store->GetInt(GameDataKeys::ReadStories, 0), booksRead);
  store->SetInt(GameDataKeys::ChaptersCompleted, episodes);
  store->SetInt(GameDataKeys::ReadStories, booksRead);
  // The day's count: one more episode finished today.
  const int today = store->GetInt(GameDataKeys::TodaysStartChapter, 0);
  // Goes up for a reread as well, unlike the episode list. A negative stored value starts again at
  // 1.
  store->SetInt(GameDataKeys::TodaysStartChapter, today < 0 ? 1 : today + 1);
  store->Save();
  // Announced after the save, so the counters are stored before a hook or the banner runs.
  AnnounceReached(AchievementType::Episode, episodes, true);
  AnnounceReached(AchievementType::Serie, booksRead, true);
  if (DailyMissionsManager::instance)
    DailyMissionsManager::instance->UpdateDailyMissionsScore(DailyMissionType::FinishChapter, 1);
}

// `n` is the new total, not a step: 7 stored and 5 passed in stays 7. Goals are then checked
// against that 7, so an unpaid one can still be offered.
void AchievementsManager::CheckCounted(std::string_view counterKey, AchievementType type, int n) {
  SettingsStore* store = services_.settings;
  if (!store) {
    LogError("AM: no settings store for the achievements");
    return;
  }
  MigratePaidMarks();
  const int value = std::max(store->GetInt(counterKey, 0), n);
  store->SetInt(counterKey, value);
  // The daily mission counts the call itself, so it goes up by 1 even when the total did not rise.
  if (type == AchievementType::PremiumChoice && DailyMissionsManager::instance)
    DailyMissionsManager::instance->UpdateDailyMissionsScore(DailyMissionType::MakePremiumChoice,
                                                             1);
  store->Save();
  AnnounceReached(type, value, false);
}

// Shares its counter with the chapter check, which counts read books from the episode list; the
// larger of the two totals stays.
void AchievementsManager::CheckReadStoryAchievementConditions(int currentStory) {
  CheckCounted(GameDataKeys::ReadStories, AchievementType::Serie, currentStory);
}

void AchievementsManager::CheckPremiumOutfitAchievementConditions(int newPremiumOutfitValue) {
  CheckCounted(GameDataKeys::PremiumOutfitsChosen, AchievementType::PremiumOutfit,
               newPremiumOutfitValue);
}

void AchievementsManager::CheckPremiumChoiceAchievementConditions(int newPremiumChoiceValue) {
  CheckCounted(GameDataKeys::PremiumChoicesMade, AchievementType::PremiumChoice,
               newPremiumChoiceValue);
}

// Feeds the daily mission only; no achievement counts ordinary choices.
void AchievementsManager::CheckChoicesAchievemntCondition() {
  if (DailyMissionsManager::instance)
    DailyMissionsManager::instance->UpdateDailyMissionsScore(DailyMissionType::MakeChoice, 1);
}

void AchievementsManager::CheckBooleanAchievementConditions(std::string_view prefsKey,
                                                            std::string_view achievementName) {
  if (GameManager* gm = Gm(); gm && gm->userInterfaceManager)
    gm->userInterfaceManager->ShowScreen(Screens::Notification, 0);
  SettingsStore* store = services_.settings;
  if (!store) {
    LogError("AM: no settings store for the one-time achievements");
    return;
  }
  // The flag alone decides here, not the paid mark: once it is 1 the event is not announced again.
  // The key has to be the one the table gives for this name, or the list would not show the
  // achievement as completed.
  if (store->GetInt(prefsKey, 0) != 1) {
    for (const Achievement& a : achievementsList)
      if (a.AchievementName == achievementName) Announce(a);
  }
  store->SetInt(prefsKey, 1);
  store->Save();
}

// Starts with a space because the caller appends it to the name: 3 counted of 5 gives " 3/5".
std::string AchievementsManager::GetAchievementProgressText(const Achievement& achievement) const {
  const std::string_view key = CounterKeyOf(achievement.AchievementType);
  if (key.empty() || !services_.settings) return {};
  return " " + std::to_string(services_.settings->GetInt(key, 0)) + "/" +
         std::to_string(achievement.ConditionGoalValue);
}

// Means reached, not paid; IsPaid answers the other question. Counted types are decided by their
// counter, one-time ones by the flag found under their name.
bool AchievementsManager::IsAchievementCompleted(const Achievement& achievement) const {
  if (!services_.settings) return false;
  const std::string_view counter = CounterKeyOf(achievement.AchievementType);
  if (!counter.empty() && services_.settings->GetInt(counter, 0) >= achievement.ConditionGoalValue)
    return true;
  const std::string_view flag = OneTimeAchievementKey(achievement.AchievementName);
  return !flag.empty() && services_.settings->GetInt(flag, 0) == 1;
}

// The raw counter, which may be above the goal; the element limits the bar itself.
int AchievementsManager::GetAchievementProgress(const Achievement& achievement) const {
  const std::string_view counter = CounterKeyOf(achievement.AchievementType);
  if (counter.empty() || !services_.settings) return 0;
  return services_.settings->GetInt(counter, 0);
}

}  // namespace ink
