/*
 * Draws the story screens' pictures in memory, without image files. A Canvas holds float colour
 * and alpha planes; its shape methods hand a signed distance function to Shape, which turns
 * distance into coverage for Blend, and Make packs the result into a sprite with a fresh id. Later
 * shapes paint over earlier ones, so the order of calls within a picture matters. Pictures without
 * parameters sit in function-local statics and are shared, while VerticalShade and Vignette fill
 * their pixels directly and make a new sprite on each call.
 */
#include "scene/story_art.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

namespace ink::art {
namespace {

constexpr float kPi = 3.14159265f;

// A texture-cache id from the engine's own counter, so ours never collide with loaded sprites.
uint64_t FreshId() {
  return MakeSolidSprite(1, 1, 0, "id")->id;
}

// A small canvas with anti-aliased shapes by signed distance (negative inside).
struct Canvas {
  // Declared before the planes because members initialise in declaration order and the planes are
  // sized from w * h.
  int w, h;
  // Indexed y * w + x and zeroed at the start, so a new canvas is fully transparent.
  std::vector<float> r, g, b, a;  // straight colour, coverage-blended
  Canvas(int w_, int h_) : w(w_), h(h_), r(w * h), g(w * h), b(w * h), a(w * h) {}

  // Source-over blending of a 0xRRGGBBAA colour, with its alpha scaled by the coverage. An opaque
  // colour at half coverage on an empty pixel gives alpha 0.5 and the undimmed colour; on an
  // opaque pixel it gives an even mix and alpha stays 1.
  void Blend(int i, uint32_t rgba, float cover) {
    const float sa = (rgba & 0xFF) / 255.0f * std::clamp(cover, 0.0f, 1.0f);
    if (sa <= 0) return;
    const float sr = (rgba >> 24 & 0xFF) / 255.0f, sg = (rgba >> 16 & 0xFF) / 255.0f,
                sb = (rgba >> 8 & 0xFF) / 255.0f;
    const float da = a[i];
    const float oa = sa + da * (1 - sa);
    if (oa <= 0) return;
    // Dividing by the new alpha keeps the stored colour straight; without it, soft edges over
    // empty canvas would darken.
    r[i] = (sr * sa + r[i] * da * (1 - sa)) / oa;
    g[i] = (sg * sa + g[i] * da * (1 - sa)) / oa;
    b[i] = (sb * sa + b[i] * da * (1 - sa)) / oa;
    a[i] = oa;
  }
  // Paints where sdf(x, y) < 0, with a one-pixel soft edge.
  void Shape(uint32_t rgba, const std::function<float(float, float)>& sdf) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        // Sampled at the pixel's centre, hence the half-pixel shift.
        const float d = sdf(x + 0.5f, y + 0.5f);
        // Distance becomes coverage: 0.5 on the outline, 1 from half a pixel inside, 0 from half a
        // pixel outside. Blend clamps the larger values found deeper in.
        if (d < 0.5f) Blend(y * w + x, rgba, 0.5f - d);
      }
  }
  void Circle(float cx, float cy, float rad, uint32_t rgba) {
    Shape(rgba, [=](float x, float y) { return std::hypot(x - cx, y - cy) - rad; });
  }
  void Ellipse(float cx, float cy, float rx, float ry, uint32_t rgba) {
    Shape(rgba, [=](float x, float y) {
      // An approximate distance: k is 1 on the outline, and scaling by the shorter radius makes it
      // exact along that axis only. With radii 5 and 6.75, a point one pixel beyond the long end
      // measures about 0.74, so the soft edge is slightly wider there.
      const float k = std::hypot((x - cx) / rx, (y - cy) / ry);
      return (k - 1) * std::min(rx, ry);
    });
  }
  void Ring(float cx, float cy, float rad, float width, uint32_t rgba) {
    Shape(rgba, [=](float x, float y) {
      // The width is centred on the radius: radius 38 and width 12 paint from 32 to 44.
      return std::fabs(std::hypot(x - cx, y - cy) - rad) - width * 0.5f;
    });
  }
  // A thick arc of a circle between two angles (radians, 0 = right, clockwise on screen).
  void Arc(float cx, float cy, float rad, float width, float a0, float a1, uint32_t rgba) {
    Shape(rgba, [=](float x, float y) {
      float ang = std::atan2(y - cy, x - cx);
      // atan2 returns -pi to pi, so angles below a0 are moved up one turn. For an arc from 1.2 pi
      // to 1.8 pi, straight up (-0.5 pi) becomes 1.5 pi and is inside. Only one turn is added, so
      // a0 must not exceed a1.
      if (ang < a0) ang += 2 * kPi;
      // A large positive distance paints nothing, which cuts the ends off square along the radius,
      // without a soft edge.
      if (ang < a0 || ang > a1) return 99.0f;
      return std::fabs(std::hypot(x - cx, y - cy) - rad) - width * 0.5f;
    });
  }
  void Segment(float x0, float y0, float x1, float y1, float width, uint32_t rgba) {
    Shape(rgba, [=](float x, float y) {
      const float dx = x1 - x0, dy = y1 - y0;
      // The nearest point on the line, as a fraction of its length. Clamping to 0..1 gives round
      // ends. The end points must differ, since the squared length is the divisor.
      const float t = std::clamp(((x - x0) * dx + (y - y0) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
      return std::hypot(x - (x0 + t * dx), y - (y0 + t * dy)) - width * 0.5f;
    });
  }
  void Polygon(std::vector<std::pair<float, float>> pts, uint32_t rgba) {
    Shape(rgba, [pts](float x, float y) {
      // Distance to the edges, negative inside (even-odd).
      float d = 1e9f;
      bool inside = false;
      // j trails i by one and starts at the last point, which closes the outline without repeating
      // the first point.
      for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
        const auto [xi, yi] = pts[i];
        const auto [xj, yj] = pts[j];
        const float ex = xj - xi, ey = yj - yi;
        // As in Segment, the nearest point on this edge, so neighbouring points must not coincide.
        const float t =
            std::clamp(((x - xi) * ex + (y - yi) * ey) / (ex * ex + ey * ey), 0.0f, 1.0f);
        d = std::min(d, std::hypot(x - (xi + t * ex), y - (yi + t * ey)));
        // Counts edges crossed by a ray going right from the point; an odd count means inside. The
        // first test is false for a horizontal edge, so yj - yi is never zero in the division, and
        // a corner shared by two edges isn't counted twice.
        if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) inside = !inside;
      }
      return inside ? -d : d;
    });
  }
  Sprite Make(const char* name) const {
    auto s = std::make_shared<SpriteData>();
    s->width = w;
    s->height = h;
    s->name = name;
    s->pixels.resize(static_cast<size_t>(w * h));
    for (int i = 0; i < w * h; ++i) {
      auto byte = [](float v) {
        // Adding 0.5 rounds to the nearest step: 0.5 becomes 128, and 1.0 stays 255.
        return static_cast<uint32_t>(std::clamp(v, 0.0f, 1.0f) * 255 + 0.5f);
      };
      // Red in the top byte and alpha in the lowest, the same layout that Blend unpacks.
      s->pixels[static_cast<size_t>(i)] =
          byte(r[i]) << 24 | byte(g[i]) << 16 | byte(b[i]) << 8 | byte(a[i]);
    }
    s->id = FreshId();
    return s;
  }
};

constexpr uint32_t kFaceYellow = 0xFFCB4CFF;
constexpr uint32_t kFaceEdge = 0xE0A22EFF;
constexpr uint32_t kFeature = 0x4A2C1CFF;
constexpr uint32_t kHeart = 0xE2405CFF;
// Alpha 0x99 is 0.6, so the face colour shows through the cheeks.
constexpr uint32_t kBlush = 0xF28A8A99;

void Heart(Canvas& c, float cx, float cy, float s, uint32_t col) {
  c.Circle(cx - s * 0.5f, cy - s * 0.2f, s * 0.55f, col);
  c.Circle(cx + s * 0.5f, cy - s * 0.2f, s * 0.55f, col);
  c.Polygon({{cx - s * 1.02f, cy}, {cx + s * 1.02f, cy}, {cx, cy + s * 1.15f}}, col);
}

Sprite Emoji(int kind) {
  const int n = 96;
  Canvas c(n, n);
  const float m = n / 2.0f;
  // The face disc is 3 pixels smaller in radius than the edge disc, which leaves a thin rim.
  c.Circle(m, m, 44, kFaceEdge);
  c.Circle(m, m, 41, kFaceYellow);
  // Offsets from the middle (48, 48) that put the eyes at (32, 40) and (64, 40).
  const float ex = 16, ey = -8;
  auto eyes = [&](float rr) {
    c.Ellipse(m - ex, m + ey, rr, rr * 1.35f, kFeature);
    c.Ellipse(m + ex, m + ey, rr, rr * 1.35f, kFeature);
  };
  switch (kind) {
    case 0:  // happy
      eyes(5);
      // y grows downwards, so 0.5 pi points down and this range is the lower part of the circle: a
      // smile.
      c.Arc(m, m + 4, 20, 6, 0.25f * kPi, 0.75f * kPi, kFeature);
      break;
    case 1:  // in love
      Heart(c, m - ex, m + ey, 9, kHeart);
      Heart(c, m + ex, m + ey, 9, kHeart);
      c.Arc(m, m + 6, 18, 6, 0.2f * kPi, 0.8f * kPi, kFeature);
      break;
    case 2:  // angry
      // Repaints the face but not the rim, so it has to come before the features.
      c.Circle(m, m, 41, 0xF2874AFF);
      eyes(4.5f);
      c.Segment(m - 28, m - 24, m - 8, m - 16, 5, kFeature);
      c.Segment(m + 28, m - 24, m + 8, m - 16, 5, kFeature);
      // A frown is the top of a circle whose centre sits low: 34 below the middle with radius 14
      // puts its peak at 20 below.
      c.Arc(m, m + 34, 14, 6, 1.2f * kPi, 1.8f * kPi, kFeature);
      break;
    case 3:  // sad
      eyes(4.5f);
      c.Arc(m, m + 32, 14, 6, 1.2f * kPi, 1.8f * kPi, kFeature);
      c.Ellipse(m + ex + 4, m + 10, 4, 7, 0x5AA7E8FF);
      break;
    case 4:  // surprised
      eyes(5.5f);
      c.Ellipse(m, m + 20, 9, 12, kFeature);
      break;
    case 5:  // wink
      c.Ellipse(m - ex, m + ey, 5, 7, kFeature);
      c.Arc(m + ex, m + ey + 4, 8, 4.5f, 1.1f * kPi, 1.9f * kPi, kFeature);
      c.Arc(m, m + 4, 20, 6, 0.25f * kPi, 0.75f * kPi, kFeature);
      break;
    case 6:  // shy
      c.Arc(m - ex, m + ey, 7, 4, 0.15f * kPi, 0.85f * kPi, kFeature);
      c.Arc(m + ex, m + ey, 7, 4, 0.15f * kPi, 0.85f * kPi, kFeature);
      c.Ellipse(m - 26, m + 10, 9, 5, kBlush);
      c.Ellipse(m + 26, m + 10, 9, 5, kBlush);
      c.Arc(m, m + 12, 8, 4, 0.25f * kPi, 0.75f * kPi, kFeature);
      break;
    case 7:  // cool
      c.Polygon({{m - 34, m - 16}, {m - 2, m - 16}, {m - 6, m}, {m - 30, m}}, 0x222226FF);
      c.Polygon({{m + 34, m - 16}, {m + 2, m - 16}, {m + 6, m}, {m + 30, m}}, 0x222226FF);
      c.Segment(m - 4, m - 14, m + 4, m - 14, 4, 0x222226FF);
      c.Arc(m, m + 6, 16, 5, 0.3f * kPi, 0.7f * kPi, kFeature);
      break;
    case 8:  // thinking
      eyes(4.5f);
      c.Segment(m - 28, m - 26, m - 8, m - 22, 4.5f, kFeature);
      c.Segment(m - 8, m + 22, m + 14, m + 18, 5, kFeature);
      break;
    // Takes every kind outside 0 to 8; EmojiSprites reaches it with 9.
    default:  // laughing
      c.Arc(m - ex, m + ey + 3, 7, 4.5f, 1.1f * kPi, 1.9f * kPi, kFeature);
      c.Arc(m + ex, m + ey + 3, 7, 4.5f, 1.1f * kPi, 1.9f * kPi, kFeature);
      c.Polygon({{m - 22, m + 6}, {m + 22, m + 6}, {m + 14, m + 26}, {m - 14, m + 26}}, kFeature);
      // The white strip lies over the dark mouth and must be painted after it.
      c.Polygon({{m - 18, m + 7}, {m + 18, m + 7}, {m + 15, m + 12}, {m - 15, m + 12}}, 0xFFFFFFFF);
      break;
  }
  return c.Make("emoji");
}

}  // namespace

const std::vector<Sprite>& EmojiSprites() {
  // Drawn on the first call and kept for the rest of the run, so the returned reference stays
  // valid. The position in the vector is the emoji index.
  static const std::vector<Sprite> kAll = [] {
    std::vector<Sprite> v;
    for (int k = 0; k < 10; ++k) v.push_back(Emoji(k));
    return v;
  }();
  return kAll;
}

Sprite Diamond() {
  static const Sprite s = [] {
    Canvas c(64, 64);
    c.Polygon({{32, 58}, {4, 24}, {14, 8}, {50, 8}, {60, 24}}, 0x3FC7E8FF);
    // The lighter facets lie on the full outline drawn first and share the corners (20, 24) and
    // (44, 24), so they meet without a gap.
    c.Polygon({{32, 58}, {20, 24}, {44, 24}}, 0x8FE6F7FF);
    c.Polygon({{14, 8}, {50, 8}, {44, 24}, {20, 24}}, 0xC8F4FCFF);
    return c.Make("diamond");
  }();
  return s;
}

Sprite Rays() {
  static const Sprite s = [] {
    const int n = 512;
    Canvas c(n, n);
    const float m = n / 2.0f;
    for (int k = 0; k < 16; ++k) {
      // Sixteen rays stand 22.5 degrees apart. Each spans 0.18 radians, about 10 degrees, so the
      // gaps are a little wider than the rays.
      const float a = k * 2 * kPi / 16;
      const float w = 0.09f;
      // A length of 260 runs past the half size of 256, so the canvas edge cuts the rays and their
      // flat ends don't show at the sides.
      c.Polygon({{m, m},
                 {m + std::cos(a - w) * 260, m + std::sin(a - w) * 260},
                 {m + std::cos(a + w) * 260, m + std::sin(a + w) * 260}},
                0xFFE9A866);
    }
    // Fade the rays towards their ends.
    Canvas out = c;
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < n; ++x) {
        // Distance in half widths: full strength up to 0.2, 20% left at the middle of a side
        // (1.0), nothing from 1.2 on, which clears the corners. Only alpha is scaled, because the
        // colour is straight.
        const float d = std::hypot(x + 0.5f - m, y + 0.5f - m) / m;
        out.a[y * n + x] *= std::clamp(1.2f - d, 0.0f, 1.0f);
      }
    return out.Make("rays");
  }();
  return s;
}

Sprite Glow() {
  static const Sprite s = [] {
    const int n = 256;
    Canvas c(n, n);
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < n; ++x) {
        const float d = std::hypot(x + 0.5f - n / 2.0f, y + 0.5f - n / 2.0f) / (n / 2.0f);
        // Squaring this below makes the light drop quickly: 1 at the centre, 0.25 halfway out, 0
        // at the rim and in the corners.
        const float k = std::clamp(1 - d, 0.0f, 1.0f);
        c.Blend(y * n + x, 0xFFF3C8FF, k * k);
      }
    return c.Make("glow");
  }();
  return s;
}

Sprite Fog() {
  static const Sprite s = [] {
    const int w = 512, h = 256;
    // Each row is a puff's centre x, centre y and radius in pixels.
    Canvas c(w, h);
    // Soft puffs that wrap around horizontally so two copies tile without a seam.
    const float puffs[][3] = {{40, 150, 70},   {130, 120, 90}, {230, 160, 80},
                              {320, 110, 100}, {420, 150, 85}, {500, 130, 70},
                              {80, 200, 60},   {280, 210, 70}, {460, 205, 60}};
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        float v = 0;
        // Each puff is summed three times, one canvas width apart. The one at x = 500 spills over
        // the right edge, and its copy at -12 supplies the matching part on the left.
        for (const auto& p : puffs)
          for (float off : {-static_cast<float>(w), 0.0f, static_cast<float>(w)}) {
            // Stretching y by 1.6 flattens the puffs: a radius of 100 reaches only 62.5 up and
            // down.
            const float d = std::hypot(x + 0.5f - (p[0] + off), (y + 0.5f - p[1]) * 1.6f) / p[2];
            v += std::exp(-d * d * 2.2f);
          }
        // Overlapping puffs add up, so the cover is capped at 0.85 and the thickest fog still lets
        // some of the scene through.
        c.Blend(y * w + x, 0xF4EEFFFF, std::clamp(v * 0.55f, 0.0f, 0.85f));
      }
    return c.Make("fog");
  }();
  return s;
}

Sprite MaleSymbol() {
  static const Sprite s = [] {
    Canvas c(160, 160);
    c.Ring(66, 94, 38, 12, 0x2E3360FF);
    // Starts about 39.6 from the ring's centre, within its 32 to 44 band, so shaft and ring join.
    c.Segment(94, 66, 136, 24, 12, 0x2E3360FF);
    c.Polygon({{104, 20}, {142, 18}, {140, 56}}, 0x2E3360FF);
    return c.Make("male");
  }();
  return s;
}

Sprite FemaleSymbol() {
  static const Sprite s = [] {
    Canvas c(160, 160);
    c.Ring(80, 62, 38, 12, 0xD9677BFF);
    c.Segment(80, 100, 80, 148, 12, 0xD9677BFF);
    c.Segment(58, 126, 102, 126, 12, 0xD9677BFF);
    return c.Make("female");
  }();
  return s;
}

// Makes a new sprite with its own id on each call, so a caller should keep the result rather than
// ask again every frame. All columns are alike, so 4 pixels of width are enough to stretch
// sideways.
Sprite VerticalShade(int alpha) {
  auto s = std::make_shared<SpriteData>();
  s->width = 4;
  s->height = 128;
  s->name = "shade";
  s->pixels.resize(4 * 128);
  for (int y = 0; y < 128; ++y) {
    // Dividing by 127 makes the last row exactly 1. Squared, the shade stays faint for long: with
    // alpha 200, row 64 gets 50.
    const float t = y / 127.0f;
    const uint32_t a = static_cast<uint32_t>(std::clamp(alpha * t * t, 0.0f, 255.0f));
    for (int x = 0; x < 4; ++x) s->pixels[static_cast<size_t>(y * 4 + x)] = 0x0B0D1C00u | a;
  }
  s->id = FreshId();
  return s;
}

// Expects rgb as 0xRRGGBB without alpha and edgeAlpha of zero or more, as only its upper end is
// capped. Each call makes a new sprite.
Sprite Vignette(uint32_t rgb, int edgeAlpha) {
  const int w = 128, h = 192;
  auto s = std::make_shared<SpriteData>();
  s->width = w;
  s->height = h;
  s->name = "vignette";
  s->pixels.resize(static_cast<size_t>(w * h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Both axes run from -1 to 1 whatever the proportions, so the clear middle is an ellipse.
      const float dx = (x + 0.5f) / w * 2 - 1, dy = (y + 0.5f) / h * 2 - 1;
      // Clear up to 0.55 and full from 1.3, which the corners (1.41) pass. The middle of a side
      // gives 0.6, squared 0.36, so an edgeAlpha of 200 is about 72 there.
      const float d = std::clamp((std::hypot(dx, dy) - 0.55f) / 0.75f, 0.0f, 1.0f);
      const uint32_t a = static_cast<uint32_t>(edgeAlpha * d * d);
      s->pixels[static_cast<size_t>(y * w + x)] = (rgb << 8) | std::min<uint32_t>(a, 255);
    }
  s->id = FreshId();
  return s;
}

}  // namespace ink::art
