/*
 * Runs the hidden-object puzzle from its opening to handing the story back to the reader. Opening
 * the screen restores objects, slots and count; Hopa::Play then launches a tapped object's flight
 * and reports the find through onFound. ClearItem judges a find by the current rule set, and
 * ContinueForward or SkipHOPA leads into Finish, where finished_ lets one ending through per
 * opening. HopaGlow works apart from this, moving a sparkle among the spots on its own timer.
 */
#include "story_screens/ui_story_hopa.h"

#include "engine/log.h"
#include "engine/node.h"
#include "platform/random.h"
#include "story_screens/story_screen_util.h"
#include "ui/custom_animation.h"
#include "ui/device_size.h"
#include "ui/fly_to.h"

namespace ink {

using namespace screens;

namespace {
void PlayProgress(Node* n) {
  if (!n) return;
  if (auto* a = n->GetBehaviour<CustomAnimation>()) {
    a->animationProgressValue = 0;
    a->PlayAnimation();
  }
}
}  // namespace

// --- HOPAManager ---------------------------------------------------------------------------

HOPAManager* HOPAManager::Instance = nullptr;

HOPAManager::HOPAManager() {
  Instance = this;
}

HOPAManager::~HOPAManager() {
  if (Instance == this) Instance = nullptr;
}

void HOPAManager::ActivateHopaStory(HOPAType hopaType) {
  // All scenes go off before the range check, so an unknown type leaves none of them showing.
  for (Node* p : hopaParents) SetActive(p, false);
  const int k = static_cast<int>(hopaType);
  if (k < 0 || k >= static_cast<int>(hopaParents.size())) {
    LogError("HOPA: no scene " + std::to_string(k));
    return;
  }
  SetActive(hopaParents[static_cast<size_t>(k)], true);
}

// --- UIStoryHOPA ---------------------------------------------------------------------------

UIStoryHOPA* UIStoryHOPA::Instance = nullptr;

UIStoryHOPA::UIStoryHOPA(const Services& services) : services_(services) {
  Instance = this;
}

UIStoryHOPA::~UIStoryHOPA() {
  if (Instance == this) Instance = nullptr;
}

void UIStoryHOPA::OnEnable() {
  isDeviceTablet = IsDeviceTablet(services_.device);
  SetActive(phoneParent, true);
  StartWhole();
}

void UIStoryHOPA::StartWhole() {
  itemsCollected = 0;
  // Without this a second opening could not end, as Finish returns early while the flag is set.
  finished_ = false;
  for (Hopa* h : objects) {
    if (!h) continue;
    h->Reset();
    // The slot it lands in goes dim again, without its tick.
    if (Node* slot = h->to) {
      if (Node* icon = slot->Find("Icon")) {
        if (AlphaGroup* g = icon->alphaGroup()) g->alpha = kSlotDim;
      }
      if (slot->ChildCount() > 1) slot->Child(1)->SetActive(false);
    }
  }
}

void UIStoryHOPA::LightSlot(int index) {
  if (index < 0 || static_cast<size_t>(index) >= footerIcon.size() ||
      !footerIcon[static_cast<size_t>(index)]) {
    LogError("HOPA: no footer slot " + std::to_string(index));
    return;
  }
  Node* slot = footerIcon[static_cast<size_t>(index)];
  if (AlphaGroup* g = slot->alphaGroup())
    g->alpha = 1;
  else if (Image* img = slot->image())
    img->color.a = 255;
}

void UIStoryHOPA::ClearItem(int index) {
  switch (hopaType) {
    case HOPABackendType::VLM:
      LightSlot(index);
      ++itemsCollected;
      Log("Collected HOPA Item");
      if (itemsCollected >= kVlmFindsToSolve) {
        Log("Collected All HOPA Items");
        StartRoutine(ContinueForward(kContinueDelay));
      }
      break;
    case HOPABackendType::CreepyRoom:
      // One find solves this rule set, so neither the index nor itemsCollected matters here.
      LightSlot(3);
      StartRoutine(ContinueForward(kContinueDelay));
      break;
    case HOPABackendType::UndergroundRoom:
      break;
  }
}

Routine UIStoryHOPA::ContinueForward(double delay) {
  co_await WaitRealSeconds(delay);
  Finish();
}

void UIStoryHOPA::SkipHOPA() {
  Finish();
}

void UIStoryHOPA::Finish() {
  // The puzzle goes on once: a skip after the last find, or a late tap, does nothing more.
  if (finished_) return;
  // Set before the calls below, so a nested or later Finish returns at once.
  finished_ = true;
  // Closed first, so that a puzzle played right after this one opens again.
  if (UIManager* ui = UiOr(uiManager)) ui->HideScreen(Screens::Hopa, 0);
  if (EpisodeReader* r = ReaderOr(episodeReader)) r->StartReturnValue(0, false);
}

// --- Hopa ----------------------------------------------------------------------------------

void Hopa::Awake() {
  if (!homeKept_) {
    home_ = node().rect();
    homeKept_ = true;
  }
  SetActive(item, true);
  SetActive(itemActive, false);
}

void Hopa::Reset() {
  // The flight must stop first, or it would move the object again after it was put home.
  StopAllRoutines();
  Node& self = node();
  if (homeKept_) self.EditRect() = home_;
  if (DrawLayer* d = self.drawLayer()) d->overrideSorting = false;
  ifPlay = false;
  SetActive(item, true);
  SetActive(itemActive, false);
  self.SetActive(true);
}

void Hopa::Play() {
  if (ifPlay) return;
  StartRoutine(StartMove());
  ifPlay = true;
  // Above the rest of the picture and the footer while it flies.
  DrawLayer& layer = node().AddDrawLayer();
  layer.order = 35;
  layer.overrideSorting = true;
  // Called at the tap, not at the landing: with the default one-second flight the last object
  // lands about 1.5 seconds before kContinueDelay ends.
  if (onFound) onFound();
}

Routine Hopa::StartMove() {
  SetActive(item, false);
  SetActive(itemActive, true);
  Node& self = node();
  const Vec2 a = CanvasCenter(self);
  const Vec2 b = RandomControlPoint(scene(), random_);
  // Without a slot the curve ends where it began.
  const Vec2 c = to ? CanvasCenter(*to) : a;
  float elapsed = 0;
  PlayProgress(&self);
  while (elapsed < timeAnimation) {
    PlaceAtCanvas(self, BezierPoint(a, b, c, timeAnimation > 0 ? elapsed / timeAnimation : 1));
    co_await NextFrame();
    elapsed += time().deltaTime;
  }
  // The loop ends without drawing the last point: with frames at 0.98 and 1.01 of a one-second
  // flight it last draws 0.98, so the object is set on its target here. A timeAnimation of 0 skips
  // the loop and lands at once.
  PlaceAtCanvas(self, c);
  PlayProgress(to);
  if (particles) {
    if (particles->particles()) particles->particles()->Play();
    if (to && to->ChildCount() > 1) to->Child(1)->SetActive(true);
    // Kept, out of sight, so that the puzzle can start whole again.
    self.SetActive(false);
  }
}

// --- HopaGlow ------------------------------------------------------------------------------

void HopaGlow::Update() {
  if (timeRemaining > 0) {
    timeRemaining -= time().deltaTime;
    return;
  }
  Play();
}

void HopaGlow::Play() {
  if (ifPlay) return;
  if (!items.empty()) {
    // Without a random source the first spot is taken each time.
    const int k = random_ ? random_->Range(0, static_cast<int>(items.size())) : 0;
    if (Node* spot = items[static_cast<size_t>(k)]) PlaceAtCanvas(node(), CanvasCenter(*spot));
  }
  PlayProgress(&node());
  // The interval starts over in full; time overshot in the last frame is not carried on.
  timeRemaining = kInterval;
}

}  // namespace ink
