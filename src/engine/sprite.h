#pragma once
// A sprite is shared, immutable RGBA pixel data. Renderers keep their own texture caches keyed
// by the SpriteData pointer, so game code never sees a renderer.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

namespace ink {

// The pixels of a PNG decoded when first needed, from bytes kept alive with them: on a worker
// ahead of need, or at the latest by whoever needs them (the renderer, at the frame that shows
// the picture). Decoded at most once; a picture that does not decode logs one error line and
// has no pixels. Thread-safe.
class PendingPixels {
 public:
  PendingPixels(std::shared_ptr<const std::vector<unsigned char>> png, std::string name, int width,
                int height);
  PendingPixels(const PendingPixels&) = delete;
  PendingPixels& operator=(const PendingPixels&) = delete;

  // Decodes here unless done, or waits for the decode under way elsewhere. Empty when the
  // picture does not decode.
  std::span<const uint32_t> Wait();
  // The pixels once decoded, else empty; never blocks.
  std::span<const uint32_t> IfDecoded() const;
  // A decode has begun (or ended).
  bool Started() const { return state_.load(std::memory_order_acquire) != kIdle; }
  // Decoding has ended, with pixels or without.
  bool Finished() const { return state_.load(std::memory_order_acquire) >= kDone; }
  // For a worker: decodes unless a decode has begun already.
  void DecodeIfIdle();

 private:
  enum State : int { kIdle, kDecoding, kDone, kFailed };
  void Decode();  // the caller moved the state to kDecoding

  std::shared_ptr<const std::vector<unsigned char>> png_;
  std::string name_;
  int width_, height_;
  std::atomic<int> state_{kIdle};
  std::mutex mutex_;
  std::condition_variable finished_;
  std::vector<uint32_t> pixels_;  // written once, before the state says kDone
};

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

  // Set for a picture decoded on first need; `pixels` stays empty then.
  std::shared_ptr<PendingPixels> pending;

  // The pixels: the stored ones, or the pending ones once decoded (waiting for them, decoding
  // here if nobody has begun, when `wait`). Empty when there are none (yet).
  std::span<const uint32_t> Pixels(bool wait = true) const;

  bool trimmed() const { return pageWidth > 0 && pageHeight > 0; }
  int drawnWidth() const { return trimmed() ? pageWidth : width; }
  int drawnHeight() const { return trimmed() ? pageHeight : height; }
};

using Sprite = std::shared_ptr<const SpriteData>;

// Decodes PNG straight into the sprite's pixels, keeping its page (see SpriteData), or any
// other format SDL_image reads; on failure returns null and logs one error line.
Sprite LoadSpriteFromMemory(std::span<const uint8_t> bytes, const std::string& name);
Sprite LoadSpriteFromFile(const std::string& path);
// The same, but a PNG's pixels are left to decode on first need (see PendingPixels): its header
// is read and checked now, with the same refusals and error lines.
Sprite LoadSpriteDeferred(std::shared_ptr<const std::vector<unsigned char>> bytes,
                          const std::string& name);
// A solid sprite, e.g. the fallback for a missing image.
Sprite MakeSolidSprite(int width, int height, uint32_t rgba, const std::string& name);

}  // namespace ink
