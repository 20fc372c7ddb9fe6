#include "story/picture_cache.h"

#include <gtest/gtest.h>

#include <vector>

namespace ink {
namespace {

// A picture of `pixels` pixels (4 bytes each).
Sprite Picture(size_t pixels) {
  auto s = std::make_shared<SpriteData>();
  s->width = static_cast<int>(pixels);
  s->height = 1;
  s->pixels.assign(pixels, 0xffffffffu);
  return s;
}

// Budget 400 bytes; pictures of 40 bytes (10 pixels) unless said.
struct Rig {
  PictureCache cache{400};
  int decodes = 0;
  size_t aliveAtDecode = 0;
  Sprite Get(int id, size_t pixels = 10) {
    return cache.Get(id, pixels * 4, [&] {
      ++decodes;
      aliveAtDecode = cache.AliveBytes();
      return Picture(pixels);
    });
  }
};

TEST(PictureCache, RecentPicturesComeBackWithoutDecodingWithinTheBudget) {
  Rig r;
  for (int id = 1; id <= 10; ++id) r.Get(id);  // 400 bytes: all kept
  EXPECT_EQ(r.cache.KeptBytes(), 400u);
  r.Get(1);  // now the newest
  EXPECT_EQ(r.decodes, 10);
  r.Get(11);  // room is made before it is decoded: the oldest (2) goes, not 1
  EXPECT_LE(r.aliveAtDecode + 40, 400u);
  EXPECT_EQ(r.cache.AliveBytes(), 400u);
  r.Get(1);
  EXPECT_EQ(r.decodes, 11);
  r.Get(2);
  EXPECT_EQ(r.decodes, 12);
}

TEST(PictureCache, ShownPicturesStayAndTheRestMakeRoomForThem) {
  Rig r;
  std::vector<Sprite> shown;
  for (int id = 1; id <= 5; ++id) r.Get(id);  // 200 bytes kept, not shown
  for (int id = 6; id <= 15; ++id) shown.push_back(r.Get(id));
  // What is shown may go over the budget; what was only kept went first.
  EXPECT_EQ(r.cache.AliveBytes(), 400u);
  EXPECT_EQ(r.cache.KeptBytes(), 0u);
  for (int id = 6; id <= 15; ++id) EXPECT_EQ(r.Get(id), shown[static_cast<size_t>(id - 6)]);
  shown.push_back(r.Get(16));
  EXPECT_EQ(r.cache.AliveBytes(), 440u);
  EXPECT_EQ(r.decodes, 16);
  // A picture let go while another holds it is the same picture when asked for again.
  const Sprite held = shown.front();
  shown.clear();
  EXPECT_EQ(r.Get(6), held);
  EXPECT_EQ(r.decodes, 16);
}

TEST(PictureCache, BigPicturesAreKeptOnlyWhileShownAndBadOnesDecodeOnce) {
  Rig r;
  {
    const Sprite background = r.Get(1, 25);  // 100 bytes: a quarter of the budget
    EXPECT_EQ(r.cache.AliveBytes(), 100u);
  }
  EXPECT_EQ(r.cache.AliveBytes(), 0u);
  int tries = 0;
  for (int k = 0; k < 3; ++k)
    EXPECT_EQ(r.cache.Get(7, 40,
                          [&] {
                            ++tries;
                            return Sprite();
                          }),
              nullptr);
  EXPECT_EQ(tries, 1);
  r.cache.Clear();
  r.cache.Get(7, 40, [&] {
    ++tries;
    return Picture(10);
  });
  EXPECT_EQ(tries, 2);
}

}  // namespace
}  // namespace ink
