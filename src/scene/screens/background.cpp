// The background stage: the scene picture, wider than the screen, in a container whose
// horizontal pivot pans it (0 shows its left end, 1 its right end); a shade at the bottom keeps
// the dialogue legible over bright pictures.

#include "scene/screens/story_look.h"
#include "scene/story_art.h"
#include "story/episode_reader.h"
#include "story_screens/ui_story_background.h"
#include "ui/custom_animation.h"

namespace ink {

void BuildBackgroundScreen(const ScreenContext& ctx) {
  using namespace style;
  Node& root = ctx.MakeRoot();
  Node& holder = storylook::BehaviourNode(ctx, "UIStoryBackground");
  auto& bg = holder.AddBehaviour<UIStoryBackground>();
  if (EpisodeReader::Instance) EpisodeReader::Instance->uistorybackground = &bg;

  Node& base = Fill(root, "Base");
  Panel(base, kNightDeep);
  const Vec2 canvas = ctx.layout.canvas;
  // Pictures are 16:9 landscapes, shown at the full height of the screen.
  const float width = canvas.y * 16.0f / 9.0f;
  Node& pan = root.AddChild("Pan");
  RectTransform& r = pan.EditRect();
  r.anchorMin = r.anchorMax = {0.5f, 0};
  r.pivot = {0.5f, 0};
  r.sizeDelta = {width, canvas.y};
  Node& picture = Fill(pan, "Picture");
  Image& img = picture.AddImage();
  img.color = kWhite;

  auto& anim = picture.AddBehaviour<CustomAnimation>();
  picture.AddAlphaGroup();
  anim.objects.push_back(
      {&picture, {{ComponentType::alpha, AnimationCurve::Linear(0, 1, 1, 0.6f)}}});

  Node& shade = Place(root, "Shade", {0.5f, 1}, {0, 0}, {canvas.x, canvas.y * 0.55f});
  shade.EditRect().pivot = {0.5f, 1};
  shade.AddImage().sprite = art::VerticalShade(200);

  bg.background = &img;
  bg.bckganim = &anim;
  bg.rectTransform = &pan;
  bg.anchorFollowsPivot = true;
  bg.positionLeft = 0.1f;
  bg.positionMiddle = 0.5f;
  bg.positionRight = 0.9f;
}

}  // namespace ink
