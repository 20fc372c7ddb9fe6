/*
 * Builds a headless game session on clocks the tests control and plays it frame by frame. Time and
 * input alike go through RunFrames, which steps the scene and then moves the wall clock by the
 * same amount, so the two stay in step. The session takes ownership of both clocks, and the
 * harness keeps plain pointers to drive them. Input by path first turns the node into a canvas
 * point, then sends pointer events there and runs frames so that the scene can react.
 */
#include "support/game_harness.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include "content/menu_downloader.h"
#include "core/game_manager.h"
#include "engine/render/headless.h"
#include "support/render_check.h"

namespace ink::test {

GameHarness::GameHarness(HarnessOptions options) {
  if (options.dataDir.empty()) {
    tempDir_.emplace();
    dataDir_ = tempDir_->path();
  } else {
    dataDir_ = options.dataDir;
  }
  SessionOptions so;
  so.dataDir = dataDir_;
  so.backendUrl = options.backendUrl;
  so.device = options.device;
  so.storageUrl = options.storageUrl;
  so.storageTimeoutSeconds = options.storageTimeoutSeconds;
  step_ = options.frameStep;
  if (options.realClock) {
    // frameClock_ stays null here, and that null is what RunFrames and RunFor test to choose real
    // time.
    so.frameClock = std::make_unique<RealFrameClock>();
  } else {
    auto frameClock = std::make_unique<VirtualFrameClock>(options.frameStep);
    // Take the pointer before the move below, which leaves the local unique_ptr empty.
    frameClock_ = frameClock.get();
    so.frameClock = std::move(frameClock);
  }
  auto wall = std::make_unique<FakeClock>(options.wallClockStart);
  wallClock_ = wall.get();
  so.wallClock = std::move(wall);
  so.randomSeed = 12345;
  session_ = std::make_unique<GameSession>(std::move(so));
  // Set after the session exists but before Start(), so the flag is in place when the scene wakes.
  if (MenuDownloader* md = session_->refs().gameManager->menuDownloader)
    md->startUpOnActivation = options.homeStartUp;
  if (options.start) {
    session_->Start();
    RunFrames(1);
  }
}

GameHarness::~GameHarness() {
  // End the session while its data folder still exists; tempDir_ is destroyed after this body and
  // removes the folder.
  session_.reset();
}

void GameHarness::RunFrames(int n) {
  for (int i = 0; i < n; ++i) {
    if (frameClock_) {
      scene().Frame();
      wallClock_->AdvanceSeconds(frameClock_->step());
      continue;
    }
    // The real clock: a frame's pace, and the wall clock moves as the frames do.
    const double before = scene().time().unscaledTime;
    // A quarter of the step, about 4 ms at 1/60 s; the wall clock then gets the time the frame
    // really took, not the nominal step.
    std::this_thread::sleep_for(std::chrono::duration<double>(step_ / 4));
    scene().Frame();
    wallClock_->AdvanceSeconds(scene().time().unscaledTime - before);
  }
}

void GameHarness::RunFor(double seconds) {
  if (!frameClock_) {
    const double end = scene().time().unscaledTime + seconds;
    do RunFrames(1);
    while (scene().time().unscaledTime < end);
    return;
  }
  // The slack stops a rounding error from adding a frame: 6.0000000000001 gives 6, not 7. A true
  // part of a frame rounds up, so 0.11 s at 1/60 s is 6.6 and runs 7. Zero or less still runs one.
  const int frames = static_cast<int>(std::ceil(seconds / frameClock_->step() - 1e-9));
  RunFrames(frames < 1 ? 1 : frames);
}

bool GameHarness::RunUntil(const std::function<bool()>& condition, double timeoutSeconds) {
  const double end = scene().time().unscaledTime + timeoutSeconds;
  // The condition is tested before the first frame and again after the last, so one that already
  // holds runs no frames, even with a zero timeout.
  while (!condition()) {
    if (scene().time().unscaledTime >= end) return false;
    RunFrames(1);
  }
  return true;
}

namespace {
// Where a player would put a finger on the node now, or nothing when it is not on screen.
std::optional<Vec2> CentreOnScreen(Scene& scene, Node* node) {
  if (!node || !node->activeInHierarchy()) return std::nullopt;
  // Bring the transforms up to date, as the node may have moved since the last frame.
  scene.Layout();
  return node->worldTransform().Apply(node->localRect().Center());
}
}  // namespace

bool GameHarness::Tap(std::string_view path) {
  const std::optional<Vec2> centre = CentreOnScreen(scene(), Find(path));
  if (!centre) return false;
  scene().PointerDown(*centre);
  scene().PointerUp(*centre);
  RunFrames(1);
  return true;
}

bool GameHarness::Drag(std::span<const Vec2> points) {
  if (points.size() < 2) return false;
  scene().PointerDown(points.front());
  RunFrames(1);
  for (size_t i = 1; i < points.size(); ++i) {
    scene().PointerMove(points[i]);
    RunFrames(1);
  }
  scene().PointerUp(points.back());
  RunFrames(1);
  return true;
}

bool GameHarness::Drag(std::string_view path, Vec2 delta, int steps) {
  const std::optional<Vec2> from = CentreOnScreen(scene(), Find(path));
  if (!from) return false;
  // At least one step, which also keeps the division below from dividing by zero.
  steps = std::max(1, steps);
  std::vector<Vec2> points;
  points.reserve(static_cast<size_t>(steps) + 1);
  for (int i = 0; i <= steps; ++i) {
    // Both ends are included: a delta of 80 in 8 steps gives offsets 0, 10, ... 80, and the last f
    // is exactly 1.
    const float f = static_cast<float>(i) / static_cast<float>(steps);
    points.push_back({from->x + delta.x * f, from->y + delta.y * f});
  }
  return Drag(points);
}

void GameHarness::Type(std::string_view text) {
  scene().TypeText(text);
  RunFrames(1);
}

void GameHarness::PressKey(Key key) {
  scene().PressKey(key);
  RunFrames(1);
}

bool GameHarness::Screenshot(const std::filesystem::path& file) {
  return RenderSceneToPng(scene(), file);
}

std::vector<std::string> GameHarness::CheckRendered(std::string_view rootPath) {
  Node* root = Find(rootPath);
  // A missing node counts as a problem, so a mistyped path cannot pass as an empty list.
  if (!root) return {"no node at '" + std::string(rootPath) + "'"};
  // Qualified, because the plain name would find this member instead of the free function.
  return ::ink::test::CheckRendered(scene(), *root);
}

}  // namespace ink::test
