/*
 * Draws one calendar row and passes its reward on to the reward popup when collected. The amount
 * is not kept in a field: CollectRowLoginReward reads it back from the label that
 * SetWeekRowRewardElement wrote, so that text must stay a bare number.
 */
#include "rewards/week_row_element.h"

#include <charconv>

#include "core/game_manager.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/widgets.h"
#include "rewards/daily_rewards_manager.h"
#include "rewards/week_login_manager.h"
#include "ui/ui_manager.h"

namespace ink {

void WeekRowElement::SetWeekRowRewardElement(Sprite icon, int reward, WeekRowState state) {
  if (weekRowImage) weekRowImage->sprite = icon;
  if (rewardText) rewardText->text = std::to_string(reward);
  highlighted_ = state == WeekRowState::Active;
  if (mainImage) {
    mainImage->sprite = highlighted_ ? highlightedMain : normalMain;
    mainImage->color = highlighted_ ? highlightedColor : normalColor;
  }
  if (completedCheckmark) completedCheckmark->SetActive(state == WeekRowState::Over);
  if (weekRowImage) {
    // A finished row is dimmed to 0.3, which rounds to 77 of 255. iconAlpha must stay within 0 to
    // 1 to fit the byte.
    const float a = state == WeekRowState::Over ? 0.3f : iconAlpha;
    weekRowImage->color.a = static_cast<uint8_t>(a * 255.0f + 0.5f);
  }
}

int WeekRowElement::Reward() const {
  if (!rewardText) return 0;
  int v = 0;
  const std::string& s = rewardText->text;
  const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  // The whole label must parse: "12" gives 12, while "+12", "12x" and an empty label give 0.
  if (r.ec != std::errc() || r.ptr != s.data() + s.size()) {
    LogError("WeekRowElement: the row's reward '" + s + "' is not a number");
    return 0;
  }
  return v;
}

void WeekRowElement::CollectRowLoginReward() {
  if ((completedCheckmark && completedCheckmark->activeSelf()) || !highlighted_) return;
  GameManager* gm = GameManager::Instance;
  if (gm && gm->userInterfaceManager) {
    gm->userInterfaceManager->HideScreen(Screens::SevenDaysLoginAwardPopup, 0);
    gm->userInterfaceManager->ShowScreen(Screens::DailyTicketPopup, 0);
  }
  // An amount of 5 is offered as diamonds and 6 as coins; the 0 of an unreadable label counts as
  // diamonds.
  const int amount = Reward();
  // Small rows are diamonds, the rest coins, whatever icon the row shows.
  const Currency currency = amount < 6 ? Currency::diamond : Currency::coin;
  if (DailyRewardsManager::Instance)
    DailyRewardsManager::Instance->SetDailyRewardElements(
        weekRowImage ? weekRowImage->sprite : Sprite{}, amount, currency);
  else
    LogError("WeekRowElement: no DailyRewardsManager to pay the row");
}

}  // namespace ink
