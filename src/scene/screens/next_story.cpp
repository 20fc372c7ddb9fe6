/*
 * Builds the screen shown between episodes and hands its changing nodes to a UIEpisodeEnd on the
 * root. The heading, cover, cover title, episode line and blurb are created with neutral or empty
 * content, and the behaviour reaches them through the pointers set here. Play goes straight to its
 * LoadNextEpisode.
 */
#include <algorithm>

#include "scene/screens/scene_screen_kit.h"
#include "scene/screens/screen_builders.h"
#include "story_screens/ui_episode_end.h"

namespace ink {

using namespace style;

// Between episodes: the book's cover, the next episode's number and blurb, and play.
void BuildNextStoryScreen(const ScreenContext& ctx) {
  Node& root = ctx.MakeRoot();
  auto& end = root.AddBehaviour<UIEpisodeEnd>();
  const Vec2 canvas = ctx.layout.canvas;
  Node& bg = Fill(root, "Backdrop");
  Panel(bg, kNight);
  // The glow takes 86% of the canvas width, up to 1000: a canvas 1080 wide gives about 929, one
  // 1200 wide is held at 1000.
  kit::Circle(root, "Glow", {0.5f, 0.36f}, std::min(canvas.x * 0.86f, 1000.0f),
              Color{70, 80, 160, 60});

  Node& kicker = kit::At(root, "Title", {0.5f, 0.08f}, {canvas.x - 120, 80});
  Label(kicker, "Up next", kBodySize, kGold, TextAlign::Center);
  kicker.text()->bold = true;
  end.title = &kicker;

  const Vec2 cover = ctx.layout.tablet ? Vec2{640, 900} : Vec2{580, 820};
  Node& shadow = kit::At(root, "CoverShadow", {0.5f, 0.36f}, {cover.x + 40, cover.y + 40}, {0, 16});
  Panel(shadow, Color{0, 0, 0, 110}, 46);
  // The frame is 16 larger than the cover and the picture is inset by 8 on each side, so the
  // picture keeps the cover size: 580 becomes 596, then 580 again.
  Node& frame = kit::At(root, "CoverFrame", {0.5f, 0.36f}, {cover.x + 16, cover.y + 16});
  Panel(frame, kGold, 36);
  Node& image = Fill(frame, "Cover", 8);
  Panel(image, kDusk, 30);
  image.image()->preserveAspect = true;
  end.coverImage = &image;
  Node& coverTitle = Fill(frame, "CoverTitle", 60);
  Label(coverTitle, "", kTitleSize * 0.7f, kGold, TextAlign::Center, kFontDisplay);
  coverTitle.text()->bold = true;
  end.coverTitle = &coverTitle;

  Node& subtitle = kit::At(root, "Subtitle", {0.5f, 0.62f}, {canvas.x - 120, 120});
  Label(subtitle, "Episode", kTitleSize * 0.75f, kPaper, TextAlign::Center, kFontDisplay);
  subtitle.text()->bold = true;
  end.subtitle = &subtitle;
  Node& description = kit::At(root, "Description", {0.5f, 0.73f}, {canvas.x - 200, 240});
  Label(description, "", kBodySize * 0.9f, kMuted, TextAlign::Top);
  end.description = &description;

  Node& play = kit::At(root, "Play", {0.5f, 0.88f}, {620, 150});
  MakeButton(play, "Play");
  // Captures the behaviour by reference, so it has to live as long as this button.
  play.button()->AddListener([&end] { end.LoadNextEpisode(); });
  Node& ticket = kit::At(play, "Ticket", {0.2f, 0.5f}, {80, 80});
  kit::TicketIcon(ticket);
}

}  // namespace ink
