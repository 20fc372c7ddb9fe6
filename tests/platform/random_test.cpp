/*
 * Checks the seeded generator purely through the numbers it returns: repeatability for equal
 * seeds, the half-open int range, the closed float range and the spread of points in a unit ball.
 * Each generator starts from a constant seed, so a run draws the same sequence every time and the
 * statistical thresholds give the same verdict on every run.
 */
#include "platform/random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

namespace {

TEST(Random, TheSameSeedGivesTheSameSequence) {
  ink::Random a(1234);
  ink::Random b(1234);
  ink::Random other(1235);
  int differences = 0;
  for (int i = 0; i < 100; ++i) {
    const int x = a.Range(0, 1000);
    EXPECT_EQ(x, b.Range(0, 1000));
    EXPECT_EQ(a.Range(-5.0f, 5.0f), b.Range(-5.0f, 5.0f));
    const ink::Vec3 p = a.InsideUnitSphere();
    const ink::Vec3 q = b.InsideUnitSphere();
    EXPECT_EQ(p.x, q.x);
    EXPECT_EQ(p.z, q.z);
    // other draws one number per pass while a draws several, so a match is mere chance, about 1 in
    // 1000. More than 50 differences in 100 leaves wide slack.
    differences += x != other.Range(0, 1000);
  }
  EXPECT_GT(differences, 50);

  a.Seed(99);
  const int first = a.Range(0, 1 << 30);
  a.Seed(99);
  EXPECT_EQ(a.Range(0, 1 << 30), first);
}

TEST(Random, IntRangeExcludesMaxAndCoversEveryValue) {
  struct Case {
    int min, max;
    std::set<int> expected;
  };
  // Equal bounds such as 5..5 still return min, although the half-open range is empty.
  const Case cases[] = {
      {0, 1, {0}},       {5, 5, {5}}, {0, 3, {0, 1, 2}}, {-2, 2, {-2, -1, 0, 1}},
      {3, 0, {1, 2, 3}},  // reversed: min stays included, max excluded
  };
  ink::Random random(7);
  for (const Case& c : cases) {
    std::set<int> seen;
    // With at most four possible values, 400 draws leave practically no chance of missing one.
    for (int i = 0; i < 400; ++i) seen.insert(random.Range(c.min, c.max));
    EXPECT_EQ(seen, c.expected) << c.min << ".." << c.max;
  }
  const int lo = std::numeric_limits<int>::min();
  const int hi = std::numeric_limits<int>::max();
  // The span from lo to hi is 2^32 - 1, which does not fit in an int, so this catches range
  // arithmetic that overflows.
  for (int i = 0; i < 1000; ++i) EXPECT_NE(random.Range(lo, hi), hi);
}

TEST(Random, FloatRangeStaysInsideItsBounds) {
  struct Case {
    float min, max;
  };
  const Case cases[] = {{0.8f, 1.4f}, {-1.0f, 1.0f}, {2.0f, 2.0f}, {4.0f, -4.0f}, {0.0f, 0.2f}};
  ink::Random random(11);
  for (const Case& c : cases) {
    const float lo = std::fmin(c.min, c.max);
    const float hi = std::fmax(c.min, c.max);
    // Starting at opposite ends makes the first draw set both extremes.
    float seenLo = hi;
    float seenHi = lo;
    for (int i = 0; i < 2000; ++i) {
      const float v = random.Range(c.min, c.max);
      ASSERT_GE(v, lo);
      ASSERT_LE(v, hi);
      seenLo = std::fmin(seenLo, v);
      seenHi = std::fmax(seenHi, v);
    }
    // Spread over the whole range, not stuck at one end.
    EXPECT_LE(seenLo, lo + (hi - lo) * 0.01f);
    EXPECT_GE(seenHi, hi - (hi - lo) * 0.01f);
  }
}

TEST(Random, PointsInsideTheUnitSphereFillIt) {
  ink::Random random(3);
  std::set<int> octants;
  int nearSurface = 0;
  for (int i = 0; i < 2000; ++i) {
    const ink::Vec3 p = random.InsideUnitSphere();
    const float length = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
    ASSERT_LE(length, 1.0f);
    nearSurface += length > 0.9f;
    // The three signs act as bits, giving an index from 0 to 7.
    octants.insert((p.x > 0) + 2 * (p.y > 0) + 4 * (p.z > 0));
  }
  EXPECT_EQ(octants.size(), 8u);
  // A uniform ball has 27% of its volume beyond radius 0.9.
  EXPECT_GT(nearSurface, 300);
}

}  // namespace
