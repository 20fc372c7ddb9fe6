#pragma once
// The face of a character on stage: plays the emotion of a line once, or runs an idle cycle of
// blinks and the odd flirty look. Runs on our own face runtime (ui/face_rig.h).
//
// The idle cycle waits on timed routines rather than counting down every frame, so between
// its steps the window loop can sleep.

#include <string>

#include "engine/behaviour.h"
#include "story/story_records.h"

namespace ink {

class Random;
class SkeletonAnimation;

class SkeletalFacePlayer : public Behaviour {
 public:
  explicit SkeletalFacePlayer(Random* random = nullptr) : random_(random) {}

  std::string angry = "angry";
  std::string flirt = "flirt";
  std::string happy = "happy";
  std::string sad = "sad";
  std::string shy = "shy";
  std::string surprised = "surprised";
  std::string blinking = "blinking";
  std::string look_left = "look_left";
  std::string look_right = "look_right";
  std::string speaking = "speaking";

  // The face's animation, state and skeleton are one object in our runtime.
  SkeletonAnimation* skeletonAnimation = nullptr;
  bool isIdle = false;
  bool switchIdleAnim = true;
  int idlesequencerepeat = 0;
  float pauseBetweenAnims = 1;

  void PlayAnimation(float talklength, CharacterEmotion e);
  void StartIdleAnimation();

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  Routine PlayNextFrame(std::string name, bool loop);
  Routine PlayEmotion(std::string name, bool holds);
  Routine IdleCycle();
  Routine Blink();
  void IdleStep();
  void StopIdle();
  float Range(float lo, float hi);
  int Range(int lo, int hi);

  Random* random_;
  RoutineId idleRoutine_ = 0;
  double idleWaitStart_ = 0;
  int emotionCount_ = 0;  // a newer line's emotion supersedes an older one still starting
};

}  // namespace ink
