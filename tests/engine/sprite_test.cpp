/*
 * Checks how sprites are made and loaded. Solid sprites are compared pixel by pixel, a headless
 * frame is saved as PNG and read back through both the file and the memory loader, and unusable
 * input has to give a null sprite. Each failure is counted by an ErrorLines object created just
 * before the failing call, so one bad request must log one line.
 */
#include "engine/sprite.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "engine/log.h"
#include "engine/render/headless.h"
#include "engine/scene.h"
#include "engine_test_util.h"
#include "support/test_paths.h"

namespace ink {
namespace {

using test::ErrorLines;

std::vector<uint8_t> ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(Sprite, SolidSpritesAreRgbaWithTheirOwnIds) {
  const Sprite a = MakeSolidSprite(3, 2, 0x11223344, "a");
  const Sprite b = MakeSolidSprite(1, 1, 0xffffffff, "b");
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->width, 3);
  EXPECT_EQ(a->height, 2);
  EXPECT_EQ(a->pixels, std::vector<uint32_t>(6, 0x11223344));
  EXPECT_NE(a->id, 0u);
  EXPECT_NE(a->id, b->id);
  ErrorLines errors;
  EXPECT_EQ(MakeSolidSprite(0, 5, 0, "empty"), nullptr);
  EXPECT_EQ(errors.count(), 1);
}

// A rendered frame written as PNG decodes back to the same pixels, as RGBA.
TEST(Sprite, PngFramesRoundTrip) {
  Scene scene(std::make_unique<VirtualFrameClock>(), {40, 20});
  Node& left = scene.root().AddChild("left");
  left.EditRect().anchorMin = {0, 0};
  // With a zero size the node takes exactly its anchored area: half of 40 columns, so x 0 to 19,
  // over all 20 rows.
  left.EditRect().anchorMax = {0.5f, 1};
  left.SetSize({0, 0});
  left.AddImage().color = Color::Rgba(0xff8000ff);
  scene.Start();
  scene.Frame();
  HeadlessRenderer headless(40, 20);
  headless.Render(scene);
  test::TempDir dir;
  const auto file = dir.path() / "frame.png";
  ASSERT_TRUE(headless.SaveFramePng(file.string()));

  const Sprite fromFile = LoadSpriteFromFile(file.string());
  const std::vector<uint8_t> bytes = ReadBytes(file);
  const Sprite fromMemory = LoadSpriteFromMemory(bytes, "frame");
  for (const Sprite& s : {fromFile, fromMemory}) {
    // Null and size are asserted first because the lines below dereference the sprite and index
    // its pixels.
    ASSERT_TRUE(s);
    ASSERT_EQ(s->width, 40);
    ASSERT_EQ(s->height, 20);
    // Pixels are stored row by row: row 5, column 3 is index 203, and column 30 of that row is
    // index 230.
    EXPECT_EQ(s->pixels[5 * 40 + 3], 0xff8000ffu);   // left half: the image
    EXPECT_EQ(s->pixels[5 * 40 + 30], 0x000000ffu);  // right half: the canvas
  }
  EXPECT_NE(fromFile->id, fromMemory->id);
}

TEST(Sprite, BadImagesGiveNullAndOneErrorLine) {
  test::TempDir dir;
  const auto garbage = dir.path() / "garbage.png";
  std::ofstream(garbage) << "definitely not a png";
  // The full eight-byte PNG signature, then two of the four bytes of the first chunk's length, so
  // the data starts like a PNG but ends before any header.
  const std::vector<uint8_t> truncated = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0};
  struct Case {
    const char* name;
    std::function<Sprite()> load;
  } cases[] = {
      {"missing file", [&] { return LoadSpriteFromFile((dir.path() / "none.png").string()); }},
      {"garbage file", [&] { return LoadSpriteFromFile(garbage.string()); }},
      {"empty bytes", [] { return LoadSpriteFromMemory({}, "empty"); }},
      {"truncated png", [&] { return LoadSpriteFromMemory(truncated, "cut"); }},
  };
  for (const Case& c : cases) {
    ErrorLines errors;
    EXPECT_EQ(c.load(), nullptr) << c.name;
    EXPECT_EQ(errors.count(), 1) << c.name;
  }
}

}  // namespace
}  // namespace ink
