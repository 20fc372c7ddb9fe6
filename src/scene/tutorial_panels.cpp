#include "scene/tutorial_panels.h"

#include <array>
#include <string_view>

#include "core/settings_keys.h"
#include "scene/style_kit.h"
#include "stats/ftue_manager.h"

namespace ink {
namespace {

struct PanelText {
  std::string_view title;
  std::string_view body;
};

// By FTUEType value.
constexpr std::array<PanelText, kFtueTypeCount> kPanels{{
    {"Your first choice",
     "Tap an answer to decide what happens next. Some choices change the story for good."},
    {"Achievements", "Milestones earn you rewards. Collect them from the banner."},
    {"Emotions",
     "Your choices move your plot, romance and ethos. Open the points panel to see them."},
    {"Challenges", "Answer right to win this challenge."},
    {"Timed choice", "Choose before the timer runs out, or the story chooses for you."},
    {"Find the objects", "Tap the hidden objects in the picture to go on."},
    {"Time cave", "Some paths open only if you chose them earlier."},
    {"Chapter statistics", "See how your choices compare with other players."},
    {"Series statistics", "The whole story at a glance."},
    {"Achievement categories", "Open a category to see its achievements."},
    {"Completed", "This achievement is done and paid."},
    {"In progress", "Keep playing to complete this one."},
    {"Plot", "Your plot points show how the story bends."},
    {"Love interest", "Romance points grow with every tender choice."},
    {"Ethos", "Ethos shows who you are becoming."},
    {"Free rewards", "Watch a short video for tickets, diamonds and coins."},
}};

}  // namespace

void BuildTutorialPanels(Node& root, MainSceneRefs& refs, bool tablet) {
  using namespace style;
  FTUEManager* ftue = FTUEManager::Instance;
  if (!ftue) return;
  Node& overlay = root.AddChild("Tutorial");
  overlay.Stretch();
  // Above the story screens (10) and below the controls a panel lifts (15).
  overlay.AddDrawLayer().order = 14;
  const float w = tablet ? 1000 : 900;
  for (int i = 0; i < kFtueTypeCount; ++i) {
    const FTUEType type = static_cast<FTUEType>(i);
    Node& panel = overlay.AddChild(std::string(keys::FtueTypeKey(i)));
    panel.Stretch();
    Node& dim = Fill(panel, "Dim");
    Panel(dim, Color{0, 0, 0, 150});
    dim.AddInputBlocker();
    Node& card = Place(panel, "Card", {0.5f, 1}, {0, tablet ? -140.0f : -160.0f}, {w, 460});
    card.EditRect().pivot = {0.5f, 1};
    Panel(card, kPaper, 40);
    Node& title = Place(card, "Title", {0.5f, 0}, {0, 40}, {w - 100, 80});
    title.EditRect().pivot = {0.5f, 0};
    Label(title, kPanels[static_cast<size_t>(i)].title, kHeadingSize * 0.8f, kInk,
          TextAlign::Center, kFontDisplay);
    title.text()->bold = true;
    Node& body = Place(card, "Text", {0.5f, 0}, {0, 140}, {w - 120, 160});
    body.EditRect().pivot = {0.5f, 0};
    Label(body, kPanels[static_cast<size_t>(i)].body, kBodySize, kInk, TextAlign::Center);
    Node& ok = Place(card, "Close", {0.5f, 1}, {0, -36}, {420, 110});
    ok.EditRect().pivot = {0.5f, 1};
    MakeButton(ok, "Got it");
    ok.button()->AddListener([ftue, type] {
      if (type == FTUEType::HOPA)
        ftue->HideHOPATutorialPanel();
      else
        ftue->HideTutorialPanel();
    });
    // The panels of features on popups and bars sit above those screens too.
    if (type == FTUEType::AchievementCategory ||
        type == FTUEType::AchievementCategoryPopupCompleted ||
        type == FTUEType::AchievementCategoryPopupProgress || type == FTUEType::WatchAds ||
        type == FTUEType::AchievementPopup)
      panel.AddDrawLayer().order = ftue->popupOrderBase + 14;
    panel.SetActive(false);
    ftue->panels[static_cast<size_t>(i)] = &panel;
  }
  (void)refs;
}

}  // namespace ink
