// Waiting on conditions and signals: resumed as soon as something could have made them true,
// and free (the loop may sleep) while nothing happens.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/behaviour.h"
#include "engine/node.h"
#include "engine/scene.h"
#include "engine/signal.h"
#include "engine_test_util.h"

namespace ink {
namespace {

class Owner : public Behaviour {};

struct WaitFixture : ::testing::Test {
  std::unique_ptr<Scene> scene =
      std::make_unique<Scene>(std::make_unique<VirtualFrameClock>(0.1), Vec2{1000, 1000});
  Owner* owner = nullptr;
  Node* button = nullptr;
  bool tapped = false;
  std::vector<std::string> events;

  void SetUp() override {
    owner = &scene->root().AddChild("owner").AddBehaviour<Owner>();
    button = &scene->root().AddChild("button");
    button->EditRect() = {{0, 0}, {0, 0}, {0, 0}, {100, 100}, {200, 200}, 0, {1, 1}};
    button->AddButton().AddListener([this] {
      tapped = true;
      events.push_back("listener");
    });
    scene->Start();
    Frames(2);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) scene->Frame();
  }
  // Runs frames until the loop may sleep (at most `limit`); returns how many ran.
  int Settle(int limit = 10) {
    int n = 0;
    while (scene->WantsNextFrame() && n < limit) {
      scene->Frame();
      ++n;
    }
    return n;
  }
  void TapButton() {
    scene->PointerDown({200, 200});
    scene->PointerUp({200, 200});
    scene->Frame();
  }
};

Routine Until(std::vector<std::string>& events, std::function<bool()> condition, Scene& scene) {
  co_await WaitUntil(std::move(condition));
  events.push_back("resumed in frame " + std::to_string(scene.time().frameCount));
}

TEST_F(WaitFixture, AConditionATapMakesTrueResumesInTheFrameOfTheTap) {
  owner->StartRoutine(Until(
      events, [this] { return tapped; }, *scene));
  Settle();
  Frames(5);
  ASSERT_TRUE(events.empty());
  EXPECT_FALSE(scene->WantsNextFrame()) << "a routine waiting on a tap lets the loop sleep";
  EXPECT_TRUE(std::isinf(scene->SecondsUntilNextWake()));
  TapButton();
  const std::string frame = std::to_string(scene->time().frameCount);
  EXPECT_EQ(events, (std::vector<std::string>{"listener", "resumed in frame " + frame}));
  Settle();
  EXPECT_FALSE(scene->WantsNextFrame());
}

TEST_F(WaitFixture, AButtonsSignalResumesInTheFrameOfTheClick) {
  auto waiter = [](Button& b, std::vector<std::string>& ev, Scene& s) -> Routine {
    for (int i = 0; i < 2; ++i) {
      co_await WaitFor(b.clicked);
      ev.push_back("clicked in frame " + std::to_string(s.time().frameCount));
    }
  };
  owner->StartRoutine(waiter(*button->button(), events, *scene));
  Settle();
  EXPECT_FALSE(scene->WantsNextFrame());
  TapButton();
  const std::string first = std::to_string(scene->time().frameCount);
  Settle();
  Frames(3);
  TapButton();
  const std::string second = std::to_string(scene->time().frameCount);
  EXPECT_EQ(events, (std::vector<std::string>{"listener", "clicked in frame " + first, "listener",
                                              "clicked in frame " + second}));
  EXPECT_EQ(scene->scheduler().RunningCount(), 0);
}

// The condition is looked at again after each kind of event that could change it, and never on
// frames where nothing ran.
TEST_F(WaitFixture, AConditionIsLookedAtAfterEachKindOfChangeAndOnlyThen) {
  struct Case {
    const char* name;
    std::function<void(WaitFixture&)> happen;
    std::function<void(WaitFixture&)> prepare = nullptr;
  };
  auto sleeper = [](Behaviour& b) -> Routine {
    co_await WaitSeconds(100);
    (void)b;
  };
  const Case cases[] = {
      {"input delivered",
       [](WaitFixture& f) {
         f.scene->PointerDown({900, 900});
       }},
      {"key pressed", [](WaitFixture& f) { f.scene->PressKey(Key::Enter); }},
      {"main-thread work drained", [](WaitFixture& f) { f.scene->mainThread().Post([] {}); }},
      {"a timed routine woke",
       [](WaitFixture& f) { static_cast<VirtualFrameClock&>(f.scene->clock()).Advance(200); },
       [sleeper](WaitFixture& f) { f.owner->StartRoutine(sleeper(*f.owner)); }},
      {"the tree changed", [](WaitFixture& f) { f.button->SetActive(false); }},
      {"code outside a frame said so", [](WaitFixture& f) { f.scene->NotifyChanged(); }},
      {"an animation stepped", [](WaitFixture& f) { f.button->animator()->SetTrigger("pulse"); },
       [](WaitFixture& f) {
         Animator& a = f.button->AddAnimator();
         a.states["pulse"].alpha = {{0.0f, 1.0f}, {0.5f, 0.2f}};
         a.states["pulse"].duration = 0.5f;
         AnimatorTransition go;
         go.to = "pulse";
         go.trigger = "pulse";
         a.transitions.push_back(go);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.prepare) c.prepare(*this);
    int looks = 0;
    const RoutineId id = owner->StartRoutine(Until(
        events,
        [&looks] {
          ++looks;
          return false;
        },
        *scene));
    Settle();
    Frames(5);
    const int before = looks;
    EXPECT_GE(before, 1);
    EXPECT_FALSE(scene->WantsNextFrame());
    Frames(5);
    EXPECT_EQ(looks, before) << "nothing happened, so nothing was looked at";
    c.happen(*this);
    scene->Frame();
    const int ran = Settle(30);
    EXPECT_GT(looks, before);
    EXPECT_LT(ran, 30) << "and then the loop may sleep again";
    owner->StopRoutine(id);
    button->SetActive(true);
    Settle();
  }
}

// Widgets that have come to rest (a scroll view, a finished clip, a camera, a spent effect)
// write nothing, so a waiting condition has nothing new to look at and the loop may sleep.
TEST_F(WaitFixture, WidgetsAtRestDoNotKeepAWaitingConditionAwake) {
  Node& view = scene->root().AddChild("view");
  view.Stretch(100, 100, 100, 100);
  view.AddMask();
  ScrollRect& scroll = view.AddScrollRect();
  Node& content = view.AddChild("content");
  content.EditRect() = {{0, 0}, {1, 0}, {0.5f, 0}, {0, 0}, {0, 3000}, 0, {1, 1}};
  scroll.content = &content;
  scroll.SetNormalizedPosition({0, 0.5f});
  Animator& a = button->AddAnimator();
  AnimatorClip& clip = a.states["in"];
  clip.duration = 0.3f;
  clip.alpha = {{0.0f, 0.0f}, {0.3f, 1.0f}};
  clip.scale = {{0.0f, {0.5f, 0.5f}}, {0.3f, {1, 1}}};
  clip.offset = {{0.0f, {0, 40}}, {0.3f, {0, 0}}};
  a.Play("in");
  Node& cam = scene->root().AddChild("camera");
  cam.AddCamera().orthographicSize = 4;
  ParticleEffect& burst = cam.AddParticleEffect();
  burst.duration = 0.2f;
  burst.lifetime = 0.3f;
  burst.Play();
  owner->StartRoutine(Until(
      events, [] { return false; }, *scene));
  EXPECT_LT(Settle(40), 40);
  EXPECT_FALSE(scene->WantsNextFrame());
  EXPECT_NEAR(scroll.normalizedPosition.y, 0.5f, 1e-3f);
}

// A routine that makes another's condition true, later in the same pass or earlier: the other
// resumes at once or in the next frame, as when conditions were looked at every frame.
TEST_F(WaitFixture, ARoutineMakingAConditionTrueWakesItsWaiter) {
  bool flag = false;
  auto setter = [](bool& f) -> Routine {
    co_await WaitSeconds(0.3);
    f = true;
  };
  owner->StartRoutine(setter(flag));
  owner->StartRoutine(Until(
      events, [&flag] { return flag; }, *scene));
  Settle();
  Frames(6);  // the setter wakes in there; the waiter needs the frame after
  ASSERT_EQ(events.size(), 1u);
  Settle();
  EXPECT_FALSE(scene->WantsNextFrame());
}

// A counter waking every second to look must not redraw an idle screen each time; when it acts
// on the tree, the frame redraws as for any change.
TEST_F(WaitFixture, AQuietWakeRedrawsOnlyWhenItChangesTheTree) {
  int wakes = 0;
  Node& shown = scene->root().AddChild("shown");
  auto counter = [](int& n, Node& node) -> Routine {
    while (true) {
      co_await WaitSecondsQuietly(0.3);
      if (++n == 3) node.SetActive(false);
    }
  };
  auto loud = [](int& n) -> Routine {
    co_await WaitSeconds(0.3);
    ++n;
  };
  owner->StartRoutine(counter(wakes, shown));
  Settle();
  scene->ConsumeRedraw();
  struct Step {
    int wakesBefore;
    bool redraws;
  };
  for (const Step step : {Step{0, false}, Step{1, false}, Step{2, true}}) {
    SCOPED_TRACE(step.wakesBefore);
    while (wakes == step.wakesBefore) scene->Frame();
    EXPECT_EQ(scene->ConsumeRedraw(), step.redraws);
  }
  int loudWakes = 0;
  owner->StartRoutine(loud(loudWakes));
  scene->Frame();
  scene->ConsumeRedraw();
  while (loudWakes == 0) scene->Frame();
  EXPECT_TRUE(scene->ConsumeRedraw());  // an ordinary wake may have changed anything
}

TEST_F(WaitFixture, ASignalWakesWhoeverWaitsWhenItFires) {
  Signal signal;
  auto waiter = [](Signal& s, std::vector<std::string>& ev, std::string name) -> Routine {
    co_await WaitFor(s);
    ev.push_back(name);
  };
  owner->StartRoutine(waiter(signal, events, "a"));
  owner->StartRoutine(waiter(signal, events, "b"));
  Frames(3);
  EXPECT_TRUE(events.empty());
  EXPECT_FALSE(scene->WantsNextFrame());
  EXPECT_TRUE(signal.HasWaiters());
  signal.Fire();
  signal.Fire();  // twice before the pass still resumes each once
  EXPECT_TRUE(scene->WantsNextFrame());
  owner->StartRoutine(waiter(signal, events, "late"));  // waits for the next fire
  scene->Frame();
  EXPECT_EQ(events, (std::vector<std::string>{"a", "b"}));
  Frames(3);
  EXPECT_EQ(events.size(), 2u);
  // Moved, the signal keeps its waiter.
  Signal moved = std::move(signal);
  moved.Fire();
  scene->Frame();
  EXPECT_EQ(events, (std::vector<std::string>{"a", "b", "late"}));
  EXPECT_FALSE(moved.HasWaiters());
}

Routine OnCondition(std::shared_ptr<bool> f, std::vector<std::string>& ev) {
  auto condition = [f] { return *f; };  // named: see WaitUntil about GCC 12
  co_await WaitUntil(condition);
  ev.push_back("condition");
}

// Run under the sanitizers: every way a wait can end early leaves nothing dangling.
TEST_F(WaitFixture, StoppingTheOwnerCancelsWaitsCleanly) {
  auto onSignal = [](Signal& s, std::vector<std::string>& ev) -> Routine {
    auto held = std::make_shared<std::string>("frame state");
    co_await WaitFor(s);
    ev.push_back(*held);
  };
  auto flag = std::make_shared<bool>(false);
  Signal outside;
  auto dying = std::make_unique<Signal>();
  owner->StartRoutine(onSignal(outside, events));
  owner->StartRoutine(onSignal(*dying, events));
  owner->StartRoutine(onSignal(button->button()->clicked, events));
  owner->StartRoutine(OnCondition(flag, events));
  Settle();
  EXPECT_EQ(scene->scheduler().RunningCount(), 4);
  dying.reset();  // its waiter waits on
  scene->root().DestroyChild(*button);
  Frames(2);
  EXPECT_EQ(scene->scheduler().RunningCount(), 4);
  owner->node().SetActive(false);
  EXPECT_EQ(scene->scheduler().RunningCount(), 0);
  EXPECT_FALSE(outside.HasWaiters());
  EXPECT_EQ(flag.use_count(), 1) << "the condition went with its routine";
  *flag = true;
  outside.Fire();
  Frames(2);
  EXPECT_TRUE(events.empty());

  // A scene that goes while a routine waits on a signal that outlives it.
  owner->node().SetActive(true);
  owner->StartRoutine(onSignal(outside, events));
  EXPECT_TRUE(outside.HasWaiters());
  scene.reset();
  EXPECT_FALSE(outside.HasWaiters());
  outside.Fire();
  EXPECT_TRUE(events.empty());
}

// A routine that waits on a signal and fires another from inside a frame.
TEST_F(WaitFixture, SignalsFiredFromRoutinesChainWithinFrames) {
  Signal first;
  Signal second;
  auto relay = [](Signal& in, Signal& out, std::vector<std::string>& ev) -> Routine {
    co_await WaitFor(in);
    ev.push_back("relay");
    out.Fire();
  };
  auto last = [](Signal& in, std::vector<std::string>& ev) -> Routine {
    co_await WaitFor(in);
    ev.push_back("last");
  };
  owner->StartRoutine(last(second, events));
  owner->StartRoutine(relay(first, second, events));
  first.Fire();
  scene->Frame();  // the relay runs after `last` in start order, so `last` needs one more pass
  EXPECT_EQ(events, (std::vector<std::string>{"relay"}));
  EXPECT_TRUE(scene->WantsNextFrame());
  scene->Frame();
  EXPECT_EQ(events, (std::vector<std::string>{"relay", "last"}));
  EXPECT_FALSE(scene->WantsNextFrame());
}

// A condition that stops its own routine (or its owner) while being looked at.
TEST_F(WaitFixture, AConditionMayStopItsOwnRoutine) {
  RoutineId id = 0;
  id = owner->StartRoutine(Until(
      events,
      [this, &id] {
        owner->StopRoutine(id);
        return true;
      },
      *scene));
  scene->Frame();
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(scene->scheduler().RunningCount(), 0);
  owner->StartRoutine(Until(
      events,
      [this] {
        owner->node().SetActive(false);
        return true;
      },
      *scene));
  scene->Frame();
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(scene->scheduler().RunningCount(), 0);
}

class StartsInItsConstructor : public Behaviour {
 public:
  explicit StartsInItsConstructor(bool& ran) {
    auto body = [](bool& r) -> Routine {
      r = true;
      co_return;
    };
    id = StartRoutine(body(ran));
  }
  RoutineId id = 1;
};

TEST(BehaviourRoutines, StartingBeforeTheBehaviourIsOnANodeIsAnErrorNotACrash) {
  Scene scene(std::make_unique<VirtualFrameClock>(), {100, 100});
  scene.Start();
  test::ErrorLines errors;
  bool ran = false;
  auto& b = scene.root().AddChild("n").AddBehaviour<StartsInItsConstructor>(ran);
  EXPECT_EQ(b.id, 0u);
  EXPECT_FALSE(ran);
  EXPECT_EQ(errors.count(), 1);
  StartsInItsConstructor loose(ran);  // never attached at all
  EXPECT_EQ(loose.id, 0u);
  loose.StopAllRoutines();
  loose.StopRoutine(1);
  EXPECT_FALSE(ran);
  EXPECT_EQ(errors.count(), 2);
  EXPECT_EQ(scene.scheduler().RunningCount(), 0);
}

}  // namespace
}  // namespace ink
