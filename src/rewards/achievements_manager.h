#pragma once
// Achievements: counted ones (episodes finished, books read, premium choices and outfits) compare
// a stored counter with each achievement's goal; one-time ones are stored flags, announced the
// first time they are reported. Counters only grow: the episode counter is the number of
// distinct episodes finished over both books (a replay adds nothing) and the books counter the
// books whose last episode was finished. A counted achievement is announced once its counter has
// reached the goal and it has not been paid; it is paid once for good (a paid mark in the
// settings store and the grant id GrantId(name) in the currency record).
// The list is the fixed one-time table followed by the achievements of the game-data bundle.
// Announcing pushes an achievement notification; reports also feed the daily missions.
//
// Main thread only. Every report stores its counter or flag and persists the settings store,
// whether or not the list has arrived yet.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/services.h"
#include "engine/behaviour.h"
#include "rewards/game_data_records.h"

namespace ink {

class GameManager;
class Node;
class AchievementCategoryPopup;

namespace OneTimeAchievements {
// The fixed table, built once on first use.
const std::vector<Achievement>& OneTimeAchievementsData();
}  // namespace OneTimeAchievements

// The stored flag key of a one-time achievement by its name; empty for any other name.
std::string_view OneTimeAchievementKey(std::string_view achievementName);
// The stored counter key of a counted type; empty for the other types.
std::string_view CounterKeyOf(AchievementType type);
// The category a profile button names ("Premium Choice" -> PremiumChoice); false for others.
bool AchievementTypeFromCategory(std::string_view category, AchievementType& type);

class AchievementsManager : public Behaviour {
 public:
  explicit AchievementsManager(const Services& services);
  ~AchievementsManager() override;

  static AchievementsManager* Instance;

  // The list element template (a scene setting): builds one element under the parent.
  std::function<class AchievementElement*(Node& parent)> achievementElementTemplate;
  AchievementCategoryPopup* categoryPopup = nullptr;
  std::vector<Achievement> achievementsList;
  std::optional<AchievementsData> achievementsData;
  GameManager* gameManager = nullptr;
  bool shouldPauseChapterEndScreen = false;

  // How an announcement reaches the player; unset, it goes to the notification banner.
  std::function<void(const Achievement&)> announce;

  void SetAchievementsData(const AchievementsData& data);
  void GetAchievementsList();
  void ShowAchievementCategory(std::string_view categoryTitle);

  // The chapter just finished in `book` (the first book when not given).
  void CheckChapterAchievementConditions(int currentChapter);
  void CheckChapterAchievementConditions(std::string_view book, int currentChapter);
  // The grant id of an achievement's reward, and whether it was paid (its mark or its id).
  static std::string GrantId(std::string_view achievementName);
  bool IsPaid(std::string_view achievementName) const;
  // Records the payment: the mark is saved at once (the grant id travels with the balance).
  void MarkPaid(std::string_view achievementName);
  void CheckReadStoryAchievementConditions(int currentStory);
  void CheckPremiumOutfitAchievementConditions(int newPremiumOutfitValue);
  void CheckPremiumChoiceAchievementConditions(int newPremiumChoiceValue);
  void CheckChoicesAchievemntCondition();
  void CheckBooleanAchievementConditions(std::string_view prefsKey,
                                         std::string_view achievementName);

  // " 2/5" for a counted type, empty otherwise.
  std::string GetAchievementProgressText(const Achievement& achievement) const;
  bool IsAchievementCompleted(const Achievement& achievement) const;
  int GetAchievementProgress(const Achievement& achievement) const;

  const Services& services() const { return services_; }

 protected:
  void Awake() override;

 private:
  Routine DownloadAchievementsData();
  void Announce(const Achievement& achievement);
  void CheckCounted(std::string_view counterKey, AchievementType type, int n);
  // Announces every achievement of `type` whose goal `value` has reached and that is unpaid.
  void AnnounceReached(AchievementType type, int value, bool pauseChapterEnd);
  // Stores of an older layout paid the counted achievements their counters had passed.
  void MigratePaidMarks();
  std::vector<std::string> announced_;  // this run, waiting to be collected
  GameManager* Gm();
  Services services_;
};

}  // namespace ink
