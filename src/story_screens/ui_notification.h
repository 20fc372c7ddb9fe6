#pragma once
// The notification banner: slides in a short message, with an optional coin reward that flies
// to the coin counter and is credited about two seconds after the banner appears. Achievement
// notices become their reward popups instead (the double-reward popup for coins, the
// daily-ticket popup for diamonds and tickets). The same object shows the character creator's
// small pop messages ("Body Selected").
//
// Each notice runs its own routine: a second notice re-triggers the banner and both credit
// their own reward. While a tutorial panel is up the reward step waits behind it.

#include <functional>
#include <string>

#include "core/services.h"
#include "engine/behaviour.h"
#include "engine/sprite.h"
#include "rewards/daily_missions_manager.h"
#include "rewards/game_data_records.h"

namespace ink {

class Node;
class UIManager;
class CurrencyManagement;
class moveSprite;
struct Animator;

// What the double-reward popup of an achievement is filled with.
struct DoubleRewardRequest {
  std::string title;
  int rewardAmount = 0;
  Sprite rewardIcon;
  Sprite currencyIcon;
  Achievement achievement;
};

class UINotification : public Behaviour {
 public:
  static UINotification* Instance;
  static constexpr double kBannerSeconds = 3.5;  // banner in, hold and out

  explicit UINotification(const Services& services);
  ~UINotification() override;

  Animator* notificationAnimator = nullptr;
  Node* notificationTitle = nullptr;
  Node* notificationDescription = nullptr;
  Node* rewardParent = nullptr;
  Node* notificationRewardIcon = nullptr;  // image
  Node* notificationRewardValue = nullptr;
  moveSprite* moveSpriteComponent = nullptr;
  Node* popMessage = nullptr;
  Node* popContent = nullptr;
  AchievementRewardType notificationCurrency = AchievementRewardType::Coin;
  bool isCurrentlyShowingPopup = false;
  Achievement currentAchievement;
  bool isAchievementPopup = false;
  bool isDeviceTablet = false;
  Sprite informationIcon;

  UIManager* uiManager = nullptr;
  CurrencyManagement* currency = nullptr;
  // The reward popups belong to the achievement and daily-reward features; the scene wires them.
  std::function<void(int amount, const std::string& name)> setAchievementReward;
  std::function<void(const DoubleRewardRequest&)> fillDoubleRewardPopup;

  // `alreadyPaid`: the caller has credited the coins (with the grant's id), so the notice only
  // shows them.
  void PushNotification(const std::string& title, const std::string& subtitle,
                        AchievementRewardType rewardCurrency, int rewardAmount, Sprite sprite,
                        const Achievement& achievement, bool isAchievementPopup,
                        bool alreadyPaid = false);
  void PushNotification(const std::string& title, const std::string& subtitle,
                        const DailyMission& dailyMission, int rewardAmount,
                        bool isAchievementPopup);
  void PushPopMessage(const std::string& title);
  Sprite GetRewardCurrencyIcon(AchievementRewardType rewardCurrency) const;

  // Notices whose routine has not finished yet.
  int running() const { return running_; }

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  Routine PlayAnimationNotification(int rewardamount, bool alreadyPaid = false);
  Routine DeactivatePopup();
  void ShowBanner();
  UIManager* Ui() const;

  Services services_;
  int running_ = 0;
  double bannerUntil_ = 0;
  int pops_ = 0;
};

}  // namespace ink
