/*
 * Renders a scene through SDL's software renderer into a surface in memory, then reads it back as
 * pixels or saves it as PNG. The constructor sets up surface, SDL renderer and Renderer in that
 * order; if a step fails, renderer_ stays null and Render does nothing. RenderSceneToPng runs the
 * whole sequence once.
 */
#include "engine/render/headless.h"

#include <SDL.h>
#include <SDL_image.h>
#include <fmt/core.h>

#include <algorithm>
#include <cmath>

#include "engine/log.h"
#include "engine/scene.h"

namespace ink {

// The renderer draws into the surface, so it is destroyed first.
struct HeadlessRenderer::Sdl {
  SDL_Surface* surface = nullptr;
  SDL_Renderer* renderer = nullptr;
  ~Sdl() {
    if (renderer) SDL_DestroyRenderer(renderer);
    if (surface) SDL_FreeSurface(surface);
  }
};

HeadlessRenderer::HeadlessRenderer(int width, int height, TextSystem* text)
    : width_(std::max(1, width)), height_(std::max(1, height)), sdl_(std::make_unique<Sdl>()) {
  sdl_->surface = SDL_CreateRGBSurfaceWithFormat(0, width_, height_, 32, SDL_PIXELFORMAT_ARGB8888);
  if (sdl_->surface) sdl_->renderer = SDL_CreateSoftwareRenderer(sdl_->surface);
  // Also catches a failed surface, which leaves the renderer null.
  if (!sdl_->renderer) {
    LogError(fmt::format("Headless renderer: cannot draw into {}x{} pixels: {}", width_, height_,
                         SDL_GetError()));
    return;
  }
  renderer_ = std::make_unique<Renderer>(sdl_->renderer, text);
}

HeadlessRenderer::~HeadlessRenderer() {
  renderer_.reset();  // its textures belong to the SDL renderer, which goes next
  sdl_.reset();
}

void HeadlessRenderer::Render(Scene& scene) {
  if (!renderer_) return;
  renderer_->Draw(scene, width_, height_);
  // SDL may queue draw commands; presenting flushes them into the surface that the readers below
  // use.
  SDL_RenderPresent(sdl_->renderer);
}

bool HeadlessRenderer::SaveFramePng(const std::string& path) const {
  if (!sdl_->surface) return false;
  if (IMG_SavePNG(sdl_->surface, path.c_str()) != 0) {
    LogError(fmt::format("Screenshot: cannot write {}: {}", path, IMG_GetError()));
    return false;
  }
  return true;
}

// A view into the surface, not a copy: the next Render overwrites it, and it must not outlive this
// object.
std::span<const uint32_t> HeadlessRenderer::pixels() const {
  if (!sdl_->surface) return {};
  // Rows are packed: 4 bytes per pixel and SDL aligns pitch to 4.
  return {static_cast<const uint32_t*>(sdl_->surface->pixels),
          static_cast<size_t>(sdl_->surface->pitch / 4) * static_cast<size_t>(height_)};
}

Color HeadlessRenderer::PixelAt(int x, int y) const {
  // Outside the frame the answer is transparent black.
  if (!sdl_->surface || x < 0 || y < 0 || x >= width_ || y >= height_) return {0, 0, 0, 0};
  const auto* row = reinterpret_cast<const uint32_t*>(
      static_cast<const uint8_t*>(sdl_->surface->pixels) + y * sdl_->surface->pitch);
  const uint32_t p = row[x];
  // Unpacks ARGB: 0xFF804020 gives r 0x80, g 0x40, b 0x20, a 0xFF.
  return {static_cast<uint8_t>(p >> 16), static_cast<uint8_t>(p >> 8), static_cast<uint8_t>(p),
          static_cast<uint8_t>(p >> 24)};
}

bool RenderSceneToPng(Scene& scene, const std::filesystem::path& file, int width, int height) {
  const Vec2 canvas = scene.canvasSize();
  // One missing dimension replaces both: 800x0 on a 1920x1080 canvas gives 1920x1080.
  if (width <= 0 || height <= 0) {
    width = static_cast<int>(std::lround(canvas.x));
    height = static_cast<int>(std::lround(canvas.y));
  }
  HeadlessRenderer headless(width, height);
  if (!headless.ok()) return false;
  headless.Render(scene);
  return headless.SaveFramePng(file.string());
}

}  // namespace ink
