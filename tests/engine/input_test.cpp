/*
 * Drives a scene with simulated pointer, text and key input and checks which button or text field
 * reacts. The fixture builds a new scene for each test, and its buttons append their names to a
 * shared click list, so both the target and the order of clicks can be compared. Input is sent
 * first and a frame is run before the results are read. The first tests cover choosing the target
 * of a tap, and the later ones cover focus, editing and confirming in a text field.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/node.h"
#include "engine/scene.h"

namespace ink {
namespace {

struct InputFixture : ::testing::Test {
  std::unique_ptr<Scene> scene =
      std::make_unique<Scene>(std::make_unique<VirtualFrameClock>(), Vec2{1000, 1000});
  std::vector<std::string> clicks;

  Node& AddButton(Node& parent, const std::string& name, Rect r) {
    Node& n = parent.AddChild(name);
    // Puts the button at r.x, r.y with size r.w by r.h in scene coordinates, so tests can tap it
    // by plain numbers.
    n.EditRect() = {{0, 0}, {0, 0}, {0, 0}, {r.x, r.y}, {r.w, r.h}, 0, {1, 1}};
    n.AddButton().AddListener([this, name] { clicks.push_back(name); });
    return n;
  }
  void Tap(Vec2 p) {
    scene->PointerDown(p);
    scene->PointerUp(p);
    scene->Frame();
  }
  void SetUp() override { scene->Start(); }
};

TEST_F(InputFixture, TopmostButtonInDrawingOrderGetsTheTap) {
  // Both buttons cover the same area, so only drawing order can decide which one gets the tap.
  Node& under = AddButton(scene->root(), "under", {0, 0, 500, 500});
  AddButton(scene->root(), "over", {0, 0, 500, 500});
  scene->Frame();
  Tap({100, 100});
  EXPECT_EQ(clicks, (std::vector<std::string>{"over"}));
  // A drawing layer lifts the earlier sibling above the later one.
  under.AddDrawLayer().order = 5;
  // The order was written straight into the layer's field, so the test itself tells the scene that
  // the tree changed.
  scene->OnTreeChanged();
  Tap({100, 100});
  // The list still holds the first tap, so the second one added only "under".
  EXPECT_EQ(clicks, (std::vector<std::string>{"over", "under"}));
}

TEST_F(InputFixture, InactiveHiddenBlockedAndDisabledTargetsDoNotReact) {
  struct Case {
    const char* name;
    // A plain function pointer cannot hold captures, so each case gets the nodes it changes as
    // arguments.
    void (*setup)(Node& button, Node& root);
    bool reacts;
  };
  const Case cases[] = {
      {"plain", [](Node&, Node&) {}, true},
      {"inactive", [](Node& b, Node&) { b.SetActive(false); }, false},
      {"not interactable", [](Node& b, Node&) { b.button()->interactable = false; }, false},
      {"transparent group", [](Node& b, Node&) { b.parent()->AddAlphaGroup().alpha = 0; }, false},
      {"group not interactable",
       [](Node& b, Node&) { b.parent()->AddAlphaGroup().interactable = false; }, false},
      {"blocker on top",
       [](Node&, Node& root) {
         // Added to the root after the panel, the blocker lies above the button and covers it
         // completely.
         Node& blocker = root.AddChild("blocker");
         blocker.Stretch();
         blocker.AddInputBlocker();
       },
       false},
      {"blocker in a transparent group",
       [](Node&, Node& root) {
         Node& blocker = root.AddChild("blocker");
         blocker.Stretch();
         blocker.AddInputBlocker();
         // An alpha of 0 takes the blocker out of hit testing, just as it does a button, so the
         // tap reaches what lies below.
         blocker.AddAlphaGroup().alpha = 0;
       },
       true},
  };
  for (const Case& c : cases) {
    // Replaces the scene from SetUp so that no case inherits another's nodes; the new scene
    // therefore needs its own Start.
    scene = std::make_unique<Scene>(std::make_unique<VirtualFrameClock>(), Vec2{1000, 1000});
    scene->Start();
    clicks.clear();
    Node& panel = scene->root().AddChild("panel");
    panel.Stretch();
    Node& b = AddButton(panel, "b", {100, 100, 200, 200});
    c.setup(b, scene->root());
    scene->Frame();
    Tap({150, 150});
    EXPECT_EQ(clicks.size(), c.reacts ? 1u : 0u) << c.name;
  }
}

TEST_F(InputFixture, PressAndReleaseMustHitTheSameButton) {
  AddButton(scene->root(), "a", {0, 0, 100, 100});
  AddButton(scene->root(), "b", {200, 0, 100, 100});
  scene->Frame();
  scene->PointerDown({50, 50});
  // The press lands on "a" (x 0 to 100) and the release on "b" (x 200 to 300), and neither may
  // count it as a click.
  scene->PointerUp({250, 50});
  scene->Frame();
  EXPECT_TRUE(clicks.empty());
  Tap({900, 900});  // nothing there
  EXPECT_TRUE(clicks.empty());
}

TEST_F(InputFixture, TypedTextGoesToTheFocusedField) {
  Node& field = scene->root().AddChild("field");
  field.EditRect() = {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {400, 100}, 0, {1, 1}};
  InputField& f = field.AddInputField();
  f.characterLimit = 5;
  std::string ended;
  f.onEndEdit = [&](const std::string& s) { ended = s; };
  scene->Frame();
  // Text typed while nothing has the focus is dropped, not kept for the field focused later.
  scene->TypeText("ignored");
  scene->Frame();
  EXPECT_EQ(f.text, "");
  Tap({10, 10});
  EXPECT_TRUE(f.focused);
  scene->TypeText("Zo\xC3\xAB!xyz");  // the limit counts characters, not bytes
  scene->Frame();
  // Five characters fit: Z, o, ë, ! and x. They take six bytes, and the y and z are cut off.
  EXPECT_EQ(f.text, "Zo\xC3\xAB!x");
  scene->PressKey(Key::Backspace);
  scene->PressKey(Key::Backspace);
  // The three presses remove x, ! and ë; the last must take both bytes of ë, or a broken character
  // would stay behind "Zo".
  scene->PressKey(Key::Backspace);
  scene->PressKey(Key::Enter);
  scene->Frame();
  EXPECT_EQ(f.text, "Zo");
  EXPECT_EQ(ended, "Zo");
  EXPECT_FALSE(f.focused);
}

// Enter in a field confirms the form, as its button would, once and after the edit ended;
// Escape and Tab only leave the field.
TEST_F(InputFixture, EnterInAFieldConfirmsTheFormOnce) {
  Node& field = scene->root().AddChild("field");
  field.EditRect() = {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {400, 100}, 0, {1, 1}};
  InputField& f = field.AddInputField();
  std::vector<std::string> log;
  f.onEndEdit = [&](const std::string& s) { log.push_back("end " + s); };
  f.onSubmit = [&] { log.push_back("submit " + f.text); };
  scene->Frame();
  for (Key k : {Key::Escape, Key::Tab}) {
    // Each key takes the focus away, so the field is tapped again on every pass.
    Tap({10, 10});
    scene->PressKey(k);
    scene->Frame();
    EXPECT_FALSE(f.focused);
  }
  // One "end" per key with empty text, and no "submit" from either.
  EXPECT_EQ(log, (std::vector<std::string>{"end ", "end "}));
  log.clear();
  Tap({10, 10});
  scene->TypeText("Mara");
  // Typed in the same frame as the text, Enter still comes after it, so both callbacks see the
  // whole "Mara".
  scene->PressKey(Key::Enter);
  scene->Frame();
  EXPECT_EQ(log, (std::vector<std::string>{"end Mara", "submit Mara"}));
  EXPECT_FALSE(f.focused);
  scene->PressKey(Key::Enter);  // no field has the focus now
  scene->Frame();
  EXPECT_EQ(log.size(), 2u);
}

}  // namespace
}  // namespace ink
