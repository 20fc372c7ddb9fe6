/*
 * Runs a timed full-screen countdown and reports its end through a callback. Play refuses with
 * finished(false) when it cannot start or one is already running; otherwise Run shows the screen,
 * updates text and bar through Show at each step, and hides it again. playing_ is cleared before
 * the callback, so the callback may start another video.
 */
#include "ui/ui_rewarded_video.h"

#include <cmath>

#include "engine/node.h"
#include "engine/widgets.h"

namespace ink {

UIRewardedVideo* UIRewardedVideo::Instance = nullptr;

UIRewardedVideo::UIRewardedVideo() {
  Instance = this;
}

UIRewardedVideo::~UIRewardedVideo() {
  if (Instance == this) Instance = nullptr;
}

void UIRewardedVideo::Show(int secondsLeft, float progress) {
  if (countdownText) countdownText->text = "Reward in " + std::to_string(secondsLeft) + " s";
  if (Image* img = progressFill ? progressFill->image() : nullptr)
    img->fillAmount = progress < 0 ? 0 : progress > 1 ? 1 : progress;
}

void UIRewardedVideo::Play(double seconds, std::function<void(bool)> finished) {
  if (!screen || !isActiveAndEnabled() || playing_) {
    if (finished) finished(false);
    return;
  }
  StartRoutine(Run(seconds, std::move(finished)));
}

Routine UIRewardedVideo::Run(double seconds, std::function<void(bool)> finished) {
  playing_ = true;
  screen->SetActive(true);
  // Whole seconds count down; the wait is in real time, so a paused game does not stop it.
  const int whole = static_cast<int>(std::ceil(seconds));
  double left = seconds;
  for (int s = whole; s > 0; --s) {
    Show(s, seconds > 0 ? static_cast<float>(1.0 - left / seconds) : 1.0f);
    // The first step takes the fraction: 2.5 seconds show 3 for 0.5 s, then 2 and 1 for a full
    // second each.
    const double step = left - (s - 1) > 0 ? left - (s - 1) : 0;
    co_await WaitRealSeconds(step);
    left -= step;
  }
  Show(0, 1.0f);
  screen->SetActive(false);
  playing_ = false;
  if (finished) finished(true);
}

}  // namespace ink
