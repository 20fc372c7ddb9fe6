// One frame of update plus layout for a scene of 2,000 nodes with 200 updating behaviours and
// 100 running routines: static, one node moving, and the whole tree laid out. Heap allocations per
// frame are counted by replacing operator new.

#include <benchmark/benchmark.h>

#include "alloc_counter.h"

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>

#include "engine/behaviour.h"
#include "engine/node.h"
#include "engine/render/headless.h"
#include "engine/scene.h"

namespace {

class Spinner : public ink::Behaviour {
 public:
  Spinner() { SetNeedsUpdate(true); }
  void Update() override { angle += time().deltaTime; }
  float angle = 0;
};

class RoutineHost : public ink::Behaviour {};

ink::Routine Ticker(int& counter) {
  for (;;) {
    co_await ink::NextFrame();
    ++counter;
  }
}

constexpr int kSpinners = 200;

struct BenchScene {
  std::unique_ptr<ink::Scene> scene;
  ink::Node* moving = nullptr;
  int ticks = 0;
  int spinners = 0;

  BenchScene() {
    scene = std::make_unique<ink::Scene>(std::make_unique<ink::VirtualFrameClock>(),
                                         ink::Vec2{1080, 1920});
    ink::Node& root = scene->root();
    // 40 screens of 49 nodes each, plus hosts: about 2,000 nodes. Every eighth leaf updates,
    // up to 200, spread over the screens.
    int leaves = 0;
    for (int s = 0; s < 40; ++s) {
      ink::Node& screen = root.AddChild("screen" + std::to_string(s));
      screen.Stretch();
      for (int p = 0; p < 7; ++p) {
        ink::Node& panel = screen.AddChild("panel" + std::to_string(p));
        panel.EditRect().sizeDelta = {800, 200};
        panel.AddImage();
        for (int c = 0; c < 6; ++c) {
          ink::Node& leaf = panel.AddChild("leaf" + std::to_string(c));
          leaf.EditRect().anchoredPosition = {static_cast<float>(c * 10), 0};
          leaf.AddText().text = "label";
          if (leaves++ % 8 == 0 && spinners < kSpinners) {
            leaf.AddBehaviour<Spinner>();
            ++spinners;
          }
        }
      }
    }
    ink::Node& hosts = root.AddChild("hosts");
    auto& host = hosts.AddBehaviour<RoutineHost>();
    moving = &root.Find("screen0")->AddChild("moving");
    scene->Start();
    for (int i = 0; i < 100; ++i) host.StartRoutine(Ticker(ticks));
    for (int i = 0; i < 10; ++i) scene->Frame();  // warm up
  }
};

// Counters every frame case reports: heap allocations per frame and the behaviours updated.
void Report(benchmark::State& state, const BenchScene& b, uint64_t allocs, uint64_t frames) {
  state.counters["allocs_per_frame"] =
      static_cast<double>(allocs) / static_cast<double>(frames ? frames : 1);
  state.counters["updating"] = b.spinners;
  if (b.spinners != kSpinners) state.SkipWithError("the scene has the wrong number of updaters");
}

void BM_FrameStatic(benchmark::State& state) {
  BenchScene b;
  uint64_t frames = 0;
  const uint64_t before = allocations.load();
  for (auto _ : state) {
    b.scene->Frame();
    ++frames;
  }
  Report(state, b, allocations.load() - before, frames);
}
BENCHMARK(BM_FrameStatic)->Unit(benchmark::kMicrosecond);

// The same with one node moving every frame, so a layout pass runs each time.
void BM_FrameWithLayout(benchmark::State& state) {
  BenchScene b;
  uint64_t frames = 0;
  float x = 0;
  const uint64_t before = allocations.load();
  for (auto _ : state) {
    x += 1;
    b.moving->SetAnchoredPosition({x, 0});
    b.scene->Frame();
    ++frames;
  }
  Report(state, b, allocations.load() - before, frames);
}
BENCHMARK(BM_FrameWithLayout)->Unit(benchmark::kMicrosecond);

// The root dirtied every frame, so the whole tree is laid out each time (a canvas resize, or a
// change at the top that every screen depends on).
void BM_FrameWholeTreeLayout(benchmark::State& state) {
  BenchScene b;
  uint64_t frames = 0;
  const uint64_t before = allocations.load();
  for (auto _ : state) {
    b.scene->root().MarkLayoutDirty();
    b.scene->Frame();
    ++frames;
  }
  Report(state, b, allocations.load() - before, frames);
}
BENCHMARK(BM_FrameWholeTreeLayout)->Unit(benchmark::kMicrosecond);

// Drawing a screen that does not change, headless: a scroll view with a masked list of labelled
// rows. Textures are cached, so no heap allocation per frame once warm.
void BM_DrawStaticScreen(benchmark::State& state) {
  ink::Scene scene(std::make_unique<ink::VirtualFrameClock>(), ink::Vec2{1080, 1920});
  ink::Node& view = scene.root().AddChild("view");
  view.Stretch(40, 200, 40, 200);
  view.AddImage().color = {230, 220, 200, 255};
  view.AddMask();
  ink::ScrollRect& scroll = view.AddScrollRect();
  ink::Node& content = view.AddChild("content");
  content.EditRect() = {{0, 0}, {1, 0}, {0.5f, 0}, {0, 0}, {0, 100}, 0, {1, 1}};
  content.AddVerticalLayout().fitHeightToContent = true;
  for (int i = 0; i < 40; ++i) {
    ink::Node& row = content.AddChild("row" + std::to_string(i));
    row.SetSize({0, 120});
    row.AddImage().cornerRadius = 20;
    row.AddText().text = "Row <b>" + std::to_string(i) + "</b>";
  }
  scroll.content = &content;
  scene.Start();
  ink::HeadlessRenderer out(540, 960);
  for (int i = 0; i < 10; ++i) {
    scene.Frame();
    out.Render(scene);
  }
  uint64_t frames = 0;
  const uint64_t before = allocations.load();
  for (auto _ : state) {
    scene.Frame();
    out.Render(scene);
    ++frames;
  }
  state.counters["allocs_per_frame"] =
      static_cast<double>(allocations.load() - before) / static_cast<double>(frames);
}
BENCHMARK(BM_DrawStaticScreen)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
