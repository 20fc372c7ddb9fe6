#pragma once
// A seedable random source. The same seed gives the same sequence on every machine (the
// engine and the distributions are our own arithmetic, not the library's unspecified ones), so
// a seeded autoplay run can be replayed.

#include <cstdint>

#include "engine/math.h"

namespace ink {

class Random {
 public:
  // Seeded from the operating system.
  Random();
  explicit Random(uint64_t seed) { Seed(seed); }

  void Seed(uint64_t seed);

  // Uniform in [min, max], both ends included; the order of the bounds does not matter.
  float Range(float min, float max);
  // Uniform in [min, max): max is excluded, so Range(0, 3) gives 0, 1 or 2. Range(n, n) gives
  // n; with max < min the result lies in (max, min], min still included.
  int Range(int min, int max);
  // Uniform in [0, 1], both ends included.
  float Value();
  // Uniform inside the ball of radius 1 (length <= 1).
  Vec3 InsideUnitSphere();

  uint64_t NextBits();

 private:
  // Uniform in [0, bound) for bound > 0, without modulo bias.
  uint64_t Below(uint64_t bound);

  uint64_t state_[4] = {};
};

}  // namespace ink
