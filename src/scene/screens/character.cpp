// The character stage: a figure of ten stacked layers with a face on the head, in a container
// wider than the screen whose horizontal pivot slides the figure in (pivot 1 is off stage),
// under a camera that the creator zooms.

#include "engine/curve.h"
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

// Face ids the figures carry, with the look of each (iris, brows, lips).
struct FaceEntry {
  int id;
  FaceLook look;
};

const FaceEntry kFaces[] = {
    {35001, {{236, 196, 166, 255}, {70, 110, 160, 255}, {70, 45, 35, 255}, {176, 82, 92, 255}}},
    {35002, {{236, 196, 166, 255}, {90, 140, 80, 255}, {40, 30, 25, 255}, {170, 76, 84, 255}}},
    {35003, {{200, 150, 110, 255}, {90, 60, 40, 255}, {30, 22, 18, 255}, {150, 70, 70, 255}}},
    {35004, {{160, 110, 80, 255}, {60, 40, 28, 255}, {25, 18, 14, 255}, {130, 60, 60, 255}}},
    {35005, {{240, 210, 190, 255}, {120, 150, 190, 255}, {180, 130, 60, 255}, {190, 96, 110, 255}}},
    {35006, {{236, 196, 166, 255}, {130, 90, 50, 255}, {110, 60, 30, 255}, {176, 82, 92, 255}}},
    {35007, {{200, 150, 110, 255}, {70, 110, 160, 255}, {40, 30, 25, 255}, {150, 70, 70, 255}}},
    {35008, {{120, 80, 56, 255}, {50, 32, 22, 255}, {20, 14, 10, 255}, {110, 50, 50, 255}}},
    {35011, {{236, 196, 166, 255}, {70, 120, 110, 255}, {90, 55, 35, 255}, {180, 80, 96, 255}}},
    {35012, {{214, 170, 132, 255}, {95, 70, 45, 255}, {35, 25, 20, 255}, {160, 74, 80, 255}}},
    {35013, {{160, 110, 80, 255}, {110, 80, 50, 255}, {25, 18, 14, 255}, {130, 60, 60, 255}}},
    {35014, {{240, 210, 190, 255}, {90, 140, 80, 255}, {200, 160, 90, 255}, {190, 96, 110, 255}}},
    // Velmora's other cast, with the skin of its body (45xxx) and the iris, brow and lip colours
    // of its face file (books/art/velmora/35xxx.svg).
    {35021, {{232, 184, 150, 255}, {74, 106, 154, 255}, {42, 34, 48, 255}, {160, 80, 90, 255}}},
    {35022, {{243, 214, 196, 255}, {106, 138, 74, 255}, {138, 106, 58, 255}, {176, 96, 106, 255}}},
    {35023, {{201, 149, 107, 255}, {74, 106, 154, 255}, {42, 34, 48, 255}, {184, 71, 95, 255}}},
    {35024, {{243, 214, 196, 255}, {106, 138, 74, 255}, {154, 58, 36, 255}, {192, 80, 95, 255}}},
    {35025, {{141, 90, 59, 255}, {90, 74, 58, 255}, {29, 20, 16, 255}, {138, 74, 74, 255}}},
    {35026, {{243, 214, 196, 255}, {106, 74, 138, 255}, {29, 20, 32, 255}, {138, 34, 54, 255}}},
    {35027, {{232, 184, 150, 255}, {138, 154, 168, 255}, {154, 160, 168, 255}, {138, 90, 96, 255}}},
    {35028, {{232, 184, 150, 255}, {74, 122, 154, 255}, {160, 80, 42, 255}, {192, 96, 106, 255}}},
    {35029, {{201, 149, 107, 255}, {63, 122, 110, 255}, {122, 122, 128, 255}, {160, 80, 90, 255}}},
};

struct StageSizes {
  float containerWidth, figureW, figureH, faceW, faceH, faceY, bottom;
};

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

  Node& cameraNode = Fill(root, "StoryCamera");
  Camera& cam = cameraNode.AddCamera();
  cam.orthographicSize = 5;
  cam.referenceSize = 5;

  Node& container = Place(cameraNode, "Stage", {0.5f, 1}, {0, 0}, {s.containerWidth, s.figureH});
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
  auto& manager = faces.AddBehaviour<FacesAnimationManager>();
  for (const FaceEntry& f : kFaces) {
    Node& face = Fill(faces, "Face" + std::to_string(f.id));
    auto& rig = face.AddBehaviour<SkeletonAnimation>();
    BuildFace(face, {s.faceW, s.faceH}, rig, f.look);
    auto& player = face.AddBehaviour<SkeletalFacePlayer>(ctx.services.random);
    player.skeletonAnimation = &rig;
    manager.faces.push_back(&player);
    manager.faceid.push_back(f.id);
    face.SetActive(false);
  }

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
