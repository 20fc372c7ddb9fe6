#pragma once
// The desktop window and its loop. The reference canvas is letterboxed into the window; mouse,
// text and keys go to the scene; frames are drawn only when something changed, and a screen
// where nothing moves sleeps until input or the next timed wake-up.

#include <functional>
#include <memory>
#include <string>

#include "engine/math.h"

namespace ink {

class Scene;
class Renderer;
class TextSystem;

struct WindowOptions {
  std::string title = "Inkvale";
  Vec2 canvasSize{1080, 1920};
  // 0: the largest simple fraction of the canvas that fits the display (540x960 for a phone
  // canvas on a 1280x1024 screen).
  int width = 0;
  int height = 0;
  bool resizable = true;
};

class Window {
 public:
  explicit Window(const WindowOptions& options = {});
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // False when no window could be opened (no display); the reason was logged.
  bool ok() const;
  // Draws the scene and shows it.
  void Render(Scene& scene);
  Renderer& renderer();
  TextSystem& text();

  // Window coordinates (as the mouse reports them) to canvas units and back, for the current
  // window size and the given canvas.
  Vec2 WindowToCanvas(Vec2 window, Vec2 canvasSize) const;
  Vec2 CanvasToWindow(Vec2 canvas, Vec2 canvasSize) const;
  void Size(int& width, int& height) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

struct WindowLoopOptions {
  // Called after every scene frame; the app's per-frame hook.
  std::function<void(Scene&)> onFrame;
  // Checked before every frame; true ends the loop.
  std::function<bool()> shouldStop;
  int maxFrames = 0;      // 0: no limit
  double maxSeconds = 0;  // real seconds; 0: no limit
  int maxFramesPerSecond = 60;
  // Longest sleep while idle, so stop conditions set from outside are seen.
  double maxIdleWaitSeconds = 0.5;
};

struct WindowLoopResult {
  int frames = 0;
  int renders = 0;
  bool quit = false;  // the window was closed
};

// Runs frames until the window closes or an option says stop. While the scene has no text
// measurer, the window's text system serves as one.
WindowLoopResult RunWindowLoop(Scene& scene, Window& window, const WindowLoopOptions& options = {});

// Any thread: ends the current idle wait early (e.g. after posting to the main-thread queue).
void WakeWindowLoop();

}  // namespace ink
