/*
 * Checks the PNG encoder and the three decoders against each other, with SDL_image as an
 * independent reader. Pictures come from a patterned buffer run through EncodePngRgba, from
 * surfaces saved by SDL_image and from fixtures on disk. Helpers cut, extend or damage the encoded
 * bytes chunk by chunk, and the tests compare pixels, acceptance and the presence of a reason.
 * Pixels are 32-bit values with red in the top byte and alpha in the lowest, so whole vectors can
 * be compared. The last tests cover the page a cut picture belongs to and the box around its
 * non-clear pixels.
 */
#include "engine/png_image.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <libdeflate.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string_view>
#include <vector>

#include "engine/sprite.h"

namespace ink {
namespace {

// A view without a copy: the string must outlive the span, so pass a string that lives through the
// call that reads it.
std::span<const uint8_t> Bytes(const std::string& s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

// What SDL_image makes of the same bytes, as RGBA8888: the decoder must agree with it.
std::vector<uint32_t> SdlDecode(const std::string& png) {
  SDL_RWops* rw = SDL_RWFromConstMem(png.data(), static_cast<int>(png.size()));
  // The 1 hands the stream over, so it is closed on failure as well and needs no cleanup here.
  SDL_Surface* s = IMG_Load_RW(rw, 1);
  // An unreadable picture gives an empty vector, which cannot equal a decoded picture that has
  // pixels, so the caller's comparison fails.
  if (!s) return {};
  SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA8888, 0);
  SDL_FreeSurface(s);
  std::vector<uint32_t> out(static_cast<size_t>(c->w) * c->h);
  // Copied row by row because pitch counts bytes and may include padding after the w * 4 bytes of
  // pixels; one large copy would then shift the later rows.
  for (int y = 0; y < c->h; ++y)
    std::memcpy(out.data() + static_cast<size_t>(y) * c->w,
                static_cast<const uint8_t*>(c->pixels) + static_cast<size_t>(y) * c->pitch,
                static_cast<size_t>(c->w) * 4);
  SDL_FreeSurface(c);
  return out;
}

// libpng has to stay first: BothDecodersRefuseTheSamePictures takes its output as the reference
// for the decoders after it.
constexpr PngDecoder kDecoders[] = {PngDecoder::libpng, PngDecoder::libspng, PngDecoder::fast};

const char* Name(PngDecoder d) {
  return d == PngDecoder::libpng ? "libpng" : d == PngDecoder::libspng ? "libspng" : "fast";
}

// Appends one whole chunk: big-endian length, type, data, big-endian CRC. The length counts the
// data alone, so 13 bytes of data give 00 00 00 0d.
void PutChunk(std::string& out, std::string_view type, std::string_view data, bool rightSum) {
  for (int s = 24; s >= 0; s -= 8) out += static_cast<char>((data.size() >> s) & 0xff);
  // Marked after the length field, since a PNG checksum covers the type and the data but not the
  // length.
  const size_t start = out.size();
  out += type;
  out += data;
  uint32_t crc = libdeflate_crc32(0, out.data() + start, out.size() - start);
  // Flipping one bit guarantees a mismatch whatever the real sum is.
  if (!rightSum) crc ^= 1;
  for (int s = 24; s >= 0; s -= 8) out += static_cast<char>((crc >> s) & 0xff);
}

// Reads the big-endian length at this offset, which needs four bytes there. Going through uint8_t
// keeps bytes above 0x7f from being sign-extended.
uint32_t Length(const std::string& png, size_t at) {
  const auto* p = reinterpret_cast<const uint8_t*>(png.data() + at);
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

// The same picture with its (single) image data chunk cut in two.
std::string SplitImageData(const std::string& png) {
  // The search finds the type, and the chunk begins four bytes earlier with its length. The
  // picture must contain an IDAT chunk, and those letters must not occur before it.
  const size_t idat = png.find("IDAT") - 4;
  const uint32_t n = Length(png, idat);
  const std::string data = png.substr(idat + 8, n);
  std::string out = png.substr(0, idat);
  // Each half gets its own length and checksum, as the old sum fits neither. With an odd n the
  // second half is one byte longer: 101 splits into 50 and 51.
  PutChunk(out, "IDAT", data.substr(0, n / 2), true);
  PutChunk(out, "IDAT", data.substr(n / 2), true);
  // Skips the old chunk entirely: 4 bytes of length, 4 of type, n of data and 4 of checksum.
  return out + png.substr(idat + 12 + n);
}

// The same picture with a chunk of this type put just before its image data.
std::string WithChunk(const std::string& png, std::string_view type, std::string_view data,
                      bool rightSum) {
  // Steps back over the length field, so the new chunk lands between two chunks and not inside the
  // IDAT header.
  const size_t idat = png.find("IDAT") - 4;
  std::string out = png.substr(0, idat);
  PutChunk(out, type, data, rightSum);
  return out + png.substr(idat);
}

// Every channel different, alpha included, so a swapped byte order shows.
std::vector<uint32_t> TestPicture(int w, int h) {
  // Clear to begin with; the loops leave one row free at the top and bottom, two columns at the
  // left and one at the right. That uneven border lets CoverageBox be checked for mixed-up sides.
  // Pixel (2, 1) becomes 0x12813353. In the 31 x 17 picture the alpha sum can pass 255: (29, 15)
  // gives 0x154, whose extra bit is already set in blue 0x33, so blue stays and alpha is 0x54.
  std::vector<uint32_t> p(static_cast<size_t>(w) * h, 0);
  for (int y = 1; y < h - 1; ++y)
    for (int x = 2; x < w - 1; ++x)
      p[static_cast<size_t>(y) * w + x] = (uint32_t(0x10 + x) << 24) | (uint32_t(0x80 + y) << 16) |
                                          (0x33u << 8) | uint32_t(0x40 + 9 * x + y);
  return p;
}

TEST(PngImage, RgbaRoundTripsAndAgreesWithSdlImage) {
  const auto picture = TestPicture(7, 5);
  std::string png, why;
  // An assertion, since the rest has nothing to read without the encoded bytes. The empty page
  // passed here is what info.page.empty() checks after decoding.
  ASSERT_TRUE(EncodePngRgba(picture.data(), 7, 5, {}, png, why)) << why;
  PngInfo info;
  std::vector<uint32_t> decoded;
  ASSERT_TRUE(DecodePngRgba(Bytes(png), 1000, info, decoded, why)) << why;
  EXPECT_EQ(info.width, 7);
  EXPECT_EQ(info.height, 5);
  EXPECT_TRUE(info.page.empty());
  EXPECT_EQ(decoded, picture);
  EXPECT_EQ(SdlDecode(png), picture);
  // The bound counts pixels: 7 x 5 is 35, one more than the 34 allowed.
  EXPECT_FALSE(DecodePngRgba(Bytes(png), 34, info, decoded, why));  // over the pixel bound
}

// What SDL_image writes (RGBA from a surface with alpha, RGB from one without) decodes as
// SDL_image reads it, opaque where there is no alpha.
TEST(PngImage, DecodesWhatSdlImageWrites) {
  for (const Uint32 format : {SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_RGB24}) {
    SCOPED_TRACE(SDL_GetPixelFormatName(format));
    SDL_Surface* frame = SDL_CreateRGBSurfaceWithFormat(0, 8, 4, 32, format);
    ASSERT_TRUE(frame);
    SDL_FillRect(frame, nullptr, SDL_MapRGBA(frame->format, 0x20, 0x60, 0xa0, 0xff));
    std::vector<char> buffer(4096);
    SDL_RWops* rw = SDL_RWFromMem(buffer.data(), static_cast<int>(buffer.size()));
    // The 0 keeps the stream open after saving, because its position is the only record of how
    // many bytes of the buffer were written. It must be read before SDL_RWclose.
    ASSERT_EQ(IMG_SavePNG_RW(frame, rw, 0), 0);
    const auto size = SDL_RWtell(rw);
    SDL_RWclose(rw);
    SDL_FreeSurface(frame);
    const std::string png(buffer.data(), static_cast<size_t>(size));
    PngInfo info;
    std::vector<uint32_t> decoded;
    std::string why;
    ASSERT_TRUE(DecodePngRgba(Bytes(png), 1000, info, decoded, why)) << why;
    // 8 x 4 is 32 pixels, and the fill 20 60 a0 with alpha ff reads as 0x2060a0ff. The RGB24 pass
    // must give the same value although its surface stores no alpha.
    EXPECT_EQ(decoded, std::vector<uint32_t>(32, 0x2060a0ffu));
    EXPECT_EQ(decoded, SdlDecode(png));
  }
}

// Both decoders take exactly the same pictures, interlaced ones included, and refuse the same
// damaged ones.
TEST(PngImage, BothDecodersRefuseTheSamePictures) {
  const auto picture = TestPicture(31, 17);
  std::string plain, why;
  ASSERT_TRUE(EncodePngRgba(picture.data(), 31, 17, {}, plain, why)) << why;
  // 13 x 9, Adam7, made with ImageMagick (convert -interlace PNG).
  std::ifstream file(std::string(INKVALE_FIXTURES_DIR) + "/png/interlaced.png", std::ios::binary);
  const std::string interlaced{std::istreambuf_iterator<char>(file), {}};
  ASSERT_FALSE(interlaced.empty());
  // Points at the type, so the length lies in the four bytes before it and the data starts four
  // bytes after it.
  const size_t idat = plain.find("IDAT");
  ASSERT_NE(idat, std::string::npos);
  const auto* lengthBytes = reinterpret_cast<const uint8_t*>(plain.data() + idat - 4);
  const size_t idatLength = (size_t{lengthBytes[0]} << 24) | (size_t{lengthBytes[1]} << 16) |
                            (size_t{lengthBytes[2]} << 8) | size_t{lengthBytes[3]};
  // Takes the string by value, so the shared original stays whole for the next case. XOR with a
  // non-zero value changes the byte whatever it was.
  auto flipped = [](std::string s, size_t at) {
    s[at] = static_cast<char>(s[at] ^ 0x5a);
    return s;
  };
  struct Case {
    const char* name;
    std::string png;
    bool decodes;
  };
  // The offsets follow the PNG layout: 8 bytes of signature, then a 25-byte header chunk, so the
  // header ends at 33 and its checksum starts at 29. The end chunk is 12 bytes, the last of them
  // part of its checksum. From the IDAT type, +4 is the first data byte and +4 plus the length is
  // the first checksum byte.
  const Case cases[] = {
      {"whole picture", plain, true},
      {"image data in two chunks", SplitImageData(plain), true},
      {"an ancillary chunk with a wrong checksum", WithChunk(plain, "tEXt", "k\0v", false), true},
      {"an unknown ancillary chunk", WithChunk(plain, "zzZz", "abc", true), true},
      {"an unknown critical chunk", WithChunk(plain, "ZZZZ", "abc", true), false},
      {"a header chunk with a wrong checksum", flipped(plain, 29), false},
      {"the end chunk with a wrong checksum", flipped(plain, plain.size() - 1), false},
      {"interlaced", interlaced, true},
      {"cut in the image data", plain.substr(0, idat + 20), false},
      {"cut before the end chunk", plain.substr(0, plain.size() - 12), false},
      {"damaged image data", flipped(plain, idat + 10), false},
      // Pixels intact, the chunk's checksum wrong: a decoder that skips checksums passes it.
      {"image data checksum", flipped(plain, idat + 4 + idatLength), false},
      {"damaged interlaced data", flipped(interlaced, interlaced.find("IDAT") + 12), false},
      {"header only", plain.substr(0, 33), false},
      {"not a PNG", "GIF89a and then some bytes that are no picture", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Declared outside the decoder loop so that libpng's result lasts for the other two. The
    // comparison also runs for refused pictures: whatever libpng leaves in the output, the others
    // must leave too.
    std::vector<uint32_t> reference;
    for (const PngDecoder d : kDecoders) {
      SCOPED_TRACE(Name(d));
      PngInfo info;
      std::vector<uint32_t> decoded;
      std::string why;
      EXPECT_EQ(DecodePngRgba(Bytes(c.png), 1 << 20, info, decoded, why, d), c.decodes) << why;
      if (!c.decodes) {
        EXPECT_FALSE(why.empty());
      }
      if (d == PngDecoder::libpng) reference = decoded;
      EXPECT_EQ(decoded, reference);
    }
  }
  // The picture has 527 pixels and the bound is 526, so each decoder must apply the limit itself.
  for (const PngDecoder d : kDecoders) {
    PngInfo info;
    std::vector<uint32_t> decoded;
    EXPECT_FALSE(DecodePngRgba(Bytes(plain), 31 * 17 - 1, info, decoded, why, d));  // too big
  }
}

// Both decoders give the pixels SDL_image reads from every kind of PNG the tools may meet:
// palette with transparency, grey, grey with alpha, 16 bits a channel, RGB, interlaced.
TEST(PngImage, BothDecodersReadEveryColourType) {
  SDL_Surface* base = SDL_CreateRGBSurfaceWithFormat(0, 9, 6, 32, SDL_PIXELFORMAT_RGBA32);
  ASSERT_TRUE(base);
  // Column 0 has zero alpha but keeps its colour, and alpha falls by 10 a row, from 255 to 205. A
  // decoder that premultiplies or clears hidden colour would therefore differ from SDL_image.
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 9; ++x)
      static_cast<uint32_t*>(base->pixels)[y * base->pitch / 4 + x] =
          SDL_MapRGBA(base->format, static_cast<Uint8>(20 * x), static_cast<Uint8>(40 * y), 200,
                      static_cast<Uint8>(x == 0 ? 0 : 255 - 10 * y));
  std::vector<char> buffer(1 << 16);
  SDL_RWops* rw = SDL_RWFromMem(buffer.data(), static_cast<int>(buffer.size()));
  ASSERT_EQ(IMG_SavePNG_RW(base, rw, 0), 0);
  const std::string rgba(buffer.data(), static_cast<size_t>(SDL_RWtell(rw)));
  SDL_RWclose(rw);
  SDL_FreeSurface(base);
  std::ifstream file(std::string(INKVALE_FIXTURES_DIR) + "/png/interlaced.png", std::ios::binary);
  const std::string interlaced{std::istreambuf_iterator<char>(file), {}};
  std::vector<std::pair<const char*, std::string>> pngs = {{"rgba", rgba},
                                                           {"interlaced", interlaced}};
  // Every row filter (the fast path undoes them itself), and a noisy picture without alpha.
  for (const char* kind : {"palette", "grey", "grey2", "greyalpha", "rgb16", "rgb", "filter0",
                           "filter1", "filter2", "filter3", "filter4", "noise-rgb"}) {
    std::ifstream f(std::string(INKVALE_FIXTURES_DIR) + "/png/" + kind + ".png", std::ios::binary);
    std::string bytes{std::istreambuf_iterator<char>(f), {}};
    pngs.emplace_back(kind, std::move(bytes));
  }
  for (const auto& [name, png] : pngs) {
    SCOPED_TRACE(name);
    // A fixture that cannot be opened reads as an empty string, so this stops the test at the
    // missing picture, named by the trace.
    ASSERT_FALSE(png.empty());
    const std::vector<uint32_t> expected = SdlDecode(png);
    for (const PngDecoder d : kDecoders) {
      PngInfo info;
      std::vector<uint32_t> decoded;
      std::string why;
      ASSERT_TRUE(DecodePngRgba(Bytes(png), 1 << 20, info, decoded, why, d)) << why;
      EXPECT_EQ(decoded, expected) << Name(d);
    }
  }
}

// A page is given as width, height and offset, and holds the 4 x 3 cut only if offset plus size
// stays inside. At offset (5, 7) the cut ends at 9 and 10, so a 9 x 10 page just fits, while a
// width of 8 or a height of 9 does not.
TEST(PngImage, PagesAreKeptAndCheckedOnReading) {
  const auto cut = TestPicture(4, 3);
  struct Case {
    const char* name;
    PngPage page;
    bool kept;
  } cases[] = {
      {"inside", {20, 30, 5, 7}, true},
      {"at the far corner", {9, 10, 5, 7}, true},
      {"cut too wide for it", {8, 30, 5, 7}, false},
      {"cut too tall for it", {20, 9, 5, 7}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string png, why;
    // Encoding succeeds even with a page that cannot hold the cut; it is the reader that drops the
    // page and reports it through the flag.
    ASSERT_TRUE(EncodePngRgba(cut.data(), 4, 3, c.page, png, why)) << why;
    PngInfo info;
    bool dropped = false;
    ASSERT_TRUE(ReadPngInfo(Bytes(png), info, why, &dropped));
    EXPECT_EQ(info.width, 4);
    EXPECT_EQ(info.height, 3);
    EXPECT_EQ(dropped, !c.kept);
    if (c.kept) {
      EXPECT_EQ(info.page.width, c.page.width);
      EXPECT_EQ(info.page.height, c.page.height);
      EXPECT_EQ(info.page.offsetX, c.page.offsetX);
      EXPECT_EQ(info.page.offsetY, c.page.offsetY);
    } else {
      EXPECT_TRUE(info.page.empty());
    }
    // A sprite takes the page too, or draws as stored when the page cannot hold it.
    const Sprite s = LoadSpriteFromMemory(Bytes(png), c.name);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->drawnWidth(), c.kept ? c.page.width : 4);
    EXPECT_EQ(s->drawnHeight(), c.kept ? c.page.height : 3);
    // The page changes the drawn size only: the stored pixels remain the 4 x 3 cut.
    EXPECT_EQ(s->pixels, cut);
  }
}

TEST(PngImage, CoverageBoxHoldsEveryPixelThatIsNotClear) {
  const auto p = TestPicture(7, 5);
  const PixelBox box = CoverageBox(p.data(), 7, 5);
  // Filled columns are 2 to 5 and rows 1 to 3, which makes a box 4 wide and 3 high.
  EXPECT_EQ(box.x, 2);
  EXPECT_EQ(box.y, 1);
  EXPECT_EQ(box.w, 4);
  EXPECT_EQ(box.h, 3);
  // Colour under zero alpha still counts: dropping it would change what a scaled draw blends.
  std::vector<uint32_t> ghost(12, 0);
  // Index 11 in a picture 4 wide is row 2, column 3: red with alpha 0.
  ghost[11] = 0xff000000u;
  const PixelBox g = CoverageBox(ghost.data(), 4, 3);
  EXPECT_EQ(g.x, 3);
  EXPECT_EQ(g.y, 2);
  const std::vector<uint32_t> clear(12, 0);
  // With no coloured pixel at all the box has width 0, which callers can use as the sign of an
  // empty picture.
  EXPECT_EQ(CoverageBox(clear.data(), 4, 3).w, 0);
}

}  // namespace
}  // namespace ink
