#pragma once
// The achievement list of one category (profile screen), one element per achievement, and the
// popup that pays a coin reward and offers to double it with a rewarded video.
//
// Main thread only. The scene builds the widgets and sets the pointers; a pointer left null
// leaves that part of the look alone.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/behaviour.h"
#include "engine/sprite.h"
#include "rewards/game_data_records.h"

namespace ink {

class Node;
struct Text;
struct Image;
struct Button;
struct Animator;
class AchievementsManager;
class AchievementElement;

class AchievementCategoryPopup : public Behaviour {
 public:
  Text* titleText = nullptr;
  Node* listParent = nullptr;  // the elements go under it
  Node* scrollView = nullptr;  // the list's scroll view, scrolled back to the top

  void SetCategoryPopup(std::string_view category);
  void SpawnCategoryAchievements(AchievementType type);
  bool IsAchievementCompleted(const Achievement& achievement) const;
  int GetAchievementProgress(const Achievement& achievement) const;
};

class AchievementElement : public Behaviour {
 public:
  Image* backgroundImage = nullptr;
  Node* uncompletedParent = nullptr;
  Node* completedParent = nullptr;
  Text* titleText = nullptr;
  Text* rewardText = nullptr;
  Node* rewardTextNode = nullptr;  // hidden with the icon when there is no reward
  Node* rewardIcon = nullptr;      // its image takes the currency icon
  Image* progressFill = nullptr;
  // The currency icons (coin, diamond, ticket); set by the scene.
  std::function<Sprite(AchievementRewardType)> rewardSprite;
  // Or, for icons the scene draws itself, shows the reward's currency.
  std::function<void(AchievementRewardType)> showRewardType;

  void SetAchievement(std::string_view title, std::string_view reward,
                      AchievementRewardType rewardType, bool isCompleted,
                      const Achievement& achievement, int currentProgressValue);
  bool IsAchievementInProgress() const { return inProgress_; }
  bool IsAchievementCompleted() const { return completed_; }
  bool IsRewardShown() const { return rewardShown_; }

 private:
  bool completed_ = false;
  bool inProgress_ = false;
  bool rewardShown_ = true;
};

class DoubleRewardAchievementPopup : public Behaviour {
 public:
  Text* titleText = nullptr;
  Text* amountText = nullptr;
  Image* achievementImage = nullptr;
  Image* rewardTypeImage = nullptr;
  Node* watchAdsButton = nullptr;
  Animator* animator = nullptr;
  Button* popupButton = nullptr;
  // The popup's fly-to effect: (count, currency paid).
  std::function<void(int count, AchievementRewardType paid)> sendEffect;
  // Starts the rewarded video that doubles the reward (the ads feature; null: no video).
  std::function<void()> watchAd;
  // Refreshes the exchange widget after paying; the currency icons by reward type.
  std::function<void()> refreshExchange;
  std::function<Sprite(AchievementRewardType)> rewardSprite;

  std::optional<Achievement> currentAchievement;
  int rewardAmountReference = 0;
  bool canClickToCollect = true;

  void SetPopup(std::string_view title, int rewardAmount, Sprite achievementSprite,
                AchievementRewardType rewardType, const Achievement& achievement);
  void WatchAdToDoubleReward();
  // Called by the ad reward handler while this popup is shown.
  void DelayRewardSendFor2XClaim();
  void CollectReward();

  static constexpr const char* kDoubleAnimation = "2x_Coin_Animation";

 protected:
  // Shown again, the popup takes taps whatever became of the last collect: its hide acts a
  // frame late, and a tap in that frame starts a collect the hide stops half-way, which would
  // leave the button dead for good.
  void OnEnable() override;

 private:
  Routine CollectRoutine(bool doubled);
};

}  // namespace ink
