// Shows the tap-wait screen in a real window until it is closed, for measuring what the window
// costs while a routine waits on the player:
//   /work/shared/tools/idle-cpu -- build/release/tests/window_wait_on_tap
// Options: --seconds N stops after N seconds; --tablet uses the tablet canvas; --game shows the
// panel over the whole game scene (every screen built, the loading screen up), as the reader
// will wait inside it.

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/log.h"
#include "engine/scene.h"
#include "engine/window.h"
#include "platform/device.h"
#include "scene/game_session.h"
#include "support/test_paths.h"
#include "window/tap_wait_screen.h"

int main(int argc, char** argv) {
  double seconds = 0;
  bool tablet = false;
  bool game = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--seconds" && i + 1 < argc) {
      seconds = std::atof(argv[++i]);
    } else if (arg == "--tablet") {
      tablet = true;
    } else if (arg == "--game") {
      game = true;
    } else {
      std::fprintf(stderr, "usage: window_wait_on_tap [--seconds N] [--tablet] [--game]\n");
      return 2;
    }
  }
  std::unique_ptr<ink::test::TempDir> dataDir;
  std::unique_ptr<ink::GameSession> session;
  std::unique_ptr<ink::Scene> ownScene;
  ink::Scene* scene = nullptr;
  ink::test::TapWaiter* waiter = nullptr;
  if (game) {
    dataDir = std::make_unique<ink::test::TempDir>();
    ink::SessionOptions so;
    so.dataDir = dataDir->path();
    so.device = ink::DeviceFor(tablet ? ink::DeviceKind::Tablet : ink::DeviceKind::Phone);
    session = std::make_unique<ink::GameSession>(std::move(so));
    scene = &session->scene();
    ink::Node& layer = scene->root().AddChild("TapWait");
    layer.Stretch();
    layer.AddDrawLayer().order = 2000;
    waiter = &ink::test::BuildTapWaitScreen(layer, false);
    session->Start();
  } else {
    ownScene = std::make_unique<ink::Scene>(std::make_unique<ink::RealFrameClock>(),
                                            tablet ? ink::Vec2{1536, 2048} : ink::Vec2{1080, 1920});
    scene = ownScene.get();
    waiter = &ink::test::BuildTapWaitScreen(*scene);
    scene->Start();
  }
  ink::WindowOptions wo;
  wo.canvasSize = scene->canvasSize();
  ink::Window window(wo);
  if (!window.ok()) return 1;
  ink::WindowLoopOptions lo;
  lo.maxSeconds = seconds;
  const ink::WindowLoopResult r = ink::RunWindowLoop(*scene, window, lo);
  ink::Log("window_wait_on_tap: " + std::to_string(r.frames) + " frames, " +
           std::to_string(r.renders) + " renders, " + std::to_string(waiter->taps) + " taps");
  return 0;
}
