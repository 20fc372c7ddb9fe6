// The harness acts like a player and judges frames like one; screen tests stand on that.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/behaviour.h"
#include "engine/node.h"
#include "engine/scene.h"
#include "support/game_harness.h"
#include "ui/ui_manager.h"

namespace ink::test {
namespace {

// A layer of test nodes above every screen of the main scene.
Node& Probe(GameHarness& game) {
  Node& probe = game.scene().root().AddChild("Probe");
  // Filling the whole root makes the rectangles given to Place canvas coordinates, with y growing
  // downwards.
  probe.Stretch();
  probe.AddDrawLayer().order = 5000;
  return probe;
}

// Both anchors and the pivot sit at the parent's top-left corner, so the rectangle does not depend
// on the parent's size: {100, 300, 300, 200} covers x 100 to 400 and y 300 to 500.
Node& Place(Node& parent, const std::string& name, Rect r) {
  Node& n = parent.AddChild(name);
  n.EditRect() = {{0, 0}, {0, 0}, {0, 0}, {r.x, r.y}, {r.w, r.h}, 0, {1, 1}};
  return n;
}

// The listener copies the name but holds the log by reference, so the log has to exist for as long
// as the button can be clicked.
Node& ClickCounter(Node& parent, const std::string& name, Rect r, std::vector<std::string>& log) {
  Node& n = Place(parent, name, r);
  n.AddImage().color = {90, 120, 200, 255};
  n.AddButton().AddListener([&log, name] { log.push_back(name); });
  return n;
}

TEST(GameHarnessTap, ANodeThatIsNotShownCannotBeTappedAndPressesNothing) {
  GameHarness game;
  // The start-up's loading screen takes every tap while it is up.
  game.refs().uiManager->HideScreen(Screens::Loading, 0);
  game.RunFrames(2);
  std::vector<std::string> clicks;
  ClickCounter(Probe(game), "TopLeft", {0, 0, 200, 200}, clicks);
  // A button on a screen that was never shown was never laid out: its rectangle is empty at
  // the top-left corner, where the tap used to land on the button above.
  Node& home = *game.Find("Screens/Home");
  ASSERT_FALSE(home.activeInHierarchy());
  ClickCounter(home, "NeverShown", {400, 900, 280, 120}, clicks);
  game.RunFrames(1);
  EXPECT_FALSE(game.Tap("Screens/Home/NeverShown"));
  EXPECT_FALSE(game.Tap("Probe/Missing"));
  game.Find("Probe/TopLeft")->SetActive(false);
  EXPECT_FALSE(game.Tap("Probe/TopLeft"));
  EXPECT_TRUE(clicks.empty());
  EXPECT_EQ(game.scene().HitTest({100, 100}), nullptr);
  game.Find("Probe/TopLeft")->SetActive(true);
  EXPECT_TRUE(game.Tap("Probe/TopLeft"));
  EXPECT_EQ(clicks, (std::vector<std::string>{"TopLeft"}));
}

TEST(GameHarnessTap, TapsWhereTheNodeIsNowAndWhateverCoversItGetsTheTap) {
  GameHarness game;
  std::vector<std::string> clicks;
  Node& probe = Probe(game);
  ClickCounter(probe, "Below", {100, 300, 300, 200}, clicks);
  Node& moving = ClickCounter(probe, "Moving", {100, 300, 300, 200}, clicks);
  game.RunFrames(1);
  // Moving starts exactly on top of Below, so a tap aimed at the old place could reach Below once
  // the move takes effect. The new rectangle is x 600 to 900, y 1200 to 1400.
  moving.SetAnchoredPosition({600, 1200});  // not laid out yet
  EXPECT_TRUE(game.Tap("Probe/Moving"));
  EXPECT_EQ(clicks, (std::vector<std::string>{"Moving"}));
  ClickCounter(probe, "Cover", {500, 1100, 500, 400}, clicks);
  // True means the node was shown and a tap was made, not that the node received it: Cover spans x
  // 500 to 1000, y 1100 to 1500, and so contains all of Moving.
  EXPECT_TRUE(game.Tap("Probe/Moving")) << "the node is on screen, under the cover";
  EXPECT_EQ(clicks, (std::vector<std::string>{"Moving", "Cover"}));
}

TEST(GameHarnessInput, DragsScrollAListAndKeysEditAField) {
  GameHarness game;
  Node& probe = Probe(game);
  Node& list = Place(probe, "List", {100, 200, 880, 1200});
  list.AddImage().color = {230, 220, 200, 255};
  list.AddMask();
  ScrollRect& scroll = list.AddScrollRect();
  // Without inertia the offsets compared below come from the drags, not from coasting during
  // RunFor.
  scroll.inertia = false;
  Node& content = list.AddChild("Content");
  // Full width and pinned to the top; 4000 of content in a 1200 high list leaves 2800 to scroll,
  // so a drag of 600 stays clear of the end.
  content.EditRect() = {{0, 0}, {1, 0}, {0.5f, 0}, {0, 0}, {0, 4000}, 0, {1, 1}};
  content.AddImage().color = {70, 140, 230, 255};
  scroll.content = &content;
  game.RunFrames(1);

  // A single point is no movement, and Home is not shown, so both drags are refused.
  EXPECT_FALSE(game.Drag(std::vector<Vec2>{{500, 500}}));
  EXPECT_FALSE(game.Drag("Screens/Home", {0, -100}));
  ASSERT_TRUE(game.Drag("Probe/List", {0, -600}));
  game.RunFor(1.0);
  EXPECT_LT(content.rect().anchoredPosition.y, -400) << "dragged up, the list shows what is below";
  const float afterFirst = content.rect().anchoredPosition.y;
  // This path goes 300 downwards, so the content has to come back part of the way.
  ASSERT_TRUE(game.Drag(std::vector<Vec2>{{540, 600}, {540, 700}, {540, 800}, {540, 900}}));
  game.RunFor(1.0);
  EXPECT_GT(content.rect().anchoredPosition.y, afterFirst);

  Node& field = Place(probe, "Name", {100, 1500, 600, 120});
  std::string ended;
  field.AddInputField().onEndEdit = [&ended](const std::string& text) { ended = text; };
  game.RunFrames(1);
  // The tap has to come first: it gives the field the focus that typed text and keys go to. Enter
  // later ends the edit, which reports the text and clears the focus.
  ASSERT_TRUE(game.Tap("Probe/Name"));
  game.Type("Ann");
  game.PressKey(Key::Backspace);
  EXPECT_EQ(field.inputField()->text, "An");
  game.PressKey(Key::Enter);
  EXPECT_EQ(ended, "An");
  EXPECT_EQ(game.scene().focusedInput(), nullptr);
}

class Waiter : public Behaviour {};

// The whole game, every screen built and the loading screen up: a routine waiting on a tap
// leaves nothing to do until the tap, which wakes it in its own frame.
TEST(GameIdle, ARoutineWaitingOnATapLetsTheWholeGameSleep) {
  GameHarness game;
  std::vector<std::string> clicks;
  Node& button = ClickCounter(Probe(game), "Continue", {300, 1500, 480, 150}, clicks);
  bool tapped = false;
  button.button()->AddListener([&tapped] { tapped = true; });
  uint64_t resumedIn = 0;
  auto wait = [](bool& flag, Button& b, Scene& scene, uint64_t& frame) -> Routine {
    co_await WaitUntil([&flag] { return flag; });
    co_await WaitFor(b.clicked);
    frame = scene.time().frameCount;
  };
  button.AddBehaviour<Waiter>().StartRoutine(
      wait(tapped, *button.button(), game.scene(), resumedIn));
  int frames = 0;
  while (game.scene().WantsNextFrame() && frames < 120) {
    game.RunFrames(1);
    ++frames;
  }
  EXPECT_LT(frames, 120) << "the game settles";
  game.RunFrames(30);
  EXPECT_FALSE(game.scene().WantsNextFrame());
  // Timers of the game's own (the idle counter's look once a second, the start-up delays) and
  // workers finishing (slow under the sanitizers) may still wake the loop, but never at a
  // frame's pace: over three seconds, the frames the loop would have to run (3 here in a
  // release build, about 12 under the sanitizers; a poll every frame makes 180).
  int busy = 0;
  for (int i = 0; i < 180; ++i) {
    if (game.scene().WantsNextFrame() || game.scene().SecondsUntilNextWake() < 1.0 / 60) ++busy;
    game.RunFrames(1);
  }
  EXPECT_LE(busy, 45) << "something polls";
  ASSERT_TRUE(game.Tap("Probe/Continue"));  // the condition
  EXPECT_EQ(resumedIn, 0u);
  ASSERT_TRUE(game.Tap("Probe/Continue"));  // the signal
  EXPECT_EQ(resumedIn, game.scene().time().frameCount);
  EXPECT_EQ(clicks.size(), 2u);
}

TEST(GameHarnessRenderCheck, FindsWhatAPlayerWouldSeeIsWrong) {
  struct Case {
    const char* name;
    std::function<void(Node& probe)> build;
    const char* problem;  // a part of the one problem expected; "" for none
  };
  auto panelWithText = [](Node& probe, Rect r, const std::string& text) -> Node& {
    Node& panel = Place(probe, "Panel", r);
    panel.AddImage().color = {236, 226, 204, 255};
    Node& label = panel.AddChild("Label");
    label.Stretch(20, 20, 20, 20);
    Text& t = label.AddText();
    t.text = text;
    t.color = {30, 30, 40, 255};
    t.fontSize = 48;
    return label;
  };
  const std::string longText =
      "A story line that goes on and on, far longer than the little panel it was given, "
      "until it spills out below the bottom edge of the panel.";
  const Case cases[] = {
      {"text that fits",
       [&](Node& p) {
         panelWithText(p, {100, 400, 880, 300}, "Chapter one");
       },
       ""},
      {"nothing but one colour", [](Node&) {}, "blank frame"},
      {"text taller than its panel",
       [&](Node& p) {
         panelWithText(p, {100, 400, 500, 160}, longText);
       },
       "reaches past its panel"},
      {"text wider than its panel, unwrapped",
       [&](Node& p) {
         panelWithText(p, {100, 400, 300, 200}, "Unbreakable title").text()->wrap = false;
       },
       "reaches past its panel"},
      {"text off the canvas",
       [&](Node& p) {
         panelWithText(p, {900, 400, 600, 200}, "Half out");
       },
       "off the canvas"},
      {"text scrolled out of a masked list",
       [&](Node& p) {
         Node& view = Place(p, "View", {100, 400, 880, 400});
         view.AddImage().color = {200, 200, 220, 255};
         view.AddMask();
         Node& row = panelWithText(view, {0, 300, 880, 300}, "Row that the mask cuts");
         row.parent()->SetAnchoredPosition({0, 250});  // mostly below the view
       },
       ""},
      // A card whose paper is its own first child and whose caption is a later child.
      {"caption past the card drawn under it",
       [&](Node& p) {
         Node& card = Place(p, "Card", {100, 400, 300, 420});
         Node& hidden = card.AddChild("Frame");  // a larger highlight, not shown
         hidden.Stretch(-20, -20, -20, -20);
         hidden.AddImage().color = {220, 180, 60, 255};
         hidden.AddAlphaGroup().alpha = 0;
         Node& paper = card.AddChild("Paper");
         paper.Stretch();
         paper.AddImage().color = {236, 226, 204, 255};
         Node& caption = Place(card, "Caption", {10, 330, 280, 80});
         Text& t = caption.AddText();
         t.text = longText;
         t.color = {30, 30, 40, 255};
         t.fontSize = 40;
       },
       "reaches past its panel 'Probe/Card/Paper'"},
      {"caption inside the card drawn under it",
       [&](Node& p) {
         Node& card = Place(p, "Card", {100, 400, 300, 420});
         Node& paper = card.AddChild("Paper");
         paper.Stretch();
         paper.AddImage().color = {236, 226, 204, 255};
         Node& caption = Place(card, "Caption", {10, 330, 280, 80});
         Text& t = caption.AddText();
         t.text = "The raven";
         t.color = {30, 30, 40, 255};
         t.fontSize = 40;
       },
       ""},
      {"transparent text spilling over",
       [&](Node& p) {
         panelWithText(p, {100, 400, 500, 160}, longText).text()->color.a = 0;
       },
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameHarness game;
    Node& probe = Probe(game);
    probe.AddImage().color = {28, 30, 52, 255};
    c.build(probe);
    game.RunFrames(1);
    const std::vector<std::string> problems = game.CheckRendered("Probe");
    if (std::string(c.problem).empty()) {
      EXPECT_TRUE(problems.empty()) << problems.front();
    } else {
      ASSERT_EQ(problems.size(), 1u) << (problems.empty() ? "none" : problems.back());
      EXPECT_NE(problems[0].find(c.problem), std::string::npos) << problems[0];
    }
  }
}

TEST(GameHarnessRenderCheck, TheLoadingScreenLooksRightAndAHiddenOneIsReported) {
  GameHarness game;
  game.RunFrames(2);
  const std::vector<std::string> problems = game.CheckRendered("Screens/Loading");
  EXPECT_TRUE(problems.empty()) << problems.front();
  // A hidden or unknown path gives a single message naming it, compared here in full.
  EXPECT_EQ(game.CheckRendered("Screens/Home"),
            (std::vector<std::string>{"'Screens/Home' is not shown"}));
  EXPECT_EQ(game.CheckRendered("Screens/Nowhere"),
            (std::vector<std::string>{"no node at 'Screens/Nowhere'"}));
}

}  // namespace
}  // namespace ink::test
