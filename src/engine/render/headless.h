#pragma once
// Frames drawn into memory with SDL's software renderer: no display and no video start-up, and
// the same pixels on every run, so tests and `--screenshot` can compare and save them.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>

#include "engine/math.h"
#include "engine/render/renderer.h"

namespace ink {

class Scene;
class TextSystem;

class HeadlessRenderer {
 public:
  // An output of width x height pixels. Text uses `text`, or a text system of its own.
  HeadlessRenderer(int width, int height, TextSystem* text = nullptr);
  ~HeadlessRenderer();
  HeadlessRenderer(const HeadlessRenderer&) = delete;
  HeadlessRenderer& operator=(const HeadlessRenderer&) = delete;

  // False when the surface or the software renderer could not be made (logged once).
  bool ok() const { return renderer_ != nullptr; }
  int width() const { return width_; }
  int height() const { return height_; }

  // Draws the scene into the frame.
  void Render(Scene& scene);
  // Writes the last frame as PNG; false (and an error line) when it cannot.
  bool SaveFramePng(const std::string& path) const;

  // The last frame, row-major, 0xAARRGGBB, `width()` pixels per row.
  std::span<const uint32_t> pixels() const;
  Color PixelAt(int x, int y) const;

  Renderer& renderer() { return *renderer_; }
  TextSystem& text() { return renderer_->text(); }

 private:
  struct Sdl;
  int width_;
  int height_;
  std::unique_ptr<Sdl> sdl_;
  std::unique_ptr<Renderer> renderer_;
};

// One frame of `scene` to a PNG file, at the canvas size unless a size is given.
bool RenderSceneToPng(Scene& scene, const std::filesystem::path& file, int width = 0,
                      int height = 0);

}  // namespace ink
