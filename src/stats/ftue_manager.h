#pragma once
// The first-time tutorial: each panel is shown once per install, the moment a feature first
// appears. While a panel is up the feature's own controls are lifted above the dimming layer
// (drawing order) with their input off; requests made meanwhile wait behind it and follow one
// after another as the player closes them. Closing the emotions panel leads into the three
// statistics panels of the points screen.
//
// Main thread only. A request is a routine on this manager: RequestPanel starts it.

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <string_view>

#include "core/screens.h"
#include "core/services.h"
#include "engine/behaviour.h"
#include "engine/widgets.h"

namespace ink {

class Node;
class AchievementElement;

enum class FTUEType : int {
  FirstChoice = 0,
  AchievementPopup = 1,
  EmotionsPopup = 2,
  ChallengePopup = 3,
  TimedChoice = 4,
  HOPA = 5,
  TimeCave = 6,
  ChapterStats = 7,
  SeriesStats = 8,
  AchievementCategory = 9,
  AchievementCategoryPopupCompleted = 10,
  AchievementCategoryPopupProgress = 11,
  StatisticsFirst = 12,
  StatisticsSecond = 13,
  StatisticsThird = 14,
  WatchAds = 15,
};
inline constexpr int kFtueTypeCount = 16;

class FTUEManager : public Behaviour {
 public:
  explicit FTUEManager(const Services& services);
  ~FTUEManager() override;

  static FTUEManager* Instance;

  // The sixteen panels, by type value.
  std::array<Node*, kFtueTypeCount> panels{};
  Node* ftueConversationButtonsPhone = nullptr;
  Node* ftueConversationButtonsTablet = nullptr;
  Node* ftueInformationButton = nullptr;
  Node* ftueInformationButtonCircle = nullptr;
  Node* ftueInformationPlot = nullptr;
  Node* ftueInformationLoveInterest = nullptr;
  Node* ftueInformationEthos = nullptr;
  Node* ftueConversationBubblePhone = nullptr;
  Node* ftueConversationBubbleTablet = nullptr;
  Node* ftueConversationTimerTablet = nullptr;
  Node* ftueConversationTimerPhone = nullptr;
  Node* ftueConversationTopTablet = nullptr;
  Node* ftueConversationTopPhone = nullptr;
  Node* ftueConversationTopRightTablet = nullptr;
  Node* ftueConversationTopRightPhone = nullptr;
  Node* ftueChallengeBluePhone = nullptr;
  Node* ftueChallengeBlueTablet = nullptr;
  Node* ftueAchievementCategory = nullptr;
  Node* ftueWatchAds = nullptr;
  Node* ftueWatchAdsSecondary = nullptr;
  Node* ftueChapterEnd = nullptr;
  Node* ftueChapterEndTablet = nullptr;
  Node* ftueTimerBluePhone = nullptr;
  Node* ftueTimerBlueTablet = nullptr;
  Node* categoryParent = nullptr;

  bool isCurrentlyShowingTimedChoiceTutorial = false;
  FTUEType lastOpenedPanel = FTUEType::FirstChoice;
  bool isCurrentlyShowingTutorial = false;
  bool isDeviceTablet = false;
  // The tutorial draws above the reading screens and the popups (the points panel is one), so
  // its drawing orders are the design's (dim 14, lifted control 15, timer 18) plus this base:
  // the popups' layer. The panels' cards draw at base + 16, over whatever is lifted.
  int orderBase = 30;

  // Opens the points screen for the statistics panels (ShowElement + SpriteSwapForFTUE of the
  // points screen); the scene wires it.
  std::function<void()> openPointsScreen;
  // Queues a popup in the modal queue (ModalManager::AddModalsToPop); the scene wires it.
  std::function<void(Screens)> addModalToPop;

  bool IsThisFirstTimeOpen() const;
  void InitiateFirstTimeOpenGame();
  Routine TryToShowTutorialPanel(FTUEType type);
  // Starts TryToShowTutorialPanel on this manager (what other features call).
  void RequestPanel(FTUEType type);
  void HideTutorialPanel();
  void HideHOPATutorialPanel();
  void ResetTutorialPanels();

  void ToggleConversationButtonsState(bool state);
  void ToggleInformationButtonState(bool state);
  void ToggleConversationPanelStae(bool state);
  void ToggleChapterEndState(bool state);
  void ToggleWatchAdsPanel(bool state);
  void ToggleAchievementCategory(bool state);
  void ToggleAchievementInProgress(bool state);
  void ToggleAchievementCompleted(bool state);

  static std::string_view FlagKey(FTUEType type);
  bool IsShownBefore(FTUEType type) const;

 protected:
  void OnEnable() override;

 private:
  bool BlockingPopupUp() const;
  struct Saved {
    std::optional<DrawLayer> layer;
    std::optional<AlphaGroup> group;
  };
  void Lift(Node* n, int order, bool blockInput);
  void Restore(Node* n);
  std::map<Node*, Saved> saved_;
  Routine HideHOPAAsync();
  Routine ReapplyOverride(Node* layerNode);
  void ToggleAchievementElement(bool state, bool completed);
  Services services_;
};

}  // namespace ink
