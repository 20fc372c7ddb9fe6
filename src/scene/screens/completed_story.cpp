/*
 * Builds the chapter reward card and leaves the reward itself to UIRewardScreen. The collect
 * button calls Confirm on that behaviour, which also receives the card's animator, so it can fire
 * the Collect trigger that shrinks and fades the card.
 */
#include "scene/screens/scene_screen_kit.h"
#include "scene/screens/screen_builders.h"
#include "story_screens/ui_episode_end.h"

namespace ink {

using namespace style;

// The end of a chapter: a ribbon, three stars, the coins the chapter pays, and the collect
// button. The card shrinks away when the player collects.
void BuildCompletedStoryScreen(const ScreenContext& ctx) {
  Node& root = ctx.MakeRoot();
  auto& reward = root.AddBehaviour<UIRewardScreen>(ctx.services);
  kit::Veil(root, Color{8, 10, 26, 215});
  const bool tablet = ctx.layout.tablet;

  kit::Circle(root, "Glow", {0.5f, 0.42f}, tablet ? 1000 : 900, Color{232, 180, 84, 22});
  Node& card = kit::Card(root, "Card", {0.5f, 0.47f}, {880, 1120});
  // Card returns the inner panel, so the animation goes on its parent; on the panel alone, the rim
  // would stay behind at full size.
  Node& rimNode = *card.parent();
  rimNode.AddAlphaGroup();
  Animator& a = rimNode.AddAnimator();
  AnimatorClip rest;
  rest.duration = 0.1f;
  // The default state has no tracks, so the card stays as built until the trigger arrives.
  a.states["Rest"] = rest;
  AnimatorClip collect;
  collect.duration = 0.6f;
  // Swells to 1.04 in the first 0.2 seconds, then shrinks to 0.85. Alpha holds at 1 until 0.3
  // seconds, so the swell is seen at full strength.
  collect.scale = {{0, {1, 1}}, {0.2f, {1.04f, 1.04f}}, {0.6f, {0.85f, 0.85f}}};
  collect.alpha = {{0, 1}, {0.3f, 1}, {0.6f, 0.35f}};
  a.states["Collected"] = collect;
  a.defaultState = "Rest";
  kit::OnTrigger(a, "Collected", "Collect");
  reward.completedScreenAnimator = &a;

  Node& ribbon = kit::At(card, "Ribbon", {0.5f, 0.0f}, {760, 150}, {0, 10});
  Panel(ribbon, kRose, 30);
  kit::Bar(ribbon, "TailL", {0.0f, 0.7f}, {90, 90}, Color{170, 70, 90, 255}, 10, 45);
  kit::Bar(ribbon, "TailR", {1.0f, 0.7f}, {90, 90}, Color{170, 70, 90, 255}, 10, 45);
  // A second panel in the ribbon's colour, drawn after the tails, so that only their outer ends
  // show.
  Node& face = Fill(ribbon, "Face");
  Panel(face, kRose, 30);
  Node& title = Fill(face, "Title");
  Label(title, "Chapter complete", kHeadingSize, kPaper, TextAlign::Center, kFontDisplay);
  title.text()->bold = true;

  for (int i = 0; i < 3; ++i) {
    // Stars stand at 0.3, 0.5 and 0.7 of the card; the middle one is larger and raised by 20.
    const float x = 0.3f + 0.2f * static_cast<float>(i);
    Node& star =
        kit::At(card, "Star" + std::to_string(i), {x, 0.26f},
                {i == 1 ? 170.0f : 130.0f, i == 1 ? 170.0f : 130.0f}, {0, i == 1 ? -20.0f : 0.0f});
    Label(star, "\xE2\x98\x85", i == 1 ? 130 : 100, kGold, TextAlign::Center);
  }
  Node& line = kit::At(card, "Line", {0.5f, 0.42f}, {740, 120});
  Label(line, "Your choices shaped this chapter. See how others chose next.", kSmallSize, kMuted,
        TextAlign::Center);

  Node& pay = kit::At(card, "Reward", {0.5f, 0.6f}, {520, 200});
  Panel(pay, Color{36, 40, 78, 255}, 40);
  Node& coin = kit::At(pay, "Coin", {0.28f, 0.5f}, {130, 130});
  kit::CoinIcon(coin);
  Node& amount = kit::At(pay, "Amount", {0.64f, 0.5f}, {260, 120});
  // Reads the behaviour's own constant, so the label follows when that constant changes.
  Label(amount, "+" + std::to_string(UIRewardScreen::kRewardCoins), kTitleSize * 0.8f, kGold,
        TextAlign::Center, kFontDisplay);
  amount.text()->bold = true;

  Node& button = kit::At(card, "Collect", {0.5f, 0.84f}, {560, 140});
  MakeButton(button, "Collect");
  button.button()->AddListener([&reward] { reward.Confirm(); });
}

}  // namespace ink
