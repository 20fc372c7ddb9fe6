#pragma once
// The embedded rewarded video: a full-screen screen over everything that counts down for the
// video's length, then goes away and reports that the video ran out (the reward follows).
//
// Main thread only. Lives on a node that stays active; `screen` is shown while a video runs.

#include <functional>
#include <string>

#include "engine/behaviour.h"

namespace ink {

class Node;
struct Text;

class UIRewardedVideo : public Behaviour {
 public:
  static UIRewardedVideo* Instance;
  UIRewardedVideo();
  ~UIRewardedVideo() override;

  Node* screen = nullptr;
  Text* countdownText = nullptr;
  Node* progressFill = nullptr;

  // Shows the video for `seconds` of real time, then calls finished(true); finished(false) at
  // once when it cannot run (no screen, or this behaviour is inactive).
  void Play(double seconds, std::function<void(bool)> finished);
  bool playing() const { return playing_; }

 private:
  Routine Run(double seconds, std::function<void(bool)> finished);
  void Show(int secondsLeft, float progress);
  bool playing_ = false;
};

}  // namespace ink
