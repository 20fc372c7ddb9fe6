/*
 * Turns encoded images into sprites with 32-bit RGBA pixels, or makes one of a single colour. PNG
 * bytes take their own path, which keeps the page the picture sits on; other formats go through
 * SDL_image and are converted. A deferred load reads only a PNG's size and page and attaches
 * pending pixels, which the first thread to claim them decodes while others can wait. A failed
 * load logs an error and gives null, but a deferred sprite already handed out shows a failure as
 * empty pixels.
 */
#include "engine/sprite.h"

#include <SDL.h>
#include <SDL_image.h>
#include <fmt/core.h>

#include <atomic>
#include <cstring>
#include <limits>
#include <new>

#include "engine/log.h"
#include "engine/png_image.h"

namespace ink {
namespace {

// Only uniqueness matters, so relaxed order is enough. An id is taken before the pixels are in, so
// a failed load can leave a gap.
std::atomic<uint64_t> nextSpriteId{1};

// Images bigger than this are refused rather than eating all memory (a tablet background is
// 1536x2048).
constexpr int kMaxSpriteSide = 8192;
// Tighter than the side limit alone: 8192x2048 is exactly 16777216 pixels and passes, 8192x8192
// doesn't. At 4 bytes each that caps a sprite's pixels at 64 MiB.
constexpr size_t kMaxSpritePixels = size_t{4096} * 4096;
constexpr Sint64 kMaxFileBytes = Sint64{256} << 20;

// The sides are checked first, so negative values never reach the casts and the product can't
// overflow.
bool UsableSize(int w, int h) {
  return w > 0 && h > 0 && w <= kMaxSpriteSide && h <= kMaxSpriteSide &&
         static_cast<size_t>(w) * static_cast<size_t>(h) <= kMaxSpritePixels;
}

// Pixel storage that reports running out of memory instead of throwing.
bool Allocate(SpriteData& data, size_t count, uint32_t fill) {
  try {
    data.pixels.assign(count, fill);
    return true;
  } catch (const std::bad_alloc&) {
    LogError(fmt::format("Sprite '{}': out of memory for {}x{} pixels", data.name, data.width,
                         data.height));
    return false;
  }
}

// Takes over `decoded` and frees it on every path.
Sprite FromSurface(SDL_Surface* decoded, const std::string& name) {
  if (!UsableSize(decoded->w, decoded->h)) {
    LogError(fmt::format("Sprite '{}': unusable size {}x{}", name, decoded->w, decoded->h));
    SDL_FreeSurface(decoded);
    return nullptr;
  }
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_RGBA8888, 0);
  SDL_FreeSurface(decoded);
  if (!rgba) {
    LogError(fmt::format("Sprite '{}': cannot convert pixels: {}", name, SDL_GetError()));
    return nullptr;
  }
  auto data = std::make_shared<SpriteData>();
  data->width = rgba->w;
  data->height = rgba->h;
  data->name = name;
  data->id = nextSpriteId.fetch_add(1, std::memory_order_relaxed);
  if (!Allocate(*data, static_cast<size_t>(rgba->w) * static_cast<size_t>(rgba->h), 0)) {
    SDL_FreeSurface(rgba);
    return nullptr;
  }
  SDL_LockSurface(rgba);
  const auto* src = static_cast<const uint8_t*>(rgba->pixels);
  for (int y = 0; y < rgba->h; ++y) {
    // Row by row, as the surface's pitch can be wider than width * 4 bytes while the sprite's rows
    // are packed.
    std::memcpy(data->pixels.data() + static_cast<size_t>(y) * rgba->w,
                src + static_cast<size_t>(y) * rgba->pitch, static_cast<size_t>(rgba->w) * 4);
  }
  SDL_UnlockSurface(rgba);
  SDL_FreeSurface(rgba);
  return data;
}

bool IsPng(std::span<const uint8_t> bytes) {
  return bytes.size() >= 8 && std::memcmp(bytes.data(), "\x89PNG\r\n\x1a\n", 8) == 0;
}

// A PNG's size and page, checked: what a sprite of it needs before its pixels.
std::shared_ptr<SpriteData> PngSprite(std::span<const uint8_t> bytes, const std::string& name,
                                      PngInfo& info) {
  auto data = std::make_shared<SpriteData>();
  data->name = name;
  std::string why;
  bool pageDropped = false;
  if (!ReadPngInfo(bytes, info, why, &pageDropped)) {
    LogError(fmt::format("Sprite '{}': cannot decode image: {}", name, why));
    return nullptr;
  }
  // An empty page is allowed and means the picture has none; a stated one must pass the same
  // limits.
  if (!UsableSize(info.width, info.height) ||
      (!info.page.empty() && !UsableSize(info.page.width, info.page.height))) {
    LogError(fmt::format("Sprite '{}': unusable size {}x{}", name, info.width, info.height));
    return nullptr;
  }
  if (pageDropped)
    LogWarning(
        fmt::format("Sprite '{}': its page does not hold its pixels; drawn as stored", name));
  data->width = info.width;
  data->height = info.height;
  data->pageWidth = info.page.width;
  data->pageHeight = info.page.height;
  data->offsetX = info.page.offsetX;
  data->offsetY = info.page.offsetY;
  data->id = nextSpriteId.fetch_add(1, std::memory_order_relaxed);
  return data;
}

// The pixels into `out`, checked against the header read before; false after one error line.
bool DecodeSpritePixels(std::span<const uint8_t> bytes, const std::string& name, int width,
                        int height, std::vector<uint32_t>& out) {
  PngInfo info;
  std::string why;
  if (!DecodePngRgba(bytes, kMaxSpritePixels, info, out, why)) {
    LogError(fmt::format("Sprite '{}': cannot decode image: {}", name, why));
    return false;
  }
  // The sprite's size was fixed from the earlier header read, so pixels of any other size would
  // not match its rows. Clearing leaves the caller nothing to use by mistake.
  if (info.width != width || info.height != height) {
    LogError(fmt::format("Sprite '{}': cannot decode image: the PNG header changed", name));
    out.clear();
    return false;
  }
  return true;
}

Sprite FromPng(std::span<const uint8_t> bytes, const std::string& name) {
  PngInfo info;
  auto data = PngSprite(bytes, name, info);
  // The pixels are decoded into the sprite's own storage: no second copy of a big picture.
  if (!data || !DecodeSpritePixels(bytes, name, data->width, data->height, data->pixels))
    return nullptr;
  return data;
}

}  // namespace

Sprite LoadSpriteFromMemory(std::span<const uint8_t> bytes, const std::string& name) {
  // SDL takes the length as an int, so anything longer is refused before the cast below.
  if (bytes.empty() || bytes.size() > static_cast<size_t>(std::numeric_limits<int>::max())) {
    LogError(fmt::format("Sprite '{}': no image data ({} bytes)", name, bytes.size()));
    return nullptr;
  }
  if (IsPng(bytes)) return FromPng(bytes, name);
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  if (!rw) {
    LogError(fmt::format("Sprite '{}': {}", name, SDL_GetError()));
    return nullptr;
  }
  // The 1 makes SDL_image close `rw` itself, on failure too.
  SDL_Surface* decoded = IMG_Load_RW(rw, 1);
  if (!decoded) {
    LogError(fmt::format("Sprite '{}': cannot decode image: {}", name, IMG_GetError()));
    return nullptr;
  }
  return FromSurface(decoded, name);
}

Sprite LoadSpriteFromFile(const std::string& path) {
  SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb");
  if (!rw) {
    LogError(fmt::format("Sprite '{}': cannot open file: {}", path, SDL_GetError()));
    return nullptr;
  }
  // Read whole, so a file decodes the way bundle bytes do (page included).
  const Sint64 size = SDL_RWsize(rw);
  std::vector<uint8_t> bytes;
  // SDL_RWsize gives a negative value when it can't tell the size; that is refused like an empty
  // file.
  bool read = size > 0 && size <= kMaxFileBytes;
  if (read) {
    try {
      bytes.resize(static_cast<size_t>(size));
    } catch (const std::bad_alloc&) {
      read = false;
    }
  }
  if (read) read = SDL_RWread(rw, bytes.data(), 1, bytes.size()) == bytes.size();
  SDL_RWclose(rw);
  if (!read) {
    LogError(fmt::format("Sprite '{}': cannot read file ({} bytes)", path, size));
    return nullptr;
  }
  return LoadSpriteFromMemory(bytes, path);
}

PendingPixels::PendingPixels(std::shared_ptr<const std::vector<unsigned char>> png,
                             std::string name, int width, int height)
    : png_(std::move(png)), name_(std::move(name)), width_(width), height_(height) {}

void PendingPixels::Decode() {
  std::vector<uint32_t> pixels;
  const bool ok = png_ && DecodeSpritePixels(*png_, name_, width_, height_, pixels);
  {
    // Decoding ran outside the lock. The state changes under it so that a waiter can't test the
    // state, miss the notify and then sleep for good; the release store makes the pixels visible
    // to whoever reads kDone.
    std::lock_guard lock(mutex_);
    pixels_ = std::move(pixels);
    state_.store(ok ? kDone : kFailed, std::memory_order_release);
  }
  finished_.notify_all();
}

void PendingPixels::DecodeIfIdle() {
  int idle = kIdle;
  // Only one thread can swap idle for decoding, so two callers never decode at the same time; the
  // loser returns at once, perhaps before the pixels are ready.
  if (state_.compare_exchange_strong(idle, kDecoding, std::memory_order_acq_rel)) Decode();
}

// Decodes on the calling thread when nobody has begun, otherwise blocks until the other thread is
// done. Empty if decoding failed.
std::span<const uint32_t> PendingPixels::Wait() {
  DecodeIfIdle();
  if (!Finished()) {
    std::unique_lock lock(mutex_);
    finished_.wait(lock, [this] { return Finished(); });
  }
  return IfDecoded();
}

std::span<const uint32_t> PendingPixels::IfDecoded() const {
  if (state_.load(std::memory_order_acquire) != kDone) return {};
  // Borrowed storage: the span is valid only while this object lives.
  return pixels_;
}

// With `wait` false, an empty result for pending pixels can mean either not decoded yet or failed.
std::span<const uint32_t> SpriteData::Pixels(bool wait) const {
  if (!pending) return pixels;
  return wait ? pending->Wait() : pending->IfDecoded();
}

Sprite LoadSpriteDeferred(std::shared_ptr<const std::vector<unsigned char>> bytes,
                          const std::string& name) {
  if (!bytes) return LoadSpriteFromMemory({}, name);
  const std::span<const uint8_t> span(*bytes);
  // Only PNGs are deferred; other formats are decoded here and now.
  if (!IsPng(span) || span.size() > static_cast<size_t>(std::numeric_limits<int>::max()))
    return LoadSpriteFromMemory(span, name);
  PngInfo info;
  auto data = PngSprite(span, name, info);
  if (!data) return nullptr;
  // The pixels have not been decoded yet, so damage in them doesn't make this call fail; it shows
  // up when they are decoded. The pending object shares ownership of the bytes until then.
  data->pending =
      std::make_shared<PendingPixels>(std::move(bytes), name, data->width, data->height);
  return data;
}

Sprite MakeSolidSprite(int width, int height, uint32_t rgba, const std::string& name) {
  if (!UsableSize(width, height)) {
    LogError(fmt::format("Sprite '{}': unusable size {}x{}", name, width, height));
    return nullptr;
  }
  auto data = std::make_shared<SpriteData>();
  data->width = width;
  data->height = height;
  data->name = name;
  data->id = nextSpriteId.fetch_add(1, std::memory_order_relaxed);
  if (!Allocate(*data, static_cast<size_t>(width) * static_cast<size_t>(height), rgba))
    return nullptr;
  return data;
}

}  // namespace ink
