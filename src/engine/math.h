#pragma once
// Small value types of the 2D runtime. Canvas space: origin top-left, x right, y down,
// in reference-canvas units (1080x1920 on a phone).

#include <cmath>
#include <cstdint>

namespace ink {

struct Vec2 {
  float x = 0;
  float y = 0;
  friend Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
  friend Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
  friend Vec2 operator*(Vec2 a, float s) { return {a.x * s, a.y * s}; }
  friend bool operator==(Vec2, Vec2) = default;
};

struct Vec3 {
  float x = 0;
  float y = 0;
  float z = 0;
};

struct Rect {
  float x = 0;
  float y = 0;
  float w = 0;
  float h = 0;
  bool Contains(Vec2 p) const { return p.x >= x && p.x < x + w && p.y >= y && p.y < y + h; }
  Vec2 Center() const { return {x + w * 0.5f, y + h * 0.5f}; }
  // The overlap of two rectangles; zero size when they do not meet.
  Rect Intersect(const Rect& o) const {
    const float x0 = x > o.x ? x : o.x;
    const float y0 = y > o.y ? y : o.y;
    const float x1 = x + w < o.x + o.w ? x + w : o.x + o.w;
    const float y1 = y + h < o.y + o.h ? y + h : o.y + o.h;
    return {x0, y0, x1 > x0 ? x1 - x0 : 0, y1 > y0 ? y1 - y0 : 0};
  }
  friend bool operator==(const Rect&, const Rect&) = default;
};

struct Color {
  uint8_t r = 255;
  uint8_t g = 255;
  uint8_t b = 255;
  uint8_t a = 255;
  friend bool operator==(Color, Color) = default;
  static constexpr Color Rgba(uint32_t rgba) {
    return {static_cast<uint8_t>(rgba >> 24), static_cast<uint8_t>(rgba >> 16),
            static_cast<uint8_t>(rgba >> 8), static_cast<uint8_t>(rgba)};
  }
};

// 2x3 affine map: p' = (a*x + c*y + tx, b*x + d*y + ty).
struct Affine {
  float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

  Vec2 Apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  Affine Then(const Affine& outer) const {
    return {outer.a * a + outer.c * b,
            outer.b * a + outer.d * b,
            outer.a * c + outer.c * d,
            outer.b * c + outer.d * d,
            outer.a * tx + outer.c * ty + outer.tx,
            outer.b * tx + outer.d * ty + outer.ty};
  }
  bool Invert(Affine& out) const {
    const float det = a * d - b * c;
    if (std::fabs(det) < 1e-12f) return false;
    const float inv = 1.0f / det;
    out.a = d * inv;
    out.b = -b * inv;
    out.c = -c * inv;
    out.d = a * inv;
    out.tx = -(out.a * tx + out.c * ty);
    out.ty = -(out.b * tx + out.d * ty);
    return true;
  }
  bool IsAxisAligned() const { return b == 0 && c == 0; }
  static Affine Translate(Vec2 t) { return {1, 0, 0, 1, t.x, t.y}; }
  // Rotation in degrees, clockwise on screen (y down), then scale, around pivot.
  static Affine RotateScaleAround(Vec2 pivot, float degrees, Vec2 scale);
};

}  // namespace ink
