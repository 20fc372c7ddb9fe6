#include "support/game_harness.h"

#include <cmath>

#include "engine/render/headless.h"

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
  so.device = options.device;
  auto frameClock = std::make_unique<VirtualFrameClock>(options.frameStep);
  frameClock_ = frameClock.get();
  so.frameClock = std::move(frameClock);
  auto wall = std::make_unique<FakeClock>(options.wallClockStart);
  wallClock_ = wall.get();
  so.wallClock = std::move(wall);
  so.randomSeed = 12345;
  session_ = std::make_unique<GameSession>(std::move(so));
  if (options.start) {
    session_->Start();
    RunFrames(1);
  }
}

GameHarness::~GameHarness() {
  session_.reset();
}

void GameHarness::RunFrames(int n) {
  for (int i = 0; i < n; ++i) {
    scene().Frame();
    wallClock_->AdvanceSeconds(frameClock_->step());
  }
}

void GameHarness::RunFor(double seconds) {
  const int frames = static_cast<int>(std::ceil(seconds / frameClock_->step() - 1e-9));
  RunFrames(frames < 1 ? 1 : frames);
}

bool GameHarness::RunUntil(const std::function<bool()>& condition, double timeoutSeconds) {
  const double end = scene().time().unscaledTime + timeoutSeconds;
  while (!condition()) {
    if (scene().time().unscaledTime >= end) return false;
    RunFrames(1);
  }
  return true;
}

bool GameHarness::Tap(std::string_view path) {
  Node* node = Find(path);
  if (!node) return false;
  scene().Layout();
  const Rect local = node->localRect();
  const Vec2 centre = node->worldTransform().Apply(local.Center());
  scene().PointerDown(centre);
  scene().PointerUp(centre);
  RunFrames(1);
  return true;
}

void GameHarness::Type(std::string_view text) {
  scene().TypeText(text);
  RunFrames(1);
}

bool GameHarness::Screenshot(const std::filesystem::path& file) {
  return RenderSceneToPng(scene(), file);
}

}  // namespace ink::test
