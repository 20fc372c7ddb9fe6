/*
 * Shows a background picture, pans to one of three stage positions and then asks the reader for
 * the next story element. SetElement swaps the sprite, passes it to the character stage for its
 * light, and chooses between MoveDirectly, which centres at once, and MovePosition, which starts a
 * pan lasting several frames. Targets are codes and not pivots: 1 is left, 2 middle, 3 right. Both
 * paths hide the character first and finish in LoadNextElement, which needs a reader to go on.
 */
#include "story_screens/ui_story_background.h"

#include <string>

#include "engine/log.h"
#include "engine/node.h"
#include "story/episode_reader.h"
#include "story_screens/ui_story_character.h"

namespace ink {

UIStoryBackground* UIStoryBackground::Instance = nullptr;

UIStoryBackground::~UIStoryBackground() {
  // A newer stage may have taken over Instance by now; the comparison leaves that one in place.
  if (Instance == this) Instance = nullptr;
}

void UIStoryBackground::Awake() {
  Instance = this;
  if (!episodeReader) episodeReader = EpisodeReader::Instance;
  if (!character) character = UIStoryCharacter::Instance;
}

bool UIStoryBackground::IsCenteredPicture(int id) {
  switch (id) {
    case 60001:
    case 60003:
    case 60004:
    case 60006:
    case 60013:
    case 60031:
      return true;
    default:
      return false;
  }
}

float UIStoryBackground::pivotX() const {
  return rectTransform ? rectTransform->rect().pivot.x : 0.5f;
}

void UIStoryBackground::SetPivotX(float x) {
  if (!rectTransform || rectTransform->rect().pivot.x == x) return;
  RectTransform& r = rectTransform->EditRect();
  r.pivot.x = x;
  // Both horizontal anchors get the same value, so the container keeps no stretch across its
  // parent's width.
  if (anchorFollowsPivot) r.anchorMin.x = r.anchorMax.x = x;
}

void UIStoryBackground::SetElement(int bckgid, float targetPos) {
  Log("Setting Background to " + std::to_string(bckgid));
  EpisodeReader* reader = episodeReader ? episodeReader : EpisodeReader::Instance;
  if (background) {
    // A background is some sixteen megabytes decoded: let the old one go before the new one
    // is decoded rather than hold both.
    background->sprite = nullptr;
    background->sprite = reader ? reader->GetSprite(bckgid) : nullptr;
    if (UIStoryCharacter* stage = reader ? reader->uistorycharacter : UIStoryCharacter::Instance)
      stage->SetSceneLight(background->sprite);
  }
  animationTarget = targetPos;
  float target = targetPos;
  if (reader) {
    const bool firstBook = reader->CurrentStoryId && *reader->CurrentStoryId == "Velmora";
    const int previous = firstBook ? reader->currentBCKGVlm : reader->currentBCKGZql;
    const bool wasCentred = firstBook
                                ? (previous == 60003 || previous == 60001 || previous == 60004 ||
                                   previous == 60013 || previous == 60006)
                                : previous == 60031;
    if (wasCentred) {
      // After a centred picture the pan starts from the middle and the requested target is
      // replaced by 2. With the pivot at 0.5 the pan loop then runs for a single frame, so asking
      // for 3 here gives no visible movement.
      SetPivotX(positionMiddle);
      target = 2;
    }
  }
  if (IsCenteredPicture(bckgid))
    MoveDirectly(target);
  else
    MovePosition(target);
}

void UIStoryBackground::MoveDirectly(float) {
  if (UIStoryCharacter* c = character ? character : UIStoryCharacter::Instance)
    c->ShowCharacter(false);
  SetPivotX(positionMiddle);
  LoadNextElement();
}

void UIStoryBackground::MovePosition(float targetPos) {
  if (UIStoryCharacter* c = character ? character : UIStoryCharacter::Instance)
    c->ShowCharacter(false);
  animationTarget = targetPos;
  if (isActiveAndEnabled()) {
    StartRoutine(MovePositionAsync(targetPos));
    return;
  }
  // No routine can pan an inactive stage: put it where the pan ends and go on.
  LogWarning("background: a pan was asked for while the stage is inactive");
  if (targetPos == 1)
    SetPivotX(positionLeft);
  else if (targetPos == 3)
    SetPivotX(positionRight);
  else if (targetPos == 2)
    SetPivotX(positionMiddle);
  LoadNextElement();
}

Routine UIStoryBackground::MovePositionAsync(float target) {
  if (UIStoryCharacter* c = character ? character : UIStoryCharacter::Instance)
    c->ForceShowCharacter(false);
  float f = pivotX();
  if (target == 1) {
    // The pivot is written before the wait and the test comes before the write, so an overshooting
    // step is never shown. The pan may stop up to one step short of its end. From 0.5 to 0 at 0.15
    // per second it takes about 3.3 seconds.
    while (f >= positionLeft) {
      SetPivotX(f);
      co_await NextFrame();
      f -= kPanSpeed * time().deltaTime;
    }
  } else if (target == 2) {
    if (pivotX() > 0.5f) {
      while (f >= positionMiddle) {
        SetPivotX(f);
        co_await NextFrame();
        f -= kPanSpeed * time().deltaTime;
      }
    } else {
      while (f <= positionMiddle) {
        SetPivotX(f);
        co_await NextFrame();
        f += kPanSpeed * time().deltaTime;
      }
    }
  } else if (target == 3) {
    while (f <= positionRight) {
      SetPivotX(f);
      co_await NextFrame();
      f += kPanSpeed * time().deltaTime;
    }
  }
  // Reached at once, without waiting a frame, when the target is not 1, 2 or 3 or the pivot is
  // already past the end.
  LoadNextElement();
}

void UIStoryBackground::LoadNextElement() {
  EpisodeReader* reader = episodeReader ? episodeReader : EpisodeReader::Instance;
  if (!reader) {
    LogError("background: no reader to continue");
    return;
  }
  // An inactive stage can't run the routine itself, so the reader is asked to start it.
  if (isActiveAndEnabled())
    StartRoutine(reader->ReturnValue(0, false));
  else
    reader->StartReturnValue(0, false);
}

}  // namespace ink
