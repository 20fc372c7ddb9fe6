/*
 * Draws laid-out text into one ARGB8888 surface in two passes. The first turns each visible piece
 * into a glyph surface or a row of placeholder boxes and grows a bounding box around them. The
 * second allocates a surface of that size and draws the items in piece order, shifted so that the
 * top-left of the bounding box lands on pixel 0,0. The item list holds the glyph surfaces until
 * they are freed at the end, while the returned surface belongs to the caller.
 */
#include "engine/render/text_raster.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>
#include <vector>

namespace ink::render {
namespace {

// Enough for a long scrolling text on a tablet; beyond it the block is cut off.
constexpr int kMaxSurfaceWidth = 4096;
constexpr int kMaxSurfaceHeight = 8192;

// Has no destructor that frees `glyphs`; RasterizeText releases them after drawing. `color` and
// `stroke` are used for boxes, `alpha` for glyphs.
struct Item {
  SDL_Surface* glyphs = nullptr;  // or a box when null
  SDL_Rect rect{};
  uint8_t alpha = 255;
  SDL_Color color{};
  int stroke = 1;
};

uint32_t Pack(uint8_t a, uint8_t r, uint8_t g, uint8_t b) {
  return (uint32_t{a} << 24) | (uint32_t{r} << 16) | (uint32_t{g} << 8) | b;
}

// Overwrites pixels without blending. An empty or negative-sized rectangle fails the intersection
// and draws nothing, which covers outlines whose box is smaller than two strokes.
void FillBox(SDL_Surface* dst, SDL_Rect r, uint32_t argb) {
  SDL_Rect clipped;
  const SDL_Rect bounds{0, 0, dst->w, dst->h};
  if (!SDL_IntersectRect(&r, &bounds, &clipped)) return;
  for (int y = clipped.y; y < clipped.y + clipped.h; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(dst->pixels) + y * dst->pitch);
    for (int x = clipped.x; x < clipped.x + clipped.w; ++x) row[x] = argb;
  }
}

void DrawBoxOutline(SDL_Surface* dst, SDL_Rect r, int t, uint32_t argb) {
  FillBox(dst, {r.x, r.y, r.w, t}, argb);
  FillBox(dst, {r.x, r.y + r.h - t, r.w, t}, argb);
  // The side bars leave out the rows already covered by top and bottom: with h 14 and t 2 they
  // start at y + 2 and run for 10 rows.
  FillBox(dst, {r.x, r.y + t, t, r.h - 2 * t}, argb);
  FillBox(dst, {r.x + r.w - t, r.y + t, t, r.h - 2 * t}, argb);
}

}  // namespace

void CompositeOver(SDL_Surface* dst, const SDL_Surface* src, int x, int y, uint8_t alpha) {
  const int x0 = std::max(0, x);
  const int y0 = std::max(0, y);
  const int x1 = std::min(dst->w, x + src->w);
  const int y1 = std::min(dst->h, y + src->h);
  for (int dy = y0; dy < y1; ++dy) {
    auto* out = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(dst->pixels) + dy * dst->pitch);
    // The clipped destination row maps back to a source row: with y = -3, destination row 0 reads
    // source row 3.
    const auto* in = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(src->pixels) +
                                                       (dy - y) * src->pitch);
    for (int dx = x0; dx < x1; ++dx) {
      const uint32_t s = in[dx - x];
      const uint32_t sa = ((s >> 24) * alpha + 127) / 255;
      if (sa == 0) continue;
      const uint32_t d = out[dx];
      const uint32_t da = d >> 24;
      // With an empty destination or an opaque source the mix below would return the source colour
      // anyway, so its divisions are skipped.
      if (da == 0 || sa == 255) {
        out[dx] = (s & 0x00FFFFFFu) | (sa << 24);
        continue;
      }
      // Straight alpha: weight each colour by its share of the result.
      const uint32_t dw = da * (255 - sa);  // in 255^2 units
      const uint32_t sw = sa * 255;
      // Not zero here, because sa == 0 was skipped. For sa 128 over an opaque pixel, sw is 32640
      // and dw is 32385, so total is 65025 and the stored alpha comes out as 255.
      const uint32_t total = sw + dw;
      auto mix = [&](int shift) {
        const uint32_t sc = (s >> shift) & 0xFF;
        const uint32_t dc = (d >> shift) & 0xFF;
        return static_cast<uint8_t>((sc * sw + dc * dw + total / 2) / total);
      };
      out[dx] = Pack(static_cast<uint8_t>((total + 127) / 255), mix(16), mix(8), mix(0));
    }
  }
}

SDL_Surface* RasterizeText(const TextLayout& layout, FontMetrics& metrics, int& originX,
                           int& originY) {
  std::vector<Item> items;
  items.reserve(layout.pieces.size());
  std::string scratch;
  // Inverted limits, so the first item sets all four; they stay inverted when nothing is drawn.
  int minX = INT_MAX, minY = INT_MAX, maxX = INT_MIN, maxY = INT_MIN;
  auto grow = [&](const SDL_Rect& r) {
    minX = std::min(minX, r.x);
    minY = std::min(minY, r.y);
    maxX = std::max(maxX, r.x + r.w);
    maxY = std::max(maxY, r.y + r.h);
  };
  for (const TextLayout::Piece& piece : layout.pieces) {
    const RichTextRun& run = layout.runs[piece.run];
    if (run.color.a == 0 || piece.end <= piece.begin) continue;
    const TextLayout::Line& line = layout.lines[piece.line];
    const std::string_view text = layout.PieceText(piece);
    const int x = static_cast<int>(std::lround(piece.x));
    const int baseline = static_cast<int>(std::lround(line.baseline));
    if (TTF_Font* font = metrics.FontFor(run)) {
      // SDL_ttf needs a terminated string and a piece is only a view into its run, hence the copy.
      // The buffer is reused between pieces.
      scratch.assign(text);
      // Glyphs are drawn opaque and faded while compositing, which keeps the maths in one place.
      const SDL_Color fg{run.color.r, run.color.g, run.color.b, 255};
      SDL_Surface* glyphs = TTF_RenderUTF8_Blended(font, scratch.c_str(), fg);
      if (!glyphs) continue;
      // CompositeOver reads raw 32-bit words, so another pixel format would give wrong colours.
      if (glyphs->format->format != SDL_PIXELFORMAT_ARGB8888) {
        SDL_Surface* converted = SDL_ConvertSurfaceFormat(glyphs, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(glyphs);
        if (!converted) continue;
        glyphs = converted;
      }
      Item item;
      item.glyphs = glyphs;
      item.rect = {x, baseline - TTF_FontAscent(font), glyphs->w, glyphs->h};
      item.alpha = run.color.a;
      grow(item.rect);
      items.push_back(item);
    } else {
      const int px = metrics.PixelSizeFor(run);
      const float advance = kBoxAdvance * px;
      const int boxW = std::max(1, static_cast<int>(px * 0.5f));
      const int boxH = std::max(1, static_cast<int>(px * 0.7f));
      int k = 0;
      // One box per code point, evenly spaced by `advance` and standing on the baseline. Stepping
      // by bytes would draw several boxes for one accented letter.
      for (size_t i = 0; i < text.size(); i += Utf8SequenceLength(text, i), ++k) {
        Item item;
        item.rect = {x + static_cast<int>(std::lround(k * advance)), baseline - boxH, boxW, boxH};
        item.color = {run.color.r, run.color.g, run.color.b, run.color.a};
        item.stroke = std::max(1, px / 16);
        grow(item.rect);
        items.push_back(item);
      }
    }
  }
  SDL_Surface* surface = nullptr;
  if (!items.empty() && maxX > minX && maxY > minY) {
    const int w = std::min(maxX - minX, kMaxSurfaceWidth);
    const int h = std::min(maxY - minY, kMaxSurfaceHeight);
    surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  }
  if (surface) {
    SDL_FillRect(surface, nullptr, 0);
    for (const Item& item : items) {
      if (item.glyphs) {
        CompositeOver(surface, item.glyphs, item.rect.x - minX, item.rect.y - minY, item.alpha);
      } else {
        SDL_Rect r = item.rect;
        r.x -= minX;
        r.y -= minY;
        DrawBoxOutline(surface, r, item.stroke,
                       Pack(item.color.a, item.color.r, item.color.g, item.color.b));
      }
    }
    // Written only when a surface was made; on a null return the caller's values are untouched.
    originX = minX;
    originY = minY;
  }
  // Runs even when the surface could not be created, so the glyphs do not leak.
  for (Item& item : items)
    if (item.glyphs) SDL_FreeSurface(item.glyphs);
  return surface;
}

}  // namespace ink::render
