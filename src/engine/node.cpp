/*
 * Builds, searches, switches and tears down the UI tree, and runs the behaviours' callbacks as
 * nodes go on and off. AddChild, SetActive and DestroyChild all lead to SetActiveInHierarchy,
 * which walks a node's behaviours and children. A callback may edit the tree in the middle of such
 * a walk, so the walks go by index, re-read activeInHierarchy_ and compare childrenVersion_ to
 * notice it. A destroyed child is handed to the scene, and its destructor finishes the work later.
 */
#include "engine/node.h"

#include <algorithm>

#include "engine/behaviour.h"
#include "engine/scene.h"

namespace ink {

Node::Node(Scene* scene, Node* parent, std::string name)
    : scene_(scene), parent_(parent), name_(std::move(name)) {}

Node::~Node() {
  // Makes DestroyChild on this node return at once, and keeps a parentless node from being
  // switched on again by SetActive.
  destroying_ = true;
  // Children first, so the subtree unwinds bottom-up. One at a time: an OnDestroy may still add
  // or remove nodes here.
  while (!children_.empty()) {
    std::unique_ptr<Node> child = std::move(children_.back());
    children_.pop_back();
    child.reset();
  }
  for (size_t i = 0; i < behaviours_.size(); ++i) {
    Behaviour* b = behaviours_[i].get();
    // Already false after DestroyChild switched the node off, so OnDisable does not run a second
    // time.
    if (b->enabledNow_) {
      b->enabledNow_ = false;
      b->OnDisable();
    }
    // Routines and updates refer to the behaviour by raw pointer, so both are dropped before it is
    // freed.
    scene_->scheduler().StopAllOwnedBy(b);
    scene_->UnregisterUpdate(b);
    // Pairs with Awake: a behaviour whose node was never active gets neither call.
    if (b->awoken_) b->OnDestroy();
  }
  // Freed only after the whole loop, so an OnDestroy can still reach the node's other behaviours.
  behaviours_.clear();
  scene_->OnNodeDestroyed(this);
}

Node* Node::Child(int index) const {
  if (index < 0 || index >= ChildCount()) return nullptr;
  return children_[static_cast<size_t>(index)].get();
}

int Node::SiblingIndex() const {
  if (!parent_) return 0;
  const auto& siblings = parent_->children_;
  for (size_t i = 0; i < siblings.size(); ++i)
    if (siblings[i].get() == this) return static_cast<int>(i);
  return 0;
}

Node& Node::AddChild(std::string name) {
  // Tells an activation walk further up the stack that its index into children_ may be stale.
  ++childrenVersion_;
  children_.push_back(std::unique_ptr<Node>(new Node(scene_, this, std::move(name))));
  // Stays valid when children_ grows, because the vector moves the owning pointers and not the
  // nodes.
  Node& child = *children_.back();
  child.activeInHierarchy_ = false;
  if (activeInHierarchy_) child.UpdateActiveInHierarchy(true);
  scene_->OnTreeChanged();
  MarkLayoutDirty();
  return child;
}

void Node::DestroyChild(Node& child) {
  // A node already going (or inside a subtree that is) needs no second destruction.
  if (destroying_ || child.destroying_ || child.parent_ != this) return;
  Scene::BusyScope busy(*scene_);
  child.destroying_ = true;  // from here nothing turns it on again
  // Switched off first: OnDisable runs while the tree around it is still whole.
  if (child.activeInHierarchy_) child.SetActiveInHierarchy(false);
  // Searched only now, since an OnDisable above may have changed children_ and invalidated an
  // earlier iterator.
  auto it = std::find_if(children_.begin(), children_.end(),
                         [&](const std::unique_ptr<Node>& c) { return c.get() == &child; });
  if (it == children_.end()) return;
  std::unique_ptr<Node> owned = std::move(*it);
  children_.erase(it);
  ++childrenVersion_;
  // With no parent and destroying_ set, SetActive works out an inactive parent, so the detached
  // node stays off.
  owned->parent_ = nullptr;
  // Freed when the scene is no longer inside a callback or a walk of the tree, so that code up
  // the stack (the destroyed behaviour's own Update, a listener, an activation walk) never runs
  // on freed memory.
  scene_->Bury(std::move(owned));
  scene_->OnTreeChanged();
  MarkLayoutDirty();
}

void Node::SetAsLastSibling() {
  if (!parent_) return;
  auto& siblings = parent_->children_;
  auto it = std::find_if(siblings.begin(), siblings.end(),
                         [&](const std::unique_ptr<Node>& c) { return c.get() == this; });
  if (it == siblings.end() || it + 1 == siblings.end()) return;
  // Shifts the later siblings down by one and keeps their order: moving B in A, B, C, D gives A,
  // C, D, B.
  std::rotate(it, it + 1, siblings.end());
  ++parent_->childrenVersion_;
  scene_->OnTreeChanged();
  parent_->MarkLayoutDirty();
}

// Consumes one path segment per level and takes the first child with that name, so later
// duplicates are unreachable. "A/B" looks up "A", then "B" below it; a trailing slash, as in "A/",
// still gives A.
Node* Node::Find(std::string_view path) {
  Node* node = this;
  while (!path.empty() && node) {
    const size_t slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    Node* next = nullptr;
    for (auto& c : node->children_) {
      if (c->name_ == part) {
        next = c.get();
        break;
      }
    }
    node = next;
    // The npos case needs its own branch: npos + 1 wraps to 0, and the same path would be searched
    // again.
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return node;
}

// Includes the root's name unless it is empty. With an unnamed root the result is "A/B", which
// Find on that root accepts.
std::string Node::Path() const {
  if (!parent_) return name_;
  std::string parentPath = parent_->Path();
  return parentPath.empty() ? name_ : parentPath + "/" + name_;
}

void Node::SetActive(bool active) {
  if (activeSelf_ == active) return;
  // Recorded even under an inactive ancestor; the node then goes on when that ancestor does.
  activeSelf_ = active;
  const bool parentActive = parent_ ? parent_->activeInHierarchy_ : !destroying_;
  UpdateActiveInHierarchy(parentActive);
  scene_->OnTreeChanged();
  if (active) MarkLayoutDirty();
}

void Node::UpdateActiveInHierarchy(bool parentActive) {
  const bool now = parentActive && activeSelf_;
  // Prunes the walk: a child with activeSelf_ off stays off, and its subtree is not visited.
  if (now == activeInHierarchy_) return;
  SetActiveInHierarchy(now);
}

// Applies the new state to this node and its subtree. Switching on goes from parent to children,
// switching off from children to parent. The flag is set before any callback, so a callback that
// flips it back runs a nested walk, and the outer one sees the change and stops.
void Node::SetActiveInHierarchy(bool active) {
  Scene::BusyScope busy(*scene_);
  activeInHierarchy_ = active;
  if (active) {
    // Parent's behaviours first, then children, as a scene loads.
    for (size_t i = 0; i < behaviours_.size(); ++i) {
      Behaviour* b = behaviours_[i].get();
      if (!activeInHierarchy_) return;  // a behaviour turned us off again
      if (!b->awoken_) {
        // Set before the call, so a nested activation from inside Awake cannot run Awake twice.
        b->awoken_ = true;
        b->Awake();
      }
      if (!activeInHierarchy_) return;
      if (!b->enabledNow_) {
        b->enabledNow_ = true;
        b->OnEnable();
        if (b->needsUpdate_) scene_->RegisterUpdate(b);
      }
    }
    for (size_t i = 0; i < children_.size(); ++i) {
      if (!activeInHierarchy_) return;
      const uint32_t version = childrenVersion_;
      children_[i]->UpdateActiveInHierarchy(true);
      // Children added, removed or moved meanwhile: walk again (done ones return at once).
      if (childrenVersion_ != version) i = static_cast<size_t>(-1);
    }
    if (!activeInHierarchy_) return;
    // Reached only when the whole subtree has been walked and the node is still on.
    if (particles_ && particles_->playOnActivate) {
      particles_->playing = true;
      particles_->elapsed = 0;
    }
    // The animator starts over from its default state at time 0 instead of resuming; with no
    // default state it is left as it was.
    if (animator_ && !animator_->defaultState.empty()) {
      animator_->currentState = animator_->defaultState;
      animator_->stateTime = 0;
      animator_->playing = true;
      animator_->restCaptured = false;
    }
  } else {
    for (size_t i = 0; i < children_.size(); ++i) {
      if (activeInHierarchy_) return;  // a callback turned us on again
      const uint32_t version = childrenVersion_;
      children_[i]->UpdateActiveInHierarchy(false);
      if (childrenVersion_ != version) i = static_cast<size_t>(-1);
    }
    // By index: an OnDisable may add a behaviour.
    for (size_t i = 0; i < behaviours_.size(); ++i) {
      if (activeInHierarchy_) return;
      Behaviour* b = behaviours_[i].get();
      if (b->enabledNow_) {
        b->enabledNow_ = false;
        b->OnDisable();
      }
      scene_->UnregisterUpdate(b);
      // Comes after OnDisable, so routines started there are stopped too.
      scene_->scheduler().StopAllOwnedBy(b);
    }
    if (input_ && input_->focused) scene_->Focus(nullptr);
    // Otherwise the button would still be drawn with its pressed tint when the node comes back.
    if (button_) button_->pressed = false;
  }
}

// Takes ownership and sets node_ before any callback, so a behaviour can use its node from Awake
// on but not in its constructor. On an inactive node nothing runs until the first activation.
void Node::AttachBehaviour(std::unique_ptr<Behaviour> behaviour) {
  Scene::BusyScope busy(*scene_);
  Behaviour* b = behaviour.get();
  b->node_ = this;
  behaviours_.push_back(std::move(behaviour));
  if (activeInHierarchy_) {
    b->awoken_ = true;
    b->Awake();
    // Awake may have switched the node off, or off and on again, in which case the behaviour is
    // already enabled.
    if (activeInHierarchy_ && !b->enabledNow_) {
      b->enabledNow_ = true;
      b->OnEnable();
      if (b->needsUpdate_) scene_->RegisterUpdate(b);
    }
  }
}

RectTransform& Node::EditRect() {
  // Runs when the reference is handed out, so a write through a reference kept past the next
  // layout marks nothing.
  MarkLayoutDirty();
  return rect_;
}

void Node::Stretch(float left, float top, float right, float bottom) {
  RectTransform& r = EditRect();
  r.anchorMin = {0, 0};
  r.anchorMax = {1, 1};
  r.pivot = {0.5f, 0.5f};
  // Insets of 10 left and 30 right give a width delta of -40 and an x offset of -10: in a parent
  // 200 wide, the span 10 to 170.
  r.sizeDelta = {-(left + right), -(top + bottom)};
  r.anchoredPosition = {(left - right) * 0.5f, (top - bottom) * 0.5f};
}

void Node::MarkLayoutDirty() {
  layoutDirty_ = true;
  // A layout places its children by their sizes, so a change below it redoes it (and the layouts
  // above it, which may fit to it).
  for (Node* p = parent_; p && p->layout_; p = p->parent_) p->layoutDirty_ = true;
  scene_->OnLayoutDirty();
}

// Lays out from the parent's last computed rectangle and transform, which are not refreshed here.
// The root has no parent to start from, so it runs the full pass.
void Node::RebuildLayoutNow() {
  if (!parent_) {
    scene_->Layout();
    return;
  }
  scene_->LayoutNode(*this, parent_->localRect_, parent_->world_, true);
}

Rect Node::WorldBounds() const {
  // All four corners are needed, since under rotation any of them can be the extreme one.
  const Vec2 corners[4] = {
      world_.Apply({localRect_.x, localRect_.y}),
      world_.Apply({localRect_.x + localRect_.w, localRect_.y}),
      world_.Apply({localRect_.x, localRect_.y + localRect_.h}),
      world_.Apply({localRect_.x + localRect_.w, localRect_.y + localRect_.h})};
  float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
  for (const Vec2& c : corners) {
    minX = std::min(minX, c.x);
    maxX = std::max(maxX, c.x);
    minY = std::min(minY, c.y);
    maxY = std::max(maxY, c.y);
  }
  return {minX, minY, maxX - minX, maxY - minY};
}

bool Node::CanvasToLocal(Vec2 canvas, Vec2& local) const {
  Affine inv;
  // On failure `local` is left untouched.
  if (!world_.Invert(inv)) return false;
  local = inv.Apply(canvas);
  return true;
}

// Multiplies the groups along the parent chain: 0.5 inside 0.5 gives 0.25.
float Node::EffectiveAlpha() const {
  float a = 1.0f;
  for (const Node* n = this; n; n = n->parent_)
    if (n->alphaGroup_) a *= n->alphaGroup_->alpha;
  return a;
}

// Repeated calls return the existing widget with its settings intact. The adders written out below
// also register the node with the scene.
#define INK_WIDGET_ADDER(Method, Type, member)      \
  Type& Node::Method() {                            \
    if (!member) member = std::make_unique<Type>(); \
    scene_->OnTreeChanged();                        \
    return *member;                                 \
  }
INK_WIDGET_ADDER(AddImage, Image, image_)
INK_WIDGET_ADDER(AddText, Text, text_)
INK_WIDGET_ADDER(AddButton, Button, button_)
INK_WIDGET_ADDER(AddInputField, InputField, input_)
INK_WIDGET_ADDER(AddAlphaGroup, AlphaGroup, alphaGroup_)
INK_WIDGET_ADDER(AddVerticalLayout, VerticalLayout, layout_)
INK_WIDGET_ADDER(AddLayoutElement, LayoutElement, layoutElement_)
INK_WIDGET_ADDER(AddDrawLayer, DrawLayer, drawLayer_)
INK_WIDGET_ADDER(AddMask, Mask, mask_)
#undef INK_WIDGET_ADDER

Camera& Node::AddCamera() {
  if (!camera_) camera_ = std::make_unique<Camera>();
  scene_->RegisterAnimated(this);
  MarkLayoutDirty();
  return *camera_;
}

ScrollRect& Node::AddScrollRect() {
  if (!scroll_) scroll_ = std::make_unique<ScrollRect>();
  scene_->RegisterScroll(this);
  scene_->OnTreeChanged();
  return *scroll_;
}

Animator& Node::AddAnimator() {
  if (!animator_) animator_ = std::make_unique<Animator>();
  scene_->RegisterAnimated(this);
  return *animator_;
}

ParticleEffect& Node::AddParticleEffect() {
  if (!particles_) particles_ = std::make_unique<ParticleEffect>();
  scene_->RegisterAnimated(this);
  return *particles_;
}

}  // namespace ink
