#include "engine/png_image.h"

#include <libdeflate.h>
#include <png.h>
#include <spng.h>

#include <algorithm>
#include <bit>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

namespace ink {
namespace {

constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
// A page bigger than this on a side is no picture of ours.
constexpr uint32_t kMaxPageSide = 1u << 15;

uint32_t Big32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

void PutBig32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v >> 24);
  p[1] = static_cast<uint8_t>(v >> 16);
  p[2] = static_cast<uint8_t>(v >> 8);
  p[3] = static_cast<uint8_t>(v);
}

// RGBA8888 values are R,G,B,A from the high byte down; in memory on a little-endian machine
// that is A,B,G,R, which libpng reads and writes with its byte-order transforms.
constexpr bool kLittle = std::endian::native == std::endian::little;

struct Source {
  const uint8_t* data = nullptr;
  size_t size = 0;
  size_t pos = 0;
};

void ReadFromSource(png_structp png, png_bytep out, size_t n) {
  auto* s = static_cast<Source*>(png_get_io_ptr(png));
  if (n > s->size - s->pos) png_error(png, "the data ends early");
  std::memcpy(out, s->data + s->pos, n);
  s->pos += n;
}

void OnError(png_structp png, png_const_charp message) {
  auto* why = static_cast<char*>(png_get_error_ptr(png));
  if (why) std::snprintf(why, 160, "%s", message ? message : "libpng error");
  png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

struct Reader {
  png_structp png = nullptr;
  png_infop info = nullptr;
  char why[160] = "";
  Source source;
  Reader() {
    png = png_create_read_struct(PNG_LIBPNG_VER_STRING, why, OnError, OnWarning);
    if (png) info = png_create_info_struct(png);
  }
  ~Reader() {
    if (png) png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
  }
};

// The two steps below leave libpng by longjmp on a fault, so they hold nothing with a
// destructor.
bool ReadHeader(Reader& r, png_uint_32& width, png_uint_32& height) {
  if (setjmp(png_jmpbuf(r.png))) return false;
  png_set_read_fn(r.png, &r.source, ReadFromSource);
  png_read_info(r.png, r.info);
  width = png_get_image_width(r.png, r.info);
  height = png_get_image_height(r.png, r.info);
  const int colour = png_get_color_type(r.png, r.info);
  png_set_expand(r.png);  // palette and low-bit grey to 8 bits, tRNS to alpha
  png_set_strip_16(r.png);
  if (colour == PNG_COLOR_TYPE_GRAY || colour == PNG_COLOR_TYPE_GRAY_ALPHA)
    png_set_gray_to_rgb(r.png);
  const bool alpha =
      (colour & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(r.png, r.info, PNG_INFO_tRNS) != 0;
  if (kLittle) png_set_bgr(r.png);
  if (alpha) {
    if (kLittle) png_set_swap_alpha(r.png);
  } else {
    // libpng puts the filler where it is told and does not move it with swap_alpha.
    png_set_filler(r.png, 0xff, kLittle ? PNG_FILLER_BEFORE : PNG_FILLER_AFTER);
  }
  png_set_interlace_handling(r.png);
  png_read_update_info(r.png, r.info);
  if (png_get_rowbytes(r.png, r.info) != static_cast<size_t>(width) * 4)
    png_error(r.png, "unexpected row size");
  return true;
}

bool ReadRows(Reader& r, png_bytepp rows) {
  if (setjmp(png_jmpbuf(r.png))) return false;
  png_read_image(r.png, rows);
  png_read_end(r.png, nullptr);
  return true;
}

void WriteToString(png_structp png, png_bytep data, size_t n) {
  auto* out = static_cast<std::string*>(png_get_io_ptr(png));
  try {
    out->append(reinterpret_cast<const char*>(data), n);
  } catch (const std::bad_alloc&) {
    png_error(png, "out of memory");
  }
}

void FlushNothing(png_structp) {}

struct Writer {
  png_structp png = nullptr;
  png_infop info = nullptr;
  char why[160] = "";
  Writer() {
    png = png_create_write_struct(PNG_LIBPNG_VER_STRING, why, OnError, OnWarning);
    if (png) info = png_create_info_struct(png);
  }
  ~Writer() {
    if (png) png_destroy_write_struct(&png, info ? &info : nullptr);
  }
};

bool WriteAll(Writer& w, std::string* out, png_bytepp rows, int width, int height,
              const PngPage& page) {
  if (setjmp(png_jmpbuf(w.png))) return false;
  png_set_write_fn(w.png, out, WriteToString, FlushNothing);
  png_set_IHDR(w.png, w.info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (!page.empty()) png_set_oFFs(w.png, w.info, page.offsetX, page.offsetY, PNG_OFFSET_PIXEL);
  png_write_info(w.png, w.info);
  if (!page.empty()) {
    uint8_t vpag[9];
    PutBig32(vpag, static_cast<uint32_t>(page.width));
    PutBig32(vpag + 4, static_cast<uint32_t>(page.height));
    vpag[8] = 0;  // pixels
    png_write_chunk(w.png, reinterpret_cast<png_const_bytep>("vpAg"), vpag, sizeof vpag);
  }
  if (kLittle) {
    png_set_swap_alpha(w.png);
    png_set_bgr(w.png);
  }
  png_write_image(w.png, rows);
  png_write_end(w.png, nullptr);
  return true;
}

}  // namespace

bool ReadPngInfo(std::span<const uint8_t> png, PngInfo& info, std::string& error,
                 bool* pageDropped) {
  info = {};
  if (pageDropped) *pageDropped = false;
  if (png.size() < 8 + 8 + 13 + 4 || std::memcmp(png.data(), kSignature, 8) != 0 ||
      Big32(png.data() + 8) != 13 || std::memcmp(png.data() + 12, "IHDR", 4) != 0) {
    error = "not a PNG";
    return false;
  }
  const uint32_t w = Big32(png.data() + 16), h = Big32(png.data() + 20);
  if (w == 0 || h == 0 || w > uint32_t{std::numeric_limits<int32_t>::max()} ||
      h > uint32_t{std::numeric_limits<int32_t>::max()}) {
    error = "the PNG header gives no usable size";
    return false;
  }
  info.width = static_cast<int>(w);
  info.height = static_cast<int>(h);
  // The page chunks come before the image data; walk the chunks up to it.
  bool haveOffset = false, haveSize = false;
  int64_t offX = 0, offY = 0;
  uint32_t pageW = 0, pageH = 0;
  size_t at = 8;
  while (png.size() - at >= 12) {
    const uint32_t length = Big32(png.data() + at);
    const uint8_t* type = png.data() + at + 4;
    if (length > png.size() - at - 12) break;
    const uint8_t* data = type + 4;
    if (std::memcmp(type, "IDAT", 4) == 0 || std::memcmp(type, "IEND", 4) == 0) break;
    if (std::memcmp(type, "oFFs", 4) == 0 && length == 9 && data[8] == 0) {
      offX = static_cast<int32_t>(Big32(data));
      offY = static_cast<int32_t>(Big32(data + 4));
      haveOffset = true;
    } else if (std::memcmp(type, "vpAg", 4) == 0 && length == 9 && data[8] == 0) {
      pageW = Big32(data);
      pageH = Big32(data + 4);
      haveSize = true;
    }
    at += size_t{length} + 12;
  }
  if (!haveSize) return true;  // an offset alone places nothing of ours
  const bool fits = pageW > 0 && pageH > 0 && pageW <= kMaxPageSide && pageH <= kMaxPageSide &&
                    offX >= 0 && offY >= 0 && offX + w <= pageW && offY + h <= pageH;
  if (!fits) {
    if (pageDropped) *pageDropped = true;
    return true;
  }
  if (!haveOffset && (w != pageW || h != pageH)) {
    if (pageDropped) *pageDropped = true;
    return true;
  }
  info.page = {static_cast<int>(pageW), static_cast<int>(pageH), static_cast<int>(offX),
               static_cast<int>(offY)};
  return true;
}

namespace {

// The header read and its size within the bound, and a reader set on the bytes.
bool StartReading(std::span<const uint8_t> png, size_t maxPixels, PngInfo& info, Reader& r,
                  std::string& error) {
  if (!ReadPngInfo(png, info, error)) return false;
  if (static_cast<size_t>(info.width) * static_cast<size_t>(info.height) > maxPixels) {
    error = "the picture is too big";
    return false;
  }
  if (!r.png || !r.info) {
    error = "out of memory";
    return false;
  }
  r.source = {png.data(), png.size(), 0};
  return true;
}

}  // namespace

namespace {

bool DecodeWithLibpng(std::span<const uint8_t> png, size_t maxPixels, PngInfo& info,
                      std::vector<uint32_t>& out, std::string& error) {
  Reader r;
  if (!StartReading(png, maxPixels, info, r, error)) return false;
  const size_t count = static_cast<size_t>(info.width) * static_cast<size_t>(info.height);
  png_uint_32 w = 0, h = 0;
  if (!ReadHeader(r, w, h)) {
    error = r.why;
    return false;
  }
  if (w != static_cast<png_uint_32>(info.width) || h != static_cast<png_uint_32>(info.height)) {
    error = "the PNG header changed";
    return false;
  }
  std::vector<png_bytep> rows;
  try {
    out.assign(count, 0);
    rows.resize(h);
  } catch (const std::bad_alloc&) {
    error = "out of memory";
    return false;
  }
  for (png_uint_32 y = 0; y < h; ++y)
    rows[y] = reinterpret_cast<png_bytep>(out.data() + static_cast<size_t>(y) * w);
  if (!ReadRows(r, rows.data())) {
    error = r.why;
    out.clear();
    out.shrink_to_fit();
    return false;
  }
  return true;
}

struct SpngContext {
  spng_ctx* ctx = spng_ctx_new(0);
  ~SpngContext() {
    if (ctx) spng_ctx_free(ctx);
  }
};

bool SpngFailed(int code, std::string& error) {
  if (code == 0) return false;
  error = spng_strerror(code);
  return true;
}

bool DecodeWithLibspng(std::span<const uint8_t> png, size_t maxPixels, PngInfo& info,
                       std::vector<uint32_t>& out, std::string& error) {
  if (!ReadPngInfo(png, info, error)) return false;
  const size_t count = static_cast<size_t>(info.width) * static_cast<size_t>(info.height);
  if (count > maxPixels) {
    error = "the picture is too big";
    return false;
  }
  SpngContext c;
  if (!c.ctx) {
    error = "out of memory";
    return false;
  }
  // The header read above is the one decoded; no chunk may be longer than the file, and what
  // its ancillary chunks may take is libpng's own bound (PNG_USER_CHUNK_MALLOC_MAX).
  constexpr size_t kChunkCacheBytes = 8'000'000;
  const auto w = static_cast<uint32_t>(info.width), h = static_cast<uint32_t>(info.height);
  if (SpngFailed(spng_set_image_limits(c.ctx, w, h), error) ||
      SpngFailed(spng_set_chunk_limits(c.ctx, png.size(), kChunkCacheBytes), error) ||
      SpngFailed(spng_set_png_buffer(c.ctx, png.data(), png.size()), error))
    return false;
  size_t bytes = 0;
  if (SpngFailed(spng_decoded_image_size(c.ctx, SPNG_FMT_RGBA8, &bytes), error)) return false;
  if (bytes != count * 4) {
    error = "unexpected image size";
    return false;
  }
  try {
    out.assign(count, 0);
  } catch (const std::bad_alloc&) {
    error = "out of memory";
    return false;
  }
  // Palette and low-bit grey to 8 bits and tRNS to alpha, 16 bits cut to 8, no gamma: what the
  // libpng path's transforms give. The chunks after the image data are read up to the end
  // chunk, as libpng's png_read_end does, so a cut or damaged end is refused the same way.
  if (SpngFailed(spng_decode_image(c.ctx, out.data(), bytes, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS),
                 error) ||
      SpngFailed(spng_decode_chunks(c.ctx), error)) {
    out.clear();
    out.shrink_to_fit();
    return false;
  }
  // R,G,B,A in memory; the values keep red in the high byte.
  if (kLittle)
    for (uint32_t& p : out) p = __builtin_bswap32(p);
  return true;
}

struct Inflater {
  libdeflate_decompressor* d = libdeflate_alloc_decompressor();
  ~Inflater() {
    if (d) libdeflate_free_decompressor(d);
  }
};

uint8_t Paeth(int a, int b, int c) {
  const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
  return static_cast<uint8_t>(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

// Undoes the row filters in place; false for a filter type that does not exist. The row above
// the first is zeros; the first pixel of a row has zeros to its left. Pixel by pixel with the
// left one held in registers: the filters chain each byte to the one a pixel before.
template <size_t B>
bool Unfilter(uint8_t* data, size_t width, size_t rows) {
  const size_t rowBytes = width * B;
  const std::vector<uint8_t> zeros(rowBytes);
  const uint8_t* prev = zeros.data();
  for (size_t y = 0; y < rows; ++y) {
    uint8_t* row = data + y * (rowBytes + 1);
    const uint8_t filter = row[0];
    uint8_t* cur = row + 1;
    uint8_t left[B] = {}, upLeft[B] = {};
    switch (filter) {
      case 0:
        break;
      case 1:
        for (size_t x = 0; x < width; ++x, cur += B)
          for (size_t k = 0; k < B; ++k) left[k] = cur[k] = static_cast<uint8_t>(cur[k] + left[k]);
        break;
      case 2:
        for (size_t i = 0; i < rowBytes; ++i) cur[i] = static_cast<uint8_t>(cur[i] + prev[i]);
        break;
      case 3:
        for (size_t x = 0; x < width; ++x, cur += B)
          for (size_t k = 0; k < B; ++k)
            left[k] = cur[k] = static_cast<uint8_t>(cur[k] + ((left[k] + prev[x * B + k]) >> 1));
        break;
      case 4:
        for (size_t x = 0; x < width; ++x, cur += B)
          for (size_t k = 0; k < B; ++k) {
            const uint8_t up = prev[x * B + k];
            left[k] = cur[k] = static_cast<uint8_t>(cur[k] + Paeth(left[k], up, upLeft[k]));
            upLeft[k] = up;
          }
        break;
      default:
        return false;
    }
    prev = row + 1;
  }
  return true;
}

// The fast path: true with the pixels when the picture is one it takes and decodes whole; false
// (leaving the verdict to libpng) for anything else, damaged or merely of another kind.
bool DecodeFast(std::span<const uint8_t> png, const PngInfo& info, std::vector<uint32_t>& out) {
  const uint8_t* p = png.data();
  const uint8_t* ihdr = p + 16;
  const uint8_t depth = ihdr[8], colour = ihdr[9];
  if (depth != 8 || (colour != 2 && colour != 6) || ihdr[10] != 0 || ihdr[11] != 0 || ihdr[12] != 0)
    return false;
  const size_t bpp = colour == 6 ? 4 : 3;
  const auto w = static_cast<size_t>(info.width), h = static_cast<size_t>(info.height);
  // The chunks in order, each whole and with its checksum: the header, any number of others,
  // the image data in one run, the end. A critical chunk of another kind is libpng's to judge.
  std::vector<std::span<const uint8_t>> data;
  size_t at = 8, compressed = 0;
  bool header = false, end = false, afterData = false;
  while (!end) {
    if (png.size() - at < 12) return false;
    const uint32_t length = Big32(p + at);
    if (length > 0x7fffffffu || length > png.size() - at - 12) return false;
    const uint8_t* type = p + at + 4;
    if (libdeflate_crc32(0, type, size_t{length} + 4) != Big32(type + 4 + length)) return false;
    const bool critical = (type[0] & 0x20) == 0;
    if (!header) {
      if (std::memcmp(type, "IHDR", 4) != 0 || length != 13) return false;
      header = true;
    } else if (std::memcmp(type, "IDAT", 4) == 0) {
      if (afterData) return false;
      data.emplace_back(type + 4, length);
      compressed += length;
    } else if (std::memcmp(type, "IEND", 4) == 0) {
      end = true;
    } else if (critical && (std::memcmp(type, "PLTE", 4) != 0 || !data.empty())) {
      return false;  // a second header, a palette after the data, a kind we do not know
    } else if (!data.empty()) {
      afterData = true;
    }
    at += size_t{length} + 12;
  }
  if (data.empty()) return false;
  std::vector<uint8_t> joined;
  const uint8_t* stream = data[0].data();
  if (data.size() > 1) {
    joined.reserve(compressed);
    for (const auto& d : data) joined.insert(joined.end(), d.begin(), d.end());
    stream = joined.data();
  }
  const size_t rowBytes = w * bpp;
  const size_t filtered = h * (rowBytes + 1);
  std::vector<uint8_t> rows(filtered);
  Inflater inflater;
  if (!inflater.d) return false;
  size_t used = 0, made = 0;
  if (libdeflate_zlib_decompress_ex(inflater.d, stream, compressed, rows.data(), filtered, &used,
                                    &made) != LIBDEFLATE_SUCCESS ||
      used != compressed || made != filtered)
    return false;
  if (!(bpp == 4 ? Unfilter<4>(rows.data(), w, h) : Unfilter<3>(rows.data(), w, h))) return false;
  out.resize(w * h);
  for (size_t y = 0; y < h; ++y) {
    const uint8_t* src = rows.data() + y * (rowBytes + 1) + 1;
    uint32_t* dst = out.data() + y * w;
    if (bpp == 4) {
      for (size_t x = 0; x < w; ++x, src += 4)
        dst[x] =
            (uint32_t{src[0]} << 24) | (uint32_t{src[1]} << 16) | (uint32_t{src[2]} << 8) | src[3];
    } else {
      for (size_t x = 0; x < w; ++x, src += 3)
        dst[x] =
            (uint32_t{src[0]} << 24) | (uint32_t{src[1]} << 16) | (uint32_t{src[2]} << 8) | 0xffu;
    }
  }
  return true;
}

bool DecodeFastOrLibpng(std::span<const uint8_t> png, size_t maxPixels, PngInfo& info,
                        std::vector<uint32_t>& out, std::string& error) {
  if (!ReadPngInfo(png, info, error)) return false;
  if (static_cast<size_t>(info.width) * static_cast<size_t>(info.height) > maxPixels) {
    error = "the picture is too big";
    return false;
  }
  try {
    if (DecodeFast(png, info, out)) return true;
  } catch (const std::bad_alloc&) {
    error = "out of memory";
    out.clear();
    return false;
  }
  return DecodeWithLibpng(png, maxPixels, info, out, error);
}

}  // namespace

bool DecodePngRgba(std::span<const uint8_t> png, size_t maxPixels, PngInfo& info,
                   std::vector<uint32_t>& out, std::string& error, PngDecoder decoder) {
  switch (decoder) {
    case PngDecoder::libpng:
      return DecodeWithLibpng(png, maxPixels, info, out, error);
    case PngDecoder::libspng:
      return DecodeWithLibspng(png, maxPixels, info, out, error);
    case PngDecoder::fast:
      break;
  }
  return DecodeFastOrLibpng(png, maxPixels, info, out, error);
}

bool EncodePngRgba(const uint32_t* pixels, int width, int height, const PngPage& page,
                   std::string& png, std::string& error) {
  png.clear();
  if (!pixels || width <= 0 || height <= 0) {
    error = "no pixels to write";
    return false;
  }
  Writer w;
  if (!w.png || !w.info) {
    error = "out of memory";
    return false;
  }
  std::vector<png_bytep> rows;
  try {
    rows.resize(static_cast<size_t>(height));
  } catch (const std::bad_alloc&) {
    error = "out of memory";
    return false;
  }
  for (int y = 0; y < height; ++y)
    rows[static_cast<size_t>(y)] = reinterpret_cast<png_bytep>(
        const_cast<uint32_t*>(pixels + static_cast<size_t>(y) * static_cast<size_t>(width)));
  if (!WriteAll(w, &png, rows.data(), width, height, page)) {
    error = w.why;
    png.clear();
    return false;
  }
  return true;
}

PixelBox CoverageBox(const uint32_t* pixels, int width, int height) {
  int minX = width, minY = height, maxX = -1, maxY = -1;
  for (int y = 0; y < height; ++y) {
    const uint32_t* row = pixels + static_cast<size_t>(y) * static_cast<size_t>(width);
    for (int x = 0; x < width; ++x) {
      if (row[x] == 0) continue;
      if (x < minX) minX = x;
      if (x > maxX) maxX = x;
      if (y < minY) minY = y;
      maxY = y;
    }
  }
  if (maxX < 0) return {};
  return {minX, minY, maxX - minX + 1, maxY - minY + 1};
}

}  // namespace ink
