#pragma once
// Widgets are plain data hanging off a Node; the scene, input and renderers read them.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/math.h"
#include "engine/signal.h"
#include "engine/sprite.h"

namespace ink {

class Node;

enum class FillMethod { None, Horizontal, Vertical, Radial360 };
enum class FillOrigin { Start, End };

struct Image {
  Sprite sprite;  // null: a plain rectangle in `color`
  Color color{255, 255, 255, 255};
  FillMethod fillMethod = FillMethod::None;
  FillOrigin fillOrigin = FillOrigin::Start;
  float fillAmount = 1.0f;  // 0..1, used when fillMethod != None
  bool preserveAspect = false;
  float cornerRadius = 0;  // rounded panel look for sprite-less images
};

enum class TextAlign {
  TopLeft,
  Top,
  TopRight,
  Left,
  Center,
  Right,
  BottomLeft,
  Bottom,
  BottomRight
};

// Rich text: `<color=red>`, `<color=#RRGGBB[AA]>`, `<b>`, `<i>`, `<size=N>` and their closing tags.
struct Text {
  std::string text;
  Color color{255, 255, 255, 255};
  float fontSize = 40;
  bool bold = false;
  bool italic = false;
  TextAlign align = TextAlign::TopLeft;
  bool wrap = true;
  bool richText = true;
  float lineSpacing = 1.0f;
  std::string font;  // style-kit font role: "" regular, "display", "mono"
};

struct Button {
  bool interactable = true;
  std::vector<std::function<void()>> onClick;
  // Fired on every click, just before the listeners: `co_await WaitFor(button.clicked)` resumes
  // in the frame of the click.
  Signal clicked;
  Color normalTint{255, 255, 255, 255};
  Color pressedTint{210, 210, 210, 255};
  Color disabledTint{160, 160, 160, 200};
  bool pressed = false;  // pointer is down on it (for the pressed look)
  void AddListener(std::function<void()> fn) { onClick.push_back(std::move(fn)); }
  void RemoveAllListeners() { onClick.clear(); }
};

struct InputField {
  std::string text;
  std::string placeholder;
  int characterLimit = 0;  // 0: unlimited (counted in UTF-8 code points)
  bool interactable = true;
  bool focused = false;
  bool caretVisible = true;  // a blinking caret turns this on and off between frames
  std::function<void(const std::string&)> onValueChanged;
  std::function<void(const std::string&)> onEndEdit;
  // Enter in the field: after the edit ends, as the form's confirm button would.
  std::function<void()> onSubmit;
  Color textColor{20, 20, 20, 255};
  Color placeholderColor{120, 120, 120, 255};
  float fontSize = 40;
};

// Multiplies the alpha of the node and everything under it. A group at alpha 0, or with
// blocksRaycasts off, takes no pointer input.
struct AlphaGroup {
  float alpha = 1.0f;
  bool interactable = true;
  bool blocksRaycasts = true;
};

// Stacks active children top to bottom, each at its own height, stretched to the width.
struct VerticalLayout {
  float spacing = 0;
  float paddingTop = 0, paddingBottom = 0, paddingLeft = 0, paddingRight = 0;
  bool controlChildWidth = true;
  bool fitHeightToContent = false;  // grow the node itself to its children
};

// Per-child override for layouts.
struct LayoutElement {
  float preferredHeight = -1;  // <0: use the child's own height
  bool fitTextHeight = false;  // take the height of the node's text at the laid-out width
  float minHeight = 0;
  bool ignoreLayout = false;
};

// Named states with timed property tracks, moved between by triggers and bools.
struct AnimatorClip {
  float duration = 0.25f;
  bool loop = false;
  // Tracks are optional; an empty track leaves the property alone.
  std::vector<std::pair<float, float>> alpha;  // (time, alpha) applied to the node's AlphaGroup
  std::vector<std::pair<float, Vec2>> scale;   // (time, scale)
  std::vector<std::pair<float, Vec2>> offset;  // (time, anchored offset added to the rest pose)
  std::string next;  // state to enter when a non-looping clip ends ("" stays)
};

struct AnimatorTransition {
  std::string from;  // "" or "*" means any state
  std::string to;
  std::string trigger;   // fires on this trigger, or
  std::string boolName;  // when this bool equals boolValue
  bool boolValue = true;
};

struct Animator {
  std::map<std::string, AnimatorClip> states;
  std::vector<AnimatorTransition> transitions;
  std::string defaultState;
  std::string currentState;
  float stateTime = 0;
  std::map<std::string, bool> bools;
  std::vector<std::string> pendingTriggers;
  bool playing = false;
  Vec2 restOffset{};  // anchored position captured when a clip with an offset track starts
  bool restCaptured = false;

  void SetTrigger(const std::string& name) { pendingTriggers.push_back(name); }
  void ResetTrigger(const std::string& name) { std::erase(pendingTriggers, name); }
  void SetBool(const std::string& name, bool value) { bools[name] = value; }
  bool GetBool(const std::string& name) const {
    auto it = bools.find(name);
    return it != bools.end() && it->second;
  }
  void Play(const std::string& state) {
    currentState = state;
    stateTime = 0;
    playing = true;
  }
};

struct Particle {
  Vec2 position;
  Vec2 velocity;
  float life = 0;
  float maxLife = 1;
  float size = 10;
  Color color;
};

struct ParticleEffect {
  float emissionRate = 30;  // per second
  float duration = 1.0f;
  bool loop = false;
  float lifetime = 1.0f;
  float speed = 300;
  float startSize = 16;
  Color color{255, 230, 140, 255};
  Sprite sprite;
  bool playOnActivate = false;
  // runtime
  bool playing = false;
  float elapsed = 0;
  float emitAccumulator = 0;
  uint32_t seed = 1;
  std::vector<Particle> particles;

  void Play() {
    playing = true;
    elapsed = 0;
    emitAccumulator = 0;
  }
  void Stop() { playing = false; }
};

// A node with a layer (override on) and everything under it draw in that order bucket, above
// lower orders regardless of tree position. Input follows the same order.
struct DrawLayer {
  int order = 0;
  bool overrideSorting = true;
};

// Swallows pointer input over its rectangle so nothing underneath reacts.
struct InputBlocker {};

// Clips the node's children (not the node itself) to its axis-aligned canvas bounds, for
// drawing and for pointer input. Masks inside masks clip to the intersection.
struct Mask {
  bool showGraphic = true;  // false: the mask node's own image and text are not drawn
};

enum class ScrollMovement {
  Unrestricted,  // content may move anywhere
  Elastic,       // may be pulled past its edges and springs back
  Clamped,       // stops at its edges
};

// A scroll view: dragging, the mouse wheel and inertia move `content`'s anchored position so that
// the content (larger than the viewport) keeps covering the viewport. The viewport is the scroll
// view's own node unless `viewport` is set. Content must not be rotated against the viewport.
// The scroll view takes pointer input over its rectangle, so give it a Mask to hide what lies
// outside.
struct ScrollRect {
  Node* content = nullptr;   // cleared when that node is destroyed
  Node* viewport = nullptr;  // null: the scroll view's node
  bool vertical = true;
  bool horizontal = false;
  ScrollMovement movement = ScrollMovement::Elastic;
  float elasticity = 0.1f;  // seconds a spring-back roughly takes
  bool inertia = true;
  float decelerationRate = 0.135f;  // share of the speed kept after one second of coasting
  float wheelStep = 120;            // canvas units per wheel notch
  // Where the view is: x 0 = left edge .. 1 = right edge; y 1 = top .. 0 = bottom. An axis where
  // the content is not larger than the viewport reads x 0 / y 1. Refreshed every frame; write it
  // (or call SetNormalizedPosition) to jump there at the next frame, after layout, so a list just
  // filled can be shown from its end. Values are clamped to 0..1; NaN is ignored.
  Vec2 normalizedPosition{0, 1};
  // Speed of the content in its parent's units per second; set to zero to stop a fling.
  Vec2 velocity{};
  std::function<void(Vec2)> onValueChanged;  // normalized position, after it moved

  void SetNormalizedPosition(Vec2 p) {
    normalizedPosition = p;
    jumpRequested_ = true;
  }
  bool dragging() const { return dragging_; }
  // Moving, coasting or springing back; the scene asks for frames until it settles.
  bool moving() const { return dragging_ || !settled_; }

 private:
  friend class Scene;
  bool jumpRequested_ = false;
  bool dragging_ = false;
  bool settled_ = true;
  Vec2 reportedNormalized_{0, 1};
  Vec2 prevPosition_{};
  Vec2 dragStartContent_{};
  Vec2 dragStartPointer_{};  // in content-parent units
};

// An orthographic view of the node's subtree: half the visible height in world units. At
// referenceSize the subtree shows at its laid-out size; a smaller size zooms in around the
// node's centre, a larger one zooms out.
struct Camera {
  float orthographicSize = 5;
  float referenceSize = 5;
  float appliedSize = -1;  // what the last layout used
};

}  // namespace ink
