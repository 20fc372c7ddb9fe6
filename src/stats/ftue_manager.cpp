/*
 * Shows the tutorial cards one at a time and raises the control each card is about above the
 * dimming layer. RequestPanel starts a routine that waits until no card and no blocking popup is
 * up, clears the previous highlights, lifts the targets of the new card and records the card as
 * shown in the settings. HideTutorialPanel ends a card and may request the next of a chain, going
 * by lastOpenedPanel. The Toggle methods pick the targets for phone or tablet and pass them to
 * Lift and Restore, which share the saved_ map of earlier states.
 */
#include "stats/ftue_manager.h"

#include "core/game_manager.h"
#include "core/settings_keys.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/scene.h"
#include "engine/widgets.h"
#include "platform/settings_store.h"
#include "rewards/achievement_category_popup.h"
#include "ui/device_size.h"
#include "ui/screen_handler.h"
#include "ui/ui_manager.h"

namespace ink {
namespace {

// Accepts null, so a panel or highlight that was not wired is skipped instead of stopping the
// tutorial.
void SetActive(Node* n, bool on) {
  if (n) n->SetActive(on);
}

}  // namespace

FTUEManager* FTUEManager::Instance = nullptr;

// A lifted target keeps what it had before (its own drawing layer or none, its input), and
// switching the highlight off puts exactly that back: the screens the targets live on have
// layers of their own, so a fixed "off" order could sink a control under its screen.
void FTUEManager::Lift(Node* n, int order, bool blockInput) {
  if (!n) return;
  // Only the first lift records the state. A second lift before Restore would otherwise save the
  // raised order as the original one, and the control would stay raised for good.
  if (!saved_.count(n)) {
    Saved s;
    // An empty layer or group in the record means the node had none, which Restore tells apart
    // from one with default values.
    if (const DrawLayer* l = n->drawLayer()) s.layer = *l;
    if (const AlphaGroup* g = n->alphaGroup()) s.group = *g;
    saved_[n] = s;
  }
  DrawLayer& layer = n->drawLayer() ? *n->drawLayer() : n->AddDrawLayer();
  layer.order = order;
  layer.overrideSorting = true;
  if (blockInput) {
    AlphaGroup& g = n->alphaGroup() ? *n->alphaGroup() : n->AddAlphaGroup();
    // Taps go through to the dim; the control keeps its normal look (not the disabled tint).
    g.blocksRaycasts = false;
  }
  if (n->scene()) n->scene()->OnTreeChanged();
}

void FTUEManager::Restore(Node* n) {
  if (!n) return;
  auto it = saved_.find(n);
  // A node that was not lifted has no record and is left alone, so the Toggle methods can be
  // called with false at any time, as ResetTutorialPanels does.
  if (it == saved_.end()) return;
  if (DrawLayer* l = n->drawLayer()) {
    if (it->second.layer)
      *l = *it->second.layer;
    else
      l->overrideSorting = false;
  }
  // Only the input goes back: the alpha may have moved on meanwhile (a fade-in of the options).
  if (AlphaGroup* g = n->alphaGroup()) {
    // Where Lift had to add the group, it stays on the node with both input flags true.
    g->blocksRaycasts = it->second.group ? it->second.group->blocksRaycasts : true;
    g->interactable = it->second.group ? it->second.group->interactable : true;
  }
  // Dropping the record lets the next lift take a fresh one, with whatever layer and input the
  // control has by then.
  saved_.erase(it);
  if (n->scene()) n->scene()->OnTreeChanged();
}

FTUEManager::FTUEManager(const Services& services) : services_(services) {
  Instance = this;
}

FTUEManager::~FTUEManager() {
  // Clears the pointer only while it is still this object's: a manager made later has already put
  // itself there.
  if (Instance == this) Instance = nullptr;
}

void FTUEManager::OnEnable() {
  if (services_.device) isDeviceTablet = IsDeviceTablet(*services_.device);
}

std::string_view FTUEManager::FlagKey(FTUEType type) {
  return keys::FtueTypeKey(static_cast<int>(type));
}

// Without a settings store no card counts as shown, although TryToShowTutorialPanel then shows
// none either.
bool FTUEManager::IsShownBefore(FTUEType type) const {
  return services_.settings && services_.settings->GetInt(FlagKey(type), 0) == 1;
}

bool FTUEManager::IsThisFirstTimeOpen() const {
  return !services_.settings || keys::Read(*services_.settings, keys::kFtueFirstOpen) == 0;
}

void FTUEManager::InitiateFirstTimeOpenGame() {
  if (addModalToPop)
    addModalToPop(Screens::TriggerWarning);
  else
    LogError("FTUE: no modal queue for the trigger warning");
}

void FTUEManager::RequestPanel(FTUEType type) {
  // The waiting is done in a routine of this behaviour, so a request made while it is inactive is
  // logged and dropped, not kept for later.
  if (!isActiveAndEnabled()) {
    LogError("FTUE: the tutorial manager is not active");
    return;
  }
  StartRoutine(TryToShowTutorialPanel(type));
}

// Popups a tutorial card waits for: one thing at a time over the story and the home, and a card
// never lies over the buttons of a popup it does not teach.
bool FTUEManager::BlockingPopupUp() const {
  const GameManager* gm = GameManager::Instance;
  const UIManager* ui = gm ? gm->userInterfaceManager : nullptr;
  // With no interface manager there are no popups to wait for, so nothing blocks.
  if (!ui) return false;
  for (Screens id :
       {Screens::AFK, Screens::TermsPopup, Screens::AttentionPopup, Screens::TriggerWarning,
        Screens::DailyTicketPopup, Screens::SevenDaysLoginAwardPopup, Screens::Exchange,
        Screens::SaleCopy, Screens::TicketWall, Screens::NotEnoughDiamonds}) {
    const ScreenHandler* h = ui->HandlerFor(id);
    if (h && h->node().activeInHierarchy()) return true;
  }
  return false;
}

Routine FTUEManager::TryToShowTutorialPanel(FTUEType type) {
  // Both conditions are tested again after each wait, because another routine may have shown its
  // card in the meantime. If two requests wait for the same popup, the first to wake shows its
  // card and the second goes on waiting.
  while (isCurrentlyShowingTutorial || BlockingPopupUp()) {
    if (isCurrentlyShowingTutorial)
      co_await WaitSeconds(0.1);
    else
      co_await WaitUntil([this] { return !BlockingPopupUp(); });
  }
  // The reset and lastOpenedPanel come before the test for a card already shown, so even a request
  // that shows nothing clears the highlights and becomes the panel HideTutorialPanel goes by.
  ResetTutorialPanels();
  lastOpenedPanel = type;
  SettingsStore* store = services_.settings;
  if (!store) co_return;
  const std::string_view key = FlagKey(type);
  // This test stands before the panel array is indexed, so a type without a key does not get that
  // far.
  if (key.empty()) {
    LogError("FTUE: unknown tutorial panel " + std::to_string(static_cast<int>(type)));
    co_return;
  }
  if (store->GetInt(key, 0) == 1) {
    store->Save();
    co_return;
  }
  const size_t index = static_cast<size_t>(type);
  Node* panel = panels[index];
  // Lifts what the card points at. Types with nothing of their own to lift here fall through to
  // the default and just get their panel; the statistics cards have their highlights set further
  // down.
  switch (type) {
    case FTUEType::FirstChoice:
      ToggleConversationButtonsState(true);
      break;
    case FTUEType::EmotionsPopup:
      ToggleInformationButtonState(true);
      break;
    case FTUEType::ChallengePopup:
      SetActive(isDeviceTablet ? ftueChallengeBlueTablet : ftueChallengeBluePhone, true);
      ToggleConversationPanelStae(true);
      break;
    case FTUEType::TimedChoice:
      ToggleConversationPanelStae(true);
      SetActive(isDeviceTablet ? ftueTimerBlueTablet : ftueTimerBluePhone, true);
      isCurrentlyShowingTimedChoiceTutorial = true;
      break;
    case FTUEType::TimeCave:
      ToggleConversationPanelStae(true);
      ToggleConversationButtonsState(true);
      break;
    case FTUEType::ChapterStats:
      ToggleChapterEndState(true);
      break;
    case FTUEType::AchievementCategory:
      ToggleAchievementCategory(true);
      break;
    case FTUEType::AchievementCategoryPopupCompleted:
      ToggleAchievementCompleted(true);
      break;
    case FTUEType::AchievementCategoryPopupProgress:
      // The completed element is put back before the one in progress is lifted, so the highlight
      // moves from one to the other.
      ToggleAchievementCompleted(false);
      ToggleAchievementInProgress(true);
      break;
    case FTUEType::WatchAds:
      ToggleWatchAdsPanel(true);
      break;
    default:
      break;
  }
  const bool statistics = type == FTUEType::StatisticsFirst || type == FTUEType::StatisticsSecond ||
                          type == FTUEType::StatisticsThird;
  SetActive(panel, true);
  // There is no wait between the end of the loop above and this line, so no other routine can pass
  // the loop before the flag is set.
  isCurrentlyShowingTutorial = true;
  // The card is recorded when it appears, not when it is closed, so one cut short by leaving the
  // game does not come back.
  store->SetInt(key, 1);
  store->Save();
  if (statistics) {
    // Picks the part of the points panel that belongs to the card: the plot for the first, the
    // love interest for the second and the ethos for the third.
    SetActive(type == FTUEType::StatisticsFirst    ? ftueInformationPlot
              : type == FTUEType::StatisticsSecond ? ftueInformationLoveInterest
                                                   : ftueInformationEthos,
              true);
    ToggleInformationButtonState(true);
  }
}

void FTUEManager::HideTutorialPanel() {
  // Cleared before any new request below, since a routine waits as long as this flag is set.
  isCurrentlyShowingTutorial = false;
  ResetTutorialPanels();
  isCurrentlyShowingTimedChoiceTutorial = false;
  // Closing the emotions card opens the points screen and starts a chain of three statistics
  // cards, each requested when the one before it closes. If the first of them was shown in an
  // earlier session, the chain is not started from here.
  if (lastOpenedPanel == FTUEType::EmotionsPopup && !IsShownBefore(FTUEType::StatisticsFirst)) {
    if (openPointsScreen) openPointsScreen();
    RequestPanel(FTUEType::StatisticsFirst);
  }
  if (lastOpenedPanel == FTUEType::StatisticsFirst)
    RequestPanel(FTUEType::StatisticsSecond);
  else if (lastOpenedPanel == FTUEType::StatisticsSecond)
    RequestPanel(FTUEType::StatisticsThird);
}

void FTUEManager::HideHOPATutorialPanel() {
  if (isActiveAndEnabled()) StartRoutine(HideHOPAAsync());
}

Routine FTUEManager::HideHOPAAsync() {
  // Counts real seconds, so the card closes after a second and a half even if game time is paused
  // or slowed.
  co_await WaitRealSeconds(1.5);
  HideTutorialPanel();
}

// The highlights are restored and the panels hidden whatever card was up; parts that are already
// off or were not lifted are not affected.
void FTUEManager::ResetTutorialPanels() {
  for (Node* n :
       {ftueTimerBluePhone, ftueTimerBlueTablet, ftueChallengeBluePhone, ftueChallengeBlueTablet,
        ftueInformationPlot, ftueInformationLoveInterest, ftueInformationEthos})
    SetActive(n, false);
  ToggleAchievementInProgress(false);
  ToggleChapterEndState(false);
  ToggleWatchAdsPanel(false);
  ToggleAchievementCategory(false);
  ToggleConversationButtonsState(false);
  ToggleInformationButtonState(false);
  ToggleConversationPanelStae(false);
  for (Node* p : panels) SetActive(p, false);
}

void FTUEManager::ToggleConversationButtonsState(bool state) {
  Node* target = isDeviceTablet ? ftueConversationButtonsTablet : ftueConversationButtonsPhone;
  if (state)
    Lift(target, orderBase + 15, true);
  else
    Restore(target);
}

void FTUEManager::ToggleInformationButtonState(bool state) {
  if (state)
    Lift(ftueInformationButton, orderBase + 15, true);
  else
    Restore(ftueInformationButton);
  SetActive(ftueInformationButtonCircle, state);
}

// Only the bubble gives up its taps; the timer and the top parts keep their input. The timer goes
// three orders higher than the rest, so it is drawn over the bubble it belongs to.
void FTUEManager::ToggleConversationPanelStae(bool state) {
  Node* bubble = isDeviceTablet ? ftueConversationBubbleTablet : ftueConversationBubblePhone;
  Node* timer = isDeviceTablet ? ftueConversationTimerTablet : ftueConversationTimerPhone;
  Node* top = isDeviceTablet ? ftueConversationTopTablet : ftueConversationTopPhone;
  Node* topRight = isDeviceTablet ? ftueConversationTopRightTablet : ftueConversationTopRightPhone;
  if (state) {
    Lift(bubble, orderBase + 15, true);
    Lift(timer, orderBase + 18, false);
    Lift(top, orderBase + 15, false);
    Lift(topRight, orderBase + 15, false);
  } else {
    for (Node* n : {bubble, timer, top, topRight}) Restore(n);
  }
}

void FTUEManager::ToggleChapterEndState(bool state) {
  Node* target = isDeviceTablet ? ftueChapterEndTablet : ftueChapterEnd;
  if (state)
    Lift(target, orderBase + 15, false);
  else
    Restore(target);
}

void FTUEManager::ToggleWatchAdsPanel(bool state) {
  if (state)
    Lift(ftueWatchAds, orderBase + 15, true);
  else
    Restore(ftueWatchAds);
  SetActive(ftueWatchAdsSecondary, state);
}

void FTUEManager::ToggleAchievementCategory(bool state) {
  if (state)
    Lift(ftueAchievementCategory, orderBase + 15, true);
  else
    Restore(ftueAchievementCategory);
}

void FTUEManager::ToggleAchievementInProgress(bool state) {
  ToggleAchievementElement(state, false);
}

void FTUEManager::ToggleAchievementCompleted(bool state) {
  ToggleAchievementElement(state, true);
}

// Works on the first child of the list in the wanted state; children without an AchievementElement
// are passed over. If none matches, nothing is lifted and the card appears without a highlight.
void FTUEManager::ToggleAchievementElement(bool state, bool completed) {
  if (!categoryParent) return;
  Node* target = nullptr;
  for (const auto& child : categoryParent->children()) {
    const AchievementElement* e = child->GetBehaviour<AchievementElement>();
    if (!e) continue;
    if (completed ? e->IsAchievementCompleted() : e->IsAchievementInProgress()) {
      target = child.get();
      break;
    }
  }
  if (!target) return;
  if (state) {
    Lift(target, orderBase + 15, false);
    // The list rebuilds its layers as it lays out; set the override again a moment later.
    if (isActiveAndEnabled()) StartRoutine(ReapplyOverride(target));
  } else {
    Restore(target);
  }
}

Routine FTUEManager::ReapplyOverride(Node* layerNode) {
  co_await WaitRealSeconds(0.1);
  // The element may have been destroyed with the list meanwhile: look it up again.
  if (!categoryParent) co_return;
  for (const auto& child : categoryParent->children()) {
    // The address is compared before the node is used, so a pointer that is no longer among the
    // children is not dereferenced.
    if (child.get() == layerNode && layerNode->drawLayer()) {
      layerNode->drawLayer()->overrideSorting = true;
      if (layerNode->scene()) layerNode->scene()->OnTreeChanged();
    }
  }
}

}  // namespace ink
