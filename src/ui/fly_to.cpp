/*
 * Flies icons across the canvas along curved paths, from a pressed node to a target. A Send call
 * hands its settings to a mover, which launches coroutines that place the icons frame by frame;
 * moveSprite draws a burst of them from the Pool, while moveEmoji flies one of its own nodes. In
 * both movers ifPlay blocks a second start, so every way out of a flight, including OnDisable, has
 * to clear it. All positions go through canvas coordinates, because source, target and icon may
 * have different parents.
 */
#include "ui/fly_to.h"

#include <algorithm>

#include "engine/log.h"
#include "engine/node.h"
#include "engine/scene.h"
#include "platform/random.h"
#include "stats/ftue_manager.h"
#include "ui/custom_animation.h"

namespace ink {

namespace {

float Lerp(float a, float b, float t) {
  return a + (b - a) * t;
}

Vec2 Lerp(Vec2 a, Vec2 b, float t) {
  return {Lerp(a.x, b.x, t), Lerp(a.y, b.y, t)};
}

float Uniform(Random* random, float lo, float hi) {
  // Without a random source the result is the midpoint, so delays and paths become repeatable.
  return random ? random->Range(lo, hi) : (lo + hi) * 0.5f;
}

void PlayCustomAnimation(Node* n) {
  if (!n) return;
  if (auto* anim = n->GetBehaviour<CustomAnimation>()) {
    // Rewinds first, so that an animation already part way through starts from its beginning.
    anim->animationProgressValue = 0;
    anim->PlayAnimation();
  }
}

void PlayParticles(Node* n) {
  if (n && n->particles()) n->particles()->Play();
}

}  // namespace

float WorldUnit(const Scene& scene) {
  // The canvas is ten units high: a height of 1920 makes one unit 192.
  return scene.canvasSize().y / 10.0f;
}

Vec2 WorldOrigin(const Scene& scene) {
  return scene.canvasSize() * 0.5f;
}

Vec2 CanvasCenter(const Node& node) {
  return node.worldTransform().Apply(node.localRect().Center());
}

void PlaceAtCanvas(Node& node, Vec2 canvasPoint) {
  Node* parent = node.parent();
  Vec2 local = canvasPoint;
  Rect parentRect{};
  if (parent) {
    // If the point cannot be mapped into the parent, the node stays where it was.
    if (!parent->CanvasToLocal(canvasPoint, local)) return;
    parentRect = parent->localRect();
  }
  RectTransform& r = node.EditRect();
  // Keep the size the node has now even if it was stretched.
  const Vec2 size{node.localRect().w, node.localRect().h};
  if (r.anchorMin.x != r.anchorMax.x || r.anchorMin.y != r.anchorMax.y) r.sizeDelta = size;
  r.anchorMin = {0, 0};
  r.anchorMax = {0, 0};
  r.pivot = {0.5f, 0.5f};
  // With both anchors at the parent's corner, the position counts from that corner: a local x of
  // 10 in a rect starting at -50 becomes 60.
  r.anchoredPosition = {local.x - parentRect.x, local.y - parentRect.y};
}

Vec2 BezierPoint(Vec2 a, Vec2 b, Vec2 c, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  // A quadratic curve that starts at a and ends at c but is only pulled towards b: halfway it is a
  // quarter a, half b and a quarter c.
  return Lerp(Lerp(a, b, t), Lerp(b, c, t), t);
}

Vec2 RandomControlPoint(const Scene& scene, Random* random) {
  const float unit = WorldUnit(scene);
  const Vec2 o = WorldOrigin(scene);
  return {o.x + Uniform(random, -1, 1) * unit, o.y + Uniform(random, -1, 1) * unit};
}

// --- Pool ----------------------------------------------------------------------------------

Pool* Pool::Instance = nullptr;

Pool::Pool() {
  Instance = this;
}

Pool::~Pool() {
  // A newer pool may have taken over Instance; its pointer must survive this one's end.
  if (Instance == this) Instance = nullptr;
}

Node& Pool::Make(int id) {
  // No range check here, so callers must pass a valid id. The new node is left active.
  const PooledObject& kind = Objects[static_cast<size_t>(id)];
  Node& n = node().AddChild(kind.name + "_" + std::to_string(pool[static_cast<size_t>(id)].size()));
  n.EditRect().sizeDelta = {72, 72};
  if (kind.Object) kind.Object(n);
  pool[static_cast<size_t>(id)].push_back(&n);
  return n;
}

void Pool::Awake() {
  pool.assign(Objects.size(), {});
  for (size_t k = 0; k < Objects.size(); ++k) {
    pool[k].reserve(static_cast<size_t>(std::max(Objects[k].Amount, 0)) + 8);
    for (int i = 0; i < Objects[k].Amount; ++i) {
      Node& n = Make(static_cast<int>(k));
      // Parked out of sight until first used.
      n.EditRect().anchorMin = {0, 0};
      n.EditRect().anchorMax = {0, 0};
      n.SetAnchoredPosition({0, 1000});
      n.SetActive(false);
    }
  }
}

Node* Pool::Activate(int id, Vec2 from) {
  // Tested against the lists that Awake creates, so a call before Awake yields null.
  if (id < 0 || static_cast<size_t>(id) >= pool.size()) return nullptr;
  auto& list = pool[static_cast<size_t>(id)];
  for (Node* n : list) {
    if (n->activeSelf()) continue;
    n->SetActive(true);
    PlaceAtCanvas(*n, from);
    return n;
  }
  // All are in use, so the pool grows by one; Amount is a starting stock and not a limit.
  Node& n = Make(id);
  PlaceAtCanvas(n, from);
  return &n;
}

void Pool::Deactivate(Node* obj) {
  // Being inactive is the only mark of a free object, so this alone makes it available to the next
  // Activate.
  if (obj) obj->SetActive(false);
}

// --- sendToSprite / moveSprite ---------------------------------------------------------------

void sendToSprite::Send() {
  // The screen is taken to be the source's grandparent; nothing flies unless it is active in the
  // hierarchy.
  Node* screen = from && from->parent() ? from->parent()->parent() : nullptr;
  if (!screen || !screen->activeInHierarchy() || !moveSprite) return;
  moveSprite->poolCount = poolCount;
  moveSprite->toHeader = toHeader;
  moveSprite->from = from;
  moveSprite->to = to;
  moveSprite->idPool = idPool;
  // The reader keeps no purchase-in-progress flag (a purchase is charged once, inside
  // ReturnValue), so there is nothing to clear here.
  moveSprite->Play();
}

Pool* moveSprite::ThePool() const {
  return pool ? pool : Pool::Instance;
}

void moveSprite::Play() {
  if (ifPlay || !from || !to) return;
  if (!isActiveAndEnabled()) {
    LogWarning("moveSprite: the mover is not active; the burst is not shown");
    return;
  }
  if (toHeader && Top) Top->SetActive(true);
  ifPlay = true;
  // A burst of nothing still ends, so the mover stays usable.
  if (poolCount <= 0) {
    EndBurst();
    return;
  }
  // The count is passed by value, so a later change to poolCount cannot upset the test for the
  // last icon.
  StartRoutine(Burst(poolCount));
  if (particles) PlaceAtCanvas(*particles, CanvasCenter(*to));
}

Routine moveSprite::Burst(int count) {
  Pool* p = ThePool();
  for (int i = 0; i < count; ++i) {
    Node* icon = p ? p->Activate(idPool, from ? CanvasCenter(*from) : Vec2{}) : nullptr;
    if (icon) {
      flying_.push_back(icon);
      // The last icon launched ends the burst when it lands.
      StartRoutine(Flight(icon, i == count - 1));
    } else if (i == count - 1) {
      // The last icon could not be had, so nobody else would end the burst, and ifPlay would
      // refuse every later Play.
      EndBurst();
    }
    co_await WaitSeconds(Uniform(random_, 0.0f, 0.2f));
  }
}

Routine moveSprite::Flight(Node* icon, bool last) {
  PlayCustomAnimation(icon);
  Scene& s = scene();
  // The path is fixed at launch; a target that moves during the flight is not followed. A duration
  // of zero skips the loop and lands the icon at once.
  const Vec2 a = CanvasCenter(*icon);
  const Vec2 b = RandomControlPoint(s, random_);
  const Vec2 c = to ? CanvasCenter(*to) : a;
  const float duration = timeAnimation;
  float elapsed = 0;
  while (elapsed < duration) {
    PlaceAtCanvas(*icon, BezierPoint(a, b, c, duration > 0 ? elapsed / duration : 1));
    elapsed += time().deltaTime;
    co_await NextFrame();
  }
  if (Pool* p = ThePool()) p->Deactivate(icon);
  // Once back in the pool the icon may be flying again for someone else, so OnDisable must no
  // longer find it here.
  std::erase(flying_, icon);
  PlayCustomAnimation(to);
  PlayParticles(particles);
  if (last) EndBurst();
}

void moveSprite::EndBurst() {
  ifPlay = false;
  if (toHeader && Top) Top->SetActive(false);
}

void moveSprite::OnDisable() {
  // The routines stop with the node; land what was in the air so the pool gets it back.
  if (Pool* p = ThePool())
    for (Node* icon : flying_) p->Deactivate(icon);
  flying_.clear();
  if (ifPlay) EndBurst();
}

// --- sendToEmoji / moveEmoji -----------------------------------------------------------------

void sendToEmoji::Send() {
  // Here the source's direct parent has to be active, not its grandparent as in sendToSprite.
  Node* screen = from ? from->parent() : nullptr;
  if (!screen || !screen->activeInHierarchy() || !moveEmoji) return;
  moveEmoji->from = from;
  moveEmoji->to = to;
  moveEmoji->StartMove(emojiID);
}

void moveEmoji::Awake() {
  for (Node* e : emoji)
    if (e) e->SetActive(false);
  if (particles) particles->SetActive(false);
}

void moveEmoji::StartMove(int i) {
  if (!from || !to || ifPlay) return;
  if (i < 0 || static_cast<size_t>(i) >= emoji.size() || !emoji[static_cast<size_t>(i)]) {
    LogError("moveEmoji: no emoji " + std::to_string(i));
    return;
  }
  if (!isActiveAndEnabled()) return;
  // Set only after all the checks, so a refused start leaves the mover free.
  ifPlay = true;
  Node* icon = emoji[static_cast<size_t>(i)];
  icon->SetActive(true);
  PlaceAtCanvas(*icon, CanvasCenter(*from));
  if (particles) {
    particles->SetActive(true);
    PlayParticles(particles);
    PlaceAtCanvas(*particles, CanvasCenter(*from));
  }
  // Remembered so that OnDisable can hide the icon when the flight is cut short.
  flying_ = icon;
  StartRoutine(Flight(icon));
}

Routine moveEmoji::Flight(Node* icon) {
  const Vec2 a = CanvasCenter(*from);
  const Vec2 b = RandomControlPoint(scene(), random_);
  const Vec2 c = CanvasCenter(*to);
  const float duration = timeAnimation;
  float elapsed = 0;
  while (elapsed < duration) {
    const Vec2 p = BezierPoint(a, b, c, duration > 0 ? elapsed / duration : 1);
    PlaceAtCanvas(*icon, p);
    if (particles) PlaceAtCanvas(*particles, p);
    elapsed += time().deltaTime;
    co_await NextFrame();
  }
  End(icon);
}

void moveEmoji::End(Node* icon) {
  if (informationButtonAnimator) {
    informationButtonAnimator->ResetTrigger("Emoji");
    informationButtonAnimator->SetTrigger("Emoji");
  }
  // The popup is requested at the end of a completed flight, and only while it has not been shown
  // before.
  if (FTUEManager* ftue = FTUEManager::Instance;
      ftue && !ftue->IsShownBefore(FTUEType::EmotionsPopup))
    ftue->RequestPanel(FTUEType::EmotionsPopup);
  if (icon) icon->SetActive(false);
  if (particles) particles->SetActive(false);
  flying_ = nullptr;
  ifPlay = false;
}

// Cleans up without calling End, so an interrupted flight neither fires the button's trigger nor
// requests the popup.
void moveEmoji::OnDisable() {
  if (flying_) flying_->SetActive(false);
  if (particles) particles->SetActive(false);
  flying_ = nullptr;
  ifPlay = false;
}

}  // namespace ink
