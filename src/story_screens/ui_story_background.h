#pragma once
// The background stage: the scene picture behind the characters, wider than the screen, panned
// by the container's horizontal pivot between three stage positions. A background element moves
// the story on by itself when the pan ends; a few pictures are never panned but centred at once.

#include "engine/behaviour.h"

namespace ink {

class Node;
class CustomAnimation;
class EpisodeReader;
class UIStoryCharacter;
struct Image;

class UIStoryBackground : public Behaviour {
 public:
  static constexpr float kPanSpeed = 0.15f;  // pivot units per second of game time

  UIStoryBackground() = default;
  ~UIStoryBackground() override;
  static UIStoryBackground* Instance;

  Image* background = nullptr;
  CustomAnimation* bckganim = nullptr;
  float animationTarget = 0;
  Node* rectTransform = nullptr;
  float positionLeft = 0;
  float positionMiddle = 0.5f;
  float positionRight = 1;
  // The container's anchor moves with its pivot, so pivot 0 shows the picture's left end and
  // 1 its right end whatever the screen's width.
  bool anchorFollowsPivot = false;

  EpisodeReader* episodeReader = nullptr;
  UIStoryCharacter* character = nullptr;

  static bool IsCenteredPicture(int id);

  void SetElement(int bckgid, float targetPos);
  void MovePosition(float targetPos);
  void MoveDirectly(float targetPos);
  void LoadNextElement();
  void MoveSlithly(int) {}

  float pivotX() const;

 protected:
  void Awake() override;

 private:
  Routine MovePositionAsync(float target);
  void SetPivotX(float x);
};

}  // namespace ink
