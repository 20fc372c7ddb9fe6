/*
 * Draws a progress value as a fill, a marker and a percentage label. SetLoadingProgress and
 * ScoreUpdater both store the value and then call UpdateUI, which skips the parts that are not
 * wired.
 */
#include "ui/ui_loading_bar.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/node.h"

namespace ink {

void FormatPercent(float progress, char (&out)[16]) {
  // A progress of 0.125 becomes 12.5 and is shown as 13%. Values that are not finite show as 0%,
  // and the clamp keeps the longest text, -1000000000%, within the 16 characters.
  double v = static_cast<double>(progress) * 100.0;
  if (!std::isfinite(v)) v = 0;
  v = std::clamp(v, -1e9, 1e9);
  // Halves round away from zero, as the format does.
  std::snprintf(out, sizeof out, "%lld%%", static_cast<long long>(std::round(v)));
}

void UILoadingBar::SetLoadingProgress(float f) {
  progress_value = f;
  UpdateUI();
}

void UILoadingBar::UpdateUI() {
  if (image_progress_top) image_progress_top->fillAmount = progress_value;
  if (shouldUpdatePercentagePip && percentagePanel) {
    if (progress_value <= 0.003f) {
      percentagePanel->SetActive(false);
    } else {
      percentagePanel->SetActive(true);
      float fill = progress_value;
      // The marker follows the fill of its parent's image when there is one, since its anchors are
      // relative to that parent.
      if (Node* parent = percentagePanel->parent(); parent && parent->image())
        fill = parent->image()->fillAmount;
      const RectTransform& r = percentagePanel->rect();
      if (r.anchorMin.x != fill || r.anchorMax.x != fill || !(r.anchoredPosition == Vec2{})) {
        RectTransform& w = percentagePanel->EditRect();
        w.anchorMin.x = fill;
        w.anchorMax.x = fill;
        w.anchoredPosition = {0, 0};
      }
    }
  }
  if (text_progress_value) {
    char buf[16];
    FormatPercent(progress_value, buf);
    if (text_progress_value->text != buf) text_progress_value->text = buf;
  }
}

Routine UILoadingBar::ScoreUpdater(float duration) {
  // The target is copied first because the loop overwrites progress_value. With a target of 0.8
  // and a duration of 2 s, the bar stands at 0.2 after 0.5 s; a duration of zero leaves it
  // unchanged.
  const float target = progress_value;
  float elapsed = 0;
  while (elapsed < duration) {
    elapsed += time().deltaTime;
    progress_value = target * std::min(1.0f, elapsed / duration);
    UpdateUI();
    co_await NextFrame();
  }
}

}  // namespace ink
