#pragma once
// The reward popup: the daily free ticket (once per UTC day, through the modal queue), a row of the
// seven-day calendar, and the diamonds of an achievement announced by the notification banner.
// GetReward pays what the popup offers through the transaction gate.
//
// Main thread only. Days are UTC day numbers in the settings store (core/calendar_day.h). The scene
// builds the widgets and sets the pointers; any may be null.

#include <string>
#include <string_view>

#include "core/services.h"
#include "economy/currency.h"
#include "engine/behaviour.h"
#include "engine/sprite.h"

namespace ink {

struct Image;
struct Text;
struct Animator;
class sendToSprite;

class DailyRewardsManager : public Behaviour {
 public:
  static DailyRewardsManager* Instance;

  explicit DailyRewardsManager(const Services& services);
  ~DailyRewardsManager() override;

  Image* rewardIcon = nullptr;
  Text* rewardAmountText = nullptr;
  Text* rewardTitle = nullptr;
  int rewardAmount = 0;
  Currency currency = Currency::ticket;
  bool hasGotDailyReward = false;
  bool isSevenDaysRewardPopup = false;
  Animator* dailyTicketAnimator = nullptr;
  sendToSprite* sendToSpriteComponent = nullptr;

  // Queues the daily ticket unless it was taken today or a free ticket is still held. Leaves
  // the reward popup alone while it is up paying a calendar row or an achievement.
  void TryToGiveDailyReward();
  // Today's free ticket was taken (it comes again the next UTC day).
  bool DailyTicketTakenToday() const;
  void SetAchievementReward(int amount, std::string_view rewardString);
  void SetDailyRewardElements(Sprite sprite, int amount, Currency c);
  void GetReward();
  // 10 % ticket, 40 % coin, 50 % diamond.
  Currency GetDailyRewardType();
  Routine DelayHideTicket();

 private:
  // The popup pays an achievement: the story and the chapter end wait for it, as for the coin
  // popup, so paying it lets them go on.
  bool paysAchievement_ = false;
  std::string achievementName_;
  int Today() const;
  void SetTexts(std::string_view title, int amount);
  Services services_;
};

}  // namespace ink
