/*
 * Builds one hidden explanation panel per tutorial type and hands the FTUEManager pointers to the
 * panels and to the controls they explain. BuildTutorialPanels makes the overlay with its dims and
 * cards, then WireTargets looks the controls up by screen and node name and puts gold frames
 * around some of them. WireTargets also installs the two callbacks through which the tutorial
 * opens the points panel and queues modals. The pointers are plain and not owned, so the screens
 * must exist before this runs and stay alive while the tutorial uses them.
 */
#include "scene/tutorial_panels.h"

#include <array>
#include <optional>
#include <string_view>

#include "core/game_manager.h"
#include "core/settings_keys.h"
#include "engine/behaviour.h"
#include "engine/scene.h"
#include "scene/style_kit.h"
#include "stats/ftue_manager.h"
#include "story_screens/ui_story_conversation.h"
#include "story_screens/ui_story_info_screen.h"
#include "ui/modal_manager.h"
#include "ui/ui_manager.h"

namespace ink {
namespace {

// Views of string literals, so the table owns nothing and its text lives as long as the program.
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

// The reading screens keep their controls at the bottom; their explanation goes at the top.
bool CardAtTop(FTUEType t) {
  return t == FTUEType::FirstChoice || t == FTUEType::ChallengePopup ||
         t == FTUEType::TimedChoice || t == FTUEType::TimeCave || t == FTUEType::EmotionsPopup;
}

// A part of the points panel (a row of its card) rises above the dim while its mark is shown,
// and goes back to the layer it had when the mark goes.
class LiftParentWhileActive : public Behaviour {
 public:
  // Read each time the mark is enabled, so set it while the mark is still hidden; Mark returns its
  // frame inactive.
  int order = 0;

 protected:
  void OnEnable() override {
    // The mark is a child of the row it frames, so lifting the parent raises the whole row with
    // the mark.
    Node* p = node().parent();
    if (!p) return;
    // Clears what an earlier showing saved. An empty saved_ then means that the parent had no
    // layer of its own, which OnDisable relies on.
    saved_.reset();
    // Copied before the lines below change the layer in place; afterwards the old order would be
    // lost.
    if (const DrawLayer* l = p->drawLayer()) saved_ = *l;
    DrawLayer& l = p->drawLayer() ? *p->drawLayer() : p->AddDrawLayer();
    l.order = order;
    l.overrideSorting = true;
    if (p->scene()) p->scene()->OnTreeChanged();
  }
  void OnDisable() override {
    Node* p = node().parent();
    if (!p || !p->drawLayer()) return;
    // A layer that was there before gets all its old values back. One added by OnEnable stays on
    // the node but stops overriding the sorting.
    if (saved_)
      *p->drawLayer() = *saved_;
    else
      p->drawLayer()->overrideSorting = false;
    if (p->scene()) p->scene()->OnTreeChanged();
  }

 private:
  std::optional<DrawLayer> saved_;
};

// A bright frame just outside the target, drawn over it; hidden until the tutorial shows it.
Node& Mark(Node& target, std::string name, float margin = 10, float thickness = 7) {
  using namespace style;
  // The negative inset pushes the frame outwards by the margin. With margin 12 and thickness 7, a
  // gap of 5 remains between bars and target.
  Node& frame = Fill(target, std::move(name), -margin);
  struct Side {
    const char* name;
    Vec2 min, max, pivot, size;
  };
  // Each bar stretches along one side and is as thick as asked on the other axis; the 0 in its
  // size adds nothing to the stretched length. The pivot on the same side keeps the bar inside the
  // frame.
  const Side sides[] = {
      {"Top", {0, 0}, {1, 0}, {0.5f, 0}, {0, thickness}},
      {"Bottom", {0, 1}, {1, 1}, {0.5f, 1}, {0, thickness}},
      {"Left", {0, 0}, {0, 1}, {0, 0.5f}, {thickness, 0}},
      {"Right", {1, 0}, {1, 1}, {1, 0.5f}, {thickness, 0}},
  };
  for (const Side& s : sides) {
    Node& bar = frame.AddChild(s.name);
    RectTransform& r = bar.EditRect();
    r.anchorMin = s.min;
    r.anchorMax = s.max;
    r.pivot = s.pivot;
    r.anchoredPosition = {0, 0};
    r.sizeDelta = s.size;
    Panel(bar, kGold, thickness * 0.5f);
  }
  // The frame belongs to the target's node tree, and callers keep only its address to switch it on
  // later.
  frame.SetActive(false);
  return frame;
}

// Null when that screen has no root for the chosen layout, so callers test the result before
// searching in it.
Node* RootOf(const MainSceneRefs& refs, Screens id, bool tablet) {
  const auto& roots = tablet ? refs.tabletRoots : refs.phoneRoots;
  auto it = roots.find(id);
  return it == roots.end() ? nullptr : it->second;
}

// Finds a behaviour by its node's name under StoryScreens. The result is null if the managers
// node, the named node or the behaviour is absent.
template <class T>
T* StoryBehaviour(const MainSceneRefs& refs, std::string_view name) {
  if (!refs.managers) return nullptr;
  Node* n = refs.managers->Find("StoryScreens/" + std::string(name));
  return n ? n->GetBehaviour<T>() : nullptr;
}

// Points the tutorial's highlight targets at the real controls of the screens built before it.
void WireTargets(FTUEManager& ftue, const MainSceneRefs& refs) {
  // Each lookup is guarded, so a control that isn't found doesn't stop the wiring of the others.
  // Every call adds new frames, so running it twice over the same screens would leave two sets.
  if (Node* rewards = RootOf(refs, Screens::Rewards, false))
    if (Node* ads = rewards->Find("AdsGroup")) {
      ftue.ftueWatchAds = ads;
      ftue.ftueWatchAdsSecondary = &Mark(*ads, "TutorialMark", 12);
    }
  if (Node* profile = RootOf(refs, Screens::Profile, false))
    ftue.ftueAchievementCategory = profile->Find("Category0");
  if (auto* conv = StoryBehaviour<UIStoryConversation>(refs, "UIStoryConversation")) {
    // One conversation behaviour holds both layouts, so phone and tablet targets are wired in the
    // same pass.
    for (bool tablet : {false, true}) {
      const ConversationLayout& L = tablet ? conv->tablet : conv->phone;
      (tablet ? ftue.ftueConversationButtonsTablet : ftue.ftueConversationButtonsPhone) =
          L.choicesParentObject;
      (tablet ? ftue.ftueConversationBubbleTablet : ftue.ftueConversationBubblePhone) =
          L.dialogParent;
      (tablet ? ftue.ftueConversationTimerTablet : ftue.ftueConversationTimerPhone) =
          L.timerObjectReference;
      (tablet ? ftue.ftueConversationTopTablet : ftue.ftueConversationTopPhone) =
          L.topLeftHeaderImage;
      (tablet ? ftue.ftueConversationTopRightTablet : ftue.ftueConversationTopRightPhone) =
          L.topRightHeaderImage;
      // The pointers above are copied even when null, but a frame needs a real node to hang on.
      if (L.challengeHeader)
        (tablet ? ftue.ftueChallengeBlueTablet : ftue.ftueChallengeBluePhone) =
            &Mark(*L.challengeHeader, "TutorialMark");
      if (L.timerObjectReference)
        (tablet ? ftue.ftueTimerBlueTablet : ftue.ftueTimerBluePhone) =
            &Mark(*L.timerObjectReference, "TutorialMark", 12);
    }
  }
  if (Node* info = RootOf(refs, Screens::Info, false)) {
    if (Node* button = info->Find("InfoButton")) {
      ftue.ftueInformationButton = button;
      ftue.ftueInformationButtonCircle = &Mark(*button, "TutorialMark", 12);
    }
    // Runs parallel to rows below: entry i receives the mark of row i, so the two lists must keep
    // the same order.
    Node** parts[] = {&ftue.ftueInformationPlot, &ftue.ftueInformationLoveInterest,
                      &ftue.ftueInformationEthos};
    const char* rows[] = {"Panel/Plot", "Panel/Love1", "Panel/Ethos"};
    for (size_t i = 0; i < 3; ++i) {
      Node* row = info->Find(rows[i]);
      if (!row) continue;
      Node& mark = Mark(*row, "TutorialMark", 14);
      // One above the dim's layer and one below the card's, so the row shines through while the
      // card stays on top.
      mark.AddBehaviour<LiftParentWhileActive>().order = ftue.orderBase + 15;
      *parts[i] = &mark;
    }
  }
  // Phone and tablet have separate statistics cards; each pointer becomes null when its screen or
  // card is absent.
  ftue.ftueChapterEnd = RootOf(refs, Screens::ChapterStats, false)
                            ? RootOf(refs, Screens::ChapterStats, false)->Find("Card")
                            : nullptr;
  ftue.ftueChapterEndTablet = RootOf(refs, Screens::ChapterStats, true)
                                  ? RootOf(refs, Screens::ChapterStats, true)->Find("Card")
                                  : nullptr;

  UIStoryInfoScreen* points = StoryBehaviour<UIStoryInfoScreen>(refs, "UIStoryInfoScreen");
  UIManager* ui = refs.uiManager;
  // The pointers are captured as they are at wiring time; without the points behaviour the
  // callback does nothing.
  ftue.openPointsScreen = [points, ui] {
    if (!points) return;
    if (ui) ui->ShowScreen(Screens::Info, 0);
    // Opening, never toggling: a panel already open stays open.
    if (!points->isDisplayed) points->ShowElement();
    // Runs whether the panel was just opened or already open.
    points->SpriteSwapForFTUE();
  };
  GameManager* gm = refs.gameManager;
  // The modal manager is looked up at each call rather than here, so one created after the wiring
  // is still found.
  ftue.addModalToPop = [gm](Screens s) {
    ModalManager* m = gm && gm->modalManager ? gm->modalManager : ModalManager::Instance;
    if (m) m->AddModalsToPop(s);
  };
}

}  // namespace

void BuildTutorialPanels(Node& root, MainSceneRefs& refs, bool tablet) {
  using namespace style;
  // Without a tutorial manager there is nothing to hand the panels to, so no nodes are built.
  FTUEManager* ftue = FTUEManager::Instance;
  if (!ftue) return;
  Node& overlay = root.AddChild("Tutorial");
  overlay.Stretch();
  // The dim covers the reading screens and the popups; a lifted control draws at base + 15 and
  // the panel's card above that, so nothing lifted hides the way out.
  overlay.AddDrawLayer().order = ftue->orderBase + 14;
  const float w = tablet ? 1000 : 900;
  // The index i ties everything together: enum value, node name, text in kPanels and slot in
  // ftue->panels.
  for (int i = 0; i < kFtueTypeCount; ++i) {
    const FTUEType type = static_cast<FTUEType>(i);
    Node& panel = overlay.AddChild(std::string(keys::FtueTypeKey(i)));
    panel.Stretch();
    Node& dim = Fill(panel, "Dim");
    Panel(dim, Color{0, 0, 0, 150});
    // Swallows taps beside the card, so the controls under the dim can't be used while a panel is
    // up.
    dim.AddInputBlocker();
    const bool top = CardAtTop(type);
    // Offsets point into the screen: 240 down from the top, or 140 (tablet) or 160 (phone) up from
    // the bottom.
    Node& card = Place(panel, "Card", {0.5f, top ? 0.0f : 1.0f},
                       {0, top ? 240.0f : (tablet ? -140.0f : -160.0f)}, {w, 460});
    card.EditRect().pivot = {0.5f, top ? 0.0f : 1.0f};
    card.AddDrawLayer().order = ftue->orderBase + 16;
    Panel(card, kPaper, 40);
    Node& title = Place(card, "Title", {0.5f, 0}, {0, 40}, {w - 100, 80});
    title.EditRect().pivot = {0.5f, 0};
    Label(title, kPanels[static_cast<size_t>(i)].title, kHeadingSize * 0.8f, kInk,
          TextAlign::Center, kFontDisplay);
    title.text()->bold = true;
    // Within the card's 460 the text ends at 300 and the button starts at 460 - 36 - 110 = 314, so
    // taller text needs a taller card.
    Node& body = Place(card, "Text", {0.5f, 0}, {0, 140}, {w - 120, 160});
    body.EditRect().pivot = {0.5f, 0};
    Label(body, kPanels[static_cast<size_t>(i)].body, kBodySize, kInk, TextAlign::Center);
    Node& ok = Place(card, "Close", {0.5f, 1}, {0, -36}, {420, 110});
    ok.EditRect().pivot = {0.5f, 1};
    MakeButton(ok, "Got it");
    // Captured by value, because type ends with this turn of the loop while the listener lives on.
    // The HOPA panel is closed through its own call.
    ok.button()->AddListener([ftue, type] {
      if (type == FTUEType::HOPA)
        ftue->HideHOPATutorialPanel();
      else
        ftue->HideTutorialPanel();
    });
    // Panels start hidden; the tutorial manager shows them through the pointers stored below.
    panel.SetActive(false);
    ftue->panels[static_cast<size_t>(i)] = &panel;
  }
  WireTargets(*ftue, refs);
}

}  // namespace ink
