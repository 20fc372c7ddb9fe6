#pragma once
// One row of the seven-day calendar popup: its reward icon and amount, a checkmark once the day is
// over, and the highlighted background on the day that can be collected. Only the highlighted,
// unchecked row reacts to its button.
//
// Main thread only. The scene builds the widgets and sets the pointers; any may be null.

#include <string>

#include "engine/behaviour.h"
#include "engine/math.h"
#include "engine/sprite.h"

namespace ink {

class Node;
struct Image;
struct Text;
enum class WeekRowState : int;

class WeekRowElement : public Behaviour {
 public:
  Image* weekRowImage = nullptr;
  Text* rewardText = nullptr;
  Node* completedCheckmark = nullptr;
  Image* mainImage = nullptr;
  Sprite highlightedMain;
  Sprite normalMain;
  // The tints of the two backgrounds (for sprite-less backgrounds).
  Color highlightedColor{255, 255, 255, 255};
  Color normalColor{255, 255, 255, 255};
  // The icon opacity the design gives the row.
  float iconAlpha = 1.0f;

  void SetWeekRowRewardElement(Sprite icon, int reward, WeekRowState state);
  void CollectRowLoginReward();

  bool IsHighlighted() const { return highlighted_; }
  int Reward() const;

 private:
  bool highlighted_ = false;
};

}  // namespace ink
