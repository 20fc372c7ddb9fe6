/*
 * Implements small independent behaviours that move, reveal or fill nodes. slowmove, EndlessFog
 * and ParticlePath work per frame in Update. ChildAnimations, ShakeGo and TextTyper run as
 * routines that wait between steps and start only while the behaviour is active and enabled.
 * divide and ProgressAnimations do their work once per call. They share no state with one another,
 * and their settings are public fields that a screen fills in before starting them.
 */
#include "ui/animation_helpers.h"

#include <algorithm>
#include <cmath>

#include "engine/log.h"
#include "engine/node.h"
#include "engine/scene.h"
#include "platform/random.h"
#include "ui/custom_animation.h"
#include "ui/ui_loading_bar.h"

namespace ink {

// --- ChildAnimations ----------------------------------------------------------------------

void ChildAnimations::StartAnim() {
  for (const auto& child : node().children()) {
    // With ifSetActive off the child is made transparent, and Reveal does not restore alpha, so
    // the child's CustomAnimation has to bring it back.
    if (ifSetActive)
      child->SetActive(false);
    else
      child->AddAlphaGroup().alpha = 0;
  }
  if (isActiveAndEnabled()) StartRoutine(Reveal());
}

Routine ChildAnimations::Reveal() {
  // The count is read again on each turn because children may change during the waits. Four
  // children at delay 0.1 start at about 0, 0.1, 0.2 and 0.3 seconds; one without an animation
  // still takes its turn.
  for (int i = 0; i < node().ChildCount(); ++i) {
    Node* child = node().Child(i);
    if (!child) break;
    if (ifSetActive) child->SetActive(true);
    if (child->activeInHierarchy())
      if (auto* anim = child->GetBehaviour<CustomAnimation>()) anim->PlayAnimation();
    co_await WaitSeconds(delay);
  }
}

// --- ShakeGo ------------------------------------------------------------------------------

void ShakeGo::Awake() {
  _startPos = node().rect().anchoredPosition;
}

void ShakeGo::SetDelayBetweenShakes(float seconds) {
  // _time is read at the call, so set it first: at 0.2, a request for 0.5 becomes 0.2.
  _delayBetweenShakes = std::min(seconds, _time);
}

Vec2 ShakeGo::RandomOffset() {
  Vec3 p;
  if (random_) {
    p = random_->InsideUnitSphere();
  } else {
    // No random source wired: a fixed small circle still reads as a shake.
    const float a = _timer * 97.0f;
    p = {std::cos(a) * 0.7f, std::sin(a * 1.3f) * 0.7f, 0};
  }
  return {p.x * _distance, p.y * _distance};
}

void ShakeGo::Begin() {
  // Two shakes at once would fight over the position.
  StopAllRoutines();
  if (isActiveAndEnabled()) StartRoutine(Shake());
}

Routine ShakeGo::Shake() {
  // Each jolt is taken from where the last one left the node (see the header of the screens
  // that use it): the final move goes back to the position before the last jolt.
  _timer = 0;
  while (_timer < _time) {
    _timer += time().deltaTime;
    _startPos = node().rect().anchoredPosition;
    _randomPos = _startPos + RandomOffset();
    node().SetAnchoredPosition(_randomPos);
    if (_delayBetweenShakes > 0)
      co_await WaitSeconds(_delayBetweenShakes);
    else
      co_await NextFrame();
  }
  node().SetAnchoredPosition(_startPos);
}

// --- slowmove -----------------------------------------------------------------------------

void slowmove::Update() {
  const float dt = time().deltaTime;
  if (dt == 0 || (dir.x == 0 && dir.y == 0)) return;
  // Along the node's own axes: turn the drift by the node's rotation.
  const float rad = node().rect().rotation * 3.14159265f / 180.0f;
  // At 90 degrees a dir of (10, 0) becomes (0, 10) per second.
  const float c = std::cos(rad), s = std::sin(rad);
  const Vec2 d{(dir.x * c - dir.y * s) * dt, (dir.x * s + dir.y * c) * dt};
  node().SetAnchoredPosition(node().rect().anchoredPosition + d);
}

// --- EndlessFog ---------------------------------------------------------------------------

void EndlessFog::Awake() {
  if (!rend) rend = &node();
}

void EndlessFog::Update() {
  offset_ = static_cast<float>(std::fmod(time().realtimeSinceStartup * scrollSpeed, 1.0));
  // fmod keeps the sign, so a negative speed can give -0.25, which becomes 0.75.
  if (offset_ < 0) offset_ += 1;
  const float w = rend->localRect().w;
  for (int i = 0; i < rend->ChildCount() && i < 2; ++i) {
    Node* tile = rend->Child(i);
    // At offset 0.25 the tiles sit at -0.25 and 0.75 widths. When the offset wraps from 1 to 0,
    // the first tile takes the place the second had reached, so identical tiles show no jump.
    tile->SetAnchoredPosition(
        {(static_cast<float>(i) - offset_) * w, tile->rect().anchoredPosition.y});
  }
}

// --- ParticlePath -------------------------------------------------------------------------

void ParticlePath::Awake() {
  _particleSystem = node().particles() ? &node() : nullptr;
}

void ParticlePath::Update() {
  if (!_particleSystem || !_attractorTransform) return;
  ParticleEffect* p = _particleSystem->particles();
  if (!p || !p->playing || p->particles.empty()) return;
  // Particles live in the effect node's parent space; bring the target's centre there.
  Vec2 target = _attractorTransform->WorldBounds().Center();
  if (Node* parent = _particleSystem->parent()) {
    Affine inv;
    if (parent->worldTransform().Invert(inv)) target = inv.Apply(target);
  }
  const float dt = time().deltaTime;
  const size_t n = std::min(p->particles.size(), kMaxParticles);
  for (size_t i = 0; i < n; ++i) {
    Particle& q = p->particles[i];
    const float remaining = q.maxLife - q.life;
    // Snapping avoids a division by a lifetime that has all but run out.
    if (remaining <= 1e-4f) {
      q.position = target;
      continue;
    }
    // Covers the same share of the way as this frame takes of the remaining life: 100 units away
    // with 0.5 seconds left, a 0.1 second frame moves 20.
    q.position = q.position + (target - q.position) * (dt / remaining);
  }
}

// --- divide -------------------------------------------------------------------------------

void divide::Divide() {
  Node* parent = node().parent();
  const float w = parent ? parent->rect().sizeDelta.x : 0;
  const float sx = parent ? parent->rect().scale.x : 1;
  parentWidth = w * sx;
  // A parent 800 wide at scale 1 and a rate of 25 give 200, so x becomes -200 below.
  rateWidth = parentWidth * rate / 100.0f;
  Log("parent = " + std::to_string(rateWidth));
  node().SetAnchoredPosition({rateWidth - 400, 75});
  // Default decimal form: whole numbers without a fraction, others as short as they read.
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", static_cast<double>(rate));
  titleString = std::string(buf) + "%";
  if (Node* label = node().Child(0)) {
    if (Text* t = label->text()) t->text = titleString;
  }
}

// --- ProgressAnimations -------------------------------------------------------------------

void ProgressAnimations::Play() {
  for (Node* bar : Bars) {
    if (!bar) continue;
    // The routine is started on the bar itself; inactive bars are skipped.
    if (auto* b = bar->GetBehaviour<UILoadingBar>(); b && b->isActiveAndEnabled())
      b->StartRoutine(b->ScoreUpdater(1.5f));
  }
}

// --- TextTyper ----------------------------------------------------------------------------

void TextTyper::Awake() {
  if (!textComponent) textComponent = node().text();
  counter = 0;
  if (textComponent) textComponent->text.clear();
  if (startOnStart) StartTyping();
}

void TextTyper::StartTyping() {
  // typing turns true only at the first step, so a call during startDelay passes this check and
  // replaces the waiting routine.
  if (typing) {
    LogWarning(node().name() + " : Is already typing!");
    return;
  }
  if (routine_) StopRoutine(routine_);
  routine_ = isActiveAndEnabled() ? StartRoutine(Repeat()) : 0;
}

Routine TextTyper::Repeat() {
  co_await WaitSeconds(startDelay);
  while (true) {
    TypeStep();
    // The last step clears typing, so no wait follows the final character.
    if (!typing) break;
    co_await WaitSeconds(typeSpeed);
  }
  routine_ = 0;
}

void TextTyper::TypeStep() {
  typing = true;
  if (counter < static_cast<int>(textToType.size())) {
    // One character at a time, keeping UTF-8 sequences whole.
    size_t len = 1;
    // The lead byte gives the length, and counter counts bytes: C3 A9 is appended as one step of
    // 2. A sequence cut off by the end of the text is clipped to what is left.
    const unsigned char c = static_cast<unsigned char>(textToType[static_cast<size_t>(counter)]);
    if (c >= 0xF0)
      len = 4;
    else if (c >= 0xE0)
      len = 3;
    else if (c >= 0xC0)
      len = 2;
    len = std::min(len, textToType.size() - static_cast<size_t>(counter));
    if (textComponent) textComponent->text.append(textToType, static_cast<size_t>(counter), len);
    counter += static_cast<int>(len);
  }
  if (counter >= static_cast<int>(textToType.size())) typing = false;
}

void TextTyper::StopTyping() {
  typing = false;
  counter = 0;
  if (routine_) StopRoutine(routine_);
  routine_ = 0;
}

void TextTyper::UpdateText(const std::string& newText) {
  // StartTyping refuses while typing, and TypeStep appends from counter, so the old run, its count
  // and its text have to go first.
  StopTyping();
  if (textComponent) textComponent->text.clear();
  textToType = newText;
  StartTyping();
}

void TextTyper::QuickApply(const std::string& newText) {
  StopTyping();
  if (textComponent) textComponent->text = newText;
  textToType = newText;
}

void TextTyper::QuickSkip() {
  // Has an effect only once the first step has run. Stopping comes before the assignment so that
  // no later step appends to the full text.
  if (!typing) return;
  StopTyping();
  if (textComponent) textComponent->text = textToType;
}

}  // namespace ink
