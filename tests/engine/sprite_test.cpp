/*
 * Checks the ways a sprite can be made: from one colour, from PNG data on disk or in memory, and
 * from PNG bytes whose decoding waits until pixels are asked for. The PNGs that should load are
 * produced inside the tests, by rendering a scene or encoding an array, so the expected pixels are
 * known exactly. Failed loads are judged by a null sprite or empty pixels together with the number
 * of error lines logged.
 */
#include "engine/sprite.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "engine/log.h"
#include "engine/png_image.h"
#include "engine/render/headless.h"
#include "engine/scene.h"
#include "engine_test_util.h"
#include "support/test_paths.h"

namespace ink {
namespace {

using test::ErrorLines;

// Binary mode keeps the bytes unchanged; a file that cannot be opened gives an empty vector.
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
  // The anchors span the left half of the canvas and the zero size adds nothing to it, so the
  // image covers x 0 to 20 of 40.
  left.EditRect().anchorMin = {0, 0};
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
    ASSERT_TRUE(s);
    ASSERT_EQ(s->width, 40);
    ASSERT_EQ(s->height, 20);
    // Pixels are stored row by row: row 5, column 3 is index 5 * 40 + 3 = 203.
    EXPECT_EQ(s->pixels[5 * 40 + 3], 0xff8000ffu);   // left half: the image
    EXPECT_EQ(s->pixels[5 * 40 + 30], 0x000000ffu);  // right half: the canvas
  }
  // An id belongs to one load, not to the picture, so equal pixels still get different ids.
  EXPECT_NE(fromFile->id, fromMemory->id);
}

TEST(Sprite, BadImagesGiveNullAndOneErrorLine) {
  test::TempDir dir;
  const auto garbage = dir.path() / "garbage.png";
  // The temporary stream closes at the end of this statement, so the text is on disk before any
  // case loads it.
  std::ofstream(garbage) << "definitely not a png";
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
    // Made anew for each case, so one that logs twice cannot make up for one that logs nothing.
    ErrorLines errors;
    EXPECT_EQ(c.load(), nullptr) << c.name;
    EXPECT_EQ(errors.count(), 1) << c.name;
  }
}

// A picture left to decode on first need is decoded once, whoever asks first and however many
// ask at once; its size and page are known before, and a damaged one logs one error line.
TEST(Sprite, DeferredPicturesDecodeOnceForEveryone) {
  std::vector<uint32_t> picture(12 * 7);
  for (size_t i = 0; i < picture.size(); ++i) picture[i] = 0x10203040u + static_cast<uint32_t>(i);
  std::string png, why;
  ASSERT_TRUE(EncodePngRgba(picture.data(), 12, 7, {20, 9, 3, 1}, png, why)) << why;
  std::string damaged = png;
  const size_t idat = damaged.find("IDAT");
  // Starting 6 past the chunk name spares the name and the first two data bytes. The header before
  // it stays whole, so the size is still readable and only decoding fails.
  for (size_t i = idat + 6; i < idat + 14; ++i) damaged[i] = '\x7f';
  for (const bool broken : {false, true}) {
    SCOPED_TRACE(broken ? "damaged" : "whole");
    const std::string& bytes = broken ? damaged : png;
    ErrorLines errors;
    const Sprite s = LoadSpriteDeferred(
        std::make_shared<const std::vector<unsigned char>>(bytes.begin(), bytes.end()), "p");
    ASSERT_TRUE(s && s->pending);
    EXPECT_EQ(s->width, 12);
    EXPECT_EQ(s->drawnWidth(), 20);
    EXPECT_TRUE(s->Pixels(false).empty());  // nobody has asked yet
    // Sized before the threads start, because each holds a reference to its own element; growing
    // the vector would move them.
    std::vector<std::vector<uint32_t>> seen(4);
    std::vector<std::thread> threads;
    for (auto& out : seen)
      threads.emplace_back([&s, &out] {
        const auto px = s->Pixels();
        out.assign(px.begin(), px.end());
      });
    for (auto& t : threads) t.join();
    for (const auto& out : seen) EXPECT_EQ(out, broken ? std::vector<uint32_t>{} : picture);
    EXPECT_TRUE(s->pending->Finished());
    EXPECT_EQ(s->Pixels(false).size(), broken ? 0u : picture.size());
    // Four threads asked, yet a failed decode is reported once and not tried again.
    EXPECT_EQ(errors.count(), broken ? 1 : 0);
  }
  ErrorLines errors;  // a header that does not hold is refused at once, as an eager load is
  EXPECT_EQ(
      LoadSpriteDeferred(
          std::make_shared<const std::vector<unsigned char>>(png.begin(), png.begin() + 20), "cut"),
      nullptr);
  EXPECT_EQ(errors.count(), 1);
}

}  // namespace
}  // namespace ink
