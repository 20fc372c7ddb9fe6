#include "engine/render/renderer.h"

#include <SDL.h>
#include <fmt/core.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "engine/fonts.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/render/text_raster.h"
#include "engine/scene.h"

namespace ink {

Letterbox Letterbox::Fit(Vec2 canvas, int outputWidth, int outputHeight) {
  Letterbox lb;
  lb.canvasSize = canvas;
  if (canvas.x <= 0 || canvas.y <= 0 || outputWidth <= 0 || outputHeight <= 0) return lb;
  lb.scale = std::min(static_cast<float>(outputWidth) / canvas.x,
                      static_cast<float>(outputHeight) / canvas.y);
  lb.offsetX = (static_cast<float>(outputWidth) - canvas.x * lb.scale) * 0.5f;
  lb.offsetY = (static_cast<float>(outputHeight) - canvas.y * lb.scale) * 0.5f;
  return lb;
}

namespace {

// Cached textures not drawn for this many frames are dropped.
constexpr uint64_t kTextKeepFrames = 120;
constexpr uint64_t kSpriteKeepFrames = 600;
constexpr uint64_t kSweepEvery = 30;
// Scaled, mirrored and trimmed copies of sprites, kept under this many bytes (least recently
// drawn go first). A copy bigger than the canvas by this factor is cut to its visible window.
constexpr size_t kScaledBudgetBytes = size_t{96} << 20;
constexpr int64_t kMaxWindowFactor = 2;
// Translucent fills at least this big are blended as tiles of their colour (a few kept).
constexpr int64_t kTileFillMinPixels = 64 * 1024;
constexpr int kTileW = 512;
constexpr int kTileH = 256;
constexpr size_t kMaxTileColours = 8;

uint8_t ToByte(float v) {
  if (!(v > 0)) return 0;
  if (v >= 1) return 255;
  return static_cast<uint8_t>(std::lround(v * 255.0f));
}

Color Multiply(Color a, Color b) {
  auto m = [](uint8_t x, uint8_t y) { return static_cast<uint8_t>((x * y + 127) / 255); };
  return {m(a.r, b.r), m(a.g, b.g), m(a.b, b.b), m(a.a, b.a)};
}

float Clamp01(float v) {
  return v > 0 ? (v < 1 ? v : 1) : 0;
}  // NaN -> 0

bool Upright(const Affine& m) {
  return m.b == 0 && m.c == 0 && m.a > 0 && m.d > 0;
}

// Output pixel for a coordinate, kept in a range where int arithmetic cannot overflow.
int ToPixel(float v) {
  if (!(v > -1e7f)) return v != v ? 0 : -10000000;
  if (v > 1e7f) return 10000000;
  return static_cast<int>(std::lround(v));
}

template <typename T>
bool SameBits(const T& a, const T& b) {
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

uint32_t ToArgb(uint32_t rgba) {
  return (rgba >> 8) | (rgba << 24);
}

bool HasPixels(const SpriteData& s) {
  const size_t expected =
      static_cast<size_t>(std::max(0, s.width)) * static_cast<size_t>(std::max(0, s.height));
  return expected > 0 && s.Pixels(false).size() >= expected;
}

// Rounded corners are drawn from a disc texture; bigger radii are drawn at this one.
constexpr int kMaxCornerRadius = 512;

uint64_t Mix(uint64_t h, const void* data, size_t size) {
  const auto* p = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < size; ++i) {
    h ^= p[i];
    h *= 1099511628211ull;
  }
  return h;
}
template <typename T>
uint64_t MixValue(uint64_t h, const T& v) {
  return Mix(h, &v, sizeof(v));
}

bool GroupsInteractable(const Node& n) {
  for (const Node* p = &n; p; p = p->parent())
    if (const AlphaGroup* g = p->alphaGroup(); g && !g->interactable) return false;
  return true;
}

Color ButtonTint(const Node& n) {
  const Button* b = n.button();
  if (!b) return {255, 255, 255, 255};
  if (!b->interactable || !GroupsInteractable(n)) return b->disabledTint;
  return b->pressed ? b->pressedTint : b->normalTint;
}

// A sprite drawn into a box keeping its proportions, centred.
Rect FitAspect(const Rect& box, float spriteW, float spriteH) {
  if (spriteW <= 0 || spriteH <= 0 || box.w <= 0 || box.h <= 0) return box;
  const float s = std::min(box.w / spriteW, box.h / spriteH);
  const float w = spriteW * s;
  const float h = spriteH * s;
  return {box.x + (box.w - w) * 0.5f, box.y + (box.h - h) * 0.5f, w, h};
}

// The part of a sprite's drawn rectangle `r` its stored pixels cover (all of it unless trimmed).
Rect StoredPart(const SpriteData& s, const Rect& r) {
  if (!s.trimmed()) return r;
  const float sx = r.w / static_cast<float>(s.pageWidth);
  const float sy = r.h / static_cast<float>(s.pageHeight);
  return {r.x + s.offsetX * sx, r.y + s.offsetY * sy, s.width * sx, s.height * sy};
}

}  // namespace

struct Renderer::Impl {
  struct SpriteTexture {
    SDL_Texture* texture = nullptr;  // null when the upload failed (drawn as a rectangle)
    std::weak_ptr<const SpriteData> owner;
    uint64_t lastFrame = 0;
  };
  // A sprite as drawn at one output size: scaled once, flipped, and cut down to the part with
  // any coverage, so a frame blits (without blending when it is opaque) instead of stretching.
  struct ScaledKey {
    uint64_t sprite = 0;
    int w = 0, h = 0, flip = 0;
    SDL_Rect window{};  // the part of the w x h copy that is kept (all of it unless too big)
    bool operator==(const ScaledKey& o) const {
      return sprite == o.sprite && w == o.w && h == o.h && flip == o.flip &&
             window.x == o.window.x && window.y == o.window.y && window.w == o.window.w &&
             window.h == o.window.h;
    }
  };
  struct ScaledKeyHash {
    size_t operator()(const ScaledKey& k) const {
      uint64_t h = 1469598103934665603ull;
      h = MixValue(h, k.sprite);
      h = MixValue(h, k.w);
      h = MixValue(h, k.h);
      h = MixValue(h, k.flip);
      h = MixValue(h, k.window.x);
      h = MixValue(h, k.window.y);
      h = MixValue(h, k.window.w);
      h = MixValue(h, k.window.h);
      return static_cast<size_t>(h);
    }
  };
  struct ScaledTexture {
    SDL_Texture* texture = nullptr;  // null when nothing in it is visible
    SDL_Rect part{};                 // where the texture goes, relative to the copy's top-left
    bool opaque = false;
    size_t bytes = 0;
    std::weak_ptr<const SpriteData> owner;
    uint64_t lastFrame = 0;
  };
  struct TextTexture {
    // What the texture was made from.
    std::string text;
    std::string font;
    float fontSize = 0;
    Color color;
    bool bold = false, italic = false, wrap = false, rich = false;
    TextAlign align = TextAlign::TopLeft;
    float lineSpacing = 0;
    int widthPx = 0;
    float scale = 0;
    // The result, in output pixels relative to the box's top-left.
    SDL_Texture* texture = nullptr;
    int originX = 0, originY = 0, w = 0, h = 0;
    float layoutWidth = 0, layoutHeight = 0;
    uint64_t lastFrame = 0;
  };

  SDL_Renderer* sdl;
  std::unique_ptr<TextSystem> ownText;
  TextSystem* text;
  Letterbox lb;
  RenderStats stats;
  bool waitForPictures = true;
  uint64_t frame = 0;
  Color barColor{0, 0, 0, 255};
  Color canvasColor{0, 0, 0, 255};
  SDL_Rect canvasClip{};
  SDL_Rect baseClip{};  // the canvas, cut down by the masks above the node being drawn
  std::unordered_map<uint64_t, SpriteTexture> sprites;
  std::unordered_map<uint64_t, TextTexture> texts;
  std::unordered_map<ScaledKey, ScaledTexture, ScaledKeyHash> scaled;
  size_t scaledBytes = 0;
  bool software = false;
  std::unordered_map<uint32_t, SDL_Texture*> tiles;  // translucent colour tiles by ARGB
  std::vector<uint32_t> tilePixels;
  std::unordered_map<int, SDL_Texture*> circles;  // anti-aliased disc by radius, for corners
  std::vector<SDL_Vertex> vertices;
  std::vector<int> indices;
  TextLayout layout;
  Text fieldText;  // reused for input fields

  Impl(SDL_Renderer* r, TextSystem* t) : sdl(r), text(t) {
    if (!text) {
      ownText = std::make_unique<TextSystem>();
      text = ownText.get();
    }
    SDL_RendererInfo info;
    software = SDL_GetRendererInfo(sdl, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    vertices.reserve(256);
    indices.reserve(384);
  }

  ~Impl() { ClearCaches(); }

  void ClearCaches() {
    for (auto& [id, s] : sprites)
      if (s.texture) SDL_DestroyTexture(s.texture);
    for (auto& [key, t] : texts)
      if (t.texture) SDL_DestroyTexture(t.texture);
    for (auto& [r, tex] : circles) SDL_DestroyTexture(tex);
    for (auto& [k, t] : tiles) SDL_DestroyTexture(t);
    tiles.clear();
    for (auto& [k, e] : scaled)
      if (e.texture) SDL_DestroyTexture(e.texture);
    scaled.clear();
    scaledBytes = 0;
    sprites.clear();
    texts.clear();
    circles.clear();
  }

  void Sweep() {
    for (auto it = sprites.begin(); it != sprites.end();) {
      if (it->second.owner.expired() || frame - it->second.lastFrame > kSpriteKeepFrames) {
        if (it->second.texture) SDL_DestroyTexture(it->second.texture);
        it = sprites.erase(it);
      } else {
        ++it;
      }
    }
    for (auto it = scaled.begin(); it != scaled.end();) {
      if (it->second.owner.expired() || frame - it->second.lastFrame > kSpriteKeepFrames) {
        it = DropScaled(it);
      } else {
        ++it;
      }
    }
    for (auto it = texts.begin(); it != texts.end();) {
      if (frame - it->second.lastFrame > kTextKeepFrames) {
        if (it->second.texture) SDL_DestroyTexture(it->second.texture);
        it = texts.erase(it);
      } else {
        ++it;
      }
    }
  }

  // --- geometry helpers ---------------------------------------------------------------------

  Vec2 Out(const Affine& world, Vec2 local) const { return lb.ToOutput(world.Apply(local)); }

  // Output pixels covered by a local rectangle under an upright transform, edges rounded.
  SDL_Rect OutRect(const Affine& world, const Rect& r) const {
    const Vec2 p0 = Out(world, {r.x, r.y});
    const Vec2 p1 = Out(world, {r.x + r.w, r.y + r.h});
    const int x0 = ToPixel(p0.x);
    const int y0 = ToPixel(p0.y);
    const int x1 = ToPixel(p1.x);
    const int y1 = ToPixel(p1.y);
    return {x0, y0, x1 - x0, y1 - y0};
  }

  void PushQuad(const Affine& world, const Rect& r, SDL_Color color, float u0, float v0, float u1,
                float v1) {
    const int base = static_cast<int>(vertices.size());
    const Vec2 corners[4] = {
        {r.x, r.y}, {r.x + r.w, r.y}, {r.x + r.w, r.y + r.h}, {r.x, r.y + r.h}};
    const SDL_FPoint uv[4] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
    for (int i = 0; i < 4; ++i) {
      const Vec2 p = Out(world, corners[i]);
      vertices.push_back({{p.x, p.y}, color, uv[i]});
    }
    for (int i : {0, 1, 2, 0, 2, 3}) indices.push_back(base + i);
  }

  void FlushGeometry(SDL_Texture* texture) {
    if (!vertices.empty() && !indices.empty()) {
      if (texture) {
        SDL_SetTextureColorMod(texture, 255, 255, 255);
        SDL_SetTextureAlphaMod(texture, 255);
      }
      SDL_RenderGeometry(sdl, texture, vertices.data(), static_cast<int>(vertices.size()),
                         indices.data(), static_cast<int>(indices.size()));
      ++stats.drawCalls;
    }
    vertices.clear();
    indices.clear();
  }

  // Clip to `r` (output pixels) within the canvas; false when nothing is left.
  bool PushClip(const SDL_Rect& r) {
    SDL_Rect clipped;
    if (!SDL_IntersectRect(&r, &baseClip, &clipped)) return false;
    SDL_RenderSetClipRect(sdl, &clipped);
    return true;
  }
  void PopClip() { SDL_RenderSetClipRect(sdl, &baseClip); }

  // The clip for nodes under `mask`; false when it leaves nothing visible.
  bool SetMaskClip(const Node* mask) {
    baseClip = canvasClip;
    if (mask) {
      const Rect r = Scene::MaskClip(*mask);
      const Vec2 p0 = lb.ToOutput({r.x, r.y});
      const Vec2 p1 = lb.ToOutput({r.x + r.w, r.y + r.h});
      const SDL_Rect m{ToPixel(p0.x), ToPixel(p0.y), ToPixel(p1.x) - ToPixel(p0.x),
                       ToPixel(p1.y) - ToPixel(p0.y)};
      if (!SDL_IntersectRect(&m, &canvasClip, &baseClip)) return false;
    }
    SDL_RenderSetClipRect(sdl, &baseClip);
    return true;
  }

  // --- caches -------------------------------------------------------------------------------

  SDL_Texture* TextureFor(const Sprite& sprite) {
    // Sprites made by hand may carry no id; their address stands in for it.
    const uint64_t key =
        sprite->id != 0 ? sprite->id : (reinterpret_cast<uintptr_t>(sprite.get()) | (1ull << 63));
    auto it = sprites.find(key);
    if (it != sprites.end()) {
      if (it->second.owner.lock().get() == sprite.get()) {
        it->second.lastFrame = frame;
        return it->second.texture;
      }
      if (it->second.texture) SDL_DestroyTexture(it->second.texture);
      sprites.erase(it);
    }
    SpriteTexture entry;
    entry.owner = sprite;
    entry.lastFrame = frame;
    const size_t expected = static_cast<size_t>(std::max(0, sprite->width)) *
                            static_cast<size_t>(std::max(0, sprite->height));
    const std::span<const uint32_t> pixels = sprite->Pixels(false);
    if (expected > 0 && pixels.size() >= expected) {
      entry.texture = SDL_CreateTexture(sdl, SDL_PIXELFORMAT_RGBA8888, SDL_TEXTUREACCESS_STATIC,
                                        sprite->width, sprite->height);
    }
    if (entry.texture) {
      SDL_UpdateTexture(entry.texture, nullptr, pixels.data(), sprite->width * 4);
      SDL_SetTextureBlendMode(entry.texture, SDL_BLENDMODE_BLEND);
      SDL_SetTextureScaleMode(entry.texture, SDL_ScaleModeLinear);
      ++stats.spriteUploads;
    } else {
      LogError(fmt::format("Renderer: cannot make a texture of sprite '{}' ({}x{}): {}",
                           sprite->name, sprite->width, sprite->height, SDL_GetError()));
    }
    return sprites.emplace(key, std::move(entry)).first->second.texture;
  }

  using ScaledIt = std::unordered_map<ScaledKey, ScaledTexture, ScaledKeyHash>::iterator;
  ScaledIt DropScaled(ScaledIt it) {
    if (it->second.texture) SDL_DestroyTexture(it->second.texture);
    scaledBytes -= it->second.bytes;
    return scaled.erase(it);
  }

  // Makes room for `bytes` more, dropping the copies drawn longest ago (never this frame's).
  void EvictScaled(size_t bytes) {
    while (scaledBytes + bytes > kScaledBudgetBytes && !scaled.empty()) {
      auto oldest = scaled.begin();
      for (auto it = scaled.begin(); it != scaled.end(); ++it)
        if (it->second.lastFrame < oldest->second.lastFrame) oldest = it;
      if (oldest->second.lastFrame == frame) return;
      DropScaled(oldest);
    }
  }

  // `sprite` as drawn into a dst.w x dst.h output rectangle, flipped by `flip`; the window is the
  // part of that rectangle inside the canvas when the whole would be too big to keep. Scaling
  // goes through SDL's own linear stretch, so the pixels are the ones a scaled copy gives.
  const ScaledTexture* ScaledFor(const Sprite& sprite, const SDL_Rect& dst, int flip) {
    const size_t expected = static_cast<size_t>(std::max(0, sprite->width)) *
                            static_cast<size_t>(std::max(0, sprite->height));
    const std::span<const uint32_t> pixels = sprite->Pixels(false);
    if (expected == 0 || pixels.size() < expected || dst.w <= 0 || dst.h <= 0) return nullptr;
    ScaledKey key;
    key.sprite =
        sprite->id != 0 ? sprite->id : (reinterpret_cast<uintptr_t>(sprite.get()) | (1ull << 63));
    key.w = dst.w;
    key.h = dst.h;
    key.flip = flip;
    key.window = {0, 0, dst.w, dst.h};
    const int64_t canvasArea = int64_t{canvasClip.w} * canvasClip.h;
    if (int64_t{dst.w} * dst.h > kMaxWindowFactor * std::max<int64_t>(canvasArea, 1)) {
      SDL_Rect visible;
      if (!SDL_IntersectRect(&dst, &canvasClip, &visible)) return nullptr;
      key.window = {visible.x - dst.x, visible.y - dst.y, visible.w, visible.h};
    }
    if (int64_t{key.window.w} * key.window.h * 4 > static_cast<int64_t>(kScaledBudgetBytes))
      return nullptr;
    if (auto it = scaled.find(key); it != scaled.end()) {
      if (it->second.owner.lock().get() == sprite.get()) {
        it->second.lastFrame = frame;
        return &it->second;
      }
      DropScaled(it);
    }

    // The whole copy is made at dst size, then cut to its window (a cut copy is made once per
    // window, e.g. per step of a background pan, which is what a stretched blit cost anyway).
    // A trimmed sprite is put back on its page first, for a while: scaled as the whole picture
    // it gives the very pixels the untrimmed one gave.
    SDL_Surface* src = nullptr;
    if (sprite->trimmed()) {
      src = SDL_CreateRGBSurfaceWithFormat(0, sprite->pageWidth, sprite->pageHeight, 32,
                                           SDL_PIXELFORMAT_RGBA8888);
      if (src) {
        SDL_FillRect(src, nullptr, 0);
        auto* base = static_cast<uint8_t*>(src->pixels);
        for (int y = 0; y < sprite->height; ++y)
          std::memcpy(base + static_cast<size_t>(y + sprite->offsetY) * src->pitch +
                          static_cast<size_t>(sprite->offsetX) * 4,
                      pixels.data() + static_cast<size_t>(y) * sprite->width,
                      static_cast<size_t>(sprite->width) * 4);
      }
    } else {
      auto* own = const_cast<uint32_t*>(pixels.data());
      src = SDL_CreateRGBSurfaceWithFormatFrom(own, sprite->width, sprite->height, 32,
                                               sprite->width * 4, SDL_PIXELFORMAT_RGBA8888);
    }
    const int pageW = sprite->drawnWidth(), pageH = sprite->drawnHeight();
    SDL_Surface* full = nullptr;
    if (src && (dst.w != pageW || dst.h != pageH)) {
      full = SDL_CreateRGBSurfaceWithFormat(0, dst.w, dst.h, 32, SDL_PIXELFORMAT_RGBA8888);
      if (full && SDL_SoftStretchLinear(src, nullptr, full, nullptr) != 0) {
        SDL_FreeSurface(full);
        full = nullptr;
      }
    }
    SDL_Surface* image = full ? full : (dst.w == pageW && dst.h == pageH ? src : nullptr);
    if (!image) {
      if (src) SDL_FreeSurface(src);
      return nullptr;
    }
    const auto* base = static_cast<const uint8_t*>(image->pixels);
    const int pitch = image->pitch;
    auto at = [&](int x, int y) {
      // Flipped output pixel (x, y) reads the unflipped copy mirrored.
      const int sx = (flip & SDL_FLIP_HORIZONTAL) ? dst.w - 1 - x : x;
      const int sy = (flip & SDL_FLIP_VERTICAL) ? dst.h - 1 - y : y;
      return reinterpret_cast<const uint32_t*>(base + static_cast<size_t>(sy) * pitch)[sx];
    };
    // Bounds of everything with any coverage inside the window (alpha is the low byte).
    const SDL_Rect& w = key.window;
    int minX = w.x + w.w, minY = w.y + w.h, maxX = w.x - 1, maxY = w.y - 1;
    bool opaque = true;
    for (int y = w.y; y < w.y + w.h; ++y) {
      for (int x = w.x; x < w.x + w.w; ++x) {
        const uint32_t a = at(x, y) & 0xFFu;
        if (a != 0xFFu) opaque = false;
        if (a == 0) continue;
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
      }
    }
    ScaledTexture entry;
    entry.owner = sprite;
    entry.lastFrame = frame;
    entry.opaque = opaque;
    if (maxX >= minX) {
      entry.part = {minX, minY, maxX - minX + 1, maxY - minY + 1};
      std::vector<uint32_t> cut(static_cast<size_t>(entry.part.w) * entry.part.h);
      for (int y = 0; y < entry.part.h; ++y)
        for (int x = 0; x < entry.part.w; ++x)
          cut[static_cast<size_t>(y) * entry.part.w + x] = ToArgb(at(minX + x, minY + y));
      EvictScaled(cut.size() * 4);
      // In the output's own format the software renderer blends with its fast blitter.
      entry.texture = SDL_CreateTexture(sdl, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                        entry.part.w, entry.part.h);
      if (entry.texture) {
        SDL_UpdateTexture(entry.texture, nullptr, cut.data(), entry.part.w * 4);
        entry.bytes = cut.size() * 4;
        scaledBytes += entry.bytes;
        ++stats.spriteUploads;
      }
    }
    if (full) SDL_FreeSurface(full);
    SDL_FreeSurface(src);  // a surface over the sprite's pixels, or the page made above
    if (maxX >= minX && !entry.texture) return nullptr;  // fall back to a plain copy
    return &scaled.emplace(key, std::move(entry)).first->second;
  }

  // Draws `sprite` into the output rectangle `dst` through its scaled copy; false when there is
  // no copy and the caller draws the plain way.
  bool CopyScaled(const Sprite& sprite, const SDL_Rect& dst, int flip, SDL_Color color) {
    const ScaledTexture* e = ScaledFor(sprite, dst, flip);
    if (!e) return false;
    if (!e->texture) return true;  // fully transparent
    const SDL_Rect out{dst.x + e->part.x, dst.y + e->part.y, e->part.w, e->part.h};
    const bool plain =
        e->opaque && color.a == 255 && color.r == 255 && color.g == 255 && color.b == 255;
    SDL_SetTextureBlendMode(e->texture, plain ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetTextureColorMod(e->texture, color.r, color.g, color.b);
    SDL_SetTextureAlphaMod(e->texture, color.a);
    SDL_RenderCopy(sdl, e->texture, nullptr, &out);
    ++stats.drawCalls;
    return true;
  }

  static uint64_t TextHash(const Text& t, int widthPx, float scale) {
    uint64_t h = 1469598103934665603ull;
    h = Mix(h, t.text.data(), t.text.size());
    h = MixValue(h, t.text.size());
    h = Mix(h, t.font.data(), t.font.size());
    h = MixValue(h, t.fontSize);
    h = MixValue(h, t.color);
    const uint8_t flags =
        (t.bold ? 1 : 0) | (t.italic ? 2 : 0) | (t.wrap ? 4 : 0) | (t.richText ? 8 : 0);
    h = MixValue(h, flags);
    h = MixValue(h, t.align);
    h = MixValue(h, t.lineSpacing);
    h = MixValue(h, widthPx);
    h = MixValue(h, scale);
    return h;
  }

  static bool Matches(const TextTexture& e, const Text& t, int widthPx, float scale) {
    // Floats compare by bits so that a NaN from bad data still finds its entry.
    return e.widthPx == widthPx && SameBits(e.scale, scale) && SameBits(e.fontSize, t.fontSize) &&
           e.color == t.color && e.bold == t.bold && e.italic == t.italic && e.wrap == t.wrap &&
           e.rich == t.richText && e.align == t.align && SameBits(e.lineSpacing, t.lineSpacing) &&
           e.text == t.text && e.font == t.font;
  }

  // The laid-out, rasterised text for a box `width` canvas units wide.
  const TextTexture& TextureFor(const Text& t, float width) {
    const float scale = lb.scale;
    const int widthPx = ToPixel(std::max(0.0f, width) * scale);
    const uint64_t key = TextHash(t, widthPx, scale);
    auto it = texts.find(key);
    if (it != texts.end() && Matches(it->second, t, widthPx, scale)) {
      it->second.lastFrame = frame;
      return it->second;
    }
    if (it != texts.end()) {  // a hash collision: the newcomer takes the slot
      if (it->second.texture) SDL_DestroyTexture(it->second.texture);
      texts.erase(it);
    }
    TextTexture e;
    e.text = t.text;
    e.font = t.font;
    e.fontSize = t.fontSize;
    e.color = t.color;
    e.bold = t.bold;
    e.italic = t.italic;
    e.wrap = t.wrap;
    e.rich = t.richText;
    e.align = t.align;
    e.lineSpacing = t.lineSpacing;
    e.widthPx = widthPx;
    e.scale = scale;
    e.lastFrame = frame;
    text->Layout(t, width, scale, layout);
    e.layoutWidth = layout.width;
    e.layoutHeight = layout.height;
    FontMetrics metrics(text->fonts(), t.font, scale);
    if (SDL_Surface* surface = render::RasterizeText(layout, metrics, e.originX, e.originY)) {
      e.w = surface->w;
      e.h = surface->h;
      e.texture = SDL_CreateTextureFromSurface(sdl, surface);
      SDL_FreeSurface(surface);
      if (e.texture) {
        SDL_SetTextureBlendMode(e.texture, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(e.texture, SDL_ScaleModeLinear);
      }
    }
    ++stats.textRasterized;
    return texts.emplace(key, std::move(e)).first->second;
  }

  SDL_Texture* Circle(int radius) {
    if (auto it = circles.find(radius); it != circles.end()) return it->second;
    const int size = radius * 2;
    std::vector<uint32_t> pixels(static_cast<size_t>(size) * size);
    constexpr int kSub = 4;  // 4x4 samples per pixel for the edge
    for (int y = 0; y < size; ++y) {
      for (int x = 0; x < size; ++x) {
        int inside = 0;
        for (int sy = 0; sy < kSub; ++sy) {
          for (int sx = 0; sx < kSub; ++sx) {
            const float px = x + (sx + 0.5f) / kSub - radius;
            const float py = y + (sy + 0.5f) / kSub - radius;
            if (px * px + py * py <= static_cast<float>(radius * radius)) ++inside;
          }
        }
        const auto a = static_cast<uint32_t>((inside * 255 + kSub * kSub / 2) / (kSub * kSub));
        pixels[static_cast<size_t>(y) * size + x] = (a << 24) | 0x00FFFFFFu;
      }
    }
    SDL_Texture* tex =
        SDL_CreateTexture(sdl, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, size, size);
    if (tex) {
      SDL_UpdateTexture(tex, nullptr, pixels.data(), size * 4);
      SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    }
    circles[radius] = tex;
    return tex;
  }

  // --- drawing ------------------------------------------------------------------------------

  void FillOutRect(const SDL_Rect& r, SDL_Color c) {
    if (r.w <= 0 || r.h <= 0) return;
    SDL_SetRenderDrawColor(sdl, c.r, c.g, c.b, c.a);
    // Blending an opaque colour gives the colour; a plain fill is several times cheaper.
    if (c.a == 255) SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_NONE);
    if (c.a == 255 || !BlendTiles(r, c)) {
      SDL_RenderFillRect(sdl, &r);
      ++stats.drawCalls;
    }
    if (c.a == 255) SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_BLEND);
  }

  // The software renderer blends a translucent fill a pixel at a time, about twice as slowly as
  // it blends an image in the output's format; big translucent fills (dimmers) go as tiles of
  // the colour. False when the fill is small or the tile cannot be made.
  bool BlendTiles(const SDL_Rect& r, SDL_Color c) {
    if (!software || int64_t{r.w} * r.h < kTileFillMinPixels) return false;
    const uint32_t argb =
        (uint32_t{c.a} << 24) | (uint32_t{c.r} << 16) | (uint32_t{c.g} << 8) | c.b;
    SDL_Texture* tile = nullptr;
    if (auto it = tiles.find(argb); it != tiles.end()) {
      tile = it->second;
    } else {
      if (tiles.size() >= kMaxTileColours) {
        for (auto& [k, t] : tiles) SDL_DestroyTexture(t);
        tiles.clear();
      }
      tile = SDL_CreateTexture(sdl, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, kTileW,
                               kTileH);
      if (!tile) return false;
      tilePixels.assign(static_cast<size_t>(kTileW) * kTileH, argb);
      SDL_UpdateTexture(tile, nullptr, tilePixels.data(), kTileW * 4);
      SDL_SetTextureBlendMode(tile, SDL_BLENDMODE_BLEND);
      tiles.emplace(argb, tile);
    }
    SDL_Rect clip, area;
    SDL_RenderGetClipRect(sdl, &clip);
    if (SDL_RectEmpty(&clip)) clip = canvasClip;
    if (!SDL_IntersectRect(&r, &clip, &area)) return true;  // nothing of it is visible
    for (int y = area.y; y < area.y + area.h; y += kTileH) {
      for (int x = area.x; x < area.x + area.w; x += kTileW) {
        const int w = std::min(kTileW, area.x + area.w - x);
        const int h = std::min(kTileH, area.y + area.h - y);
        const SDL_Rect src{0, 0, w, h};
        const SDL_Rect dst{x, y, w, h};
        SDL_RenderCopy(sdl, tile, &src, &dst);
        ++stats.drawCalls;
      }
    }
    return true;
  }

  void DrawRoundedUpright(const SDL_Rect& r, int radius, SDL_Color c) {
    radius = std::min({radius, r.w / 2, r.h / 2, kMaxCornerRadius});
    SDL_Texture* disc = radius > 0 ? Circle(radius) : nullptr;
    if (!disc) {
      FillOutRect(r, c);
      return;
    }
    SDL_SetTextureColorMod(disc, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(disc, c.a);
    const int R = radius;
    const SDL_Rect src[4] = {{0, 0, R, R}, {R, 0, R, R}, {0, R, R, R}, {R, R, R, R}};
    const SDL_Rect dst[4] = {{r.x, r.y, R, R},
                             {r.x + r.w - R, r.y, R, R},
                             {r.x, r.y + r.h - R, R, R},
                             {r.x + r.w - R, r.y + r.h - R, R, R}};
    for (int i = 0; i < 4; ++i) SDL_RenderCopy(sdl, disc, &src[i], &dst[i]);
    stats.drawCalls += 4;
    FillOutRect({r.x + R, r.y, r.w - 2 * R, R}, c);
    FillOutRect({r.x, r.y + R, r.w, r.h - 2 * R}, c);
    FillOutRect({r.x + R, r.y + r.h - R, r.w - 2 * R, R}, c);
  }

  // A rounded rectangle under any transform, as a triangle fan (no edge smoothing).
  void DrawRoundedGeometry(const Affine& world, const Rect& r, float radius, SDL_Color c) {
    radius = std::min({radius, r.w * 0.5f, r.h * 0.5f});
    constexpr int kSteps = 6;
    const Vec2 centres[4] = {{r.x + r.w - radius, r.y + radius},
                             {r.x + r.w - radius, r.y + r.h - radius},
                             {r.x + radius, r.y + r.h - radius},
                             {r.x + radius, r.y + radius}};
    const Vec2 centre = Out(world, r.Center());
    vertices.push_back({{centre.x, centre.y}, c, {0, 0}});
    for (int corner = 0; corner < 4; ++corner) {
      for (int s = 0; s <= kSteps; ++s) {
        // Corner 0 (top right) sweeps from -90 to 0 degrees, and so on clockwise.
        const float angle = (-90.0f + 90.0f * corner + 90.0f * s / kSteps) * 3.14159265f / 180.0f;
        const Vec2 p = Out(world, {centres[corner].x + std::cos(angle) * radius,
                                   centres[corner].y + std::sin(angle) * radius});
        vertices.push_back({{p.x, p.y}, c, {0, 0}});
      }
    }
    const int ring = static_cast<int>(vertices.size()) - 1;
    for (int i = 1; i <= ring; ++i) {
      indices.push_back(0);
      indices.push_back(i);
      indices.push_back(i == ring ? 1 : i + 1);
    }
    FlushGeometry(nullptr);
  }

  // Radial fill from 12 o'clock, clockwise (End: anticlockwise), worked out on the unit square
  // so that the corners are exact.
  void DrawRadial(const Affine& world, const Rect& r, float amount, bool anticlockwise,
                  SDL_Texture* texture, SDL_Color c) {
    const float end = amount * 360.0f;
    auto pointAt = [&](float degrees) {
      const float rad = degrees * 3.14159265f / 180.0f;
      float x = std::sin(rad);
      float y = -std::cos(rad);
      const float m = std::max(std::fabs(x), std::fabs(y));
      x /= m;
      y /= m;
      if (anticlockwise) x = -x;
      return Vec2{x, y};
    };
    auto push = [&](Vec2 n) {
      const float u = (n.x + 1) * 0.5f;
      const float v = (n.y + 1) * 0.5f;
      const Vec2 p = Out(world, {r.x + u * r.w, r.y + v * r.h});
      vertices.push_back({{p.x, p.y}, c, {u, v}});
    };
    push({0, 0});
    push(pointAt(0));
    for (float corner = 45.0f; corner < end; corner += 90.0f) push(pointAt(corner));
    push(pointAt(end));
    const int last = static_cast<int>(vertices.size()) - 1;
    for (int i = 1; i < last; ++i) {
      indices.push_back(0);
      indices.push_back(i);
      indices.push_back(i + 1);
    }
    FlushGeometry(texture);
  }

  // A picture still decoding on a worker is left out of a frame that does not wait for it (the
  // worker's hand-over asks for the frame that shows it); one nobody has begun is decoded here.
  // False when there is nothing to draw: not decoded yet, or it does not decode (a blank).
  bool PictureReady(const SpriteData& s) {
    PendingPixels& p = *s.pending;
    if (!waitForPictures && p.Started() && !p.Finished()) {
      ++stats.picturesNotReady;
      return false;
    }
    return !p.Wait().empty();
  }

  void DrawImage(const Node& node, const Image& img, float alpha) {
    const Color c = Multiply(img.color, ButtonTint(node));
    const uint8_t a = ToByte(c.a / 255.0f * alpha);
    if (a == 0) return;
    if (img.sprite && img.sprite->pending && !PictureReady(*img.sprite)) return;
    const SDL_Color color{c.r, c.g, c.b, a};
    const Affine& world = node.worldTransform();
    Rect r = node.localRect();
    // The sprite as it is becomes a texture only where no scaled copy serves the draw.
    const bool textured = img.sprite && HasPixels(*img.sprite);
    auto texture = [&] { return textured ? TextureFor(img.sprite) : nullptr; };
    if (textured && img.preserveAspect)
      r = FitAspect(r, static_cast<float>(img.sprite->drawnWidth()),
                    static_cast<float>(img.sprite->drawnHeight()));
    if (r.w <= 0 || r.h <= 0) return;
    // Where the sprite's own pixels go when they are drawn as they are (r for a whole one).
    const Rect stored = textured ? StoredPart(*img.sprite, r) : r;

    const float fill = img.fillMethod == FillMethod::None ? 1.0f : Clamp01(img.fillAmount);
    if (fill <= 0) return;
    if (img.fillMethod == FillMethod::Radial360 && fill < 1) {
      // A trimmed sprite sweeps around its stored part (no radial fill shows one yet).
      DrawRadial(world, stored, fill, img.fillOrigin == FillOrigin::End, texture(), color);
      return;
    }
    // The filled part as a fraction of the rectangle: horizontal fills from the left, vertical
    // from the bottom; End flips that.
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
    const bool fromEnd = img.fillOrigin == FillOrigin::End;
    if (img.fillMethod == FillMethod::Horizontal && fill < 1) {
      if (fromEnd) {
        u0 = 1 - fill;
      } else {
        u1 = fill;
      }
    } else if (img.fillMethod == FillMethod::Vertical && fill < 1) {
      if (fromEnd) {
        v1 = fill;
      } else {
        v0 = 1 - fill;
      }
    }
    const Rect part{r.x + u0 * r.w, r.y + v0 * r.h, (u1 - u0) * r.w, (v1 - v0) * r.h};
    const bool rounded = !textured && img.cornerRadius > 0;

    if (Upright(world)) {
      const SDL_Rect full = OutRect(world, r);
      const SDL_Rect clip = OutRect(world, part);
      if (clip.w <= 0 || clip.h <= 0) return;
      if (rounded) {
        if (!PushClip(clip)) return;
        const int radius = ToPixel(img.cornerRadius * lb.scale * world.a);
        DrawRoundedUpright(full, radius, color);
        PopClip();
      } else if (textured) {
        // Clipping the whole sprite keeps the cut exact without fractional source rectangles.
        if (!PushClip(clip)) return;
        if (!CopyScaled(img.sprite, full, 0, color)) {
          if (SDL_Texture* t = texture()) {
            SDL_SetTextureColorMod(t, color.r, color.g, color.b);
            SDL_SetTextureAlphaMod(t, color.a);
            const SDL_Rect own = OutRect(world, stored);
            SDL_RenderCopy(sdl, t, nullptr, &own);
            ++stats.drawCalls;
          } else {
            FillOutRect(clip, color);
          }
        }
        PopClip();
      } else {
        FillOutRect(clip, color);
      }
      return;
    }
    if (rounded && fill >= 1) {
      DrawRoundedGeometry(world, r, img.cornerRadius, color);
      return;
    }
    // A mirrored figure (scale -1 on an axis) is still a plain copy, flipped: the software
    // renderer's textured triangles smear scaled sprites, and a copy is cheaper anyway.
    if (textured && fill >= 1 && world.b == 0 && world.c == 0 && world.a != 0 && world.d != 0) {
      const Vec2 p0 = Out(world, {r.x, r.y});
      const Vec2 p1 = Out(world, {r.x + r.w, r.y + r.h});
      const int x0 = ToPixel(std::min(p0.x, p1.x)), x1 = ToPixel(std::max(p0.x, p1.x));
      const int y0 = ToPixel(std::min(p0.y, p1.y)), y1 = ToPixel(std::max(p0.y, p1.y));
      const SDL_Rect dst{x0, y0, x1 - x0, y1 - y0};
      const int flip =
          (world.a < 0 ? SDL_FLIP_HORIZONTAL : 0) | (world.d < 0 ? SDL_FLIP_VERTICAL : 0);
      if (CopyScaled(img.sprite, dst, flip, color)) return;
      if (SDL_Texture* t = texture()) {
        SDL_SetTextureColorMod(t, color.r, color.g, color.b);
        SDL_SetTextureAlphaMod(t, color.a);
        const Vec2 q0 = Out(world, {stored.x, stored.y});
        const Vec2 q1 = Out(world, {stored.x + stored.w, stored.y + stored.h});
        const int sx0 = ToPixel(std::min(q0.x, q1.x)), sx1 = ToPixel(std::max(q0.x, q1.x));
        const int sy0 = ToPixel(std::min(q0.y, q1.y)), sy1 = ToPixel(std::max(q0.y, q1.y));
        const SDL_Rect own{sx0, sy0, sx1 - sx0, sy1 - sy0};
        SDL_RenderCopyEx(sdl, t, nullptr, &own, 0, nullptr, static_cast<SDL_RendererFlip>(flip));
        ++stats.drawCalls;
        return;
      }
    }
    if (textured && img.sprite->trimmed()) {
      // The filled part cut to the stored pixels, with their own texture coordinates.
      const float x0 = std::max(part.x, stored.x), y0 = std::max(part.y, stored.y);
      const float x1 = std::min(part.x + part.w, stored.x + stored.w);
      const float y1 = std::min(part.y + part.h, stored.y + stored.h);
      if (x1 <= x0 || y1 <= y0 || stored.w <= 0 || stored.h <= 0) return;
      PushQuad(world, {x0, y0, x1 - x0, y1 - y0}, color, (x0 - stored.x) / stored.w,
               (y0 - stored.y) / stored.h, (x1 - stored.x) / stored.w, (y1 - stored.y) / stored.h);
      FlushGeometry(texture());
      return;
    }
    PushQuad(world, part, color, u0, v0, u1, v1);
    FlushGeometry(texture());
  }

  // Draws a cached text texture whose box top-left is local (x, y); `shiftPx` moves it right.
  void DrawTextTexture(const Affine& world, const TextTexture& e, float x, float y, float shiftPx,
                       float offsetYPx, uint8_t alpha) {
    if (!e.texture || alpha == 0) return;
    const float s = lb.scale;
    const Rect local{x + (e.originX + shiftPx) / s, y + (e.originY + offsetYPx) / s, e.w / s,
                     e.h / s};
    if (Upright(world)) {
      // Snap to whole pixels so unscaled text stays crisp.
      const Vec2 p = Out(world, {local.x, local.y});
      const SDL_Rect dst{ToPixel(p.x), ToPixel(p.y), ToPixel(e.w * world.a),
                         ToPixel(e.h * world.d)};
      SDL_SetTextureColorMod(e.texture, 255, 255, 255);
      SDL_SetTextureAlphaMod(e.texture, alpha);
      SDL_RenderCopy(sdl, e.texture, nullptr, &dst);
      ++stats.drawCalls;
      return;
    }
    PushQuad(world, local, SDL_Color{255, 255, 255, alpha}, 0, 0, 1, 1);
    FlushGeometry(e.texture);
  }

  void DrawText(const Node& node, const Text& t, float alpha) {
    if (t.text.empty()) return;
    const uint8_t a = ToByte(alpha);
    if (a == 0) return;
    const Rect& r = node.localRect();
    const TextTexture& e = TextureFor(t, r.w);
    const float offsetY = (r.h * lb.scale - e.layoutHeight) * VerticalFactor(t.align);
    DrawTextTexture(node.worldTransform(), e, r.x, r.y, 0, offsetY, a);
  }

  void DrawInputField(const Node& node, const InputField& f, float alpha) {
    const uint8_t a = ToByte(alpha);
    if (a == 0) return;
    const Affine& world = node.worldTransform();
    const Rect& r = node.localRect();
    const float pad = std::max(6.0f, f.fontSize * 0.3f);
    const Rect area{r.x + pad, r.y, std::max(0.0f, r.w - 2 * pad), r.h};
    const bool placeholder = f.text.empty();
    fieldText.text = placeholder ? f.placeholder : f.text;
    fieldText.color = placeholder ? f.placeholderColor : f.textColor;
    fieldText.fontSize = f.fontSize;
    fieldText.richText = false;  // what the player types is shown as typed
    fieldText.wrap = false;
    fieldText.align = TextAlign::Left;
    const float areaPx = area.w * lb.scale;
    float shift = 0;
    float textEndPx = 0;
    if (!fieldText.text.empty()) {
      const TextTexture& e = TextureFor(fieldText, area.w);
      // Keep the end of a long text (where typing happens) in view.
      if (!placeholder && e.layoutWidth > areaPx) shift = areaPx - e.layoutWidth;
      textEndPx = placeholder ? 0 : e.layoutWidth + shift;
      const float offsetY = (r.h * lb.scale - e.layoutHeight) * 0.5f;
      const bool clip = Upright(world);
      if (!clip || PushClip(OutRect(world, area))) {
        DrawTextTexture(world, e, area.x, area.y, shift, offsetY, a);
        if (clip) PopClip();
      }
    }
    if (f.focused && f.interactable && f.caretVisible) {
      const float caretH = f.fontSize * 1.15f;
      const float caretW = std::max(2.0f / lb.scale, f.fontSize * 0.06f);
      const Rect caret{area.x + textEndPx / lb.scale, r.y + (r.h - caretH) * 0.5f, caretW, caretH};
      const SDL_Color c{f.textColor.r, f.textColor.g, f.textColor.b,
                        ToByte(f.textColor.a / 255.0f * alpha)};
      if (Upright(world)) {
        FillOutRect(OutRect(world, caret), c);
      } else {
        PushQuad(world, caret, c, 0, 0, 1, 1);
        FlushGeometry(nullptr);
      }
    }
  }

  void DrawParticles(const Node& node, const ParticleEffect& p, float alpha) {
    const Affine& world = node.worldTransform();
    SDL_Texture* texture = p.sprite ? TextureFor(p.sprite) : nullptr;
    for (const Particle& q : p.particles) {
      const float life = q.maxLife > 0 ? Clamp01(1.0f - q.life / q.maxLife) : 0.0f;
      const uint8_t a = ToByte(q.color.a / 255.0f * alpha * life);
      if (a == 0) continue;
      const float half = q.size * 0.5f;
      PushQuad(world, {q.position.x - half, q.position.y - half, q.size, q.size},
               SDL_Color{q.color.r, q.color.g, q.color.b, a}, 0, 0, 1, 1);
    }
    FlushGeometry(texture);
  }

  void DrawNode(const Node& node, float alpha) {
    if (!(alpha > 0.0f)) return;
    if (node.mask() && !node.mask()->showGraphic) return;
    if (const Image* img = node.image()) DrawImage(node, *img, alpha);
    if (const Text* t = node.text()) DrawText(node, *t, alpha);
    if (const InputField* f = node.inputField()) DrawInputField(node, *f, alpha);
    if (const ParticleEffect* p = node.particles(); p && !p->particles.empty())
      DrawParticles(node, *p, alpha);
  }

  // True when the item paints every canvas pixel opaquely, so nothing before it shows.
  bool CoversCanvas(const Scene::DrawItem& item) const {
    const Node& n = *item.node;
    const Image* img = n.image();
    if (item.clip || !(item.alpha >= 1.0f) || !img || img->sprite || img->cornerRadius > 0)
      return false;
    if (n.mask() && !n.mask()->showGraphic) return false;
    if (img->fillMethod != FillMethod::None && !(img->fillAmount >= 1.0f)) return false;
    if (Multiply(img->color, ButtonTint(n)).a != 255) return false;
    const Affine& world = n.worldTransform();
    if (!Upright(world)) return false;
    const SDL_Rect r = OutRect(world, n.localRect());
    return r.x <= canvasClip.x && r.y <= canvasClip.y && r.x + r.w >= canvasClip.x + canvasClip.w &&
           r.y + r.h >= canvasClip.y + canvasClip.h;
  }

  void Draw(Scene& scene, int outputWidth, int outputHeight) {
    ++frame;
    stats = {};
    scene.Layout();
    lb = Letterbox::Fit(scene.canvasSize(), outputWidth, outputHeight);
    SDL_RenderSetClipRect(sdl, nullptr);
    SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(sdl, barColor.r, barColor.g, barColor.b, barColor.a);
    SDL_RenderClear(sdl);
    const Vec2 c0 = lb.ToOutput({0, 0});
    const Vec2 c1 = lb.ToOutput(scene.canvasSize());
    const int x0 = ToPixel(c0.x);
    const int y0 = ToPixel(c0.y);
    canvasClip = {x0, y0, ToPixel(c1.x) - x0, ToPixel(c1.y) - y0};
    if (canvasClip.w <= 0 || canvasClip.h <= 0) return;
    SDL_SetRenderDrawColor(sdl, canvasColor.r, canvasColor.g, canvasColor.b, canvasColor.a);
    SDL_RenderFillRect(sdl, &canvasClip);
    SDL_RenderSetClipRect(sdl, &canvasClip);
    SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_BLEND);
    baseClip = canvasClip;
    const Node* clipNode = nullptr;
    bool visible = true;
    const std::vector<Scene::DrawItem>& list = scene.DrawList();
    size_t first = 0;
    for (size_t i = list.size(); i-- > 0;)
      if (CoversCanvas(list[i])) {
        first = i;
        break;
      }
    stats.items += static_cast<int>(first);
    stats.coveredItems = static_cast<int>(first);
    for (size_t i = first; i < list.size(); ++i) {
      const Scene::DrawItem& item = list[i];
      ++stats.items;
      if (item.clip != clipNode) {
        clipNode = item.clip;
        visible = SetMaskClip(clipNode);
      }
      if (visible) DrawNode(*item.node, item.alpha);
    }
    SDL_RenderSetClipRect(sdl, nullptr);
    if (frame % kSweepEvery == 0) Sweep();
    stats.cachedSprites = static_cast<int>(sprites.size() + scaled.size());
    stats.cachedTexts = static_cast<int>(texts.size());
    stats.cachedScaled = static_cast<int>(scaled.size());
    stats.scaledBytes = scaledBytes;
  }
};

Renderer::Renderer(SDL_Renderer* sdl, TextSystem* text)
    : impl_(std::make_unique<Impl>(sdl, text)) {}
Renderer::~Renderer() = default;

void Renderer::Draw(Scene& scene, int outputWidth, int outputHeight) {
  impl_->Draw(scene, outputWidth, outputHeight);
}
TextSystem& Renderer::text() {
  return *impl_->text;
}
const Letterbox& Renderer::letterbox() const {
  return impl_->lb;
}
const RenderStats& Renderer::stats() const {
  return impl_->stats;
}
void Renderer::SetWaitForPictures(bool wait) {
  impl_->waitForPictures = wait;
}
void Renderer::SetClearColors(Color bars, Color canvas) {
  impl_->barColor = bars;
  impl_->canvasColor = canvas;
}
void Renderer::ClearCaches() {
  impl_->ClearCaches();
}

}  // namespace ink
