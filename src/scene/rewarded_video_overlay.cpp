/*
 * Assembles the overlay from fixed art and two live parts, the countdown text and the fill of the
 * progress bar. Pointers to both, and to the screen node, go to a UIRewardedVideo, which can then
 * drive the display without searching the tree.
 */
#include "scene/rewarded_video_overlay.h"

#include "engine/node.h"
#include "engine/widgets.h"
#include "scene/style_kit.h"
#include "ui/ui_rewarded_video.h"

namespace ink {

UIRewardedVideo& BuildRewardedVideoOverlay(Node& root, Node& managers) {
  using namespace style;
  Node& screen = root.AddChild("RewardedVideo");
  RectTransform& r = screen.EditRect();
  // Anchors on opposite corners with a zero sizeDelta make the overlay exactly as large as its
  // parent on either canvas.
  r.anchorMin = {0, 0};
  r.anchorMax = {1, 1};
  r.sizeDelta = {0, 0};
  // Above the popups and the loading screen, under the log console.
  screen.AddDrawLayer().order = 900;
  screen.AddInputBlocker();
  Panel(screen, Color{6, 7, 16, 255});

  Node& glow = Place(screen, "Glow", {0.5f, 0.42f}, {0, 0}, {700, 700});
  glow.EditRect().pivot = {0.5f, 0.5f};
  // A radius of half the side turns the square into a circle: 350 for 700 here, 130 for 260 on the
  // play disc.
  Panel(glow, Color{70, 80, 160, 80}, 350);
  Node& play = Place(screen, "Play", {0.5f, 0.42f}, {0, 0}, {260, 260});
  play.EditRect().pivot = {0.5f, 0.5f};
  Panel(play, kDusk, 130);
  Node& triangle = Fill(play, "Triangle");
  Label(triangle, "\xE2\x96\xB6", kTitleSize, kPaper, TextAlign::Center);

  Node& caption = Place(screen, "Caption", {0.5f, 0.62f}, {0, 0}, {900, 80});
  caption.EditRect().pivot = {0.5f, 0.5f};
  Label(caption, "Sponsored video", kBodySize, kMuted, TextAlign::Center);
  caption.text()->italic = true;

  Node& countdown = Place(screen, "Countdown", {0.5f, 0.7f}, {0, 0}, {900, 90});
  countdown.EditRect().pivot = {0.5f, 0.5f};
  Label(countdown, "Reward in 0 s", kHeadingSize, kGold, TextAlign::Center, kFontDisplay);

  Node& bar = Place(screen, "Progress", {0.5f, 0.78f}, {0, 0}, {800, 30});
  bar.EditRect().pivot = {0.5f, 0.5f};
  ProgressBar(bar, 0.0f);
  screen.SetActive(false);

  // The player sits under managers, not on the screen node, so hiding the screen does not
  // deactivate its own node.
  auto& player = managers.AddBehaviour<UIRewardedVideo>();
  player.screen = &screen;
  player.countdownText = countdown.text();
  player.progressFill = bar.Find("Fill");
  return player;
}

}  // namespace ink
