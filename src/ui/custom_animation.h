#pragma once
// One progress value between 0 and 1 drives any number of properties of any number of nodes
// through keyframed curves. Screens set the progress directly (a sliding figure, a panel);
// effects play it from 0 to 1 at animationSpeed per second.
//
// Each refresh starts from the node's current values, applies the curves in order (a later
// entry for the same property wins) and writes back whole groups, so the coordinate of a group
// that no curve names keeps whatever it had.

#include <string>
#include <vector>

#include "engine/behaviour.h"
#include "engine/curve.h"
#include "engine/math.h"

namespace ink {

class Node;
struct AlphaGroup;
struct VerticalLayout;

enum class ComponentType : int {
  anchoredPositionX = 0,
  anchoredPositionY = 1,
  sizeDeltaX = 2,
  sizeDeltaY = 3,
  anchorMinX = 4,
  anchorMinY = 5,
  anchorMaxX = 6,
  anchorMaxY = 7,
  pivotX = 8,
  pivotY = 9,
  rotationX = 10,
  rotationY = 11,
  rotationZ = 12,
  scaleX = 13,
  scaleY = 14,
  scaleZ = 15,
  alpha = 16,
  vertspace = 17,
};

struct ComponentRectAnimation {
  ComponentType component = ComponentType::anchoredPositionX;
  AnimationCurve behaviour;
};

struct ObjectRectAnimation {
  Node* refObject = nullptr;
  std::vector<ComponentRectAnimation> components;
};

class CustomAnimation : public Behaviour {
 public:
  bool forceStopAnimation = false;
  bool shouldUpdateLayoutEveryFrame = false;
  bool dontupdatelayout = false;
  bool playAnimation = false;
  std::vector<ObjectRectAnimation> objects;
  float animationSpeed = 1;
  float animationProgressValue = 0;

  // Clamps to 0..1 and refreshes.
  void SetValue(float f);
  // From 0 to 1 at animationSpeed; refused while forceStopAnimation.
  void PlayAnimation();
  void RefreshAnimation();
  // Rebuilds the caches, e.g. after objects changed once the node was already awake.
  void LoadObjects();

  bool updatinglayout() const { return updatinglayout_; }
  bool isAnimationOver() const { return isAnimationOver_; }
  bool isset() const { return isset_; }

 protected:
  void Awake() override;
  void Update() override;

 private:
  // What a node has that curves can drive; null entries where it lacks one.
  struct Cache {
    Node* rect = nullptr;
    AlphaGroup* alphaGroup = nullptr;
    VerticalLayout* layout = nullptr;
    // The engine turns nodes about z only; the other two angles are kept here so curves that
    // name them read back what they wrote.
    float rotationX = 0;
    float rotationY = 0;
    float scaleZ = 1;
  };
  Routine UpdateLayoutRoutine();
  void StartLayoutRebuild();

  std::vector<Cache> caches_;
  bool updatinglayout_ = false;
  bool isAnimationOver_ = false;
  bool isset_ = false;
};

}  // namespace ink
