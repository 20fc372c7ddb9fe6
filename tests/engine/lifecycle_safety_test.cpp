// Game code destroys, adds and rewires nodes from inside the engine's own callbacks; none of that
// may touch freed memory (the sanitizer build catches it) or skip a node.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/behaviour.h"
#include "engine/node.h"
#include "engine/routine.h"
#include "engine/scene.h"

namespace ink {
namespace {

enum class Hook { Awake, Enable, Disable, Update, Destroy };

// Runs `action` from one lifecycle hook, once, then keeps touching its own members the way
// ordinary game code does after calling out.
class Hooked : public Behaviour {
 public:
  Hooked(Hook hook, std::function<void(Hooked&)> action) : hook_(hook), action_(std::move(action)) {
    SetNeedsUpdate(hook == Hook::Update);
  }
  int calls = 0;

 protected:
  void Awake() override { Run(Hook::Awake); }
  void OnEnable() override { Run(Hook::Enable); }
  void OnDisable() override { Run(Hook::Disable); }
  void Update() override { Run(Hook::Update); }
  void OnDestroy() override { Run(Hook::Destroy); }

 private:
  void Run(Hook h) {
    if (h != hook_ || fired_) return;
    fired_ = true;
    action_(*this);
    ++calls;  // after the action: the behaviour must still be alive here
  }
  Hook hook_;
  std::function<void(Hooked&)> action_;
  bool fired_ = false;
};

class Counter : public Behaviour {
 public:
  explicit Counter(int& awakes) : awakes_(awakes) {}
  void Awake() override { ++awakes_; }

 private:
  int& awakes_;
};

std::unique_ptr<Scene> MakeScene() {
  return std::make_unique<Scene>(std::make_unique<VirtualFrameClock>(), Vec2{1000, 1000});
}

void DestroySelf(Hooked& h) {
  h.node().parent()->DestroyChild(h.node());
}

TEST(LifecycleSafety, ANodeDestroyingItselfFromAnyHookIsSafeAndSkipsNoSibling) {
  const std::pair<const char*, Hook> cases[] = {
      {"awake", Hook::Awake},     {"enable", Hook::Enable},   {"update", Hook::Update},
      {"disable", Hook::Disable}, {"destroy", Hook::Destroy},
  };
  for (const auto& [name, hook] : cases) {
    auto scene = MakeScene();
    Node& parent = scene->root().AddChild("parent");
    Node& doomed = parent.AddChild("doomed");
    doomed.AddBehaviour<Hooked>(hook, DestroySelf);
    doomed.AddChild("grandchild").AddBehaviour<Hooked>(Hook::Destroy, [](Hooked&) {});
    int awakes = 0;
    parent.AddChild("after").AddBehaviour<Counter>(awakes);
    scene->Start();
    scene->Frame();
    if (hook == Hook::Disable) parent.SetActive(false);
    if (hook == Hook::Destroy) scene->root().DestroyChild(parent);
    scene->Frame();
    if (hook != Hook::Destroy) {
      EXPECT_EQ(parent.Find("doomed"), nullptr) << name;
      EXPECT_EQ(awakes, 1) << name << ": the sibling after it still woke";
      ASSERT_NE(parent.Find("after"), nullptr) << name;
      EXPECT_EQ(parent.Find("after")->activeInHierarchy(), hook != Hook::Disable) << name;
    }
    EXPECT_EQ(scene->root().Find("parent/doomed"), nullptr) << name;
  }
}

TEST(LifecycleSafety, DestroyingIsDeferredInsideAFrameAndImmediateOutside) {
  std::vector<std::string> log;  // outlives the scene, whose teardown still logs
  auto scene = MakeScene();
  Node& a = scene->root().AddChild("a");
  a.AddBehaviour<Hooked>(Hook::Destroy, [&](Hooked&) { log.push_back("a destroyed"); });
  Node& b = scene->root().AddChild("b");
  b.AddBehaviour<Hooked>(Hook::Destroy, [&](Hooked&) { log.push_back("b destroyed"); });
  Node& c = scene->root().AddChild("c");
  c.AddBehaviour<Hooked>(Hook::Destroy, [&](Hooked&) { log.push_back("c destroyed"); });
  Node& killer = scene->root().AddChild("killer");
  killer.AddBehaviour<Hooked>(Hook::Update, [&](Hooked& h) {
    h.node().parent()->DestroyChild(b);
    log.push_back("b detached: " + std::to_string(h.node().parent()->Find("b") == nullptr));
  });
  scene->Start();
  scene->root().DestroyChild(a);
  EXPECT_EQ(log, (std::vector<std::string>{"a destroyed"}));
  scene->Frame();
  EXPECT_EQ(log, (std::vector<std::string>{"a destroyed", "b detached: 1", "b destroyed"}));
  // A node that is not one's child is left alone.
  killer.DestroyChild(c);
  EXPECT_EQ(scene->root().Find("c"), &c);
}

struct InputSafety : ::testing::Test {
  std::unique_ptr<Scene> scene = MakeScene();
  Node& Place(Node& parent, const char* name, Rect r) {
    Node& n = parent.AddChild(name);
    n.EditRect() = {{0, 0}, {0, 0}, {0, 0}, {r.x, r.y}, {r.w, r.h}, 0, {1, 1}};
    return n;
  }
  void Tap(Vec2 p) {
    scene->PointerDown(p);
    scene->PointerUp(p);
    scene->Frame();
  }
};

TEST_F(InputSafety, ListenersMayDestroyWhatTheInputIsAboutToUse) {
  Node& panel = Place(scene->root(), "panel", {0, 0, 1000, 1000});
  Node& field = Place(panel, "field", {0, 0, 400, 100});
  InputField& f = field.AddInputField();
  Node& other = Place(panel, "other", {0, 200, 400, 100});
  other.AddInputField();
  Node& button = Place(panel, "button", {0, 400, 400, 100});
  int clicks = 0;
  button.AddButton().AddListener([&] { ++clicks; });
  scene->Start();
  scene->Frame();

  // Ending the edit of the first field destroys the field being tapped next.
  Tap({10, 10});
  ASSERT_EQ(scene->focusedInput(), &field);
  f.onEndEdit = [&](const std::string&) { panel.DestroyChild(other); };
  Tap({10, 210});
  EXPECT_EQ(scene->focusedInput(), nullptr);
  EXPECT_EQ(panel.Find("other"), nullptr);

  // Ending the edit destroys the button being clicked: no click, no crash.
  Tap({10, 10});
  ASSERT_EQ(scene->focusedInput(), &field);
  f.onEndEdit = [&](const std::string&) { panel.DestroyChild(button); };
  Tap({10, 410});
  EXPECT_EQ(clicks, 0);

  // A value listener that replaces itself and destroys its own field.
  Tap({10, 10});
  f.onValueChanged = [&](const std::string& text) {
    f.onValueChanged = nullptr;
    EXPECT_EQ(text, "ab");
    scene->root().DestroyChild(panel);
  };
  f.onEndEdit = nullptr;
  scene->TypeText("ab");
  scene->PressKey(Key::Backspace);
  scene->Frame();
  EXPECT_EQ(scene->root().Find("panel"), nullptr);
  EXPECT_EQ(scene->focusedInput(), nullptr);
}

TEST_F(InputSafety, AButtonThatDestroysItsScreenOnClick) {
  Node& screen = Place(scene->root(), "screen", {0, 0, 1000, 1000});
  Node& close = Place(screen, "close", {0, 0, 100, 100});
  int later = 0;
  close.AddButton().AddListener([&] { scene->root().DestroyChild(screen); });
  close.button()->AddListener([&] { ++later; });  // the copy still runs the rest
  scene->Start();
  scene->Frame();
  scene->PointerDown({50, 50});
  scene->PointerUp({50, 50});
  scene->PointerDown({50, 50});  // a second tap in the same frame finds nothing
  scene->PointerUp({50, 50});
  scene->Frame();
  EXPECT_EQ(scene->root().Find("screen"), nullptr);
  EXPECT_EQ(later, 1);
}

TEST(LifecycleSafety, BehavioursAddedWhileTheNodeSwitchesOnOrOff) {
  auto scene = MakeScene();
  Node& n = scene->root().AddChild("n");
  int awakes = 0;
  // Enough additions to make the behaviour list grow while it is walked.
  auto addMany = [&](Hooked& h) {
    for (int i = 0; i < 8; ++i) h.node().AddBehaviour<Counter>(awakes);
  };
  n.AddBehaviour<Hooked>(Hook::Awake, addMany);
  n.AddBehaviour<Hooked>(Hook::Disable, addMany);
  scene->Start();
  EXPECT_EQ(awakes, 8);
  n.SetActive(false);
  EXPECT_EQ(awakes, 8) << "added while off: they wake with the node";
  n.SetActive(true);
  EXPECT_EQ(awakes, 16);
  EXPECT_EQ(n.behaviours().size(), 18u);
}

Routine DestroyOwnNode(Node& n, bool& after) {
  co_await NextFrame();
  n.parent()->DestroyChild(n);
  after = true;  // the routine's frame is still alive; it stops at its next wait
  co_await NextFrame();
  ADD_FAILURE() << "a routine of a destroyed node went on";
}

TEST(LifecycleSafety, RoutineDestroyingItsOwnNode) {
  auto scene = MakeScene();
  Node& n = scene->root().AddChild("n");
  auto& owner = n.AddBehaviour<Hooked>(Hook::Update, [](Hooked&) {});
  scene->Start();
  bool after = false;
  owner.StartRoutine(DestroyOwnNode(n, after));
  for (int i = 0; i < 3; ++i) scene->Frame();
  EXPECT_TRUE(after);
  EXPECT_EQ(scene->root().ChildCount(), 0);
  EXPECT_EQ(scene->scheduler().RunningCount(), 0);
}

}  // namespace
}  // namespace ink
