// Shows the tap-wait screen in a real window until it is closed, for measuring what the window
// costs while a routine waits on the player:
//   /work/shared/tools/idle-cpu -- build/release/tests/window_wait_on_tap
// Options: --seconds N stops after N seconds; --tablet uses the tablet canvas.

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/log.h"
#include "engine/scene.h"
#include "engine/window.h"
#include "window/tap_wait_screen.h"

int main(int argc, char** argv) {
  double seconds = 0;
  ink::Vec2 canvas{1080, 1920};
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--seconds" && i + 1 < argc) {
      seconds = std::atof(argv[++i]);
    } else if (arg == "--tablet") {
      canvas = {1536, 2048};
    } else {
      std::fprintf(stderr, "usage: window_wait_on_tap [--seconds N] [--tablet]\n");
      return 2;
    }
  }
  ink::Scene scene(std::make_unique<ink::RealFrameClock>(), canvas);
  ink::test::TapWaiter& waiter = ink::test::BuildTapWaitScreen(scene);
  scene.Start();
  ink::WindowOptions wo;
  wo.canvasSize = canvas;
  ink::Window window(wo);
  if (!window.ok()) return 1;
  ink::WindowLoopOptions lo;
  lo.maxSeconds = seconds;
  const ink::WindowLoopResult r = ink::RunWindowLoop(scene, window, lo);
  ink::Log("window_wait_on_tap: " + std::to_string(r.frames) + " frames, " +
           std::to_string(r.renders) + " renders, " + std::to_string(waiter.taps) + " taps");
  return 0;
}
