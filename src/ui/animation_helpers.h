#pragma once
// Small reusable animation components: a staggered reveal of children, a positional shake,
// constant drift, scrolling fog, particles pulled to a target, a percentage marker, a group of
// progress bars and a typewriter. Curves, targets and durations come from the screens that
// build them.

#include <string>
#include <vector>

#include "engine/behaviour.h"
#include "engine/math.h"

namespace ink {

class Node;
class Random;
struct Text;

// Hides every child, then shows them one by one, playing each one's CustomAnimation.
class ChildAnimations : public Behaviour {
 public:
  float delay = 0.1f;
  bool ifSetActive = true;
  void StartAnim();

 private:
  Routine Reveal();
};

// Jolts the node around its position for a moment.
class ShakeGo : public Behaviour {
 public:
  explicit ShakeGo(Random* random = nullptr) : random_(random) {}
  float _time = 0.2f;
  float _distance = 0.1f;
  float _delayBetweenShakes = 0;
  Vec2 _startPos{};
  float _timer = 0;
  Vec2 _randomPos{};

  void Begin();
  // The design caps the pause between jolts at the whole shake's length.
  void SetDelayBetweenShakes(float seconds);

 protected:
  void Awake() override;

 private:
  Routine Shake();
  Vec2 RandomOffset();
  Random* random_;
};

// Constant drift along the node's own axes, in canvas units per second.
class slowmove : public Behaviour {
 public:
  Vec3 dir{};

 protected:
  void OnEnable() override { SetNeedsUpdate(true); }
  void Update() override;
};

// A texture that scrolls sideways forever. The engine's images have no texture offset, so
// `rend` holds two copies of the texture side by side and they slide and wrap.
class EndlessFog : public Behaviour {
 public:
  float scrollSpeed = 0.5f;  // texture widths per second
  Node* rend = nullptr;      // null: this node
  float offset() const { return offset_; }

 protected:
  void Awake() override;
  void OnEnable() override { SetNeedsUpdate(true); }
  void Update() override;

 private:
  float offset_ = 0;
};

// Pulls the node's particles to the attractor so each arrives as its life ends.
class ParticlePath : public Behaviour {
 public:
  static constexpr size_t kMaxParticles = 1000;
  Node* _attractorTransform = nullptr;

 protected:
  void Awake() override;
  void OnEnable() override { SetNeedsUpdate(true); }
  void Update() override;

 private:
  Node* _particleSystem = nullptr;
};

// A marker placed along its parent at `rate` percent, labelled with the rate.
class divide : public Behaviour {
 public:
  float rate = 0;
  float parentWidth = 0;
  float rateWidth = 0;
  std::string titleString;
  void Divide();

 protected:
  void Awake() override { Divide(); }
};

class UILoadingBar;

// Grows a set of bars from 0 to their values together.
class ProgressAnimations : public Behaviour {
 public:
  std::vector<Node*> Bars;
  void Play();
};

// A typewriter for one text.
class TextTyper : public Behaviour {
 public:
  float typeSpeed = 0.1f;
  float startDelay = 0.5f;
  bool startOnStart = false;
  bool typing = false;
  int counter = 0;
  std::string textToType;
  Text* textComponent = nullptr;

  void StartTyping();
  void StopTyping();
  void UpdateText(const std::string& newText);
  void QuickApply(const std::string& newText);
  void QuickSkip();
  bool IsTyping() const { return typing; }
  const std::string& GetTextRef() const { return textToType; }

 protected:
  void Awake() override;

 private:
  Routine Repeat();
  void TypeStep();
  RoutineId routine_ = 0;
};

}  // namespace ink
