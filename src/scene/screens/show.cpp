// The shown item: the picture large in the middle on a glow with light rays behind it, its name
// underneath; a tap anywhere continues.

#include "scene/screens/story_look.h"
#include "scene/story_art.h"
#include "story/episode_reader.h"
#include "story_screens/ui_story_minor_screens.h"
#include "ui/custom_animation.h"

namespace ink {

void BuildShowScreen(const ScreenContext& ctx) {
  using namespace style;
  Node& root = storylook::ReadingLayer(ctx.MakeRoot());
  // The name is also the key by which WireReadingScreens finds this behaviour for a reader made
  // later; renaming it here alone would leave that reader's pointer null.
  Node& holder = storylook::BehaviourNode(ctx, "UIStoryShow");
  auto& show = holder.AddBehaviour<UIStoryShow>();
  if (EpisodeReader::Instance) EpisodeReader::Instance->uistoryshow = &show;
  const float side = ctx.layout.tablet ? 640 : 560;

  Node& shade = Fill(root, "Shade");
  Panel(shade, Color{10, 12, 28, 200});
  Node& tap = storylook::TapCatcher(root, "Continue");
  tap.button()->AddListener([&show] { show.ConfirmChoice(); });

  // The layers share one centre and are added from back to front. On a phone the rays are 1064
  // wide, the glow 728, the ring about 549 and the picture 448, so each shows around the next.
  Node& stage = Place(root, "Item", {0.5f, 0.42f}, {0, 0}, {side * 2, side * 2});
  stage.EditRect().pivot = {0.5f, 0.5f};
  Node& rays = Place(stage, "Rays", {0.5f, 0.5f}, {0, 0}, {side * 1.9f, side * 1.9f});
  rays.EditRect().pivot = {0.5f, 0.5f};
  rays.AddImage().sprite = art::Rays();
  Node& glow = Place(stage, "Glow", {0.5f, 0.5f}, {0, 0}, {side * 1.3f, side * 1.3f});
  glow.EditRect().pivot = {0.5f, 0.5f};
  glow.AddImage().sprite = art::Glow();
  Node& ring = Place(stage, "Highlight", {0.5f, 0.5f}, {0, 0}, {side * 0.98f, side * 0.98f});
  ring.EditRect().pivot = {0.5f, 0.5f};
  // The radius is half of the ring's 0.98 side, which turns the square panel into a disc.
  Panel(ring, Color{232, 180, 84, 110}, side * 0.49f);
  Node& icon = Place(stage, "Picture", {0.5f, 0.5f}, {0, 0}, {side * 0.8f, side * 0.8f});
  icon.EditRect().pivot = {0.5f, 0.5f};
  icon.AddImage().preserveAspect = true;

  Node& title =
      Place(root, "Title", {0.5f, 0.42f}, {0, side * 0.62f}, {ctx.layout.canvas.x - 120, 200});
  // The title hangs from the same 0.42 line the item is centred on. On a phone it starts about 347
  // below it, while the ring ends at about 274, so the two don't touch.
  title.EditRect().pivot = {0.5f, 0};
  Label(title, "", kHeadingSize, kPaper, TextAlign::Top, kFontDisplay);
  title.text()->bold = true;
  Node& hint = Place(root, "Hint", {0.5f, 1}, {0, -150}, {800, 60});
  Label(hint, "Tap to continue", kSmallSize, kMuted, TextAlign::Center);
  hint.text()->italic = true;

  // In: grows and fades in; "ShowOff": fades out.
  Animator& animator = stage.AddAnimator();
  // The clips belong to the stage, so the rays, glow, ring and picture move and fade as one; the
  // shade, title and hint are outside it. The last key of each track sits at the clip's duration,
  // so change both together.
  AnimatorClip in;
  in.duration = 0.35f;
  in.alpha = {{0, 0}, {0.35f, 1}};
  in.scale = {{0, {0.6f, 0.6f}}, {0.35f, {1, 1}}};
  AnimatorClip off;
  off.duration = 0.3f;
  off.alpha = {{0, 1}, {0.3f, 0}};
  animator.states["In"] = in;
  animator.states["Off"] = off;
  // The "*" source matches whichever state is current, so the transition needn't name the one it
  // leaves.
  animator.transitions.push_back({"*", "Off", "ShowOff", "", true});
  animator.defaultState = "In";
  // Play looks the state up by name, so it comes after the states are filled in.
  animator.Play("In");

  auto& anim = stage.AddBehaviour<CustomAnimation>();
  show.parent = &anim;
  show.icon = icon.image();
  show.title = title.text();
  show.showAnimator = &animator;
  show.raysObject = &rays;
  show.activeObject = &ring;
  // The rays and the ring start hidden; show has their pointers and can switch them on for an
  // item.
  rays.SetActive(false);
  ring.SetActive(false);
}

}  // namespace ink
