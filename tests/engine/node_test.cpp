/*
 * Checks waking, path lookup, layout and animation on scenes with a 1000x2000 canvas and a virtual
 * clock. The layout and animator tests build a tree, start the scene, run frames and compare world
 * rectangles or states. A frame, or an immediate rebuild, stands between an edit and the check of
 * WorldBounds, because that is where positions are worked out.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/behaviour.h"
#include "engine/node.h"
#include "engine/scene.h"

namespace ink {
namespace {

std::unique_ptr<Scene> MakeScene() {
  return std::make_unique<Scene>(std::make_unique<VirtualFrameClock>(), Vec2{1000, 2000});
}

// Writes "name.hook" to a log it holds by reference. The log must outlive the scene, since tearing
// the scene down still calls OnDestroy; the test declares it first for that reason.
class Probe : public Behaviour {
 public:
  explicit Probe(std::vector<std::string>& log, std::string name) : log_(log), name_(name) {}
  void Awake() override { log_.push_back(name_ + ".awake"); }
  void OnEnable() override { log_.push_back(name_ + ".enable"); }
  void OnDisable() override { log_.push_back(name_ + ".disable"); }
  void OnDestroy() override { log_.push_back(name_ + ".destroy"); }

 private:
  std::vector<std::string>& log_;
  std::string name_;
};

TEST(Node, ActiveInHierarchyFollowsAncestorsAndDrivesTheLifecycle) {
  std::vector<std::string> log;
  auto scene = MakeScene();
  Node& a = scene->root().AddChild("A");
  Node& b = a.AddChild("B");
  b.AddBehaviour<Probe>(log, "b");
  EXPECT_TRUE(log.empty()) << "nothing wakes before the scene starts";
  scene->Start();
  EXPECT_EQ(log, (std::vector<std::string>{"b.awake", "b.enable"}));
  a.SetActive(false);
  EXPECT_TRUE(b.activeSelf());
  EXPECT_FALSE(b.activeInHierarchy());
  a.SetActive(true);
  EXPECT_EQ(log, (std::vector<std::string>{"b.awake", "b.enable", "b.disable", "b.enable"}));
  b.SetActive(false);
  a.SetActive(false);
  a.SetActive(true);  // b stays off: its own flag is off
  EXPECT_FALSE(b.activeInHierarchy());
  // The node is inactive by now, and the last log entry shows that it still gets OnDestroy when
  // the scene goes.
  scene.reset();
  EXPECT_EQ(log.back(), "b.destroy");
}

// Find takes a path relative to the node it is called on: an empty path gives that node itself,
// and a missing step gives null. Path leaves the root out, so its result can be passed to the
// root's Find.
TEST(Node, FindByPath) {
  auto scene = MakeScene();
  Node& conv = scene->root().AddChild("Conversation");
  Node& one = conv.AddChild("Choices").AddChild("1");
  EXPECT_EQ(scene->root().Find("Conversation/Choices/1"), &one);
  EXPECT_EQ(conv.Find("Choices/1"), &one);
  EXPECT_EQ(conv.Find(""), &conv);
  EXPECT_EQ(scene->root().Find("Conversation/Nope"), nullptr);
  EXPECT_EQ(scene->root().Find("Conversation/Choices/1/deeper"), nullptr);
  EXPECT_EQ(one.Path(), "Conversation/Choices/1");
}

TEST(Layout, AnchorsPivotPositionAndSize) {
  struct Case {
    const char* name;
    RectTransform rt;
    Rect expected;  // in a 1000x2000 parent
  };
  // Size is the anchor span times the parent's size plus sizeDelta, and the pivot is put at the
  // anchor plus anchoredPosition, with y growing downwards. For "stretched with insets" the width
  // is 1000 - 100 = 900 and the left edge 500 - 450 = 50. For "right pivot" the left edge is 1000
  // - 10 - 100 = 890.
  const Case cases[] = {
      {"centred",
       {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100}, 0, {1, 1}},
       {400, 950, 200, 100}},
      {"top-left pivot",
       {{0, 0}, {0, 0}, {0, 0}, {10, 20}, {200, 100}, 0, {1, 1}},
       {10, 20, 200, 100}},
      {"stretched with insets",
       {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-100, -200}, 0, {1, 1}},
       {50, 100, 900, 1800}},
      {"bottom strip",
       {{0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 300}, 0, {1, 1}},
       {0, 1700, 1000, 300}},
      {"right pivot",
       {{1, 0.5f}, {1, 0.5f}, {1, 0.5f}, {-10, 0}, {100, 100}, 0, {1, 1}},
       {890, 950, 100, 100}},
  };
  for (const Case& c : cases) {
    auto scene = MakeScene();
    Node& n = scene->root().AddChild("n");
    n.EditRect() = c.rt;
    scene->Start();
    scene->Frame();
    EXPECT_EQ(n.WorldBounds(), c.expected) << c.name;
  }
}

TEST(Layout, ScaleAndRotationAroundThePivot) {
  auto scene = MakeScene();
  Node& n = scene->root().AddChild("n");
  n.EditRect().sizeDelta = {200, 100};
  n.EditRect().scale = {2, 2};
  Node& child = n.AddChild("c");
  child.Stretch();
  scene->Start();
  scene->Frame();
  // The scale grows the 200x100 node to 400x200 around its centre (500, 1000), which puts the
  // corner at (300, 900); the stretched child takes on the same scale.
  EXPECT_EQ(n.WorldBounds(), (Rect{300, 900, 400, 200}));
  EXPECT_EQ(child.WorldBounds(), (Rect{300, 900, 400, 200}));
  n.EditRect().scale = {1, 1};
  n.EditRect().rotation = 90;
  scene->Frame();
  const Rect r = n.WorldBounds();
  EXPECT_NEAR(r.w, 100, 1e-3);
  EXPECT_NEAR(r.h, 200, 1e-3);
  EXPECT_NEAR(r.Center().x, 500, 1e-3);
  EXPECT_NEAR(r.Center().y, 1000, 1e-3);
}

TEST(Layout, CameraSizeZoomsAroundTheCentre) {
  auto scene = MakeScene();
  Node& stage = scene->root().AddChild("stage");
  stage.Stretch();
  Camera& cam = stage.AddCamera();
  Node& figure = stage.AddChild("figure");
  figure.SetSize({100, 200});
  scene->Start();
  scene->Frame();
  EXPECT_EQ(figure.WorldBounds(), (Rect{450, 900, 100, 200}));
  cam.orthographicSize = 2.5f;  // half the visible height: everything twice as large
  scene->Frame();
  // The centre stays at (500, 1000) while 100x200 becomes 200x400, so the corner moves from (450,
  // 900) to (400, 800).
  EXPECT_EQ(figure.WorldBounds(), (Rect{400, 800, 200, 400}));
}

TEST(Layout, VerticalLayoutStacksActiveChildrenAndRebuildsAtOnce) {
  auto scene = MakeScene();
  Node& list = scene->root().AddChild("list");
  list.EditRect() = {{0, 0}, {1, 0}, {0.5f, 0}, {0, 0}, {0, 0}, 0, {1, 1}};
  VerticalLayout& vl = list.AddVerticalLayout();
  vl.spacing = 10;
  vl.paddingTop = 5;
  vl.fitHeightToContent = true;
  Node& a = list.AddChild("a");
  a.SetSize({0, 100});
  Node& hidden = list.AddChild("hidden");
  hidden.SetSize({0, 999});
  hidden.SetActive(false);
  Node& b = list.AddChild("b");
  b.SetSize({0, 50});
  b.AddLayoutElement().preferredHeight = 60;
  scene->Start();
  // Lays the list out without a frame. The inactive child takes neither height nor spacing: a
  // starts at the padding, 5, b at 5 + 100 + 10 = 115, and the list ends at 115 + 60 = 175. The
  // preferred height of 60 wins over b's own 50.
  list.RebuildLayoutNow();
  EXPECT_EQ(a.WorldBounds(), (Rect{0, 5, 1000, 100}));
  EXPECT_EQ(b.WorldBounds(), (Rect{0, 115, 1000, 60}));
  EXPECT_EQ(list.WorldBounds().h, 175);
}

}  // namespace
// A list of groups, each a list fitted to its rows: every level takes the height of what is inside
// it, on the first layout and after a row deep inside grows.
TEST(Layout, NestedFittedListsStackByTheirContent) {
  auto scene = MakeScene();
  Node& outer = scene->root().AddChild("outer");
  outer.EditRect() = {{0, 0}, {1, 0}, {0.5f, 0}, {0, 0}, {0, 0}, 0, {1, 1}};
  VerticalLayout& ol = outer.AddVerticalLayout();
  ol.fitHeightToContent = true;
  ol.spacing = 10;
  Node* groups[2];
  for (int g = 0; g < 2; ++g) {
    Node& group = outer.AddChild("group" + std::to_string(g));
    group.AddVerticalLayout().fitHeightToContent = true;
    for (int r = 0; r < 3; ++r) group.AddChild("row" + std::to_string(r)).SetSize({0, 50});
    groups[g] = &group;
  }
  scene->Start();
  scene->Frame();
  EXPECT_EQ(groups[0]->WorldBounds(), (Rect{0, 0, 1000, 150}));
  EXPECT_EQ(groups[1]->WorldBounds(), (Rect{0, 160, 1000, 150}));
  EXPECT_EQ(outer.WorldBounds().h, 310);
  // Growing one row from 50 to 100 must travel up two levels: the first group becomes 200 high,
  // the second moves to 200 + 10 = 210, and the outer list becomes 210 + 150 = 360.
  groups[0]->Find("row1")->SetSize({0, 100});
  scene->Frame();
  EXPECT_EQ(groups[0]->WorldBounds().h, 200);
  EXPECT_EQ(groups[1]->WorldBounds(), (Rect{0, 210, 1000, 150}));
  EXPECT_EQ(groups[1]->Find("row2")->WorldBounds(), (Rect{0, 310, 1000, 50}));
  EXPECT_EQ(outer.WorldBounds().h, 360);
}

}  // namespace ink

namespace ink {
namespace {

TEST(Animator, TriggersAndBoolsMoveBetweenStatesAndTracksDriveTheNode) {
  auto scene = MakeScene();
  Node& n = scene->root().AddChild("popup");
  Animator& a = n.AddAnimator();
  a.defaultState = "Closed";
  a.states["Closed"] = AnimatorClip{0.1f, false, {{0, 0.0f}}, {}, {}, ""};
  // Alpha goes from 0 to 1 over 0.5 s, and then the state moves on to "Open" without a trigger,
  // because the last field names the state that follows.
  a.states["Opening"] = AnimatorClip{0.5f, false, {{0, 0.0f}, {0.5f, 1.0f}}, {}, {}, "Open"};
  a.states["Open"] = AnimatorClip{0.1f, false, {{0, 1.0f}}, {}, {}, ""};
  a.transitions.push_back({"Closed", "Opening", "Show", "", true});
  // The star matches whichever state is current, so the bool closes the popup from "Open" with no
  // trigger set.
  a.transitions.push_back({"*", "Closed", "", "hidden", true});
  scene->Start();
  for (int i = 0; i < 10; ++i) scene->Frame();
  EXPECT_EQ(a.currentState, "Closed");
  EXPECT_FALSE(scene->WantsNextFrame()) << "a settled animator lets the loop sleep";
  a.SetTrigger("Show");
  EXPECT_TRUE(scene->WantsNextFrame());
  for (int i = 0; i < 20; ++i) scene->Frame();  // 1/60 s frames: about a third of a second
  EXPECT_EQ(a.currentState, "Opening");
  // After a third of a second alpha is near 0.67. The test adds no alpha group itself, so the node
  // must have gained one from the animation.
  EXPECT_GT(n.alphaGroup()->alpha, 0.2f);
  EXPECT_LT(n.alphaGroup()->alpha, 0.9f);
  for (int i = 0; i < 30; ++i) scene->Frame();
  EXPECT_EQ(a.currentState, "Open");
  EXPECT_FLOAT_EQ(n.alphaGroup()->alpha, 1.0f);
  EXPECT_TRUE(a.pendingTriggers.empty()) << "the transition consumed its trigger";
  a.SetBool("hidden", true);
  scene->Frame();
  scene->Frame();
  EXPECT_EQ(a.currentState, "Closed");
}

}  // namespace
}  // namespace ink
