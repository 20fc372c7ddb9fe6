// The character stage: a figure of ten stacked layers with a face on the head, in a container
// wider than the screen whose horizontal pivot slides the figure in (pivot 1 is off stage),
// under a camera that the creator zooms.

#include <fmt/core.h>

#include <algorithm>
#include <cstdlib>
#include <map>

#include "engine/curve.h"
#include "engine/log.h"
#include "platform/random.h"
#include "scene/screens/story_look.h"
#include "story/episode_reader.h"
#include "story_screens/ui_story_character.h"
#include "ui/custom_animation.h"
#include "ui/face_rig.h"
#include "ui/skeletal_face_player.h"

namespace ink {
namespace {

using namespace style;

// Where the book art puts a face's colours (books/art/STYLE.md): a face picture is its
// 200 x 240 face box with the left eye's iris around (64, 112), the brows above the eyes and
// the mouth around (100, 180). The skin is the body picture's: the face draws none.
struct ArtRegion {
  float x0, y0, x1, y1;
};
constexpr Vec2 kFaceArt{200, 240};
constexpr ArtRegion kIris{50, 100, 78, 124};
constexpr ArtRegion kBrows{36, 62, 92, 80};
constexpr ArtRegion kMouth{80, 168, 120, 196};

Color ColorOf(uint32_t rgba) {
  return {static_cast<uint8_t>(rgba >> 24), static_cast<uint8_t>(rgba >> 16),
          static_cast<uint8_t>(rgba >> 8), static_cast<uint8_t>(rgba)};
}

bool Opaque(Color c) {
  return c.a >= 200;
}
// The outline ink and the eye whites and highlights are no colour of the face.
bool Ink(Color c) {
  return std::abs(c.r - 29) + std::abs(c.g - 27) + std::abs(c.b - 51) < 60;
}
bool Pale(Color c) {
  return std::min({c.r, c.g, c.b}) > 200;
}

// The most common colour of the region that `keep` accepts; false when there is none (or the
// picture is not of the art's proportions).
bool Dominant(const SpriteData& art, Vec2 artSize, ArtRegion r, bool (*keep)(Color), Color& out) {
  const std::span<const uint32_t> pixels = art.Pixels();
  if (art.width <= 0 || art.height <= 0 ||
      pixels.size() < static_cast<size_t>(art.width) * static_cast<size_t>(art.height))
    return false;
  const float aspect = static_cast<float>(art.width) / static_cast<float>(art.height);
  if (std::abs(aspect - artSize.x / artSize.y) > 0.05f) return false;
  const float sx = static_cast<float>(art.width) / artSize.x;
  const float sy = static_cast<float>(art.height) / artSize.y;
  const int x0 = std::clamp(static_cast<int>(r.x0 * sx), 0, art.width);
  const int x1 = std::clamp(static_cast<int>(r.x1 * sx), 0, art.width);
  const int y0 = std::clamp(static_cast<int>(r.y0 * sy), 0, art.height);
  const int y1 = std::clamp(static_cast<int>(r.y1 * sy), 0, art.height);
  std::map<uint32_t, int> counts;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      const uint32_t p =
          pixels[static_cast<size_t>(y) * static_cast<size_t>(art.width) + static_cast<size_t>(x)];
      if (keep(ColorOf(p))) ++counts[p | 0xFFu];
    }
  }
  const auto best =
      std::max_element(counts.begin(), counts.end(),
                       [](const auto& a, const auto& b) { return a.second < b.second; });
  if (best == counts.end()) return false;
  out = ColorOf(best->first);
  return true;
}

// A face's colours from its picture: false when the face picture does not show them.
bool LookFromArt(const SpriteData& face, FaceLook& look) {
  FaceLook got;
  if (!Dominant(
          face, kFaceArt, kIris, [](Color c) { return Opaque(c) && !Ink(c) && !Pale(c); },
          got.iris) ||
      !Dominant(
          face, kFaceArt, kMouth, [](Color c) { return Opaque(c) && !Pale(c); }, got.lips))
    return false;
  // Brows may be hidden under a fringe in the art; the default ones stand in.
  Dominant(
      face, kFaceArt, kBrows, [](Color c) { return Opaque(c) && !Pale(c); }, got.brow);
  look = got;
  return true;
}

// True when a character of the book being read, or a love interest it offers, wears the face.
bool BookWearsFace(const EpisodeReader& reader, int faceId) {
  const auto wears = [faceId](const std::vector<CharacterJSON>& list) {
    return std::any_of(list.begin(), list.end(),
                       [faceId](const CharacterJSON& c) { return c.face == faceId; });
  };
  if (wears(reader.currentCharacters())) return true;
  const auto& e = reader.episode;
  return e &&
         (wears(e->maleLoveInfo) || wears(e->femaleLoveInfo) || wears(e->characterList.characters));
}

// The episode's picture of an id, or null when its image table has none.
Sprite EpisodeArt(int id) {
  const EpisodeReader* r = EpisodeReader::Instance;
  if (!r || !r->episode || !r->episode->sprites.count(id)) return nullptr;
  Sprite s = r->GetSprite(id);
  return s == r->blank_char ? nullptr : s;
}

// Makes the face object of an id under `faces`: coloured from the episode's picture of
// it; with no picture, the default face for a face the book's characters wear (so that
// nobody stands on stage without one); nothing for an id that is no face of the book.
SkeletalFacePlayer* MakeFace(Node& faces, Vec2 size, Random* random, int id, const Sprite& art) {
  if (id <= 0) return nullptr;  // a record without a face
  FaceLook look;
  if (art) {
    if (!LookFromArt(*art, look)) {
      LogWarning(
          fmt::format("Face {}: its picture does not show the face's colours; the default "
                      "face stands in",
                      id));
      look = FaceLook{};
    }
  } else {
    const EpisodeReader* r = EpisodeReader::Instance;
    if (!r || !BookWearsFace(*r, id)) return nullptr;
    LogWarning(
        fmt::format("Face {}: the episode has no picture of it; the default face stands in", id));
  }
  Node& face = Fill(faces, "Face" + std::to_string(id));
  auto& rig = face.AddBehaviour<SkeletonAnimation>();
  BuildFace(face, size, rig, look);
  auto& player = face.AddBehaviour<SkeletalFacePlayer>(random);
  player.skeletonAnimation = &rig;
  return &player;
}

struct StageSizes {
  float containerWidth, figureW, figureH, faceW, faceH, faceY, bottom;
};

// The creator frames the figure under the wardrobe's tabs (their header ends at 170, its
// hint line at 275) and above its button (from 150 + 70 above the bottom): at the body
// close-up the head's top comes to kCloseUpHeadTop, with the figure at kCloseUpScale of its
// size so that the art's waist still clears the button.
constexpr float kCloseUpScale = 0.75f;
constexpr float kCloseUpHeadTop = 320;
// In the art (720 x 1580) the hair's top is at about 30.
constexpr float kArtHairTop = 30.0f / 1580.0f;

// Where the camera zooms around (canvas y): the point that stays put when everything around it
// grows by m, chosen so that the head's top at the body close-up lands at kCloseUpHeadTop.
float CloseUpFocusY(const LayoutMetrics& m, const StageSizes& s) {
  const float headTop = m.canvas.y + s.bottom - s.figureH * (1 - kArtHairTop);
  const float zoom = kCloseUpScale * 5 / 2.5f;  // reading view 5, body close-up 2.5
  return (kCloseUpHeadTop - zoom * headTop) / (1 - zoom);
}

StageSizes SizesFor(const LayoutMetrics& m) {
  const float w = m.canvas.x;
  if (m.tablet) return {w * 2.2f, 800, 1760, 222, 267, 93, 120};
  return {w * 2.2f, 720, 1580, 200, 240, 84, 120};
}

}  // namespace

void BuildCharacterScreen(const ScreenContext& ctx) {
  Node& root = ctx.MakeRoot();
  const StageSizes s = SizesFor(ctx.layout);
  Node& holder = storylook::BehaviourNode(ctx, "UIStoryCharacter");
  auto* stage = holder.GetBehaviour<UIStoryCharacter>();
  if (!stage) {
    stage = &holder.AddBehaviour<UIStoryCharacter>();
    stage->blankImage = MakeSolidSprite(2, 2, 0x00000000, "blank_char");
    if (EpisodeReader::Instance) EpisodeReader::Instance->uistorycharacter = stage;
  }

  // The camera zooms around its node's centre: the node is the canvas moved down to the
  // creator's focus, and the stage moved back up by as much, so nothing moves unzoomed.
  const float focusShift = CloseUpFocusY(ctx.layout, s) - ctx.layout.canvas.y / 2;
  Node& cameraNode = Place(root, "StoryCamera", {0.5f, 0.5f}, {0, focusShift}, ctx.layout.canvas);
  Camera& cam = cameraNode.AddCamera();
  cam.orthographicSize = 5;
  cam.referenceSize = 5;
  stage->closeUpFigureScale = kCloseUpScale;

  Node& container =
      Place(cameraNode, "Stage", {0.5f, 1}, {0, -focusShift}, {s.containerWidth, s.figureH});
  container.EditRect().pivot = {1, 1};  // off stage until a figure slides in

  Node& figure = Place(container, "Figure", {0.5f, 1}, {0, s.bottom}, {s.figureW, s.figureH});
  figure.EditRect().pivot = {0.5f, 1};
  figure.AddAlphaGroup();
  CharacterLayers& L = ctx.tabletVariant ? stage->tabletLayers : stage->phoneLayers;
  const char* names[10] = {"Back3",  "Back2",     "Back1",  "BackHair", "Body",
                           "Outfit", "FrontHair", "Front1", "Front2",   "Front3"};
  Image* images[10];
  for (int i = 0; i < 10; ++i) {
    Node& layer = Fill(figure, names[i]);
    Image& img = layer.AddImage();
    img.preserveAspect = true;
    img.sprite = stage->blankImage;
    images[i] = &img;
  }
  L.backThird = images[0];
  L.backSecond = images[1];
  L.backFirst = images[2];
  L.backHair = images[3];
  L.bodyImage = images[4];
  L.outfitImage = images[5];
  L.frontHair = images[6];
  L.frontFirst = images[7];
  L.frontSecond = images[8];
  L.frontThird = images[9];

  // The face sits right above the body, under outfit and hair, so fringes fall over the brows:
  // children draw in order, so the layers above it go back to the end.
  Node& faces = Place(figure, "Faces", {0.5f, 0}, {0, s.faceY}, {s.faceW, s.faceH});
  faces.EditRect().pivot = {0.5f, 0};
  for (int i = 5; i < 10; ++i) figure.Find(names[i])->SetAsLastSibling();
  // The faces are the book's: each is made the first time its id comes on stage.
  auto& manager = faces.AddBehaviour<FacesAnimationManager>();
  manager.faceArt = EpisodeArt;
  manager.makeFace = [&faces, size = Vec2{s.faceW, s.faceH}, random = ctx.services.random](
                         int id, const Sprite& art) {
    return MakeFace(faces, size, random, id, art);
  };

  // The figure animation: 0 is the figure in place; 1 has it stepped back and dimmed.
  auto& anim = figure.AddBehaviour<CustomAnimation>();
  anim.objects.push_back({&figure,
                          {{ComponentType::anchoredPositionY,
                            AnimationCurve::EaseInOut(0, s.bottom, 1, s.bottom + 260)},
                           {ComponentType::alpha, AnimationCurve::Linear(0, 1, 1, 0.35f)}}});

  Node& sparkle = Place(figure, "ChosenSparkle", {0.5f, 0.45f}, {0, 0}, {10, 10});
  sparkle.EditRect().pivot = {0.5f, 0.5f};
  ParticleEffect& p = sparkle.AddParticleEffect();
  p.emissionRate = 90;
  p.duration = 0.5f;
  p.lifetime = 0.9f;
  p.speed = 520;
  p.startSize = 18;
  p.color = style::kGold;

  if (ctx.tabletVariant) {
    stage->rectTabletTransform = &container;
    stage->characterTabletAnim = &anim;
    stage->facesManagerTablet = &manager;
    stage->chosenMadeParticleTablet = &sparkle;
  } else {
    stage->rectTransform = &container;
    stage->characterAnim = &anim;
    stage->facesManagerPhone = &manager;
    stage->chosenMadeParticlePhone = &sparkle;
  }
  (ctx.tabletVariant ? stage->mainCameraTablet : stage->mainCamera) = &cameraNode;
  // On stage the figure stands a touch right of the centre line; off stage at pivot 1.
  stage->positionLeft = 0.5f;
  stage->positionMiddle = 0.5f;
  stage->positionRight = 0.62f;
}

}  // namespace ink
