#include "ui/skeletal_face_player.h"

#include "engine/log.h"
#include "engine/node.h"
#include "platform/random.h"
#include "ui/face_rig.h"

namespace ink {

void SkeletalFacePlayer::Awake() {
  if (!skeletonAnimation) skeletonAnimation = node().GetBehaviour<SkeletonAnimation>();
}

void SkeletalFacePlayer::OnEnable() {
  // isIdle survives deactivation while the routine does not, so the cycle is started again here
  // with the pause that was left. A pause of 3 s interrupted after 1.2 s goes on with 1.8 s.
  if (isIdle && !idleRoutine_) {
    idleWaitStart_ = time().time;
    idleRoutine_ = StartRoutine(IdleCycle());
  }
}

void SkeletalFacePlayer::OnDisable() {
  // Deactivation stops our routines; keep what was left of the pause, as a per-frame
  // countdown would.
  if (idleRoutine_) pauseBetweenAnims -= static_cast<float>(time().time - idleWaitStart_);
  idleRoutine_ = 0;
}

float SkeletalFacePlayer::Range(float lo, float hi) {
  // Without a random source the middle is used, so 2 to 4 gives 3.
  return random_ ? random_->Range(lo, hi) : (lo + hi) * 0.5f;
}

int SkeletalFacePlayer::Range(int lo, int hi) {
  return random_ ? random_->Range(lo, hi) : lo;
}

void SkeletalFacePlayer::PlayAnimation(float /*talklength*/, CharacterEmotion e) {
  StopIdle();
  const std::string* name = nullptr;
  switch (e) {
    case CharacterEmotion::neutral:
      name = &blinking;
      break;
    case CharacterEmotion::happy:
      name = &happy;
      break;
    case CharacterEmotion::angry:
      name = &angry;
      break;
    case CharacterEmotion::surprised:
      name = &surprised;
      break;
    case CharacterEmotion::sad:
      name = &sad;
      break;
    case CharacterEmotion::flirty:
      name = &flirt;
      break;
    case CharacterEmotion::shy:
      name = &shy;
      break;
    default:
      break;
  }
  ++emotionCount_;
  if (!name) {
    if (skeletonAnimation) skeletonAnimation->SetMood("");
    StartIdleAnimation();
    return;
  }
  if (isActiveAndEnabled()) StartRoutine(PlayEmotion(*name, e != CharacterEmotion::neutral));
}

// The emotion plays from the resting face, then stays as the face's mood while it goes on
// blinking and glancing, until the next line's emotion.
Routine SkeletalFacePlayer::PlayEmotion(std::string name, bool holds) {
  const int mine = emotionCount_;
  co_await NextFrame();
  if (!skeletonAnimation || mine != emotionCount_) co_return;
  skeletonAnimation->SetMood("");
  skeletonAnimation->SetAnimation(0, name, false);
  if (!holds) co_return;
  co_await WaitSeconds(skeletonAnimation->ClipDuration(name));
  if (mine != emotionCount_) co_return;
  skeletonAnimation->SetMood(name);
  pauseBetweenAnims = Range(1.5f, 3.0f);
  StartIdleAnimation();
}

void SkeletalFacePlayer::StartIdleAnimation() {
  // The flag is set even on an inactive face, so that OnEnable can start the cycle.
  isIdle = true;
  if (!idleRoutine_ && isActiveAndEnabled()) {
    idleWaitStart_ = time().time;
    idleRoutine_ = StartRoutine(IdleCycle());
  }
}

void SkeletalFacePlayer::StopIdle() {
  isIdle = false;
  if (idleRoutine_) {
    pauseBetweenAnims -= static_cast<float>(time().time - idleWaitStart_);
    StopRoutine(idleRoutine_);
    idleRoutine_ = 0;
  }
}

Routine SkeletalFacePlayer::PlayNextFrame(std::string name, bool loop) {
  co_await NextFrame();
  if (skeletonAnimation) skeletonAnimation->SetAnimation(0, name, loop);
}

Routine SkeletalFacePlayer::IdleCycle() {
  while (isIdle) {
    // Each wait is measured from its own start, which is also what StopIdle and OnDisable subtract
    // from.
    idleWaitStart_ = time().time;
    // The countdown runs out when it falls below zero; waiting its length (or one frame when
    // it is already spent) is the same moment without a per-frame tick.
    if (pauseBetweenAnims >= 0) co_await WaitSeconds(pauseBetweenAnims);
    pauseBetweenAnims -= static_cast<float>(time().time - idleWaitStart_);
    if (pauseBetweenAnims >= 0) {
      co_await NextFrame();
      pauseBetweenAnims -= static_cast<float>(time().time - idleWaitStart_);
      continue;
    }
    IdleStep();
  }
  idleRoutine_ = 0;
}

void SkeletalFacePlayer::IdleStep() {
  bool cycleEnds = false;
  // Holding an emotion, the face only blinks and glances: a wink would break the mood.
  if (skeletonAnimation && !skeletonAnimation->MoodName().empty()) {
    if (Range(0, 4) == 3) {
      StartRoutine(PlayNextFrame(Range(0, 2) == 0 ? look_left : look_right, false));
    } else {
      StartRoutine(Blink());
    }
    pauseBetweenAnims = Range(2.0f, 4.0f);
    return;
  }
  if (!switchIdleAnim) {
    StartRoutine(PlayNextFrame(flirt, false));
    switchIdleAnim = !switchIdleAnim;
    cycleEnds = idlesequencerepeat < 0;
  } else {
    StartRoutine(Blink());
    --idlesequencerepeat;
    cycleEnds = idlesequencerepeat < 0;
  }
  if (cycleEnds) {
    switchIdleAnim = !switchIdleAnim;
    idlesequencerepeat = Range(1, 3);  // 1 or 2
  }
  pauseBetweenAnims = Range(2.0f, 4.0f);
}

Routine SkeletalFacePlayer::Blink() {
  if (skeletonAnimation) skeletonAnimation->SetAnimation(0, blinking, true);
  co_await WaitSeconds(Range(0.8f, 1.4f));
  // Setting the same animation without looping lets the blinking come to an end.
  if (skeletonAnimation) skeletonAnimation->SetAnimation(0, blinking, false);
}

}  // namespace ink
