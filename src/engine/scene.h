#pragma once
// The scene: the node tree, frame time, routines, input delivery and layout.
//
// One frame: drain the main-thread queue, deliver input, update behaviours, resume routines,
// animators and particles, end-of-frame routines, layout, then scroll views (and the layout
// they change). Rendering is done by the caller.

#include <cstdint>
#include <functional>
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

  // On a virtual clock a frame first waits until no work is in flight (engine/work_in_flight.h),
  // so headless runs do not depend on the machine's speed.
  void Frame();

  // Called on every click of an interactable button, before its listeners (a tap sound).
  std::function<void()> onAnyClick;

  // Input, in canvas coordinates; queued and delivered at the start of the next frame.
  // A press that moves further than the drag threshold becomes a drag of the nearest scroll view
  // under it (one that scrolls in the direction moved, else the nearest) and then clicks
  // nothing on release. Without a scroll view the press stays a press.
  void PointerDown(Vec2 canvasPos);
  void PointerMove(Vec2 canvasPos);
  void PointerUp(Vec2 canvasPos);
  // Mouse wheel over canvasPos, in notches: y > 0 away from the user (towards the top of the
  // content), x > 0 to the right. Moves the scroll view under the point, within its edges.
  void Wheel(Vec2 canvasPos, Vec2 notches);
  float dragThreshold() const { return dragThreshold_; }
  void SetDragThreshold(float canvasUnits) { dragThreshold_ = canvasUnits > 0 ? canvasUnits : 0; }
  // The scroll view being dragged, if any.
  Node* draggedScroll() const { return dragNode_; }
  void TypeText(std::string_view utf8);
  void PressKey(Key key);
  // The topmost node under the point that takes pointer input (button, input field, blocker,
  // scroll view), respecting drawing order, inactive nodes, transparent groups and masks. Null
  // when none.
  Node* HitTest(Vec2 canvasPos);
  Node* focusedInput() const { return focused_; }
  // Keys and typed text that no focused input field takes, for game shortcuts (Space and digits
  // arrive as text). Called while input is delivered, at the start of a frame.
  std::function<void(Key)> onUnhandledKey;
  std::function<void(std::string_view)> onUnhandledText;
  // Every press, key, typed text or wheel turn, whatever takes it (the player is here).
  std::function<void()> onInputActivity;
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
    const Node* clip = nullptr;  // nearest ancestor with a Mask, if any
  };
  const std::vector<DrawItem>& DrawList();
  // The canvas rectangle that a node under `mask` is clipped to: the intersection of that mask's
  // bounds with those of every mask above it (as last laid out).
  static Rect MaskClip(const Node& mask);

  // Idle support: true when the next frame must come right away (animation, a routine waiting
  // for a frame, a signal that fired, a waiting condition with a change it has not looked at,
  // pending input or posted work). A routine waiting on a condition or a signal alone lets the
  // loop sleep.
  bool WantsNextFrame();
  // Real seconds until the next timed wake-up; infinity when none.
  double SecondsUntilNextWake() const;
  // Something may have changed since the last call: a frame delivered input, ran posted work,
  // updates or routines, animated, or changed the tree. Game code only runs inside those, so
  // widget edits are covered; code outside a frame that edits widgets calls RequestRedraw.
  bool ConsumeRedraw();
  // The same question without taking the answer away (for observers of the frame loop).
  bool redrawPending() const { return redraw_; }
  void RequestRedraw() { Changed(); }
  // Code outside a frame changed state that routines may wait on (a test setting a flag): the
  // next frame looks at waiting conditions again, and redraws.
  void NotifyChanged() { Changed(); }

  // Called by nodes and behaviours.
  void OnTreeChanged() {
    drawListDirty_ = true;
    Changed();
  }
  void OnLayoutDirty() {
    layoutDirty_ = true;
    Changed();
  }
  void RegisterUpdate(Behaviour* b);
  void UnregisterUpdate(Behaviour* b);
  void OnNodeDestroyed(Node* node);
  // Nodes with an animator or particle effect, advanced every frame while active.
  void RegisterAnimated(Node* node);
  void RegisterScroll(Node* node);

 private:
  // Marks code that may run game callbacks or walks the tree; nodes destroyed inside are freed
  // when the outermost scope ends.
  struct BusyScope {
    Scene& scene;
    explicit BusyScope(Scene& s) : scene(s) { ++scene.busy_; }
    ~BusyScope() {
      if (--scene.busy_ == 0 && !scene.graveyard_.empty()) scene.FreeBuried();
    }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;
  };
  void Bury(std::unique_ptr<Node> node) { graveyard_.push_back(std::move(node)); }
  // Anything that may be seen or waited on changed: redraw, and let waiting conditions look.
  void Changed() {
    redraw_ = true;
    scheduler_.NoteChange();
  }
  void FreeBuried();
  void RunFrameSteps();

  struct InputEvent {
    enum class Kind { Down, Move, Up, Wheel, Text, Key } kind;
    Vec2 pos;
    std::string text;
    Key key = Key::Enter;
    Vec2 delta{};
  };
  void DeliverInput();
  void UpdateBehaviours();
  void UpdateAnimators(float dt);
  void LayoutNode(Node& node, const Rect& parentRect, const Affine& parentWorld, bool force);
  void BuildDrawList();
  float ChildLayoutHeight(Node& child, float width);
  void HandleKey(Key key);
  void HandleText(const std::string& text);
  // Scroll views.
  struct ScrollGeometry {
    Rect view;     // in the content's parent space
    Rect content;  // same space, grown to the viewport where smaller
    Affine canvasToSpace;
  };
  static bool MeasureScroll(Node& node, const ScrollRect& s, ScrollGeometry& g);
  static Vec2 ScrollOffset(const ScrollRect& s, const ScrollGeometry& g, Vec2 delta);
  static Vec2 NormalizedOf(const ScrollGeometry& g, Vec2 delta);
  Node* ScrollFor(Node* from, Vec2 direction) const;
  void PointerMoved(Vec2 p);
  void BeginDrag(Node& scrollNode, Vec2 p);
  void DragTo(Vec2 p);
  void EndDrag();
  void ApplyWheel(Vec2 p, Vec2 notches);
  void UpdateScrolls(float dt);
  bool ScrollsMoving() const;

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
  bool pointerDown_ = false;
  bool pressIsDrag_ = false;
  Vec2 pressPos_{};
  Node* dragNode_ = nullptr;
  float dragThreshold_ = 24;
  std::vector<Node*> scrolls_;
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
  int busy_ = 0;
  std::vector<std::unique_ptr<Node>> graveyard_;
  Node* focusWanted_ = nullptr;  // the field a Focus call is about to focus
  Node* clickTarget_ = nullptr;  // the button a release is about to click
  friend class Node;
};

}  // namespace ink
