#pragma once
// The scene: the node tree, frame time, routines, input delivery and layout.
//
// One frame: drain the main-thread queue, deliver input, update behaviours, resume routines,
// end-of-frame routines, animators and particles, layout. Rendering is done by the caller.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/main_thread_queue.h"
#include "engine/math.h"
#include "engine/node.h"
#include "engine/scheduler.h"
#include "engine/time.h"

namespace ink {

class Behaviour;

// Text measuring for layouts that fit text; the renderer's text system provides it.
class TextMeasurer {
 public:
  virtual ~TextMeasurer() = default;
  // Height of the laid-out text at the given width, in canvas units.
  virtual float MeasureHeight(const Text& text, float width) = 0;
};

enum class Key { Backspace, Delete, Enter, Escape, Left, Right, Home, End, Tab };

class Scene {
 public:
  // canvasSize is the reference canvas (1080x1920 phone, 1536x2048 tablet).
  Scene(std::unique_ptr<FrameClock> clock, Vec2 canvasSize);
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  // The root starts inactive so a whole scene can be built and wired before any Awake runs.
  Node& root() { return *root_; }
  void Start() { root_->SetActive(true); }

  Vec2 canvasSize() const { return canvasSize_; }
  void SetCanvasSize(Vec2 size);

  const Time& time() const { return time_; }
  void SetTimeScale(float scale) { time_.timeScale = scale < 0 ? 0 : scale; }
  FrameClock& clock() { return *clock_; }
  Scheduler& scheduler() { return scheduler_; }
  MainThreadQueue& mainThread() { return mainThread_; }

  void Frame();

  // Input, in canvas coordinates; queued and delivered at the start of the next frame.
  void PointerDown(Vec2 canvasPos);
  void PointerUp(Vec2 canvasPos);
  void TypeText(std::string_view utf8);
  void PressKey(Key key);
  // The topmost node under the point that takes pointer input (button, input field, blocker),
  // respecting drawing order, inactive nodes and transparent groups. Null when none.
  Node* HitTest(Vec2 canvasPos);
  Node* focusedInput() const { return focused_; }
  void Focus(Node* inputNode);

  // Layout of every dirty subtree.
  void Layout();
  void SetTextMeasurer(TextMeasurer* measurer) { textMeasurer_ = measurer; }
  TextMeasurer* textMeasurer() const { return textMeasurer_; }

  // Active nodes in drawing order (back to front), with their effective alpha. Rebuilt only
  // when the tree changed; the vector is reused.
  struct DrawItem {
    Node* node;
    float alpha;
  };
  const std::vector<DrawItem>& DrawList();

  // Idle support: true when the next frame must come right away (animation, a routine waiting
  // on a frame or condition, pending input or posted work).
  bool WantsNextFrame();
  // Real seconds until the next timed wake-up; infinity when none.
  double SecondsUntilNextWake() const;
  // Something may have changed since the last call: a frame delivered input, ran posted work,
  // updates or routines, animated, or changed the tree. Game code only runs inside those, so
  // widget edits are covered; code outside a frame that edits widgets calls RequestRedraw.
  bool ConsumeRedraw();
  void RequestRedraw() { redraw_ = true; }

  // Called by nodes and behaviours.
  void OnTreeChanged() {
    drawListDirty_ = true;
    redraw_ = true;
  }
  void OnLayoutDirty() {
    layoutDirty_ = true;
    redraw_ = true;
  }
  void RegisterUpdate(Behaviour* b);
  void UnregisterUpdate(Behaviour* b);
  void OnNodeDestroyed(Node* node);
  // Nodes with an animator or particle effect, advanced every frame while active.
  void RegisterAnimated(Node* node);

 private:
  struct InputEvent {
    enum class Kind { Down, Up, Text, Key } kind;
    Vec2 pos;
    std::string text;
    Key key = Key::Enter;
  };
  void DeliverInput();
  void UpdateBehaviours();
  void UpdateAnimators(float dt);
  void LayoutNode(Node& node, const Rect& parentRect, const Affine& parentWorld, bool force);
  void BuildDrawList();
  float ChildLayoutHeight(Node& child, float width);
  void HandleKey(Key key);
  void HandleText(const std::string& text);

  std::unique_ptr<FrameClock> clock_;
  Time time_;
  double lastNow_ = -1;
  Scheduler scheduler_;
  MainThreadQueue mainThread_;
  Vec2 canvasSize_;
  std::unique_ptr<Node> root_;
  std::vector<Behaviour*> updateList_;
  bool updateListHasHoles_ = false;
  std::vector<InputEvent> inputEvents_;
  std::vector<InputEvent> deliveringInput_;
  Node* pressed_ = nullptr;
  Node* focused_ = nullptr;
  TextMeasurer* textMeasurer_ = nullptr;
  std::vector<DrawItem> drawList_;
  std::vector<int> drawOrders_;
  std::vector<size_t> sortScratch_;
  std::vector<DrawItem> sortedScratch_;
  std::vector<Node*> animated_;
  bool drawListDirty_ = true;
  bool layoutDirty_ = true;
  bool redraw_ = true;
  friend class Node;
};

}  // namespace ink
