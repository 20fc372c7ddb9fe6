// The episode loading screen: the book's blurred cover fills the screen under a dark veil, the
// cover itself in the middle, the episode label and the chapter's description, and the bar
// with its percentage and the marker riding on the fill.

#include "core/game_manager.h"
#include "scene/screens/home_look.h"
#include "scene/screens/story_look.h"
#include "ui/episode_loading_interface.h"
#include "ui/ui_loading_bar.h"
#include "ui/ui_manager.h"

namespace ink {

void BuildEpisodeLoadingScreen(const ScreenContext& ctx) {
  using namespace style;
  Node& root = ctx.MakeRoot();
  const bool tablet = ctx.tabletVariant;
  const Vec2 canvas = ctx.layout.canvas;
  auto& filler = root.AddBehaviour<EpisodeLoadingInterface>();

  Node& backdrop = Fill(root, "CoverBlur");
  Panel(backdrop, kDusk);
  backdrop.image()->color = kWhite;
  // The episode starts under this screen: taps must not answer its first lines unseen.
  backdrop.AddInputBlocker();
  Node& veil = Fill(root, "Veil");
  Panel(veil, Color{12, 14, 32, 200});

  const float coverW = tablet ? 640 : 600, coverH = coverW * 1.4f;
  Node& frame = Place(root, "CoverFrame", {0.5f, 0}, {0, tablet ? 200.0f : 220.0f},
                      {coverW + 16, coverH + 16});
  Panel(frame, kGold, 30);
  Node& back = Fill(frame, "Back", 8);
  Panel(back, kNight, 24);
  Node& cover = Fill(frame, "Cover", 8);
  Panel(cover, kWhite, 24);
  cover.image()->preserveAspect = true;

  const float textTop = (tablet ? 200.0f : 220.0f) + coverH + 70;
  Node& chapter = Place(root, "Chapter", {0.5f, 0}, {0, textTop}, {canvas.x - 120, 110});
  Label(chapter, "", kHeadingSize * 1.2f, kGold, TextAlign::Center, kFontDisplay);
  chapter.text()->bold = true;
  // The chapter's description has the room down to the percentage above the bar.
  const float barTop = canvas.y - (tablet ? 200.0f : 220.0f) - 34;
  const Vec2 descBox{canvas.x - 200, barTop - (textTop + 120) - 40};
  Node& description = Place(root, "Description", {0.5f, 0}, {0, textTop + 120}, descBox);
  Label(description, "", kBodySize * 0.9f, kPaper, TextAlign::Top);
  description.text()->lineSpacing = 1.15f;
  description.text()->wrap = true;
  filler.descriptionFit = {descBox, kBodySize * 0.9f, kSmallSize};
  filler.velmoraDescriptions = homelook::VelmoraDescriptions();

  const float barW = ctx.layout.progressBarWidth;
  Node& bar = Place(root, "ProgressBar", {0.5f, 1}, {0, tablet ? -200.0f : -220.0f}, {barW, 34});
  ProgressBar(bar, 0);
  Node* fill = bar.Find("Fill");
  Node& pip = fill->AddChild("Pip");
  RectTransform& pr = pip.EditRect();
  pr.anchorMin = pr.anchorMax = {0, 0.5f};
  pr.pivot = {0.5f, 0.5f};
  pr.sizeDelta = {54, 54};
  Panel(pip, kPaper, 27);
  Node& pipCore = Fill(pip, "Core", 10);
  Panel(pipCore, kGold, 17);
  Node& pct = Place(root, "Percent", {0.5f, 1}, {0, tablet ? -120.0f : -140.0f}, {300, 60});
  Label(pct, "0%", kBodySize, kPaper, TextAlign::Center);
  pct.text()->bold = true;

  auto& loading = bar.AddBehaviour<UILoadingBar>();
  loading.image_progress_back = bar.image();
  loading.image_progress_top = fill->image();
  loading.text_progress_value = pct.text();
  loading.shouldUpdatePercentagePip = true;
  loading.percentagePanel = &pip;

  filler.episodeImage = cover.image();
  filler.episodeImageBackground = backdrop.image();
  filler.chapterText = chapter.text();
  filler.chapterDescriptionText = description.text();
  (tablet ? ctx.refs.uiManager->episodeLoadingBarTabletHandler
          : ctx.refs.uiManager->episodeLoadingBarPhoneHandler) = &loading;
  // A download still on its way can be cancelled (the button sits under the percentage); one
  // that failed says why, with Retry and Home.
  UILoadProblem& problem =
      homelook::LoadProblem(root, ctx.layout, true, true, tablet ? -20.0f : -20.0f);
  (tablet ? ctx.refs.uiManager->episodeLoadingProblemTabletHandler
          : ctx.refs.uiManager->episodeLoadingProblemPhoneHandler) = &problem;
}

}  // namespace ink
