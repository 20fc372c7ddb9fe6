// Scroll views: drags, the wheel, inertia and the elastic edge. Everything is worked out in the
// space of the content's parent, where moving the content by d is adding d to its anchored
// position.

#include <algorithm>
#include <cmath>

#include "engine/scene.h"

namespace ink {
namespace {

// Below this the content counts as at its edge and a speed as stopped.
constexpr float kEdgeEpsilon = 0.01f;
constexpr float kStopSpeed = 1.0f;       // units per second
constexpr float kSpringSnap = 0.5f;      // units from the edge where a spring-back ends
constexpr float kVelocityBlend = 10.0f;  // how fast the drag speed follows the finger, per second

bool Finite(Vec2 v) {
  return std::isfinite(v.x) && std::isfinite(v.y);
}

// Takes the box around all four transformed corners, since rotation or a negative scale can make
// any of them the smallest or largest. For rotated content the box is larger than the content
// itself.
Rect BoundsIn(const Affine& toSpace, const Affine& world, const Rect& r) {
  const Vec2 corners[4] = {{r.x, r.y}, {r.x + r.w, r.y}, {r.x, r.y + r.h}, {r.x + r.w, r.y + r.h}};
  Vec2 lo = toSpace.Apply(world.Apply(corners[0]));
  Vec2 hi = lo;
  for (const Vec2& c : corners) {
    const Vec2 p = toSpace.Apply(world.Apply(c));
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
  }
  return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

// How far to move the content back towards its edge along one axis.
float AxisOffset(float contentMin, float contentSize, float viewMin, float viewSize) {
  // The result is what must be added to the content's position. With a view from 0 to 100, content
  // starting at 30 gives -30, and content from -120 to 80 gives 20. MeasureScroll makes the
  // content at least as large as the view, so there is no gap on both sides at once.
  if (contentMin > viewMin + kEdgeEpsilon) return viewMin - contentMin;
  const float contentMax = contentMin + contentSize;
  if (contentMax < viewMin + viewSize - kEdgeEpsilon) return viewMin + viewSize - contentMax;
  return 0;
}

// A pull past the edge moves the content less and less the further it goes.
float RubberDelta(float overStretch, float viewSize) {
  if (viewSize <= 0) return 0;
  // The result grows towards viewSize without reaching it: a pull of 100 in a view of 400 gives f
  // of about 0.12 and moves the content about 48.
  const float f = 1.0f - 1.0f / (std::fabs(overStretch) * 0.55f / viewSize + 1.0f);
  return std::copysign(f * viewSize, overStretch);
}

// Critically damped spring towards target (the same curve as the usual SmoothDamp).
float SmoothDamp(float current, float target, float& speed, float smoothTime, float dt) {
  smoothTime = std::max(0.0001f, smoothTime);
  const float omega = 2.0f / smoothTime;
  const float x = omega * dt;
  // Approximates exp(-x) with a polynomial. It stays between 0 and 1 for any positive step, so a
  // long frame does not make the spring blow up.
  const float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  const float change = current - target;
  const float temp = (speed + omega * change) * dt;
  speed = (speed - omega * temp) * e;
  float out = target + (change + temp) * e;
  if ((target - current > 0) == (out > target)) {  // overshot
    out = target;
    speed = 0;
  }
  return out;
}

float Clamp01(float v) {
  return v < 0 ? 0 : (v > 1 ? 1 : v);
}

// Leaves out the translation, because a wheel step is a distance and not a point.
Vec2 LinearPart(const Affine& m, Vec2 d) {
  return {m.a * d.x + m.c * d.y, m.b * d.x + m.d * d.y};
}

}  // namespace

// A node is listed once however often it registers; a second entry would advance its inertia twice
// per update.
void Scene::RegisterScroll(Node* node) {
  if (std::find(scrolls_.begin(), scrolls_.end(), node) == scrolls_.end()) scrolls_.push_back(node);
}

// Fills g in the space of the content's parent. On false, g may be only partly written and must
// not be used; that happens without active, parented content, with a transform that cannot be
// inverted, or with sizes that are not finite.
bool Scene::MeasureScroll(Node& node, const ScrollRect& s, ScrollGeometry& g) {
  Node* content = s.content;
  if (!content || !content->parent() || !content->activeInHierarchy()) return false;
  Node* view = s.viewport ? s.viewport : &node;
  if (!content->parent()->worldTransform().Invert(g.canvasToSpace)) return false;
  g.view = BoundsIn(g.canvasToSpace, view->worldTransform(), view->localRect());
  g.content = BoundsIn(g.canvasToSpace, content->worldTransform(), content->localRect());
  const Vec2 checks[] = {{g.view.x, g.view.y},
                         {g.view.w, g.view.h},
                         {g.content.x, g.content.y},
                         {g.content.w, g.content.h}};
  for (const Vec2& v : checks)
    if (!Finite(v)) return false;
  // Content smaller than the view behaves as if grown to it around its pivot: a list with its
  // pivot at the top stays at the top.
  const Vec2 pivot = content->rect().pivot;
  // With a view 100 wide and content 40 wide at x 30, a pivot of 0.5 moves the start to 0 and the
  // width to 100. Both ranges are then at least zero.
  if (g.content.w < g.view.w) {
    g.content.x -= (g.view.w - g.content.w) * Clamp01(pivot.x);
    g.content.w = g.view.w;
  }
  if (g.content.h < g.view.h) {
    g.content.y -= (g.view.h - g.content.h) * Clamp01(pivot.y);
    g.content.h = g.view.h;
  }
  return true;
}

// Gives the correction needed after the content has moved by delta from where g was measured. Axes
// that do not scroll get 0.
Vec2 Scene::ScrollOffset(const ScrollRect& s, const ScrollGeometry& g, Vec2 delta) {
  if (s.movement == ScrollMovement::Unrestricted) return {};
  Vec2 off;
  if (s.horizontal) off.x = AxisOffset(g.content.x + delta.x, g.content.w, g.view.x, g.view.w);
  if (s.vertical) off.y = AxisOffset(g.content.y + delta.y, g.content.h, g.view.y, g.view.h);
  return off;
}

// x runs from 0 at the left to 1 at the right, y from 1 at the top to 0 at the bottom. With a view
// of 100 at 0 and content of 300 at -50, the range is 200, so x is 0.25, or y is 0.75. An axis
// without range keeps the starting 0 or 1.
Vec2 Scene::NormalizedOf(const ScrollGeometry& g, Vec2 delta) {
  Vec2 n{0, 1};
  const float rangeX = g.content.w - g.view.w;
  const float rangeY = g.content.h - g.view.h;
  if (rangeX > kEdgeEpsilon) n.x = Clamp01((g.view.x - g.content.x - delta.x) / rangeX);
  if (rangeY > kEdgeEpsilon) n.y = 1.0f - Clamp01((g.view.y - g.content.y - delta.y) / rangeY);
  return n;
}

// Prefers the closest ancestor that scrolls along the main direction, so a vertical drag over a
// horizontal strip reaches the list around it. Failing that, the closest scroll view of either
// kind is used. Equal components count as vertical.
Node* Scene::ScrollFor(Node* from, Vec2 direction) const {
  const bool wantsHorizontal = std::fabs(direction.x) > std::fabs(direction.y);
  Node* nearest = nullptr;
  for (Node* n = from; n; n = n->parent()) {
    const ScrollRect* s = n->scrollRect();
    if (!s || !s->content || (!s->vertical && !s->horizontal)) continue;
    if (wantsHorizontal ? s->horizontal : s->vertical) return n;
    if (!nearest) nearest = n;
  }
  return nearest;
}

void Scene::PointerMoved(Vec2 p) {
  if (!pointerDown_) return;
  if (dragNode_) {
    DragTo(p);
    return;
  }
  // A press that has become a drag does not start a second one, even after its drag was ended
  // early.
  if (pressIsDrag_) return;
  const Vec2 moved = p - pressPos_;
  if (moved.x * moved.x + moved.y * moved.y <= dragThreshold_ * dragThreshold_) return;
  Node* scroll = ScrollFor(pressed_, moved);
  if (!scroll) return;
  pressIsDrag_ = true;
  if (pressed_ && pressed_->button()) pressed_->button()->pressed = false;
  BeginDrag(*scroll, p);
}

void Scene::BeginDrag(Node& scrollNode, Vec2 p) {
  Layout();
  ScrollRect& s = *scrollNode.scrollRect();
  ScrollGeometry g;
  if (!MeasureScroll(scrollNode, s, g)) return;
  dragNode_ = &scrollNode;
  s.dragging_ = true;
  s.settled_ = false;
  s.velocity = {};
  // Measured from the point where the threshold was crossed, not from the press, so the content
  // does not jump by the threshold distance.
  s.dragStartPointer_ = g.canvasToSpace.Apply(p);
  s.dragStartContent_ = s.content->rect().anchoredPosition;
  s.prevPosition_ = s.dragStartContent_;
}

void Scene::DragTo(Vec2 p) {
  Node* node = dragNode_;
  ScrollRect* s = node->scrollRect();
  if (!s || !node->activeInHierarchy()) {
    EndDrag();
    return;
  }
  Layout();
  ScrollGeometry g;
  if (!MeasureScroll(*node, *s, g)) {
    EndDrag();
    return;
  }
  const Vec2 current = s->content->rect().anchoredPosition;
  Vec2 delta = g.canvasToSpace.Apply(p) - s->dragStartPointer_;
  if (!s->horizontal) delta.x = 0;
  if (!s->vertical) delta.y = 0;
  // Worked out from the start of the drag, not from the last position. Otherwise the rubber-band
  // reduction would be applied again on each move, and pulling back would not retrace the path.
  Vec2 pos = s->dragStartContent_ + delta;
  if (!s->horizontal) pos.x = current.x;
  if (!s->vertical) pos.y = current.y;
  const Vec2 off = ScrollOffset(*s, g, pos - current);
  pos = pos + off;
  // The position is at the edge by now, and part of the pull is given back. Since off points back
  // to the edge, subtracting moves outwards: 100 too far in a view of 400 leaves the content about
  // 48 past it.
  if (s->movement == ScrollMovement::Elastic) {
    if (off.x != 0) pos.x -= RubberDelta(off.x, g.view.w);
    if (off.y != 0) pos.y -= RubberDelta(off.y, g.view.h);
  }
  if (Finite(pos) && !(pos == current)) s->content->SetAnchoredPosition(pos);
}

void Scene::EndDrag() {
  Node* node = dragNode_;
  dragNode_ = nullptr;
  if (!node) return;
  if (ScrollRect* s = node->scrollRect()) {
    s->dragging_ = false;
    s->settled_ = false;  // coast or spring back from here
    if (!s->inertia) s->velocity = {};
  }
}

void Scene::ApplyWheel(Vec2 p, Vec2 notches) {
  if (!Finite(notches)) return;
  Layout();
  Node* node = ScrollFor(HitTest(p), {notches.x, notches.y});
  if (!node) return;
  ScrollRect& s = *node->scrollRect();
  ScrollGeometry g;
  if (!MeasureScroll(*node, s, g)) return;
  // Towards the top shows what is above: the content moves down.
  Vec2 d = LinearPart(g.canvasToSpace, {-notches.x * s.wheelStep, notches.y * s.wheelStep});
  if (!s.horizontal) d.x = 0;
  if (!s.vertical) d.y = 0;
  // With 30 left to the edge and a step of 50, the correction is -20 and the content moves 30.
  d = d + ScrollOffset(s, g, d);  // the wheel stops at the edges
  s.velocity = {};
  s.settled_ = false;
  if (Finite(d) && !(d == Vec2{}))
    s.content->SetAnchoredPosition(s.content->rect().anchoredPosition + d);
}

void Scene::UpdateScrolls(float dt) {
  // Each view goes through the same order: measure, apply a position set by code, coast or spring
  // back, sample the drag speed, move, then report. The size is read again each time because a
  // listener may change the list.
  for (size_t i = 0; i < scrolls_.size(); ++i) {
    Node* node = scrolls_[i];
    ScrollRect* s = node->scrollRect();
    if (!s || !node->activeInHierarchy()) continue;
    ScrollGeometry g;
    if (!MeasureScroll(*node, *s, g)) {
      s->velocity = {};
      s->settled_ = true;
      s->jumpRequested_ = false;
      continue;
    }
    const Vec2 current = s->content->rect().anchoredPosition;
    Vec2 pos = current;
    // Content that changed size or was moved by code may now be past an edge.
    if (s->settled_ && !s->dragging_ && !(ScrollOffset(*s, g, {}) == Vec2{})) s->settled_ = false;

    // A position set by code.
    if (s->jumpRequested_ || !(s->normalizedPosition == s->reportedNormalized_)) {
      s->jumpRequested_ = false;
      const Vec2 want = s->normalizedPosition;
      const float rangeX = g.content.w - g.view.w;
      const float rangeY = g.content.h - g.view.h;
      // With the view at 0, a range of 200 and a wanted 0.25, the content belongs at -50; from
      // -120 that adds 70. A component that is not finite is ignored.
      if (std::isfinite(want.x) && rangeX > kEdgeEpsilon)
        pos.x += (g.view.x - Clamp01(want.x) * rangeX) - g.content.x;
      if (std::isfinite(want.y) && rangeY > kEdgeEpsilon)
        pos.y += (g.view.y - (1.0f - Clamp01(want.y)) * rangeY) - g.content.y;
      s->velocity = {};
      if (!s->dragging_) s->settled_ = false;
    }

    if (!Finite(s->velocity)) s->velocity = {};
    if (!s->dragging_ && !s->settled_) {
      const Vec2 off = ScrollOffset(*s, g, pos - current);
      float* speed[2] = {&s->velocity.x, &s->velocity.y};
      float* at[2] = {&pos.x, &pos.y};
      const float offs[2] = {off.x, off.y};
      const bool enabled[2] = {s->horizontal, s->vertical};
      for (int axis = 0; axis < 2; ++axis) {
        if (!enabled[axis]) {
          *speed[axis] = 0;
          continue;
        }
        // The spring starts with the speed left from coasting, so a fling runs on past the edge
        // before it turns back.
        if (s->movement == ScrollMovement::Elastic && offs[axis] != 0) {
          const float target = *at[axis] + offs[axis];
          *at[axis] = SmoothDamp(*at[axis], target, *speed[axis], s->elasticity, dt);
          if (std::fabs(target - *at[axis]) < kSpringSnap && std::fabs(*speed[axis]) < 50.0f) {
            *at[axis] = target;
            *speed[axis] = 0;
          }
        } else if (s->inertia && dt > 0) {
          *speed[axis] *= std::pow(std::clamp(s->decelerationRate, 0.0f, 1.0f), dt);
          // The decay above is a power of dt, so it does not depend on the frame rate, but it only
          // approaches zero; this cut-off lets the view settle.
          if (std::fabs(*speed[axis]) < kStopSpeed) *speed[axis] = 0;
          *at[axis] += *speed[axis] * dt;
        } else if (dt > 0) {
          *speed[axis] = 0;
        }
      }
      // Coasting may have crossed the edge in this step; the content is put back and its speed on
      // that axis dropped.
      if (s->movement == ScrollMovement::Clamped) {
        const Vec2 back = ScrollOffset(*s, g, pos - current);
        pos = pos + back;
        if (back.x != 0) s->velocity.x = 0;
        if (back.y != 0) s->velocity.y = 0;
      }
      const Vec2 left = ScrollOffset(*s, g, pos - current);
      s->settled_ = s->velocity == Vec2{} && left == Vec2{};
    }
    if (s->dragging_ && s->inertia && dt > 0) {
      const Vec2 now = (current - s->prevPosition_) * (1.0f / dt);
      // Moving 10 units in 0.02 s is 500 per second; with f at 0.2 the speed goes from 0 to 100.
      // Holding still pulls it back towards zero, so letting go after a pause hardly flings.
      const float f = std::min(1.0f, dt * kVelocityBlend);
      s->velocity = s->velocity + (now - s->velocity) * f;
    }
    s->prevPosition_ = current;
    if (!Finite(pos)) pos = current;
    if (!(pos == current)) s->content->SetAnchoredPosition(pos);

    const Vec2 normalized = NormalizedOf(g, pos - current);
    // Written back together with the reported value below, so that only a later write from outside
    // makes the two differ and counts as a jump.
    s->normalizedPosition = normalized;
    if (!(normalized == s->reportedNormalized_)) {
      s->reportedNormalized_ = normalized;
      if (s->onValueChanged) {
        // The listener may destroy this scroll view; nothing below touches it.
        const auto listener = s->onValueChanged;
        // Runs from a copy, because destroying the view would otherwise destroy the function while
        // it executes.
        listener(normalized);
      }
    }
  }
}

bool Scene::ScrollsMoving() const {
  for (Node* n : scrolls_) {
    const ScrollRect* s = n->scrollRect();
    if (!s || !n->activeInHierarchy() || !s->content) continue;
    if (s->moving() || s->jumpRequested_ || !(s->normalizedPosition == s->reportedNormalized_))
      return true;
  }
  return false;
}

}  // namespace ink
