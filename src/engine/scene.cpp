/*
 * Owns a tree of nodes and drives it one frame at a time: time moves on, queued work and input are
 * handled, behaviours and routines run, animation steps, and the tree is laid out last. Input
 * calls just queue events, which the next frame turns into presses, clicks, focus and text. Layout
 * fills in the rectangles and transforms that hit testing reads, and the draw list gives both the
 * painting order and, walked backwards, the order of hits. Callbacks can destroy nodes in the
 * middle of a step, so the node pointers kept here are cleared in OnNodeDestroyed, and buried
 * nodes are freed by FreeBuried. Between frames, WantsNextFrame and SecondsUntilNextWake tell the
 * caller whether it may sleep.
 */
#include "engine/scene.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/behaviour.h"
#include "engine/log.h"

namespace ink {
namespace {

bool IsInputTarget(const Node& n) {
  return n.button() || n.inputField() || n.inputBlocker() || n.scrollRect();
}

// Pointer input is off under a fully transparent or non-blocking group.
bool TakesPointer(const Node& n) {
  // Each group on the way up is tested by itself; alphas are not multiplied here, so two groups at
  // 0.1 still take the pointer.
  for (const Node* p = &n; p; p = p->parent()) {
    if (const AlphaGroup* g = p->alphaGroup()) {
      if (!g->blocksRaycasts || g->alpha <= 0.0f) return false;
    }
  }
  return true;
}

// Kept apart from TakesPointer on purpose of effect: a node under a non-interactable group is
// still hit and so covers what lies beneath it, but the click does nothing.
bool GroupsInteractable(const Node& n) {
  for (const Node* p = &n; p; p = p->parent())
    if (const AlphaGroup* g = p->alphaGroup(); g && !g->interactable) return false;
  return true;
}

// Byte index where the last code point begins, found by stepping back over continuation bytes
// (10xxxxxx). Gives 0 for an empty string.
size_t Utf8PrevStart(const std::string& s) {
  size_t i = s.size();
  if (i == 0) return 0;
  --i;
  while (i > 0 && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) --i;
  return i;
}

// Counts code points by skipping continuation bytes: "né" is three bytes and counts as 2.
int Utf8Length(std::string_view s) {
  int n = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

template <typename T>
T Sample(const std::vector<std::pair<float, T>>& track, float t, T (*lerp)(T, T, float)) {
  if (track.size() == 1 || t <= track.front().first) return track.front().second;
  for (size_t i = 1; i < track.size(); ++i) {
    if (t <= track[i].first) {
      const float span = track[i].first - track[i - 1].first;
      const float f = span > 0 ? (t - track[i - 1].first) / span : 1.0f;
      return lerp(track[i - 1].second, track[i].second, f);
    }
  }
  return track.back().second;
}
float LerpF(float a, float b, float f) {
  return a + (b - a) * f;
}
Vec2 LerpV(Vec2 a, Vec2 b, float f) {
  return {a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f};
}

// A looping clip without tracks changes nothing on screen, so AnimatorBusy does not let it keep
// the frames coming.
bool ClipAnimates(const AnimatorClip& clip) {
  return !clip.alpha.empty() || !clip.scale.empty() || !clip.offset.empty();
}

// An empty `from` or "*" matches any state. A transition into the current state never fires, which
// keeps a bool that stays set from restarting its state every frame. A trigger name takes
// precedence over a bool, and a transition with neither cannot fire.
bool CanFire(const Animator& a, const AnimatorTransition& t) {
  const bool fromOk = t.from.empty() || t.from == "*" || t.from == a.currentState;
  if (!fromOk || t.to == a.currentState) return false;
  if (!t.trigger.empty())
    return std::find(a.pendingTriggers.begin(), a.pendingTriggers.end(), t.trigger) !=
           a.pendingTriggers.end();
  if (!t.boolName.empty()) return a.GetBool(t.boolName) == t.boolValue;
  return false;
}

bool AnimatorBusy(const Animator& a) {
  for (const AnimatorTransition& t : a.transitions)
    if (CanFire(a, t)) return true;
  if (!a.playing) return false;
  auto it = a.states.find(a.currentState);
  if (it == a.states.end()) return false;
  const AnimatorClip& clip = it->second;
  if (clip.loop) return ClipAnimates(clip);
  // A finished clip with a successor still counts as busy, because a further frame has to carry
  // out the move to `next`.
  return a.stateTime < clip.duration || !clip.next.empty();
}

uint32_t NextRandom(uint32_t& state) {
  state = state * 1664525u + 1013904223u;
  return state;
}
float RandomUnit(uint32_t& state) {
  // Dropping the low 8 bits leaves 24, which a float holds exactly, so dividing by 2^24 gives a
  // value from 0 up to but not including 1.
  return static_cast<float>(NextRandom(state) >> 8) / 16777216.0f;
}

}  // namespace

Scene::Scene(std::unique_ptr<FrameClock> clock, Vec2 canvasSize)
    : clock_(std::move(clock)), scheduler_(time_), canvasSize_(canvasSize) {
  root_.reset(new Node(this, nullptr, ""));
  // The root starts inactive, and drawing and hit testing skip nodes that are not active in the
  // hierarchy.
  root_->activeSelf_ = false;
  root_->localRect_ = {0, 0, canvasSize.x, canvasSize.y};
  // Both buffers are reserved because DeliverInput swaps them and each takes its turn as the
  // queue.
  inputEvents_.reserve(16);
  deliveringInput_.reserve(16);
}

Scene::~Scene() {
  // Behaviours may still touch the scene while the tree unwinds.
  if (root_) {
    // Deactivation comes first, while the whole tree still stands, so routines are stopped before
    // any node they might refer to is gone.
    root_->SetActive(false);
    {
      BusyScope busy(*this);
      root_.reset();
    }
  }
  FreeBuried();
}

void Scene::FreeBuried() {
  ++busy_;  // what these destructors destroy waits its turn in the same loop
  while (!graveyard_.empty()) {
    // The node leaves the vector before it is destroyed, since its destructor may bury more nodes
    // and so change graveyard_ under a reference into it.
    std::unique_ptr<Node> node = std::move(graveyard_.back());
    graveyard_.pop_back();
    node.reset();
  }
  --busy_;
}

void Scene::SetCanvasSize(Vec2 size) {
  canvasSize_ = size;
  root_->localRect_ = {0, 0, size.x, size.y};
  root_->MarkLayoutDirty();
}

void Scene::Frame() {
  // The headless clock's rule (engine/work_in_flight.h): a virtual clock does not move while
  // work the game will hear back from is in flight.
  if (clock_->IsVirtual()) mainThread_.workInFlight().WaitUntilNone();
  const double now = clock_->Now();
  // The first frame has no predecessor and gets a step of 0, as does a clock that moved backwards.
  // With lastNow_ 10.0, now 10.5 and a time scale of 2, the unscaled step is 0.5 and deltaTime is
  // 1.0.
  const double unscaled = lastNow_ < 0 ? 0.0 : std::max(0.0, now - lastNow_);
  lastNow_ = now;
  ++time_.frameCount;
  time_.unscaledDeltaTime = static_cast<float>(unscaled);
  time_.deltaTime = static_cast<float>(unscaled * time_.timeScale);
  time_.unscaledTime += unscaled;
  time_.time += unscaled * time_.timeScale;
  time_.realtimeSinceStartup = now;

  const uint64_t resumesBefore = scheduler_.resumeCount();
  RunFrameSteps();
  Layout();
  // Scroll views read the fresh layout and move their content, which is laid out again.
  if (!scrolls_.empty()) {
    {
      BusyScope busy(*this);
      // Scrolling runs on unscaled time, so it goes on while a time scale of 0 holds the animators
      // still.
      UpdateScrolls(time_.unscaledDeltaTime);
    }
    Layout();
  }
  // A resumed routine may have changed something that leaves no mark on the tree, so a change in
  // the count is enough to ask for a redraw.
  if (scheduler_.resumeCount() != resumesBefore) redraw_ = true;
}

// The order matters. Input comes before the routine pass, so a routine waiting on a button's
// signal resumes in the frame of the click. End-of-frame routines run after the animators and see
// this frame's poses, but still before the frame's layout.
void Scene::RunFrameSteps() {
  BusyScope busy(*this);
  if (!mainThread_.Empty()) {
    // Marked before the drain, so conditions are looked at again in this frame's routine pass.
    Changed();
    mainThread_.Drain();
  }
  DeliverInput();
  UpdateBehaviours();
  scheduler_.ResumeDue();
  UpdateAnimators(time_.deltaTime);
  scheduler_.ResumeEndOfFrame();
}

// --- behaviours ---------------------------------------------------------------------------

void Scene::RegisterUpdate(Behaviour* b) {
  // The flag makes a second registration harmless; without it a behaviour would be updated twice a
  // frame.
  if (b->inUpdateList_) return;
  b->inUpdateList_ = true;
  updateList_.push_back(b);
}

void Scene::UnregisterUpdate(Behaviour* b) {
  if (!b->inUpdateList_) return;
  b->inUpdateList_ = false;
  for (auto& entry : updateList_) {
    if (entry == b) {
      // The slot is blanked rather than erased because this may be called from inside an Update,
      // and erasing would shift the entries UpdateBehaviours has yet to visit.
      entry = nullptr;
      updateListHasHoles_ = true;
      break;
    }
  }
}

void Scene::UpdateBehaviours() {
  // The count is fixed up front, so a behaviour registered during the pass gets its first Update
  // next frame. The loop goes by index because such a registration may reallocate the list.
  const size_t count = updateList_.size();
  if (count) Changed();
  for (size_t i = 0; i < count; ++i) {
    Behaviour* b = updateList_[i];
    if (b && b->enabledNow_) b->Update();
  }
  // Holes are swept once the loop is over. Ones left between frames keep the list non-empty, so
  // WantsNextFrame grants the frame that removes them.
  if (updateListHasHoles_) {
    std::erase(updateList_, nullptr);
    updateListHasHoles_ = false;
  }
}

// Drops each raw pointer the scene holds to the dying node. The draw list also holds such
// pointers, so it is marked for rebuilding before its next use. A new member that points at a node
// needs a line here as well.
void Scene::OnNodeDestroyed(Node* node) {
  if (pressed_ == node) pressed_ = nullptr;
  if (focused_ == node) focused_ = nullptr;
  if (dragNode_ == node) dragNode_ = nullptr;
  if (focusWanted_ == node) focusWanted_ = nullptr;
  if (clickTarget_ == node) clickTarget_ = nullptr;
  std::erase(animated_, node);
  if (!scrolls_.empty()) {
    std::erase(scrolls_, node);
    // Other scroll views may use the dying node as their content or viewport, so their links are
    // cut too.
    for (Node* n : scrolls_) {
      if (ScrollRect* sr = n->scrollRect()) {
        if (sr->content == node) sr->content = nullptr;
        if (sr->viewport == node) sr->viewport = nullptr;
      }
    }
  }
  drawListDirty_ = true;
  Changed();
}

void Scene::RegisterAnimated(Node* node) {
  if (std::find(animated_.begin(), animated_.end(), node) == animated_.end())
    animated_.push_back(node);
}

// --- input --------------------------------------------------------------------------------

void Scene::PointerDown(Vec2 p) {
  // Key::Enter is only a filler here and in the other non-key events; the key is read for
  // Kind::Key alone.
  inputEvents_.push_back({InputEvent::Kind::Down, p, {}, Key::Enter});
}
void Scene::PointerMove(Vec2 p) {
  inputEvents_.push_back({InputEvent::Kind::Move, p, {}, Key::Enter});
}
void Scene::PointerUp(Vec2 p) {
  inputEvents_.push_back({InputEvent::Kind::Up, p, {}, Key::Enter});
}
void Scene::Wheel(Vec2 p, Vec2 notches) {
  InputEvent ev{InputEvent::Kind::Wheel, p, {}, Key::Enter};
  ev.delta = notches;
  inputEvents_.push_back(ev);
}
void Scene::TypeText(std::string_view utf8) {
  // The text is copied because the caller's view need not live until the event is delivered.
  inputEvents_.push_back({InputEvent::Kind::Text, {}, std::string(utf8), Key::Enter});
}
void Scene::PressKey(Key key) {
  inputEvents_.push_back({InputEvent::Kind::Key, {}, {}, key});
}

// Walks the draw list from the top down and returns the first input target that contains the
// point. A node rejected by its mask or by a transparent group lets the search go on to what is
// beneath it. Whether the target is interactable is not asked here but at the click.
Node* Scene::HitTest(Vec2 canvasPos) {
  const auto& list = DrawList();
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    Node* n = it->node;
    if (!IsInputTarget(*n) || !n->activeInHierarchy()) continue;
    Vec2 local;
    // The point is taken into the node's own space, so rotation and scale are allowed for.
    if (!n->CanvasToLocal(canvasPos, local) || !n->localRect().Contains(local)) continue;
    if (it->clip && !MaskClip(*it->clip).Contains(canvasPos)) continue;
    if (!TakesPointer(*n)) continue;
    return n;
  }
  return nullptr;
}

// A draw item records just its nearest mask, so the masks above that one are intersected here. A
// mask spanning x 0 to 100 inside one spanning 50 to 200 leaves 50 to 100.
Rect Scene::MaskClip(const Node& mask) {
  Rect r = mask.WorldBounds();
  for (const Node* p = mask.parent(); p; p = p->parent())
    if (p->mask()) r = r.Intersect(p->WorldBounds());
  return r;
}

void Scene::Focus(Node* inputNode) {
  if (focused_ == inputNode) return;
  BusyScope busy(*this);
  Node* old = focused_;
  // Focus is empty while the listener runs, so it can call Focus itself. The wanted node waits in
  // a member, not a local, so that OnNodeDestroyed can clear it.
  focused_ = nullptr;
  focusWanted_ = inputNode && inputNode->inputField() ? inputNode : nullptr;
  if (old && old->inputField()) {
    InputField& f = *old->inputField();
    f.focused = false;
    if (f.onEndEdit) {
      // The listener may destroy either field or replace itself; it runs from copies.
      const auto listener = f.onEndEdit;
      const std::string text = f.text;
      listener(text);
    }
  }
  Node* next = focusWanted_;  // cleared if the listener destroyed it
  focusWanted_ = nullptr;
  // If the listener gave focus to some field, that choice stands. The wanted node is checked again
  // because the listener may have deactivated it.
  if (!focused_ && next && next->activeInHierarchy() && next->inputField()) {
    focused_ = next;
    focused_->inputField()->focused = true;
  }
  Changed();
}

void Scene::DeliverInput() {
  if (inputEvents_.empty()) return;
  Changed();
  // Events queued by callbacks land in the other buffer and wait for the next frame, so the vector
  // being walked is not altered.
  deliveringInput_.swap(inputEvents_);
  for (const InputEvent& ev : deliveringInput_) {
    if (ev.kind != InputEvent::Kind::Move && ev.kind != InputEvent::Kind::Up && onInputActivity) {
      const auto hook = onInputActivity;  // it may replace itself
      hook();
    }
    switch (ev.kind) {
      case InputEvent::Kind::Down: {
        // A second Down may arrive without an Up in between, so the earlier press and drag are
        // ended first.
        if (pressed_ && pressed_->button()) pressed_->button()->pressed = false;
        EndDrag();
        // Earlier events in this batch may have moved things; the hit test needs their current
        // places.
        Layout();
        pressed_ = HitTest(ev.pos);
        pointerDown_ = true;
        pressIsDrag_ = false;
        pressPos_ = ev.pos;
        // A touch stops a fling under it, as on a phone.
        for (Node* n = pressed_; n; n = n->parent())
          if (ScrollRect* sr = n->scrollRect()) sr->velocity = {};
        if (pressed_ && pressed_->button()) pressed_->button()->pressed = true;
        break;
      }
      case InputEvent::Kind::Move:
        PointerMoved(ev.pos);
        break;
      case InputEvent::Kind::Wheel:
        ApplyWheel(ev.pos, ev.delta);
        break;
      case InputEvent::Kind::Up: {
        // The release position goes through the move path first, and the drag flag is read only
        // after that.
        PointerMoved(ev.pos);
        pointerDown_ = false;
        const bool wasDrag = pressIsDrag_;
        pressIsDrag_ = false;
        EndDrag();
        Node* down = pressed_;
        pressed_ = nullptr;
        if (down && down->button()) down->button()->pressed = false;
        if (wasDrag) break;  // a drag is not a click
        Node* target = HitTest(ev.pos);
        // A click needs press and release on the same node. Otherwise the focused field loses
        // focus, unless the release was on that field.
        if (!target || target != down) {
          if (focused_ && target != focused_) Focus(nullptr);
          break;
        }
        if (InputField* f = target->inputField()) {
          // A field that is not interactable takes the click without taking focus, and whatever
          // had focus keeps it.
          if (f->interactable && GroupsInteractable(*target)) Focus(target);
          break;
        }
        if (focused_) {
          // Held in a member so that OnNodeDestroyed can clear it while the listener runs.
          clickTarget_ = target;
          Focus(nullptr);  // its end-edit listener may destroy the button
          target = clickTarget_;
          clickTarget_ = nullptr;
          if (!target || !target->activeInHierarchy()) break;
        }
        Button* b = target->button();
        if (b && b->interactable && GroupsInteractable(*target)) {
          b->clicked.Fire();  // only marks the waiting routines; they resume in the routine pass
          if (onAnyClick) onAnyClick();
          // Listeners may rewire or destroy the button; run a copy.
          const auto listeners = b->onClick;
          for (const auto& fn : listeners)
            if (fn) fn();
        }
        break;
      }
      case InputEvent::Kind::Text:
        HandleText(ev.text);
        break;
      case InputEvent::Kind::Key:
        HandleKey(ev.key);
        break;
    }
  }
  deliveringInput_.clear();
}

namespace {
// The listener may destroy the field or replace itself, so it runs from copies.
void NotifyValueChanged(const InputField& f) {
  if (!f.onValueChanged) return;
  const auto listener = f.onValueChanged;
  const std::string text = f.text;
  listener(text);
}
}  // namespace

void Scene::HandleText(const std::string& text) {
  if (!focused_ || !focused_->inputField()) {
    if (onUnhandledText) {
      const auto hook = onUnhandledText;  // it may replace itself
      hook(text);
    }
    return;
  }
  InputField& f = *focused_->inputField();
  std::string_view rest = text;
  bool changed = false;
  while (!rest.empty()) {
    size_t len = 1;
    const unsigned char c = static_cast<unsigned char>(rest[0]);
    if (c >= 0xF0)
      len = 4;
    else if (c >= 0xE0)
      len = 3;
    else if (c >= 0xC0)
      len = 2;
    // A sequence cut off at the end of the text is taken as far as it goes, so the slice stays
    // within the string.
    len = std::min(len, rest.size());
    if (c < 0x20) {  // control characters are not text
      rest.remove_prefix(len);
      continue;
    }
    // The limit counts code points, not bytes: with a limit of 3, "éé" (four bytes) still has room
    // for one more. Whatever is left of the event is then dropped.
    if (f.characterLimit > 0 && Utf8Length(f.text) >= f.characterLimit) break;
    f.text.append(rest.substr(0, len));
    rest.remove_prefix(len);
    changed = true;
  }
  // One notification covers the whole event, however many characters it added.
  if (changed) NotifyValueChanged(f);
}

void Scene::HandleKey(Key key) {
  if (!focused_ || !focused_->inputField()) {
    if (onUnhandledKey) {
      const auto hook = onUnhandledKey;  // it may replace itself
      hook(key);
    }
    return;
  }
  InputField& f = *focused_->inputField();
  switch (key) {
    case Key::Backspace:
      if (!f.text.empty()) {
        // Removes one whole code point, so no partial UTF-8 sequence is left behind.
        f.text.erase(Utf8PrevStart(f.text));
        NotifyValueChanged(f);
      }
      break;
    case Key::Enter:
    case Key::Escape:
    case Key::Tab:
      // All three keys end the edit alike, and the end-edit listener is given the text but not the
      // key.
      Focus(nullptr);
      break;
    default:
      break;
  }
}

// --- animation ----------------------------------------------------------------------------

void Scene::UpdateAnimators(float dt) {
  for (size_t i = 0; i < animated_.size(); ++i) {
    Node* n = animated_[i];
    if (!n->activeInHierarchy()) continue;
    if (Animator* a = n->animator()) {
      // Worked out before a transition is taken, since taking one uses up the trigger that made
      // the animator busy.
      const bool busy = AnimatorBusy(*a);
      if (busy) Changed();
      // Triggers and bools move between states.
      for (const AnimatorTransition& t : a->transitions) {
        if (!CanFire(*a, t)) continue;
        if (!t.trigger.empty()) a->ResetTrigger(t.trigger);
        a->Play(t.to);
        break;
      }
      // A trigger no transition takes stays set until one does, or until ResetTrigger.
      if (a->playing) {
        auto it = a->states.find(a->currentState);
        if (it != a->states.end()) {
          const AnimatorClip& clip = it->second;
          // A finished one-shot clip has already applied its last pose; applying it again every
          // frame would mark the tree changed and redraw an idle screen forever.
          const bool settled = !clip.loop && a->stateTime >= clip.duration;
          a->stateTime += dt;
          // stateTime keeps growing and only t is folded: a looping 2 second clip at stateTime 5
          // is sampled at 1. A one-shot clip is held at its end.
          float t = a->stateTime;
          if (clip.loop && clip.duration > 0)
            t = std::fmod(t, clip.duration);
          else
            t = std::min(t, clip.duration);
          if (!settled) {
            // Written only when they differ: a clip at rest must not count as a change every
            // frame, or a routine waiting on a condition would keep the loop awake.
            if (!clip.alpha.empty()) {
              const float alpha = Sample(clip.alpha, t, LerpF);
              if (!n->alphaGroup() || n->alphaGroup()->alpha != alpha)
                n->AddAlphaGroup().alpha = alpha;
            }
            if (!clip.scale.empty()) {
              const Vec2 scale = Sample(clip.scale, t, LerpV);
              if (!(n->rect().scale == scale)) n->EditRect().scale = scale;
            }
            if (!clip.offset.empty()) {
              // Offsets are relative to where the node stood when one was first applied. Adding
              // them to the current position instead would make the node drift further every
              // frame.
              if (!a->restCaptured) {
                a->restOffset = n->rect().anchoredPosition;
                a->restCaptured = true;
              }
              const Vec2 position = a->restOffset + Sample(clip.offset, t, LerpV);
              if (!(n->rect().anchoredPosition == position)) n->SetAnchoredPosition(position);
            }
          }
          // Comes after the pose is written, so the clip's last pose is applied before its
          // successor starts.
          if (!clip.loop && a->stateTime >= clip.duration && !clip.next.empty()) {
            a->Play(clip.next);
          }
        }
      }
    }
    // The size is compared with the one layout last used, so a plain write to orthographicSize is
    // enough to bring on a new layout.
    if (Camera* cam = n->camera(); cam && cam->orthographicSize != cam->appliedSize) {
      n->MarkLayoutDirty();
    }
    if (ParticleEffect* p = n->particles()) {
      if (!p->playing && p->particles.empty()) continue;
      Changed();
      p->elapsed += dt;
      const Rect r = n->localRect();
      if (p->playing) {
        const bool emitting = p->loop || p->elapsed < p->duration;
        if (emitting) {
          p->emitAccumulator += dt * p->emissionRate;
          // Room for the particles alive at a steady rate plus 8 spare: 20 a second living 1.5
          // seconds gives 38.
          const size_t cap = static_cast<size_t>(p->emissionRate * p->lifetime) + 8;
          if (p->particles.capacity() < cap) p->particles.reserve(cap);
          while (p->emitAccumulator >= 1.0f) {
            p->emitAccumulator -= 1.0f;
            // At the cap the particle is skipped but its share of the accumulator is already
            // spent, so no burst follows when room appears.
            if (p->particles.size() >= cap) continue;
            const float angle = RandomUnit(p->seed) * 6.2831853f;
            // Speeds spread between half and the full set speed.
            const float speed = p->speed * (0.5f + RandomUnit(p->seed) * 0.5f);
            Particle q;
            q.position = r.Center();
            q.velocity = {std::cos(angle) * speed, std::sin(angle) * speed};
            q.maxLife = p->lifetime;
            q.size = p->startSize;
            q.color = p->color;
            p->particles.push_back(q);
          }
        } else {
          // Emission ends here, but particles already in flight live out their time, and
          // WantsNextFrame keeps frames coming until they are gone.
          p->playing = false;
        }
      }
      for (size_t k = 0; k < p->particles.size();) {
        Particle& q = p->particles[k];
        q.life += dt;
        if (q.life >= q.maxLife) {
          // The last particle fills the gap, so order is not kept. k stays put because the
          // particle moved in has not been stepped yet.
          q = p->particles.back();
          p->particles.pop_back();
          continue;
        }
        q.position = q.position + q.velocity * dt;
        ++k;
      }
    }
  }
}

// --- layout -------------------------------------------------------------------------------

void Scene::Layout() {
  if (!layoutDirty_) return;
  layoutDirty_ = false;
  // Conditions may read where things ended up.
  scheduler_.NoteChange();
  const Rect canvas{0, 0, canvasSize_.x, canvasSize_.y};
  root_->localRect_ = canvas;
  root_->world_ = Affine{};
  const bool force = root_->layoutDirty_;
  root_->layoutDirty_ = false;
  for (auto& c : root_->children_)
    if (c->activeSelf_) LayoutNode(*c, canvas, root_->world_, force);
  // Arranging children is LayoutNode's job, so a root with a layout of its own goes through it as
  // well, with everything forced.
  if (root_->layout_) LayoutNode(*root_, canvas, Affine{}, true);
}

void Scene::LayoutNode(Node& node, const Rect& parentRect, const Affine& parentWorld, bool force) {
  // A node's place depends on its parent's, so once a node is dirty its active descendants are all
  // laid out again. A node that is not forced keeps its results, but its children are still
  // visited to find dirty ones deeper down.
  force = force || node.layoutDirty_;
  if (force) {
    node.layoutDirty_ = false;
    const RectTransform& rt = node.rect_;
    // Anchors are fractions of the parent and sizeDelta is added to the span between them. With a
    // parent at x 100 and 200 wide, anchors 0.25 and 0.75 give 150 to 250; a sizeDelta of 20 makes
    // the width 120, and with a centred pivot and no offset the left edge is 140.
    const float ax0 = parentRect.x + rt.anchorMin.x * parentRect.w;
    const float ax1 = parentRect.x + rt.anchorMax.x * parentRect.w;
    const float ay0 = parentRect.y + rt.anchorMin.y * parentRect.h;
    const float ay1 = parentRect.y + rt.anchorMax.y * parentRect.h;
    const float w = (ax1 - ax0) + rt.sizeDelta.x;
    float h = (ay1 - ay0) + rt.sizeDelta.y;

    if (VerticalLayout* vl = node.layout_.get(); vl && vl->fitHeightToContent) {
      float total = vl->paddingTop + vl->paddingBottom;
      int counted = 0;
      for (auto& c : node.children_) {
        if (!c->activeSelf_ || (c->layoutElement_ && c->layoutElement_->ignoreLayout)) continue;
        total += ChildLayoutHeight(*c, w - vl->paddingLeft - vl->paddingRight);
        ++counted;
      }
      if (counted > 1) total += vl->spacing * static_cast<float>(counted - 1);
      // Stored so that the anchor span plus sizeDelta equals the fitted height, which keeps the
      // rect in step with h.
      node.rect_.sizeDelta.y = total - (ay1 - ay0);
      h = total;
    }

    const Vec2 pivotPos{ax0 + (ax1 - ax0) * rt.pivot.x + rt.anchoredPosition.x,
                        ay0 + (ay1 - ay0) * rt.pivot.y + rt.anchoredPosition.y};
    // Child rects build on the parent's localRect_, so they share its coordinates and do not start
    // at the parent's corner. Rotation, scale and zoom go into world_ alone.
    node.localRect_ = {pivotPos.x - w * rt.pivot.x, pivotPos.y - h * rt.pivot.y, w, h};
    if (rt.rotation == 0 && rt.scale.x == 1 && rt.scale.y == 1) {
      node.world_ = parentWorld;
    } else {
      node.world_ = Affine::RotateScaleAround(pivotPos, rt.rotation, rt.scale).Then(parentWorld);
    }
    if (Camera* cam = node.camera_.get()) {
      // The lower bound keeps a zero or negative size from dividing by zero or flipping the view.
      // Halving the size from the reference doubles the zoom.
      const float size = std::max(cam->orthographicSize, 1e-3f);
      const float zoom = cam->referenceSize / size;
      node.world_ =
          Affine::RotateScaleAround(node.localRect_.Center(), 0, {zoom, zoom}).Then(node.world_);
      cam->appliedSize = cam->orthographicSize;
    }

    if (VerticalLayout* vl = node.layout_.get()) {
      const Rect& r = node.localRect_;
      float cursor = vl->paddingTop;
      const float innerW = r.w - vl->paddingLeft - vl->paddingRight;
      for (auto& c : node.children_) {
        if (!c->activeSelf_ || (c->layoutElement_ && c->layoutElement_->ignoreLayout)) continue;
        // The cursor runs down from the top padding: with padding 10, spacing 5 and heights 20 and
        // 30, the children start at 10 and 35.
        const float ch = ChildLayoutHeight(*c, innerW);
        RectTransform& ct = c->rect_;
        if (vl->controlChildWidth) {
          ct.anchorMin = {0, 0};
          ct.anchorMax = {1, 0};
          // The child stretches over the parent less both paddings, and its centre shifts by half
          // their difference. In a parent 200 wide with paddings 20 left and 10 right, it is 170
          // wide, centred at 105, and starts at 20.
          ct.sizeDelta = {-(vl->paddingLeft + vl->paddingRight), ch};
          ct.anchoredPosition = {(vl->paddingLeft - vl->paddingRight) * 0.5f, cursor};
          ct.pivot = {0.5f, 0};
        } else {
          ct.anchorMin = {0, 0};
          ct.anchorMax = {0, 0};
          ct.pivot = {0, 0};
          ct.sizeDelta.y = ch;
          ct.anchoredPosition = {vl->paddingLeft, cursor};
        }
        cursor += ch + vl->spacing;
      }
    }
  }
  // These calls also pick up the rects written directly above: force is true whenever they were,
  // so no dirty mark is needed.
  for (auto& c : node.children_)
    if (c->activeSelf_) LayoutNode(*c, node.localRect_, node.world_, force);
}

// Later rules override earlier ones: sizeDelta, fitted content, preferredHeight when it is not
// negative, then measured text. minHeight is a floor under the result, though only for a child
// with a LayoutElement.
float Scene::ChildLayoutHeight(Node& child, float width) {
  float h = child.rect_.sizeDelta.y;
  // A list fitted to its content is as tall as its content, which may not be laid out yet.
  if (VerticalLayout* vl = child.layout_.get(); vl && vl->fitHeightToContent) {
    const float inner = width - vl->paddingLeft - vl->paddingRight;
    h = vl->paddingTop + vl->paddingBottom;
    int counted = 0;
    for (auto& c : child.children_) {
      if (!c->activeSelf_ || (c->layoutElement_ && c->layoutElement_->ignoreLayout)) continue;
      h += ChildLayoutHeight(*c, inner);
      ++counted;
    }
    if (counted > 1) h += vl->spacing * static_cast<float>(counted - 1);
  }
  if (LayoutElement* le = child.layoutElement_.get()) {
    if (le->preferredHeight >= 0) h = le->preferredHeight;
    if (le->fitTextHeight && child.text_ && textMeasurer_)
      h = textMeasurer_->MeasureHeight(*child.text_, width);
    h = std::max(h, le->minHeight);
  }
  return h;
}

// --- drawing order ------------------------------------------------------------------------

const std::vector<Scene::DrawItem>& Scene::DrawList() {
  if (drawListDirty_) BuildDrawList();
  // Alpha is refreshed on every call, so a fade does not need the list rebuilt.
  for (DrawItem& item : drawList_) item.alpha = item.node->EffectiveAlpha();
  return drawList_;
}

void Scene::BuildDrawList() {
  drawListDirty_ = false;
  drawList_.clear();
  drawOrders_.clear();
  // Depth-first, parents before children, later siblings on top; layers with an override
  // form their own bucket sorted by order.
  struct Walker {
    Scene& s;
    void Walk(Node& n, int order, const Node* clip) {
      if (!n.activeInHierarchy()) return;
      // An override is inherited by the whole subtree until a deeper node sets its own.
      if (n.drawLayer() && n.drawLayer()->overrideSorting) order = n.drawLayer()->order;
      s.drawList_.push_back({&n, 1.0f, clip});
      s.drawOrders_.push_back(order);
      // Set after the node itself is added, so a mask clips its descendants but not itself.
      if (n.mask()) clip = &n;
      for (auto& c : n.children()) Walk(*c, order, clip);
    }
  };
  Walker w{*this};
  for (auto& c : root_->children_) w.Walk(*c, 0, root_->mask() ? root_.get() : nullptr);
  // Stable sort by bucket order, keeping tree order within a bucket.
  sortScratch_.resize(drawList_.size());
  // Indices are sorted, not items, because drawOrders_ runs parallel to the unsorted list. Nodes
  // A, B, C with orders 0, 5, 0 come out as A, C, B.
  for (size_t i = 0; i < sortScratch_.size(); ++i) sortScratch_[i] = i;
  std::stable_sort(sortScratch_.begin(), sortScratch_.end(),
                   [&](size_t a, size_t b) { return drawOrders_[a] < drawOrders_[b]; });
  sortedScratch_.clear();
  for (size_t i : sortScratch_) sortedScratch_.push_back(drawList_[i]);
  drawList_.swap(sortedScratch_);
}

// --- idle ---------------------------------------------------------------------------------

bool Scene::WantsNextFrame() {
  // A registered Update may do anything, so a single one keeps frames running without pause.
  if (!inputEvents_.empty() || !mainThread_.Empty() || !updateList_.empty()) return true;
  if (layoutDirty_) return true;
  if (scheduler_.WantsNextFrame()) return true;
  if (ScrollsMoving()) return true;
  for (Node* n : animated_) {
    if (!n->activeInHierarchy()) continue;
    if (n->animator() && AnimatorBusy(*n->animator())) return true;
    if (n->particles() && (n->particles()->playing || !n->particles()->particles.empty()))
      return true;
  }
  return false;
}

double Scene::SecondsUntilNextWake() const {
  return scheduler_.SecondsUntilNextTimedWake();
}

// Reading the flag clears it, so each request for a redraw is reported once.
bool Scene::ConsumeRedraw() {
  const bool r = redraw_;
  redraw_ = false;
  return r;
}

}  // namespace ink
