#pragma once
// One daily-mission panel of the rewards screen: in progress -> completed (collect button shown)
// -> collected (dimmed, button inactive). The collected state lives in the settings store under
// "CollectedDailyMission_ACH" + the panel's id until the next day's missions are drawn.
//
// Main thread only. The scene builds the widgets and sets the pointers.

#include <functional>
#include <string_view>

#include "core/services.h"
#include "economy/currency.h"
#include "engine/behaviour.h"
#include "engine/sprite.h"

namespace ink {

class Node;
struct Text;
struct Image;
struct Button;

class DailyMissionPanel : public Behaviour {
 public:
  DailyMissionPanel(const Services& services, int id) : id(id), services_(services) {}

  int id = 0;
  Text* missionTitle = nullptr;
  Image* currencyImage = nullptr;
  Text* rewardTitle = nullptr;
  Button* collectButton = nullptr;
  Node* collectButtonParent = nullptr;
  Image* fillImage = nullptr;
  Text* progressText = nullptr;
  Node* progressObject = nullptr;
  // Shows the reward's currency where the icon is drawn rather than an image (the scene's look).
  std::function<void(Currency)> showRewardCurrency;

  void SetDailyMissionPanel(std::string_view title, Sprite currency, std::string_view reward,
                            std::string_view progress, float fillAmount);
  void UpdateMissionPanel(bool completed, std::function<void()> onCollectAction,
                          std::string_view progress, float fillAmount);
  void AfterCollect();
  bool IsCollected() const;

 private:
  void SetTextAlpha(Text* text, float alpha);
  Services services_;
};

}  // namespace ink
