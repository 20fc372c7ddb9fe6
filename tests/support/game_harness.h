#pragma once
// The whole main scene, headless, on a virtual clock with a temporary data folder. Tests drive
// it the way a player would: tap and drag nodes by path, type text and press keys, let time
// pass, and check what the frame shows.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/device.h"
#include "scene/game_session.h"
#include "support/test_paths.h"

namespace ink::test {

struct HarnessOptions {
  DeviceInfo device = DesktopDefault();
  double frameStep = 1.0 / 60.0;
  // Wall-clock start (UTC milliseconds); the fake clock moves with the frames.
  int64_t wallClockStart = 1797897600000;  // 2026-12-22T00:00:00Z
  bool start = true;                       // wake the scene and show the loading screen
  // Run the game's start-up: the loading screen, the menu bundle, the home screen and the
  // first-run popups. Off, the scene stays on the loading screen for a test to drive.
  bool homeStartUp = false;
  // Reuse a data folder (to test what survives a restart); empty means a fresh temporary one.
  std::filesystem::path dataDir;
  // Play against the game server at this address (empty: the embedded services).
  std::string backendUrl = {};
  // Cloud storage from a static HTTP host serving the storage layout (empty: the packed content).
  std::string storageUrl = {};
  double storageTimeoutSeconds = 0;  // see SessionOptions
  // Frames on the real clock, as in the window: what a player sees while a download is still
  // under way (its progress, a Cancel button). A virtual clock never shows that, since it waits
  // for work in flight (engine/work_in_flight.h). RunFor and RunUntil then count real seconds.
  bool realClock = false;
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
  // Null with realClock.
  VirtualFrameClock* frameClock() { return frameClock_; }
  const std::filesystem::path& dataDir() const { return dataDir_; }

  void RunFrames(int n);
  void RunFor(double seconds);
  // Runs frames until the condition holds or the timeout (game seconds) passes.
  bool RunUntil(const std::function<bool()>& condition, double timeoutSeconds);

  // A press and release where the node is now (its centre after layout), then one frame: what
  // a player's finger would do, so whatever lies on top there gets it (a covering popup, a
  // blocker), and a non-interactable button does not react. False, pressing nothing, when the
  // node does not exist or is not active in the hierarchy (never shown, or hidden): it is
  // nowhere on the screen to be tapped.
  bool Tap(std::string_view path);
  // A finger pressed at the first point, moved through the others one frame each (so a fling
  // gets its speed) and lifted at the last, then one frame. False with fewer than two points.
  bool Drag(std::span<const Vec2> points);
  // A drag from the node's centre by `delta` canvas units in `steps` moves; false as for Tap.
  bool Drag(std::string_view path, Vec2 delta, int steps = 8);
  // Text and keys go to the focused input field, then one frame.
  void Type(std::string_view text);
  void PressKey(Key key);

  // Renders the current frame headlessly to a PNG.
  bool Screenshot(const std::filesystem::path& file);
  // What a player would see is wrong with the frame under `rootPath` (see render_check.h):
  // a blank area, text past its panel or the canvas. Empty when it looks right.
  std::vector<std::string> CheckRendered(std::string_view rootPath = "");

  Node* Find(std::string_view path) { return scene().root().Find(path); }

 private:
  std::optional<TempDir> tempDir_;
  std::filesystem::path dataDir_;
  FakeClock* wallClock_ = nullptr;
  VirtualFrameClock* frameClock_ = nullptr;
  double step_ = 1.0 / 60.0;
  std::unique_ptr<GameSession> session_;
};

}  // namespace ink::test
