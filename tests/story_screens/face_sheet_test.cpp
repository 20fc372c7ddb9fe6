// Faces that act: every emotion changes the face a player sees, and holds while the face goes on
// blinking. The books' casts are drawn emotion by emotion into contact sheets for the docs.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "content/bundle_instances.h"
#include "engine/png_image.h"
#include "engine/render/headless.h"
#include "platform/content_bundle.h"
#include "story/story_records.h"
#include "story_screens/reading_rig.h"
#include "ui/skeletal_face_player.h"

namespace ink::test {
namespace {

constexpr CharacterEmotion kEmotions[] = {CharacterEmotion::neutral, CharacterEmotion::happy,
                                          CharacterEmotion::angry,   CharacterEmotion::surprised,
                                          CharacterEmotion::sad,     CharacterEmotion::flirty,
                                          CharacterEmotion::shy};

struct Crop {
  int w = 0, h = 0;
  std::vector<uint32_t> px;  // 0xAARRGGBB
};

// The face's box in the frame, one canvas unit a pixel.
Crop CropFace(ReadingRig& rig, HeadlessRenderer& out) {
  out.Render(rig.game.scene());
  Crop c;
  const SkeletalFacePlayer* face = rig.stage->activeFaces()->activeFace;
  if (!face) return c;
  Rect b = face->node().WorldBounds();
  // A little of the head around the features.
  b = {b.x - b.w * 0.35f, b.y - b.h * 0.45f, b.w * 1.7f, b.h * 1.6f};
  const int x0 = std::clamp(static_cast<int>(b.x), 0, out.width());
  const int y0 = std::clamp(static_cast<int>(b.y), 0, out.height());
  c.w = std::clamp(static_cast<int>(b.w), 0, out.width() - x0);
  c.h = std::clamp(static_cast<int>(b.h), 0, out.height() - y0);
  const auto all = out.pixels();
  for (int y = 0; y < c.h; ++y)
    for (int x = 0; x < c.w; ++x)
      c.px.push_back(all[static_cast<size_t>(y0 + y) * static_cast<size_t>(out.width()) +
                         static_cast<size_t>(x0 + x)]);
  return c;
}

double Differs(const Crop& a, const Crop& b) {
  if (a.px.size() != b.px.size() || a.px.empty()) return 1;
  size_t n = 0;
  for (size_t i = 0; i < a.px.size(); ++i) n += a.px[i] != b.px[i];
  return static_cast<double>(n) / static_cast<double>(a.px.size());
}

void PutOnStage(ReadingRig& rig, const CharacterJSON& who) {
  rig.Show(Screens::Background);
  rig.Show(Screens::Character);
  rig.background->background->sprite = rig.reader->GetSprite(60002);
  rig.stage->SetElement(who, false);
  rig.game.RunFor(1.0);
}

struct Row {
  std::string name;
  std::vector<Crop> faces = {};  // one per emotion
};

// Rows of faces side by side on paper, written as PNG.
void WriteSheet(const std::vector<Row>& rows, const std::filesystem::path& file) {
  int cw = 0, ch = 0;
  for (const Row& r : rows)
    for (const Crop& c : r.faces) cw = std::max(cw, c.w), ch = std::max(ch, c.h);
  size_t most = 0;
  for (const Row& r : rows) most = std::max(most, r.faces.size());
  const int cols = static_cast<int>(most);
  const int pad = 8;
  const int w = cols * (cw + pad) + pad, h = static_cast<int>(rows.size()) * (ch + pad) + pad;
  std::vector<uint32_t> sheet(static_cast<size_t>(w) * static_cast<size_t>(h), 0xEFE6D2FFu);
  for (size_t r = 0; r < rows.size(); ++r) {
    for (size_t k = 0; k < rows[r].faces.size(); ++k) {
      const Crop& c = rows[r].faces[k];
      const int ox = pad + static_cast<int>(k) * (cw + pad);
      const int oy = pad + static_cast<int>(r) * (ch + pad);
      for (int y = 0; y < c.h; ++y) {
        for (int x = 0; x < c.w; ++x) {
          const uint32_t p =
              c.px[static_cast<size_t>(y) * static_cast<size_t>(c.w) + static_cast<size_t>(x)];
          sheet[static_cast<size_t>(oy + y) * static_cast<size_t>(w) +
                static_cast<size_t>(ox + x)] = (p << 8) | 0xFFu;  // ARGB to RGBA, opaque
        }
      }
    }
  }
  std::string png, error;
  ASSERT_TRUE(EncodePngRgba(sheet.data(), w, h, {}, png, error)) << error;
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << png;
}

TEST(FaceSheet, EveryEmotionChangesTheFaceAndHoldsThroughItsBlinks) {
  ReadingRig rig(false);
  rig.ui().HideScreen(Screens::Loading, 0);
  rig.game.RunFrames(2);
  PutOnStage(rig, Maya());
  const Vec2 canvas = rig.game.scene().canvasSize();
  HeadlessRenderer out(static_cast<int>(canvas.x), static_cast<int>(canvas.y));
  ASSERT_TRUE(out.ok());
  FacesAnimationManager* faces = rig.stage->activeFaces();
  ASSERT_NE(faces, nullptr);
  Row shown{"shown"}, held{"held"};
  for (CharacterEmotion e : kEmotions) {
    rig.conv->RestartIdleCounter();  // a reader taps on; the idle card stays away
    faces->PlayAnimation(0.2f, e, 0);
    rig.game.RunFor(1.6);
    shown.faces.push_back(CropFace(rig, out));
    // Long enough for two or three blinks and a glance.
    rig.game.RunFor(9.0);
    held.faces.push_back(CropFace(rig, out));
  }
  ASSERT_FALSE(shown.faces[0].px.empty());
  for (size_t k = 1; k < std::size(kEmotions); ++k) {
    SCOPED_TRACE(static_cast<int>(kEmotions[k]));
    EXPECT_GT(Differs(shown.faces[k], shown.faces[0]), 0.01) << "looks like the resting face";
    for (size_t j = 1; j < k; ++j)
      EXPECT_GT(Differs(shown.faces[k], shown.faces[j]), 0.005) << "looks like emotion " << j;
    // A flirty wink is a moment; the others stay on the face.
    if (kEmotions[k] != CharacterEmotion::flirty) {
      EXPECT_GT(Differs(held.faces[k], held.faces[0]), 0.01) << "gone after its blinks";
    }
  }
  WriteSheet({shown, held}, std::filesystem::path(INKVALE_BINARY_DIR) / "screens" / "faces.png");
}

std::shared_ptr<EpisodeInfo> BookEpisode(const char* book) {
  const std::filesystem::path bundle = std::filesystem::path(INKVALE_BINARY_DIR) / "content" /
                                       "TESTING" / "android" / (std::string(book) + "1");
  std::string error;
  auto b = ContentBundle::OpenFile(bundle, &error);
  EXPECT_TRUE(b) << error;
  if (!b) return nullptr;
  std::string json;
  auto info = std::make_shared<EpisodeInfo>();
  if (!b->LoadAsset(b->Manifest().asset, json, &error) ||
      !BuildEpisodeInfo(*b, json, {}, *info, error) || !ParseEpisodeInfo(*info, &error)) {
    ADD_FAILURE() << error;
    return nullptr;
  }
  return info;
}

void ReadBook(ReadingRig& rig, const char* book, std::shared_ptr<EpisodeInfo> info) {
  rig.reader->episode = info;
  rig.reader->CurrentStoryId = book == std::string("vlm") ? "Velmora" : "Zenquil";
  rig.reader->characterList = info->characterList.characters;
  rig.ui().HideScreen(Screens::Loading, 0);
  rig.game.RunFrames(2);
}

// The main characters: those with a face (the cat and the voices have none).
std::vector<CharacterJSON> MainCast(const EpisodeInfo& info) {
  std::vector<CharacterJSON> out;
  for (const CharacterJSON& c : info.characterList.characters)
    if (c.face > 0 && info.sprites.count(c.face)) out.push_back(c);
  return out;
}

// A book's first episode on the reading screens, drawn at `scale` of the canvas.
struct BookStage {
  BookStage(const char* book, std::shared_ptr<EpisodeInfo> info, float scale)
      : out(static_cast<int>(rig.game.scene().canvasSize().x * scale),
            static_cast<int>(rig.game.scene().canvasSize().y * scale)) {
    ReadBook(rig, book, info);
  }
  ReadingRig rig{false};  // before the renderer, which takes its size
  HeadlessRenderer out;
};

// Every main character has a silhouette of their own: in black against the empty stage, no two
// are nearly the same shape (build, height and hair together).
TEST(FaceSheet, NoTwoOfTheCastShareASilhouette) {
  for (const char* book : {"vlm", "zql"}) {
    SCOPED_TRACE(book);
    auto info = BookEpisode(book);
    ASSERT_TRUE(info);
    BookStage stage(book, info, 0.5f);
    ReadingRig& rig = stage.rig;
    HeadlessRenderer& out = stage.out;
    ASSERT_TRUE(out.ok());
    rig.Show(Screens::Character);
    rig.stage->HideCharacterImmediately();
    rig.game.RunFor(0.5);
    out.Render(rig.game.scene());
    const std::vector<uint32_t> empty(out.pixels().begin(), out.pixels().end());
    std::vector<std::vector<bool>> masks;
    std::vector<std::string> names;
    for (const CharacterJSON& c : MainCast(*info)) {
      rig.stage->SetElement(c, false);
      rig.game.RunFor(1.0);
      out.Render(rig.game.scene());
      std::vector<bool> m(empty.size());
      for (size_t i = 0; i < empty.size(); ++i) m[i] = out.pixels()[i] != empty[i];
      masks.push_back(std::move(m));
      names.push_back(c.name);
      rig.stage->HideCharacterImmediately();
      rig.game.RunFor(0.3);
    }
    ASSERT_GE(masks.size(), 3u);
    for (size_t a = 0; a < masks.size(); ++a) {
      for (size_t b = a + 1; b < masks.size(); ++b) {
        size_t both = 0, either = 0;
        for (size_t i = 0; i < masks[a].size(); ++i) {
          both += masks[a][i] && masks[b][i];
          either += masks[a][i] || masks[b][i];
        }
        const double same = either ? static_cast<double>(both) / static_cast<double>(either) : 1;
        EXPECT_LT(same, 0.93) << names[a] << " and " << names[b] << " share a silhouette";
      }
    }
    // The sheet: each silhouette in ink on paper, side by side.
    const int w = out.width(), h = out.height();
    std::vector<Crop> shapes;
    for (const auto& m : masks) {
      Crop c{w / 2, h / 2, {}};
      for (int y = 0; y < h; y += 2)
        for (int x = 0; x < w; x += 2)
          c.px.push_back(m[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)]
                             ? 0xFF1D1B33u
                             : 0xFFEFE6D2u);
      shapes.push_back(std::move(c));
    }
    WriteSheet({Row{"silhouettes", shapes}}, std::filesystem::path(INKVALE_BINARY_DIR) / "screens" /
                                                 (std::string("silhouettes-") + book + ".png"));
  }
}

// The books' cast, each main character in every emotion, from the bundles the build packs.
// The docs' sheets are these at half size.
TEST(FaceSheet, TheBooksCastInEveryEmotion) {
  for (const char* book : {"vlm", "zql"}) {
    SCOPED_TRACE(book);
    auto info = BookEpisode(book);
    ASSERT_TRUE(info);
    BookStage stage(book, info, 1.0f);
    ReadingRig& rig = stage.rig;
    HeadlessRenderer& out = stage.out;
    ASSERT_TRUE(out.ok());
    std::vector<Row> rows;
    for (const CharacterJSON& c : MainCast(*info)) {
      PutOnStage(rig, c);
      Row row{c.name};
      for (CharacterEmotion e : kEmotions) {
        rig.conv->RestartIdleCounter();
        rig.stage->activeFaces()->PlayAnimation(0.2f, e, 0);
        rig.game.RunFor(1.6);
        row.faces.push_back(CropFace(rig, out));
      }
      EXPECT_FALSE(row.faces.front().px.empty()) << c.name << " has no face on stage";
      rows.push_back(std::move(row));
    }
    EXPECT_GE(rows.size(), 3u);
    const std::string name = std::string("cast-") + book + ".png";
    WriteSheet(rows, std::filesystem::path(INKVALE_BINARY_DIR) / "screens" / name);
  }
}

}  // namespace
}  // namespace ink::test
