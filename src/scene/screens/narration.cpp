// The narration screen: the narrator's line on a dark glass panel, three gold dots under it;
// an overheard line carries the "overheard" tag instead. A tap anywhere continues.

#include "engine/curve.h"
#include "scene/screens/story_look.h"
#include "story/episode_reader.h"
#include "story_screens/ui_story_conversation.h"
#include "ui/animation_helpers.h"
#include "ui/custom_animation.h"

namespace ink {

void BuildNarrationScreen(const ScreenContext& ctx) {
  using namespace style;
  Node& root = storylook::ReadingLayer(ctx.MakeRoot());
  const bool tablet = ctx.layout.tablet;
  Node& holder = storylook::BehaviourNode(ctx, "UIStoryNarration");
  auto& narration = holder.AddBehaviour<UIStoryNarration>(ctx.services);
  if (EpisodeReader::Instance) EpisodeReader::Instance->uistorynarration = &narration;

  Node& tap = storylook::TapCatcher(root, "Continue");
  tap.button()->AddListener([&narration] { narration.ConfirmChoice(); });

  const float width = tablet ? 1240 : 980;
  Node& panel = Place(root, "Panel", {0.5f, 1}, {0, tablet ? -150.0f : -120.0f},
                      {width, tablet ? 400.0f : 380.0f});
  Panel(panel, Color{17, 20, 42, 228}, 40);
  Node& edge = Fill(panel, "Edge", 6);
  Panel(edge, Color{255, 255, 255, 14}, 36);
  Node& text = Fill(panel, "Line");
  text.Stretch(64, 64, 64, 80);
  Label(text, "", tablet ? 50.0f : 46.0f, kPaper, TextAlign::Center);
  text.text()->italic = true;
  text.text()->lineSpacing = 1.15f;

  Node& dots = Place(panel, "Dots", {0.5f, 1}, {0, -34}, {120, 20});
  for (int k = 0; k < 3; ++k) {
    Node& d = Place(dots, "Dot" + std::to_string(k), {0.1f + 0.4f * k, 0.5f}, {0, 0}, {16, 16});
    d.EditRect().pivot = {0.5f, 0.5f};
    Panel(d, kGold, 8);
  }
  Node& arrow = Place(panel, "Overheard", {0.5f, 0}, {0, -34}, {340, 68});
  storylook::Pill(arrow, kDusk, "\xE2\x80\xB9\xE2\x80\xB9 overheard \xE2\x80\xBA\xE2\x80\xBA",
                  kSmallSize, kMuted);
  arrow.Find("Label")->text()->italic = true;
  arrow.SetActive(false);

  // The narrator animator fades the panel in on either spelling of the trigger, out on "Off".
  Animator& animator = panel.AddAnimator();
  AnimatorClip on;
  on.duration = 0.25f;
  on.alpha = {{0, 0}, {0.25f, 1}};
  AnimatorClip off;
  off.duration = 0.2f;
  off.alpha = {{0, 1}, {0.2f, 0}};
  animator.states["On"] = on;
  animator.states["Off"] = off;
  animator.transitions.push_back({"*", "On", "NarrationOn", "", true});
  animator.transitions.push_back({"*", "On", "NarratioOn", "", true});
  animator.transitions.push_back({"*", "Off", "NarrationOff", "", true});
  animator.defaultState = "On";

  // The panel's progress animation: it rises a little as it comes in (set by value).
  auto& anim = panel.AddBehaviour<CustomAnimation>();
  anim.objects.push_back({&panel,
                          {{ComponentType::anchoredPositionY,
                            AnimationCurve::EaseInOut(0, panel.rect().anchoredPosition.y + 40, 1,
                                                      panel.rect().anchoredPosition.y)}}});

  ShakeGo& shake = panel.AddBehaviour<ShakeGo>(ctx.services.random);
  shake._time = 0.45f;
  shake._distance = 16;

  narration.anim = &anim;
  narration.content = text.text();
  narration.dots = &dots;
  narration.arrow = &arrow;
  narration.narrationAnimator = &animator;
  narration.shakeComponent = &shake;
  narration.shakeTabletComponent = &shake;
}

}  // namespace ink
