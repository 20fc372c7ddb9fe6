#pragma once
// The whole main scene, headless, on a virtual clock with a temporary data folder. Tests drive
// it the way a player would: tap nodes by path, type text, let time pass.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "platform/clock.h"
#include "platform/device.h"
#include "scene/game_session.h"
#include "support/test_paths.h"

namespace ink::test {

struct HarnessOptions {
  DeviceInfo device = DesktopDefault();
  double frameStep = 1.0 / 60.0;
  // Wall-clock start (UTC milliseconds); the fake clock moves with the frames.
  int64_t wallClockStart = 1797897600000;  // 2026-12-23T00:00:00Z
  bool start = true;                       // wake the scene and show the loading screen
  // Reuse a data folder (to test what survives a restart); empty means a fresh temporary one.
  std::filesystem::path dataDir;
};

class GameHarness {
 public:
  explicit GameHarness(HarnessOptions options = {});
  ~GameHarness();

  GameSession& session() { return *session_; }
  Scene& scene() { return session_->scene(); }
  MainSceneRefs& refs() { return session_->refs(); }
  SettingsStore& settings() { return session_->settings(); }
  FakeClock& wallClock() { return *wallClock_; }
  VirtualFrameClock& frameClock() { return *frameClock_; }
  const std::filesystem::path& dataDir() const { return dataDir_; }

  void RunFrames(int n);
  void RunFor(double seconds);
  // Runs frames until the condition holds or the timeout (game seconds) passes.
  bool RunUntil(const std::function<bool()>& condition, double timeoutSeconds);

  // A press and release at the centre of the node, then one frame. False when the node does
  // not exist; an inactive, hidden, blocked or non-interactable target simply does not react.
  bool Tap(std::string_view path);
  void Type(std::string_view text);

  // Renders the current frame headlessly to a PNG.
  bool Screenshot(const std::filesystem::path& file);

  Node* Find(std::string_view path) { return scene().root().Find(path); }

 private:
  std::optional<TempDir> tempDir_;
  std::filesystem::path dataDir_;
  FakeClock* wallClock_ = nullptr;
  VirtualFrameClock* frameClock_ = nullptr;
  std::unique_ptr<GameSession> session_;
};

}  // namespace ink::test
