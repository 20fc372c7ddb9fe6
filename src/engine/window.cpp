/*
 * Opens a window through SDL and drives a Scene with it: input goes in, frames come out. Setup
 * runs in stages, and the presence of a renderer is the one sign that all of them succeeded. The
 * loop then sleeps until an event, a due wake-up or posted work, drains the event queue, advances
 * the scene by one frame and draws only when something asks for it. Pointer positions are turned
 * from window units into canvas units before the scene sees them. Other threads cut the sleep
 * short by pushing a user event whose type is shared process-wide.
 */
#include "engine/window.h"

#include <SDL.h>
#include <fmt/core.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include "engine/fonts.h"
#include "engine/log.h"
#include "engine/render/renderer.h"
#include "engine/scene.h"
#include "engine/trace.h"

namespace ink {
namespace {

// Zero means not registered yet. Atomic because a waking thread may read it while a window is
// being set up; later windows reuse the same type.
std::atomic<uint32_t> wakeEventType{0};

// Picks a window size that shows the whole canvas at a simple fraction of its size.
void FitToDisplay(Vec2 canvas, int& width, int& height) {
  SDL_Rect usable{0, 0, 1280, 1024};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) SDL_GetDisplayBounds(0, &usable);
  // Room for decorations and panels.
  const float maxW = static_cast<float>(std::max(200, usable.w - 40));
  const float maxH = static_cast<float>(std::max(200, usable.h - 40));
  // A 1080x1920 canvas with 1880x1000 available gives min(1.74, 0.52) = 0.52; the first step not
  // above that is 0.5, so the window is 540x960. Steps run from large to small and stop at 1, so a
  // canvas is not enlarged. Below 0.2 no step matches and the exact ratio stays. Both canvas sides
  // must be above zero.
  float scale = std::min(maxW / canvas.x, maxH / canvas.y);
  for (float s : {1.0f, 0.75f, 2.0f / 3.0f, 0.5f, 0.4f, 1.0f / 3.0f, 0.25f, 0.2f}) {
    if (s <= scale) {
      scale = s;
      break;
    }
  }
  width = std::max(1, static_cast<int>(std::lround(canvas.x * scale)));
  height = std::max(1, static_cast<int>(std::lround(canvas.y * scale)));
}

// Writes `key` only when it returns true. Printable characters are left out because they arrive as
// SDL_TEXTINPUT.
bool MapKey(SDL_Keycode sym, Key& key) {
  switch (sym) {
    case SDLK_BACKSPACE:
      key = Key::Backspace;
      return true;
    case SDLK_DELETE:
      key = Key::Delete;
      return true;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      key = Key::Enter;
      return true;
    case SDLK_ESCAPE:
    case SDLK_AC_BACK:
      key = Key::Escape;
      return true;
    case SDLK_LEFT:
      key = Key::Left;
      return true;
    case SDLK_RIGHT:
      key = Key::Right;
      return true;
    case SDLK_HOME:
      key = Key::Home;
      return true;
    case SDLK_END:
      key = Key::End;
      return true;
    case SDLK_TAB:
      key = Key::Tab;
      return true;
    default:
      return false;
  }
}

// Performance counter ticks to seconds; `from` must not be later than `to`, since the subtraction
// is unsigned.
double Seconds(uint64_t from, uint64_t to) {
  return static_cast<double>(to - from) / static_cast<double>(SDL_GetPerformanceFrequency());
}

}  // namespace

// The constructor returns at the first failed stage, leaving the later pointers null, and the
// destructor undoes just the stages that were reached.
struct Window::Impl {
  bool videoStarted = false;
  SDL_Window* window = nullptr;
  SDL_Renderer* sdl = nullptr;
  std::unique_ptr<Renderer> renderer;
  bool presented = false;

  explicit Impl(const WindowOptions& options) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      LogError(fmt::format("Window: cannot start video: {}", SDL_GetError()));
      return;
    }
    // Set before the checks below so that an early return still gets its matching
    // SDL_QuitSubSystem.
    videoStarted = true;
    // With no display SDL falls back to drawing off screen; a window nobody can see is no
    // window, unless that driver was asked for by name.
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    const char* wanted = std::getenv("SDL_VIDEODRIVER");
    if ((driver == "offscreen" || driver == "dummy") && !(wanted && driver == wanted)) {
      LogError("Window: no display to open a window on (is DISPLAY set?); run headless instead");
      return;
    }
    if (wakeEventType.load() == 0) {
      const uint32_t type = SDL_RegisterEvents(1);
      // SDL returns -1 when no event types are left. The type then stays 0 and WakeWindowLoop does
      // nothing, so posted work waits for the next event or timeout.
      if (type != static_cast<uint32_t>(-1)) wakeEventType.store(type);
    }
    int w = options.width;
    int h = options.height;
    // One missing dimension is enough to have both replaced.
    if (w <= 0 || h <= 0) FitToDisplay(options.canvasSize, w, h);
    uint32_t flags = SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
    window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                              w, h, flags);
    if (!window) {
      LogError(fmt::format("Window: cannot open a {}x{} window: {}", w, h, SDL_GetError()));
      return;
    }
    sdl = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
    if (!sdl) sdl = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!sdl) {
      LogError(fmt::format("Window: cannot draw into the window: {}", SDL_GetError()));
      return;
    }
    renderer = std::make_unique<Renderer>(sdl);
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(sdl, &info);
    Log(fmt::format("Window: {}x{} on {} ({})", w, h, SDL_GetCurrentVideoDriver(),
                    info.name ? info.name : "?"));
    TraceMark("window open");
  }

  ~Impl() {
    // The Renderer was built on `sdl`, so it must go before the SDL renderer, and that before its
    // window.
    renderer.reset();
    if (sdl) SDL_DestroyRenderer(sdl);
    if (window) SDL_DestroyWindow(window);
    if (videoStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  // Worked out from the current size at each call, so a resize needs no bookkeeping. It uses
  // window units, as mouse events do, not output pixels.
  Letterbox WindowLetterbox(Vec2 canvas) const {
    int w = 0;
    int h = 0;
    if (window) SDL_GetWindowSize(window, &w, &h);
    return Letterbox::Fit(canvas, w, h);
  }
};

Window::Window(const WindowOptions& options) : impl_(std::make_unique<Impl>(options)) {}
Window::~Window() = default;

bool Window::ok() const {
  return impl_->renderer != nullptr;
}

void Window::Render(Scene& scene) {
  if (!ok()) return;
  int w = 0;
  int h = 0;
  // With high-DPI allowed, the output may have more pixels than the window has units, so drawing
  // asks for the output size.
  SDL_GetRendererOutputSize(impl_->sdl, &w, &h);
  impl_->renderer->Draw(scene, w, h);
  SDL_RenderPresent(impl_->sdl);
  if (!impl_->presented) {
    impl_->presented = true;
    TraceMark("first frame shown");
  }
  TracePresented();
}

// Needs ok(): the pointer is null after a failed setup.
Renderer& Window::renderer() {
  return *impl_->renderer;
}
TextSystem& Window::text() {
  return impl_->renderer->text();
}

Vec2 Window::WindowToCanvas(Vec2 window, Vec2 canvasSize) const {
  return impl_->WindowLetterbox(canvasSize).ToCanvas(window);
}

Vec2 Window::CanvasToWindow(Vec2 canvas, Vec2 canvasSize) const {
  return impl_->WindowLetterbox(canvasSize).ToOutput(canvas);
}

void Window::Size(int& width, int& height) const {
  width = height = 0;
  if (impl_->window) SDL_GetWindowSize(impl_->window, &width, &height);
}

// The pushed event only ends the wait; the loop's handler ignores it, and the frame that follows
// lets the scene run.
void WakeWindowLoop() {
  const uint32_t type = wakeEventType.load();
  if (type == 0 || SDL_WasInit(SDL_INIT_EVENTS) == 0) return;
  SDL_Event event{};
  event.type = type;
  SDL_PushEvent(&event);
}

WindowLoopResult RunWindowLoop(Scene& scene, Window& window, const WindowLoopOptions& options) {
  WindowLoopResult result;
  if (!window.ok()) return result;
  const bool lendMeasurer = scene.textMeasurer() == nullptr;
  if (lendMeasurer) scene.SetTextMeasurer(&window.text());
  // Work posted from other threads must not wait for the next idle timeout.
  scene.mainThread().SetWaker(WakeWindowLoop);
  // A destructor, so the waker is removed on every way out, including an exception from a
  // callback.
  struct ClearWaker {
    Scene& s;
    ~ClearWaker() { s.mainThread().SetWaker(nullptr); }
  } clearWaker{scene};

  const uint64_t start = SDL_GetPerformanceCounter();
  uint64_t lastFrame = 0;
  // Forces a first drawing even if the scene reports no change.
  bool mustRender = true;
  bool quit = false;
  const double frameSeconds =
      options.maxFramesPerSecond > 0 ? 1.0 / options.maxFramesPerSecond : 0.0;

  auto handle = [&](const SDL_Event& e) {
    switch (e.type) {
      case SDL_QUIT:
        quit = true;
        break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) quit = true;
        // The scene itself may be unchanged here, but the window's contents need drawing again.
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
            e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SHOWN ||
            e.window.event == SDL_WINDOWEVENT_RESTORED)
          mustRender = true;
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        if (e.button.button != SDL_BUTTON_LEFT) break;
        const Vec2 p = window.WindowToCanvas(
            {static_cast<float>(e.button.x), static_cast<float>(e.button.y)}, scene.canvasSize());
        if (e.type == SDL_MOUSEBUTTONDOWN) {
          scene.PointerDown(p);
        } else {
          scene.PointerUp(p);
        }
        break;
      }
      case SDL_MOUSEMOTION:
        // Only drags matter; hovering moves nothing.
        if ((e.motion.state & SDL_BUTTON_LMASK) == 0) break;
        scene.PointerMove(window.WindowToCanvas(
            {static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)}, scene.canvasSize()));
        break;
      case SDL_MOUSEWHEEL: {
        float x = e.wheel.preciseX;
        float y = e.wheel.preciseY;
        // Flipped means SDL reports the opposite sign, so y = 1 becomes -1.
        if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) {
          x = -x;
          y = -y;
        }
        const Vec2 p = window.WindowToCanvas(
            {static_cast<float>(e.wheel.mouseX), static_cast<float>(e.wheel.mouseY)},
            scene.canvasSize());
        scene.Wheel(p, {x, y});
        break;
      }
      case SDL_TEXTINPUT:
        scene.TypeText(e.text.text);
        break;
      case SDL_KEYDOWN: {
        Key key;
        // `key` is uninitialised until MapKey succeeds. Repeats from a held key pass through too.
        if (MapKey(e.key.keysym.sym, key)) scene.PressKey(key);
        break;
      }
      case SDL_RENDER_TARGETS_RESET:
      case SDL_RENDER_DEVICE_RESET:
        // Cached textures may have lost their contents, so they are dropped and rebuilt by the
        // forced drawing.
        window.renderer().ClearCaches();
        mustRender = true;
        break;
      default:
        break;
    }
  };

  SDL_Event event;
  while (!quit) {
    if (options.maxFrames > 0 && result.frames >= options.maxFrames) break;
    if (options.shouldStop && options.shouldStop()) break;
    const double elapsed = Seconds(start, SDL_GetPerformanceCounter());
    if (options.maxSeconds > 0 && elapsed >= options.maxSeconds) break;

    const bool busy = mustRender || scene.WantsNextFrame();
    if (!busy) {
      double wait = std::min(scene.SecondsUntilNextWake(), options.maxIdleWaitSeconds);
      if (options.maxSeconds > 0) wait = std::min(wait, options.maxSeconds - elapsed);
      // Rounded up: 0.4 ms left becomes 1 ms, not 0, which would spin until the wake-up is due.
      const int ms = static_cast<int>(std::ceil(std::max(0.0, wait) * 1000.0));
      // This takes one event off the queue, so it must be handled here. After a timeout the frame
      // still runs.
      if (SDL_WaitEventTimeout(&event, ms)) handle(event);
    } else if (frameSeconds > 0 && lastFrame != 0) {
      // Cap the frame rate while animating.
      const double since = Seconds(lastFrame, SDL_GetPerformanceCounter());
      // Measured from the start of the last frame, so its work counts: at 60 per second with 10 ms
      // gone, 6.67 is cut to a 6 ms delay.
      if (since < frameSeconds) SDL_Delay(static_cast<uint32_t>((frameSeconds - since) * 1000.0));
    }
    while (SDL_PollEvent(&event)) handle(event);
    if (quit) break;

    lastFrame = SDL_GetPerformanceCounter();
    scene.Frame();
    ++result.frames;
    if (options.onFrame) options.onFrame(scene);
    // ConsumeRedraw stands first so that it is called even when mustRender is set; the other order
    // would skip it.
    if (scene.ConsumeRedraw() || mustRender) {
      window.Render(scene);
      ++result.renders;
      mustRender = false;
    }
  }
  // Stays false when a frame, time or shouldStop limit ended the loop.
  result.quit = quit;
  // Takes back only the measurer lent above; one set meanwhile by someone else is kept.
  if (lendMeasurer && scene.textMeasurer() == &window.text()) scene.SetTextMeasurer(nullptr);
  return result;
}

}  // namespace ink
