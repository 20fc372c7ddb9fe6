/*
 * Draws one mission's title, reward and progress, and switches between the progress view and the
 * collect button. No state is kept in the panel itself: whether it was collected is read from the
 * settings store each time, so a redraw or a restart shows the same result.
 */
#include "rewards/daily_mission_panel.h"

#include <string>

#include "core/settings_keys.h"
#include "engine/node.h"
#include "engine/widgets.h"
#include "platform/settings_store.h"

namespace ink {

void DailyMissionPanel::SetTextAlpha(Text* text, float alpha) {
  if (text) text->color.a = static_cast<uint8_t>(alpha * 255.0f + 0.5f);
}

bool DailyMissionPanel::IsCollected() const {
  return services_.settings &&
         services_.settings->GetInt(keys::CollectedDailyMissionKey(id), 0) == 1;
}

void DailyMissionPanel::SetDailyMissionPanel(std::string_view title, Sprite currency,
                                             std::string_view reward, std::string_view progress,
                                             float fillAmount) {
  if (missionTitle) missionTitle->text = std::string(title);
  if (currencyImage) currencyImage->sprite = std::move(currency);
  if (rewardTitle) rewardTitle->text = " x " + std::string(reward);
  UpdateMissionPanel(false, {}, progress, fillAmount);
  if (IsCollected()) {
    AfterCollect();
  } else {
    // A new day's mission on a panel collected yesterday: it can be collected again.
    if (AlphaGroup* group = node().alphaGroup()) group->alpha = 1.0f;
    if (collectButton) collectButton->interactable = true;
  }
}

// The action matters only when completed, the progress text and fill only when not.
void DailyMissionPanel::UpdateMissionPanel(bool completed, std::function<void()> onCollectAction,
                                           std::string_view progress, float fillAmount) {
  if (completed) {
    SetTextAlpha(missionTitle, 1.0f);
    SetTextAlpha(rewardTitle, 0.2f);
    if (progressObject) progressObject->SetActive(false);
    if (collectButtonParent) collectButtonParent->SetActive(true);
    if (collectButton) {
      // Each refresh adds a listener, so the earlier ones go first and the button holds just the
      // latest action.
      collectButton->RemoveAllListeners();
      collectButton->AddListener([this, action = std::move(onCollectAction)] {
        if (IsCollected()) return;
        // The action must run before the panel is marked: GiveReward refuses a panel whose flag is
        // already set.
        if (action) action();
        AfterCollect();
      });
    }
  } else {
    SetTextAlpha(missionTitle, 0.2f);
    SetTextAlpha(rewardTitle, 0.2f);
    if (collectButtonParent) collectButtonParent->SetActive(false);
    if (progressObject) progressObject->SetActive(true);
    if (progressText) progressText->text = std::string(progress);
    if (fillImage) fillImage->fillAmount = fillAmount < 0 ? 0 : (fillAmount > 1 ? 1 : fillAmount);
  }
  // A collected panel stays dimmed whatever the progress says.
  if (IsCollected()) AfterCollect();
}

// Can be repeated without further effect, and a tap does run it twice. It sets the flag but leaves
// Save to the caller.
void DailyMissionPanel::AfterCollect() {
  if (AlphaGroup* group = node().alphaGroup())
    group->alpha = 0.5f;
  else
    node().AddAlphaGroup().alpha = 0.5f;
  if (collectButton) collectButton->interactable = false;
  if (services_.settings) services_.settings->SetInt(keys::CollectedDailyMissionKey(id), 1);
}

}  // namespace ink
