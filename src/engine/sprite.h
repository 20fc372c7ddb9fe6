#pragma once
// A sprite is shared, immutable RGBA pixel data. Renderers keep their own texture caches keyed
// by the SpriteData pointer, so game code never sees a renderer.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace ink {

struct SpriteData {
  int width = 0;  // of the stored pixels
  int height = 0;
  std::vector<uint32_t> pixels;  // RGBA8888, row-major, premultiplied = false
  std::string name;
  uint64_t id = 0;  // unique per process, for texture caches
  // A picture stored without its transparent margins (character parts are mostly air) is drawn
  // as the whole picture was: pageWidth x pageHeight, with the stored pixels at offset. Zero
  // page size: the stored pixels are the whole picture.
  int pageWidth = 0;
  int pageHeight = 0;
  int offsetX = 0;
  int offsetY = 0;

  bool trimmed() const { return pageWidth > 0 && pageHeight > 0; }
  int drawnWidth() const { return trimmed() ? pageWidth : width; }
  int drawnHeight() const { return trimmed() ? pageHeight : height; }
};

using Sprite = std::shared_ptr<const SpriteData>;

// Decodes PNG straight into the sprite's pixels, keeping its page (see SpriteData), or any
// other format SDL_image reads; on failure returns null and logs one error line.
Sprite LoadSpriteFromMemory(std::span<const uint8_t> bytes, const std::string& name);
Sprite LoadSpriteFromFile(const std::string& path);
// A solid sprite, e.g. the fallback for a missing image.
Sprite MakeSolidSprite(int width, int height, uint32_t rgba, const std::string& name);

}  // namespace ink
