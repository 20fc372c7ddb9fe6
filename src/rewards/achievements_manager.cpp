/*
 * Turns progress reports into achievement announcements and answers how far an achievement has
 * come. The list starts with the fixed table, and the entries handed to SetAchievementsData are
 * appended to it. A counter or flag report compares the new value with the stored one, announces
 * the matching entries and only then overwrites the stored value, because the old value is what
 * tells a first time from a repeat. The completion and progress queries read the same stored keys
 * and don't touch the list, so they work before it is filled.
 */
#include "rewards/achievements_manager.h"

#include <algorithm>
#include <array>
#include <utility>

#include "content/download_story.h"
#include "core/game_manager.h"
#include "engine/log.h"
#include "platform/settings_store.h"
#include "rewards/achievement_category_popup.h"
#include "rewards/daily_missions_manager.h"
#include "rewards/game_data_keys.h"
#include "story_screens/ui_notification.h"
#include "ui/ui_manager.h"

namespace ink {
namespace {

// Ties an achievement's name to the settings key of its flag. The views own no text, so a row
// needs strings that live as long as the table, such as literals.
struct OneTimeRow {
  std::string_view name;
  AchievementType type;
  int reward;
  std::string_view key;
};

// The array size has to match the rows: too many fail to compile, too few leave blank rows that
// would become nameless achievements. Names have to be unique, since the key lookup stops at the
// first match.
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

// Matched by exact text, case and spaces included: "Premium Choice" is found, "PremiumChoice" is
// not.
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
      // No type used in the table has a counter key, so completion of these rows rests on the
      // stored flag and this goal is not compared.
      a.ConditionGoalValue = 1;
      a.AchievementSprite = kNoImage;  // drawn with the shared coin image
      out.push_back(std::move(a));
    }
    return out;
  }();
  return data;
}
}  // namespace OneTimeAchievements

std::string_view OneTimeAchievementKey(std::string_view achievementName) {
  for (const OneTimeRow& row : kOneTime)
    if (row.name == achievementName) return row.key;
  return {};
}

// A type given a key here counts as counted in the progress and completion queries; its reports
// still need a Check method that writes the same key.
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

// Writes type only on a match, so the caller's value survives a false return.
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

AchievementsManager::AchievementsManager(const Services& services) : services_(services) {
  Instance = this;
}

// Clears the global pointer only while it still names this object, so destroying an older manager
// doesn't unhook a newer one.
AchievementsManager::~AchievementsManager() {
  if (Instance == this) Instance = nullptr;
}

void AchievementsManager::Awake() {
  gameManager = GameManager::Instance;
  StartRoutine(DownloadAchievementsData());
}

// Looks the game manager up again after the wait, because it may not have existed yet when Awake
// ran.
Routine AchievementsManager::DownloadAchievementsData() {
  co_await WaitSeconds(1.5);
  GameManager* gm = Gm();
  if (gm && gm->downloadStory)
    gm->downloadStory->StartAchievementsDataDownload();
  else
    LogError("AM: no content download for the achievement list");
}

GameManager* AchievementsManager::Gm() {
  if (!gameManager) gameManager = GameManager::Instance;
  return gameManager;
}

void AchievementsManager::SetAchievementsData(const AchievementsData& data) {
  achievementsData = data;
  GetAchievementsList();
}

// Builds the list once: while it holds anything, later calls leave it alone. The bundle data
// therefore has to be set before the first call for its entries to get in, which is why
// SetAchievementsData stores the data first.
void AchievementsManager::GetAchievementsList() {
  if (!achievementsList.empty()) return;
  const auto& fixed = OneTimeAchievements::OneTimeAchievementsData();
  achievementsList.assign(fixed.begin(), fixed.end());
  if (achievementsData)
    achievementsList.insert(achievementsList.end(), achievementsData->achievementsList.begin(),
                            achievementsData->achievementsList.end());
}

// The two steps are independent: without a UI manager the popup is still filled, and without a
// popup the screen is still shown.
void AchievementsManager::ShowAchievementCategory(std::string_view categoryTitle) {
  if (GameManager* gm = Gm(); gm && gm->userInterfaceManager)
    gm->userInterfaceManager->ShowScreen(Screens::AchievementCategoryPopup, 0);
  if (categoryPopup)
    categoryPopup->SetCategoryPopup(categoryTitle);
  else
    LogError("AM: no category popup to fill");
}

// A set announce hook replaces the banner entirely. With neither a hook nor a banner, the log line
// is the only trace.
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

// Takes the number of the chapter reached, not an increment. With 2 stored, a report of 3
// announces the Episode entries whose goal is exactly 3; reporting 3 again finds 3 stored and
// announces nothing.
void AchievementsManager::CheckChapterAchievementConditions(int currentChapter) {
  SettingsStore* store = services_.settings;
  if (!store) {
    LogError("AM: no settings store for the chapter achievements");
    return;
  }
  const int n = currentChapter;
  if (store->GetInt(GameDataKeys::ChaptersCompleted, 0) < n) {
    for (const Achievement& a : achievementsList) {
      if (a.AchievementType == AchievementType::Episode && a.ConditionGoalValue == n) {
        // Raised before Announce, so an announce hook already sees it set.
        shouldPauseChapterEndScreen = true;
        Announce(a);
      }
    }
  }
  // The stored value stops at 5, so a report of 7 stores 5, while the goals above are compared
  // with the uncapped number.
  const int v = std::min(n, 5);
  // Has to be stored before the mission update below, which takes its finished-chapter value from
  // this key and not from the 1 passed to it.
  store->SetInt(GameDataKeys::TodaysStartChapter, v);
  store->SetInt(GameDataKeys::ChaptersCompleted, v);
  if (DailyMissionsManager::instance)
    DailyMissionsManager::instance->UpdateDailyMissionsScore(DailyMissionType::FinishChapter, 1);
  store->Save();
}

// Shared path of the plain counters; n is the new total. Going from 2 to 5 announces goal 5 but
// not goals 3 and 4, and several entries with the same type and goal are each announced. The total
// is stored as given, even when it is lower than the old one.
void AchievementsManager::CheckCounted(std::string_view counterKey, AchievementType type, int n) {
  SettingsStore* store = services_.settings;
  if (!store) {
    LogError("AM: no settings store for the achievements");
    return;
  }
  if (store->GetInt(counterKey, 0) < n) {
    for (const Achievement& a : achievementsList)
      if (a.AchievementType == type && a.ConditionGoalValue == n) Announce(a);
  }
  store->SetInt(counterKey, n);
  // Premium choices are the one counter here that also feeds a daily mission.
  if (type == AchievementType::PremiumChoice && DailyMissionsManager::instance)
    DailyMissionsManager::instance->UpdateDailyMissionsScore(DailyMissionType::MakePremiumChoice,
                                                             1);
  store->Save();
}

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

// Feeds the daily missions only; no achievement counter or flag changes here.
void AchievementsManager::CheckChoicesAchievemntCondition() {
  if (DailyMissionsManager::instance)
    DailyMissionsManager::instance->UpdateDailyMissionsScore(DailyMissionType::MakeChoice, 1);
}

// The key and the name have to belong to the same table row. The flag is written under prefsKey,
// but IsAchievementCompleted finds its key through the name, so a mismatched pair would be
// announced and still read as not completed.
void AchievementsManager::CheckBooleanAchievementConditions(std::string_view prefsKey,
                                                            std::string_view achievementName) {
  if (GameManager* gm = Gm(); gm && gm->userInterfaceManager)
    gm->userInterfaceManager->ShowScreen(Screens::Notification, 0);
  SettingsStore* store = services_.settings;
  if (!store) {
    LogError("AM: no settings store for the one-time achievements");
    return;
  }
  if (store->GetInt(prefsKey, 0) != 1) {
    for (const Achievement& a : achievementsList)
      if (a.AchievementName == achievementName) Announce(a);
  }
  // Set even when no list entry matched, so a report made before the list is filled uses up its
  // announcement.
  store->SetInt(prefsKey, 1);
  store->Save();
}

// The count is not capped at the goal: 7 stored against a goal of 5 gives " 7/5".
std::string AchievementsManager::GetAchievementProgressText(const Achievement& achievement) const {
  const std::string_view key = CounterKeyOf(achievement.AchievementType);
  if (key.empty() || !services_.settings) return {};
  return " " + std::to_string(services_.settings->GetInt(key, 0)) + "/" +
         std::to_string(achievement.ConditionGoalValue);
}

// A counter at or past its goal is enough, so 4 against a goal of 3 is completed. Below the goal
// the check goes on to the flag, which exists only for names in the fixed table. Without a store
// nothing counts as completed.
bool AchievementsManager::IsAchievementCompleted(const Achievement& achievement) const {
  if (!services_.settings) return false;
  const std::string_view counter = CounterKeyOf(achievement.AchievementType);
  if (!counter.empty() && services_.settings->GetInt(counter, 0) >= achievement.ConditionGoalValue)
    return true;
  const std::string_view flag = OneTimeAchievementKey(achievement.AchievementName);
  return !flag.empty() && services_.settings->GetInt(flag, 0) == 1;
}

// Returns 0 for one-time achievements even when they are completed; their state is only in the
// flag.
int AchievementsManager::GetAchievementProgress(const Achievement& achievement) const {
  const std::string_view counter = CounterKeyOf(achievement.AchievementType);
  if (counter.empty() || !services_.settings) return 0;
  return services_.settings->GetInt(counter, 0);
}

}  // namespace ink
