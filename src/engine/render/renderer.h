#pragma once
// Draws a scene's draw list through an SDL_Renderer: the reference canvas is scaled to the
// output keeping its aspect (letterboxed), images and text are cached as textures, so drawing a
// screen that did not change costs only the draw calls.

#include <cstddef>
#include <memory>

#include "engine/math.h"

struct SDL_Renderer;

namespace ink {

class Scene;
class TextSystem;

// The canvas placed inside an output of some pixel size.
struct Letterbox {
  float scale = 1;
  float offsetX = 0;
  float offsetY = 0;
  Vec2 canvasSize{};

  static Letterbox Fit(Vec2 canvas, int outputWidth, int outputHeight);
  Vec2 ToOutput(Vec2 canvas) const {
    return {canvas.x * scale + offsetX, canvas.y * scale + offsetY};
  }
  Vec2 ToCanvas(Vec2 output) const {
    return {(output.x - offsetX) / scale, (output.y - offsetY) / scale};
  }
};

// What the last Draw did; a static screen shows zero uploads and rasterisations.
struct RenderStats {
  int items = 0;  // draw-list entries looked at
  int drawCalls = 0;
  int spriteUploads = 0;   // sprites turned into textures
  int textRasterized = 0;  // text blocks laid out and rasterised
  int cachedSprites = 0;   // as they are and at drawn sizes
  int cachedTexts = 0;
  int coveredItems = 0;  // skipped: under an opaque full-canvas fill drawn later
  int cachedScaled = 0;  // of which at a drawn size (scaled, mirrored, trimmed)
  size_t scaledBytes = 0;
  int picturesNotReady = 0;  // left out: still decoding on a worker
};

class Renderer {
 public:
  // `sdl` must outlive the renderer. Text is laid out with `text`, or with a text system of the
  // renderer's own when null.
  explicit Renderer(SDL_Renderer* sdl, TextSystem* text = nullptr);
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // Clears the output and draws the scene (laying it out first if needed). Does not present.
  void Draw(Scene& scene, int outputWidth, int outputHeight);

  TextSystem& text();
  const Letterbox& letterbox() const;
  const RenderStats& stats() const;
  // Whether a frame waits for a picture still decoding on a worker (the default, so a saved
  // frame shows everything), or leaves it out until it is decoded (a window: no frame waits).
  void SetWaitForPictures(bool wait);
  // Colour of the bars around the canvas and of the canvas behind everything.
  void SetClearColors(Color bars, Color canvas);
  // Drops every cached texture (e.g. after the SDL renderer lost its textures).
  void ClearCaches();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace ink
