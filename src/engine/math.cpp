/*
 * Builds a map that scales, then rotates, keeping the pivot fixed: at scale 1, 90 degrees around
 * (10, 0) takes (20, 0) to (10, 10).
 */
#include "engine/math.h"

#include <numbers>

namespace ink {

Affine Affine::RotateScaleAround(Vec2 pivot, float degrees, Vec2 scale) {
  const float rad = degrees * std::numbers::pi_v<float> / 180.0f;
  const float cs = std::cos(rad);
  const float sn = std::sin(rad);
  Affine m{cs * scale.x, sn * scale.x, -sn * scale.y, cs * scale.y, 0, 0};
  // Translate so that pivot stays fixed.
  const Vec2 moved = m.Apply(pivot);
  m.tx = pivot.x - moved.x;
  m.ty = pivot.y - moved.y;
  return m;
}

}  // namespace ink
