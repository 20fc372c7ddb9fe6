/*
 * Produces random numbers from four 64-bit state words. Seed fills the words, NextBits advances
 * them, and the other draws are built on NextBits: Below turns its bits into an unbiased integer
 * for the int Range, Value into a float for the float Range. Changing how many draws a method
 * takes changes everything that follows it for a given seed.
 */
#include "platform/random.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace ink {
namespace {

// Advances x through the reference, so the four calls in Seed give four different words from one
// seed.
uint64_t SplitMix(uint64_t& x) {
  uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

uint64_t Rotl(uint64_t x, int k) {
  return (x << k) | (x >> (64 - k));
}

}  // namespace

Random::Random() {
  std::random_device device;
  Seed((uint64_t{device()} << 32) ^ device());
}

void Random::Seed(uint64_t seed) {
  // xoshiro256** seeded through splitmix64, so no seed gives the all-zero state.
  for (uint64_t& word : state_) word = SplitMix(seed);
}

uint64_t Random::NextBits() {
  const uint64_t result = Rotl(state_[1] * 5, 7) * 9;
  const uint64_t t = state_[1] << 17;
  // The order matters: the later lines use words that the earlier ones have already changed, and t
  // holds state_[1] from before the update.
  state_[2] ^= state_[0];
  state_[3] ^= state_[1];
  state_[1] ^= state_[2];
  state_[0] ^= state_[3];
  state_[2] ^= t;
  state_[3] = Rotl(state_[3], 45);
  return result;
}

uint64_t Random::Below(uint64_t bound) {
  // Lemire's multiply-and-reject.
  __uint128_t product = static_cast<__uint128_t>(NextBits()) * bound;
  uint64_t low = static_cast<uint64_t>(product);
  if (low < bound) {
    // Unsigned negation makes this 2^64 mod bound, the number of low values to reject. For bound 3
    // it is 1, so only low == 0 draws again.
    const uint64_t threshold = -bound % bound;
    while (low < threshold) {
      product = static_cast<__uint128_t>(NextBits()) * bound;
      low = static_cast<uint64_t>(product);
    }
  }
  return static_cast<uint64_t>(product >> 64);
}

float Random::Value() {
  // 24 bits over 2^24 - 1 steps reach both 0 and 1 exactly.
  return static_cast<float>(static_cast<double>(NextBits() >> 40) / double((1 << 24) - 1));
}

float Random::Range(float min, float max) {
  if (!std::isfinite(min) || !std::isfinite(max)) return min;
  // In double, hi - lo cannot overflow even for the widest finite float bounds.
  const double lo = std::min(min, max);
  const double hi = std::max(min, max);
  const double v = lo + (hi - lo) * Value();
  return std::clamp(static_cast<float>(v), static_cast<float>(lo), static_cast<float>(hi));
}

int Random::Range(int min, int max) {
  if (min == max) return min;
  if (min < max) {
    // Widened first because the span may not fit an int: from the lowest to the highest 32-bit int
    // it is 4294967295.
    const uint64_t span = static_cast<uint64_t>(int64_t{max} - min);
    return static_cast<int>(int64_t{min} + static_cast<int64_t>(Below(span)));
  }
  // (max, min]: count down from min.
  const uint64_t span = static_cast<uint64_t>(int64_t{min} - max);
  // Range(3, 0) has span 3, Below gives 0 to 2, and the result is 3, 2 or 1.
  return static_cast<int>(int64_t{min} - static_cast<int64_t>(Below(span)));
}

Vec3 Random::InsideUnitSphere() {
  // Points of the cube outside the ball are drawn again, which keeps the density even. The ball
  // fills about 52% of the cube, so two rounds are typical and the number of draws varies.
  for (;;) {
    const float x = Range(-1.0f, 1.0f);
    const float y = Range(-1.0f, 1.0f);
    const float z = Range(-1.0f, 1.0f);
    if (x * x + y * y + z * z <= 1.0f) return {x, y, z};
  }
}

}  // namespace ink
