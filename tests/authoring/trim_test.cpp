// Figure parts are packed without their transparent margins; drawn, they must give the very
// pixels the whole picture gave, wherever and however they are drawn.
#include <gtest/gtest.h>

#include <vector>

#include "authoring/bundle_packer.h"
#include "engine/png_image.h"
#include "engine/render/headless.h"
#include "engine/scene.h"
#include "engine/sprite.h"

namespace ink {
namespace {

std::span<const uint8_t> Bytes(const std::string& s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

// A 36 x 80 part with soft edges somewhere off centre, like a hair or an outfit.
std::string PartPng() {
  const int w = 36, h = 80;
  std::vector<uint32_t> p(static_cast<size_t>(w) * h, 0);
  for (int y = 21; y < 63; ++y)
    for (int x = 5; x < 24; ++x) {
      const uint32_t a = (x == 5 || y == 62) ? 0x60 : 0xff;
      p[static_cast<size_t>(y) * w + x] =
          (uint32_t(40 + 7 * x) << 24) | (uint32_t(200 - 2 * y) << 16) | (0x55u << 8) | a;
    }
  std::string png, why;
  EXPECT_TRUE(EncodePngRgba(p.data(), w, h, {}, png, why)) << why;
  return png;
}

// The sprite drawn into a box of `box` canvas units with the given scale, on a 90 x 120 canvas.
std::vector<uint32_t> Draw(const Sprite& sprite, Vec2 box, Vec2 scale, bool preserveAspect) {
  Scene scene(std::make_unique<VirtualFrameClock>(), {90, 120});
  Node& n = scene.root().AddChild("part");
  n.EditRect().anchorMin = n.EditRect().anchorMax = {0.5f, 0.5f};
  n.SetSize(box);
  n.EditRect().scale = scale;
  Image& img = n.AddImage();
  img.sprite = sprite;
  img.preserveAspect = preserveAspect;
  scene.Start();
  scene.Frame();
  HeadlessRenderer headless(90, 120);
  headless.Render(scene);
  const auto px = headless.pixels();
  return {px.begin(), px.end()};
}

TEST(TrimTransparentMargins, KeepsThePlacementAndThePixels) {
  const std::string whole = PartPng();
  std::string trimmed, why;
  ASSERT_TRUE(TrimTransparentMargins(whole, trimmed, why)) << why;
  PngInfo info;
  ASSERT_TRUE(ReadPngInfo(Bytes(trimmed), info, why));
  EXPECT_EQ(info.width, 19);
  EXPECT_EQ(info.height, 42);
  EXPECT_EQ(info.page.width, 36);
  EXPECT_EQ(info.page.height, 80);
  EXPECT_EQ(info.page.offsetX, 5);
  EXPECT_EQ(info.page.offsetY, 21);

  const Sprite a = LoadSpriteFromMemory(Bytes(whole), "whole");
  const Sprite b = LoadSpriteFromMemory(Bytes(trimmed), "trimmed");
  ASSERT_TRUE(a && b);
  EXPECT_LT(b->pixels.size() * 3, a->pixels.size());
  struct Case {
    const char* name;
    Vec2 box, scale;
    bool aspect;
  } cases[] = {
      {"as stored", {36, 80}, {1, 1}, false},
      {"scaled up, kept in proportion", {60, 100}, {1, 1}, true},
      {"scaled down", {27, 60}, {1, 1}, false},
      {"mirrored, as the stage shows others", {40, 88}, {-1, 1}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto expected = Draw(a, c.box, c.scale, c.aspect);
    EXPECT_EQ(Draw(b, c.box, c.scale, c.aspect), expected);
  }
}

TEST(TrimTransparentMargins, LeavesWholeAndPlacedPicturesAlone) {
  std::vector<uint32_t> full(6, 0x112233ffu);
  std::string whole, out, why;
  ASSERT_TRUE(EncodePngRgba(full.data(), 3, 2, {}, whole, why));
  ASSERT_TRUE(TrimTransparentMargins(whole, out, why));
  EXPECT_EQ(out, whole);
  // Trimming twice changes nothing; a picture with nothing in it keeps one clear pixel.
  std::string once, twice;
  ASSERT_TRUE(TrimTransparentMargins(PartPng(), once, why));
  ASSERT_TRUE(TrimTransparentMargins(once, twice, why));
  EXPECT_EQ(twice, once);
  std::vector<uint32_t> clear(12, 0);
  std::string empty;
  ASSERT_TRUE(EncodePngRgba(clear.data(), 4, 3, {}, empty, why));
  ASSERT_TRUE(TrimTransparentMargins(empty, out, why));
  const Sprite s = LoadSpriteFromMemory(Bytes(out), "clear");
  ASSERT_TRUE(s);
  EXPECT_EQ(s->pixels, std::vector<uint32_t>(1, 0));
  EXPECT_EQ(s->drawnWidth(), 4);
  EXPECT_EQ(s->drawnHeight(), 3);
  EXPECT_FALSE(TrimTransparentMargins("not a png", out, why));
}

}  // namespace
}  // namespace ink
