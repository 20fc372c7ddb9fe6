#pragma once
// PNG reading and writing for sprites and the bundle packer, with the picture's page: a
// picture cut down to the part that has any coverage remembers the size it was drawn at and
// where the cut sits in it (the registered "oFFs" chunk and ImageMagick's "vpAg" chunk), so
// it is still drawn exactly where the whole one was.
//
// Nothing here throws or prints; failures return false with a reason.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace ink {

// Where a stored picture sits in the picture it was cut from. Empty (0 x 0) for a whole one.
struct PngPage {
  int width = 0;
  int height = 0;
  int offsetX = 0;
  int offsetY = 0;
  bool empty() const { return width == 0 && height == 0; }
};

struct PngInfo {
  int width = 0;  // of the stored pixels
  int height = 0;
  PngPage page;  // checked: the stored pixels lie inside it, or it is empty
};

// Reads the header and the page of a PNG. False for anything that is not a well-formed start
// of a PNG; a page that the stored pixels do not fit in is dropped (`pageDropped` says so).
bool ReadPngInfo(std::span<const uint8_t> png, PngInfo& info, std::string& error,
                 bool* pageDropped = nullptr);

// The PNG decoders. They refuse exactly the same pictures and give the same pixels (the tests
// hold them to that). `fast` inflates with libdeflate and unfilters itself, for the pictures
// the tools write (8-bit RGB and RGBA, not interlaced, every chunk in order and whole), and
// hands anything else to libpng, which decides; it is the one sprites use, many times faster
// than the other two on the books' pictures (bench/bundle_bench).
enum class PngDecoder { libpng, libspng, fast };

// Decodes into `out`, width x height RGBA8888 values (red in the high byte), which is sized
// here and is the only pixel buffer made. `maxPixels` bounds what the header may ask for.
// Thread-safe.
bool DecodePngRgba(std::span<const uint8_t> png, size_t maxPixels, PngInfo& info,
                   std::vector<uint32_t>& out, std::string& error,
                   PngDecoder decoder = PngDecoder::fast);

// Encodes width x height RGBA8888 values; a non-empty page is written with them.
bool EncodePngRgba(const uint32_t* pixels, int width, int height, const PngPage& page,
                   std::string& png, std::string& error);

// The smallest rectangle holding every pixel that is not 0 (transparent black), so a page of
// 0 with the rectangle put back is the picture again; 0 x 0 when there is none.
struct PixelBox {
  int x = 0, y = 0, w = 0, h = 0;
};
PixelBox CoverageBox(const uint32_t* pixels, int width, int height);

}  // namespace ink
