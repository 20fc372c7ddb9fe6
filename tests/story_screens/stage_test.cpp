// The character stage and the background stage: deferral, mirroring, slides, zooms, faces,
// centred pictures and pans.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "engine/png_image.h"
#include "story_screens/reading_rig.h"
#include "ui/custom_animation.h"
#include "ui/face_rig.h"
#include "ui/skeletal_face_player.h"

namespace ink::test {
namespace {

TEST(CharacterStage, SlideInMirrorsEveryoneButThePlayerAndEndsOnTheLeftPosition) {
  ReadingRig rig;
  rig.Show(Screens::Character);
  UIStoryCharacter& s = *rig.stage;
  s.positionLeft = 0.5f;
  s.SetElement(Maya(), true);
  EXPECT_FALSE(s.isCharacterAnimationDone);
  EXPECT_EQ(s.activeAnim()->node().rect().scale.x, -1);
  rig.game.RunFor(0.6);
  EXPECT_TRUE(s.isCharacterAnimationDone);
  EXPECT_GE(s.pivotX(), 0.5f);
  EXPECT_LT(s.pivotX(), 0.5f + 1.0f / 60 + 1e-4f);  // the last frame value not below it
  // Layers come from the record through the episode's pictures.
  EXPECT_EQ(s.phoneLayers.bodyImage->sprite, rig.reader->GetSprite(45012));
  EXPECT_EQ(s.phoneLayers.frontThird->sprite, rig.reader->GetSprite(0));

  s.SetElement(Alex(), false);
  EXPECT_EQ(s.activeAnim()->node().rect().scale.x, 1);
}

// The figure takes a little of the scene's light: warm by the lamps, cool under the night, and
// a taller or stockier character stands so on the same feet.
TEST(CharacterStage, FiguresTakeTheScenesLightAndTheirOwnProportions) {
  ReadingRig rig;
  rig.Show(Screens::Background);
  rig.Show(Screens::Character);
  UIStoryCharacter& s = *rig.stage;
  CharacterJSON tall = Maya();
  tall.height = 110;
  tall.build = 90;
  s.SetElement(tall, false);
  rig.game.RunFor(0.6);
  const Vec2 scale = s.activeAnim()->node().rect().scale;
  EXPECT_FLOAT_EQ(scale.y, 1.1f);
  EXPECT_FLOAT_EQ(scale.x, 1.1f * 0.9f);
  s.SetElement(Maya(), true);  // back to the paper doll, mirrored
  rig.game.RunFor(0.6);
  EXPECT_FLOAT_EQ(s.activeAnim()->node().rect().scale.x, -1);

  const Image& body = *s.phoneLayers.bodyImage;
  const Image& empty = *s.phoneLayers.frontThird;  // Maya wears nothing there
  EXPECT_EQ(body.color, (Color{255, 255, 255, 255}));
  s.SetSceneLight(MakeSolidSprite(8, 8, 0xF2B84BFFu, "lamplight"));
  EXPECT_GT(body.color.r, body.color.b + 20) << "warm";
  EXPECT_EQ(body.color.a, 255);
  EXPECT_EQ(empty.color.a, 0) << "an empty layer stays unseen";
  s.SetSceneLight(MakeSolidSprite(8, 8, 0x2B2D52FFu, "night"));
  EXPECT_GT(body.color.b, body.color.r + 20) << "cool";
  EXPECT_GE(std::min({body.color.r, body.color.g, body.color.b}), 200) << "a tint, not a shade";
  // A new figure comes on in the same light.
  s.SetElement(Alex(), false);
  rig.game.RunFor(0.6);
  EXPECT_EQ(s.phoneLayers.bodyImage->color.b, s.sceneLight().b);
  EXPECT_EQ(s.phoneLayers.bodyImage->color.a, 255);
}

// A background still decoding elsewhere when it comes in lights the stage once it is decoded
// (the tap that brought it does not wait); a later background's light is not undone by it.
TEST(CharacterStage, ABackgroundDecodingElsewhereLightsTheStageWhenDecoded) {
  ReadingRig rig;
  rig.Show(Screens::Background);
  rig.Show(Screens::Character);
  UIStoryCharacter& s = *rig.stage;
  s.SetElement(Maya(), false);
  rig.game.RunFor(0.6);
  auto png = [](uint32_t rgba) {
    const std::vector<uint32_t> pixels(size_t{900} * 900, rgba);
    std::string bytes, why;
    EXPECT_TRUE(EncodePngRgba(pixels.data(), 900, 900, {}, bytes, why)) << why;
    return std::make_shared<const std::vector<unsigned char>>(bytes.begin(), bytes.end());
  };
  const Sprite warm = LoadSpriteDeferred(png(0xF2B84BFFu), "lamplight");
  const Sprite cool = LoadSpriteDeferred(png(0x2B2D52FFu), "night");
  ASSERT_TRUE(warm && cool);
  std::thread decoder([&] { warm->Pixels(); });
  while (!warm->pending->Started()) std::this_thread::yield();
  s.SetSceneLight(warm);
  decoder.join();
  rig.game.RunFor(0.1);
  const Image& body = *s.phoneLayers.bodyImage;
  EXPECT_GT(body.color.r, body.color.b + 20) << "warm";

  std::thread again([&] { cool->Pixels(); });
  while (!cool->pending->Started()) std::this_thread::yield();
  s.SetSceneLight(cool);
  s.SetSceneLight(MakeSolidSprite(8, 8, 0xF2B84BFFu, "lamplight again"));
  again.join();
  rig.game.RunFor(0.1);
  EXPECT_GT(body.color.r, body.color.b + 20) << "the newest background's light";
}

TEST(CharacterStage, BusyStageKeepsOnlyTheNewestFigure) {
  ReadingRig rig;
  rig.Show(Screens::Character);
  UIStoryCharacter& s = *rig.stage;
  s.SetElement(Alex(), false);  // slides
  s.SetElement(Maya(), true);
  CharacterJSON third = Maya();
  third.key = "Third";
  third.outfit = 55003;
  s.SetElement(third, true);
  EXPECT_TRUE(s.hasElementToSet);
  EXPECT_EQ(s.toSetCharacter.key, "Third");
  EXPECT_EQ(s.phoneLayers.outfitImage->sprite, rig.reader->GetSprite(55003));  // Alex still
  rig.game.RunFor(0.7);
  EXPECT_FALSE(s.hasElementToSet);
  EXPECT_EQ(s.phoneLayers.bodyImage->sprite, rig.reader->GetSprite(45012));

  // Hiding leaves the stage busy: the next figure waits until someone releases it.
  rig.game.RunFor(1.0);
  s.ShowCharacter(false);
  EXPECT_EQ(s.pivotX(), 1.0f);
  s.SetElement(Alex(), false);
  rig.game.RunFor(1.0);
  EXPECT_TRUE(s.hasElementToSet);
  s.isCharacterAnimationDone = true;  // what the reader does before a new speaker
  s.SetElement(Alex(), false);
  EXPECT_EQ(s.phoneLayers.bodyImage->sprite, rig.reader->GetSprite(45011));
}

TEST(CharacterStage, MiddleSlideEndsExactlyOnTheMiddle) {
  ReadingRig rig;
  rig.Show(Screens::Character);
  UIStoryCharacter& s = *rig.stage;
  s.positionMiddle = 0.503f;
  s.HideCharacterImmediately();
  s.AnimateCharacter(0.5f);
  rig.game.RunFor(1.0);
  EXPECT_TRUE(s.isCharacterAnimationDone);
  EXPECT_EQ(s.pivotX(), 0.503f);
  // From the left side it climbs to the middle the same way.
  s.activeContainer()->EditRect().pivot.x = 0.2f;
  s.AnimateCharacter(0.5f);
  rig.game.RunFor(1.0);
  EXPECT_EQ(s.pivotX(), 0.503f);
}

TEST(CharacterStage, ComingOutOnTheOtherSideSetsTheFigureAnimation) {
  struct Case {
    float target;
    float expected;
  };
  for (const Case c : {Case{0, 1}, Case{1, 0}, Case{0.5f, 0.25f}}) {
    SCOPED_TRACE(c.target);
    ReadingRig rig;
    rig.Show(Screens::Character);
    UIStoryCharacter& s = *rig.stage;
    s.activeAnim()->SetValue(0.25f);
    s.ComeOutOnOtherSide(c.target);
    rig.game.RunFor(1.2);
    EXPECT_TRUE(s.isCharacterAnimationDone);
    EXPECT_FLOAT_EQ(s.activeAnim()->animationProgressValue, c.expected);
  }
}

TEST(CharacterStage, ZoomsStopAtTheLastValueInsideTheirBound) {
  ReadingRig rig;
  rig.Show(Screens::Character);
  UIStoryCharacter& s = *rig.stage;
  Camera& cam = *s.mainCamera->camera();
  cam.orthographicSize = 5;
  s.StartZoomInHairSelection();  // from 5 the hair zoom does nothing
  rig.game.RunFrames(3);
  EXPECT_FLOAT_EQ(cam.orthographicSize, 5);
  s.StartZoomInBodySelection();
  rig.game.RunFor(2.0);
  EXPECT_GE(cam.orthographicSize, 2.5f);
  EXPECT_LT(cam.orthographicSize, 2.5f + 2.0f / 60 + 1e-4f);
  s.StartZoomInHairSelection();
  rig.game.RunFor(1.0);
  EXPECT_LE(cam.orthographicSize, 3.5f);
  EXPECT_GT(cam.orthographicSize, 3.5f - 2.0f / 60 - 1e-4f);
  s.StartZoomOutToOutfit();
  rig.game.RunFor(1.0);
  EXPECT_LE(cam.orthographicSize, 5.0f);
  EXPECT_GT(cam.orthographicSize, 5.0f - 4.0f / 60 - 1e-4f);
}

TEST(CharacterStage, FaceComesOnAtTheEndOfTheFrameAndUnknownIdsAreLogged) {
  ReadingRig rig;
  rig.Show(Screens::Character);
  UIStoryCharacter& s = *rig.stage;
  s.SetElement(Alex(), false);
  rig.game.RunFrames(1);
  FacesAnimationManager& faces = *s.activeFaces();
  ASSERT_NE(faces.activeFace, nullptr);
  EXPECT_TRUE(faces.activeFace->node().activeSelf());
  EXPECT_EQ(faces.activeFace->node().name(), "Face35011");
  LogLines log;
  faces.SetFaceActive(99999);
  EXPECT_EQ(faces.activeFace, nullptr);
  EXPECT_TRUE(log.Has("WRONG FACE ID (99999)??"));
}

// Faces are the book's: each is made from the episode's picture of its id, so two books that
// use one id show each its own; a face the book's characters wear but whose picture is missing
// gets the default face with a warning; an id nobody wears gets none.
TEST(CharacterStage, FacesComeFromTheEpisodesPictures) {
  const std::filesystem::path work = std::filesystem::path(INKVALE_BINARY_DIR) / "content-work";
  struct Case {
    const char* book;
    int face;
    Color iris, lips;  // as the book's art draws them
  };
  const Case cases[] = {
      {"velmora", 35011, {63, 122, 110, 255}, {184, 71, 95, 255}},
      {"zenquil", 35011, {47, 111, 115, 255}, {29, 27, 51, 255}},
      {"velmora", 35021, {74, 106, 154, 255}, {160, 80, 90, 255}},
  };
  ReadingRig rig;
  rig.Show(Screens::Character);
  UIStoryCharacter& s = *rig.stage;
  FacesAnimationManager& faces = *s.activeFaces();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.book) + " " + std::to_string(c.face));
    const std::filesystem::path art =
        work / (std::string(c.book) + "-art") / (std::to_string(c.face) + ".png");
    ASSERT_TRUE(std::filesystem::exists(art)) << art;
    auto episode = FixtureEpisode();
    std::ifstream in(art, std::ios::binary);
    auto img = std::make_shared<EpisodeImage>();
    img->name = std::to_string(c.face);
    img->bytes.assign(std::istreambuf_iterator<char>(in), {});
    episode->sprites[c.face] = img;
    rig.reader->CurrentStoryId = std::string(c.book) == "velmora" ? "Velmora" : "Zenquil";
    rig.reader->StartReadingStory(episode);
    CharacterJSON who = Maya();
    who.face = c.face;
    s.isCharacterAnimationDone = true;
    s.SetElement(who, true);
    rig.game.RunFrames(1);
    ASSERT_NE(faces.activeFace, nullptr);
    Node& face = faces.activeFace->node();
    EXPECT_EQ(face.name(), "Face" + std::to_string(c.face));
    const Color iris = face.Find("EyeL/Pupil")->image()->color;
    const Color lips = face.Find("Mouth/Neutral")->image()->color;
    EXPECT_EQ(std::tuple(iris.r, iris.g, iris.b), std::tuple(c.iris.r, c.iris.g, c.iris.b));
    EXPECT_EQ(std::tuple(lips.r, lips.g, lips.b), std::tuple(c.lips.r, c.lips.g, c.lips.b));
  }
  EXPECT_EQ(std::count(faces.faceid.begin(), faces.faceid.end(), 35011), 1)
      << "the other book's 35011 is made again, not kept beside it";

  // No picture: the default face for a face the cast wears, none for an id nobody wears.
  rig.reader->CurrentStoryId = "Velmora";
  rig.reader->StartReadingStory(FixtureEpisode());
  rig.reader->characterList = {Alex(), Maya()};
  LogLines log;
  faces.SetFaceActive(35012);  // Maya's
  ASSERT_NE(faces.activeFace, nullptr);
  EXPECT_TRUE(log.Has("Face 35012: the episode has no picture of it; the default face stands in"));
  const Color iris = faces.activeFace->node().Find("EyeL/Pupil")->image()->color;
  const FaceLook fallback;
  EXPECT_EQ(std::tuple(iris.r, iris.g, iris.b),
            std::tuple(fallback.iris.r, fallback.iris.g, fallback.iris.b));
  for (int nobody : {35099, 0}) {
    CharacterJSON faceless = Maya();
    faceless.face = 0;  // a cast member without a face id (a pet that never stands on stage)
    rig.reader->characterList = {Alex(), Maya(), faceless};
    faces.SetFaceActive(nobody);
    EXPECT_EQ(faces.activeFace, nullptr) << nobody;
    EXPECT_TRUE(log.Has("WRONG FACE ID (" + std::to_string(nobody) + ")??"));
  }
}

TEST(CharacterStage, CreatorBodyStageShowsTheDefaultHairWithoutAWardrobe) {
  // Without a wardrobe in creator mode the record's hair is left as it is.
  ReadingRig rig;
  rig.Show(Screens::Character);
  CharacterJSON c = Maya();
  rig.stage->SetElementCloset(c, false);
  EXPECT_EQ(c.fronthair, 15007);
}

TEST(BackgroundStage, CentredPicturesAndThePreviousPictureRule) {
  ReadingRig rig;
  rig.Show(Screens::Background);
  UIStoryBackground& bg = *rig.background;
  bg.positionMiddle = 0.5f;
  bg.rectTransform->EditRect().pivot.x = 0.9f;
  rig.reader->tempSets = {100};
  bg.SetElement(60013, 1);
  EXPECT_EQ(bg.pivotX(), 0.5f);
  rig.game.RunFrames(1);
  EXPECT_EQ(rig.reader->sets, std::vector<int>{100});  // moved on at once, no pan

  // After a centred picture the next one starts in the middle and pans to the middle.
  rig.reader->currentBCKGVlm = 60013;
  bg.rectTransform->EditRect().pivot.x = 0.9f;
  bg.SetElement(60002, 3);
  EXPECT_EQ(bg.pivotX(), 0.5f);
  rig.game.RunFrames(2);
  EXPECT_EQ(bg.pivotX(), 0.5f);
}

TEST(BackgroundStage, PanFromOneToZeroTakesAboutSixPointSevenSeconds) {
  ReadingRig rig;
  rig.Show(Screens::Background);
  rig.Show(Screens::Character);
  UIStoryBackground& bg = *rig.background;
  bg.positionLeft = 0;
  bg.rectTransform->EditRect().pivot.x = 1;
  rig.reader->tempSets = {100};
  rig.reader->currentBCKGVlm = 60002;
  bg.MovePosition(1);
  EXPECT_EQ(rig.stage->pivotX(), 1.0f);  // the figure is off stage for the whole pan
  rig.game.RunFor(6.5);
  EXPECT_TRUE(rig.reader->sets.empty());
  EXPECT_GT(bg.pivotX(), 0);
  rig.game.RunFor(0.4);
  EXPECT_EQ(rig.reader->sets, std::vector<int>{100});
  EXPECT_LT(bg.pivotX(), 0.01f);
}

TEST(BackgroundStage, TargetZeroStaysAndMovesOn) {
  ReadingRig rig;
  rig.Show(Screens::Background);
  UIStoryBackground& bg = *rig.background;
  bg.rectTransform->EditRect().pivot.x = 0.3f;
  rig.reader->tempSets = {100};
  bg.SetElement(60002, 0);
  rig.game.RunFrames(1);
  EXPECT_EQ(bg.pivotX(), 0.3f);
  EXPECT_EQ(rig.reader->sets, std::vector<int>{100});
  EXPECT_EQ(bg.background->sprite, rig.reader->GetSprite(60002));
}

}  // namespace
}  // namespace ink::test
