#include "scene/screens/home_look.h"
#include "scene/screens/screen_builders.h"
#include "ui/ui_loading_bar.h"
#include "ui/ui_manager.h"

namespace ink {

// The start-up screen: the title over a soft glow, and a progress bar with its status line.
void BuildLoadingScreen(const ScreenContext& ctx) {
  using namespace style;
  Node& root = ctx.MakeRoot();
  Node& bg = Fill(root, "Backdrop");
  Panel(bg, kNight);
  // Taps on the loading screen must not reach the home and the popups being made under it.
  bg.AddInputBlocker();
  // A soft glow centred on the title and tagline together.
  Node& glow = Place(root, "Glow", {0.5f, 0.36f}, {0, 60}, {900, 900});
  glow.EditRect().pivot = {0.5f, 0.5f};
  Panel(glow, Color{70, 80, 160, 90}, 450);

  Node& title = Place(root, "Title", {0.5f, 0.36f}, {0, 0}, {1000, 200});
  Label(title, "Inkvale", kTitleSize * 1.3f, kPaper, TextAlign::Center, kFontDisplay);
  title.text()->bold = true;
  Node& tagline = Place(root, "Tagline", {0.5f, 0.36f}, {0, 150}, {1000, 80});
  Label(tagline, "Stories you steer", kBodySize, kMuted, TextAlign::Center);
  tagline.text()->italic = true;

  Node& bar = Place(root, "ProgressBar", {0.5f, 0.78f}, {0, 0}, {ctx.layout.progressBarWidth, 36});
  ProgressBar(bar, 0.0f);
  ctx.refs.loadingBarFill = bar.Find("Fill");
  Node& status = Place(root, "Status", {0.5f, 0.78f}, {0, 70}, {900, 60});
  Label(status, "Loading\xE2\x80\xA6", kSmallSize, kMuted, TextAlign::Center);
  ctx.refs.loadingStatus = &status;
  // The menu compilation fills the bar; its percentage reads under it.
  auto& loading = bar.AddBehaviour<UILoadingBar>();
  loading.image_progress_top = bar.Find("Fill")->image();
  loading.image_progress_back = bar.image();
  Node& percent = Place(root, "Percent", {0.5f, 0.78f}, {0, 130}, {400, 60});
  Label(percent, "0%", kSmallSize, kPaper, TextAlign::Center);
  loading.text_progress_value = percent.text();
  if (ctx.refs.uiManager) ctx.refs.uiManager->loadingBarHandler = &loading;
  // A menu that cannot be had says so over the screen, with Retry.
  UILoadProblem& problem = homelook::LoadProblem(root, ctx.layout, false, false);
  if (ctx.refs.uiManager) ctx.refs.uiManager->loadingProblemHandler = &problem;
}

}  // namespace ink
