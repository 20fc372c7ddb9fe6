#include "scene/main_scene.h"

#include <string>

#include "core/game_manager.h"
#include "scene/style_kit.h"
#include "ui/custom_console.h"
#include "ui/screen_handler.h"
#include "ui/ui_manager.h"

namespace ink {
namespace {

// Drawing order buckets: backdrops under story screens under bars under popups; the loading
// screen covers everything while it is up, notifications float above, the console tops all.
int ScreenDrawOrder(Screens id) {
  switch (id) {
    case Screens::Background:
    case Screens::LoadingBackground:
    case Screens::LoginBackground:
      return 0;
    case Screens::Dream:
    case Screens::Flashback:
      return 15;
    case Screens::BottomBar:
    case Screens::TopBar:
      return 20;
    case Screens::Exchange:
    case Screens::Settings:
    case Screens::Profile:
    case Screens::Info:
    case Screens::SaleCopy:
    case Screens::AttentionPopup:
    case Screens::TermsPopup:
    case Screens::DailyTicketPopup:
    case Screens::TriggerWarning:
    case Screens::AchievementCategoryPopup:
    case Screens::DoubleWatchAchievementPopup:
    case Screens::SevenDaysLoginAwardPopup:
    case Screens::AFK:
      return 30;
    case Screens::EpisodeLoading:
    case Screens::Loading:
      return 40;
    case Screens::Notification:
      return 50;
    default:
      return 10;
  }
}

void BuildLoadingScreen(Node& root, MainSceneRefs& refs, bool tablet) {
  using namespace style;
  Node& bg = Fill(root, "Backdrop");
  Panel(bg, kNight);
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

  Node& bar = Place(root, "ProgressBar", {0.5f, 0.78f}, {0, 0}, {tablet ? 900.0f : 760.0f, 36});
  ProgressBar(bar, 0.0f);
  refs.loadingBarFill = bar.Find("Fill");
  Node& status = Place(root, "Status", {0.5f, 0.78f}, {0, 70}, {900, 60});
  Label(status, "Loading\xE2\x80\xA6", kSmallSize, kMuted, TextAlign::Center);
  refs.loadingStatus = &status;
}

void BuildConsole(Node& overlay, CustomConsole& console) {
  using namespace style;
  overlay.AddDrawLayer().order = 1000;
  Node& background = Fill(overlay, "Background");
  Panel(background, Color{0, 0, 0, 170});
  background.AddInputBlocker();
  // Tall, opaque and bottom-aligned: the newest entry sits at the bottom like a terminal, and
  // what does not fit (long stack traces) is cut off at the top edge of the panel.
  Node& panel = Fill(overlay, "ConsoleObject");
  panel.Stretch(24, 112, 24, 40);
  Panel(panel, Color{48, 52, 90, 255}, 24);
  Node& inner = Fill(panel, "Inner", 3);
  Panel(inner, Color{8, 9, 18, 255}, 22);
  inner.AddMask();
  Node& text = Fill(inner, "DebugText", 24);
  // Plain parts muted, so the colour tags of each kind stand out.
  Label(text, "", 28, kMuted, TextAlign::BottomLeft, kFontMono);
  Node& open = Place(overlay, "OpenConsoleButton", {1, 0}, {-24, 24}, {120, 64});
  MakeButton(open, ">_", ButtonStyle::Quiet);
  open.Find("Label")->text()->fontSize = kSmallSize;
  Node& close = Place(overlay, "CloseConsoleButton", {1, 0}, {-24, 24}, {120, 64});
  MakeButton(close, "x", ButtonStyle::Secondary);

  console.background = &background;
  console.consoleObject = &panel;
  console.openconsolebutton = &open;
  console.closeconsolebutton = &close;
  console.debugText = text.text();
  open.button()->AddListener([&console] { console.SwitchCustomConsole(true); });
  close.button()->AddListener([&console] { console.SwitchCustomConsole(false); });
  background.SetActive(false);
  panel.SetActive(false);
  close.SetActive(false);
}

}  // namespace

Vec2 CanvasSizeFor(bool tablet) {
  return tablet ? Vec2{1536, 2048} : Vec2{1080, 1920};
}

std::string ScreenRootName(Screens id, bool tabletVariant) {
  std::string name(ScreenName(id));
  if (tabletVariant) name += "Tablet";
  return name;
}

MainSceneRefs BuildMainScene(Scene& scene, const Services& services, bool tablet) {
  MainSceneRefs refs;
  Node& root = scene.root();

  Node& managers = root.AddChild("Managers");
  refs.managers = &managers;
  refs.gameManager = &managers.AddBehaviour<GameManager>(services);
  refs.uiManager = &managers.AddBehaviour<UIManager>(services);
  refs.gameManager->userInterfaceManager = refs.uiManager;

  Node& screens = root.AddChild("Screens");
  screens.Stretch();
  refs.screens = &screens;
  for (const UIManager::RegistryRow& row : UIManager::Registry()) {
    for (bool variant : {false, true}) {
      auto field = variant ? row.tablet : row.phone;
      if (!field) continue;
      Node& screenRoot = screens.AddChild(ScreenRootName(row.id, variant));
      screenRoot.Stretch();
      if (const int order = ScreenDrawOrder(row.id); order != 0)
        screenRoot.AddDrawLayer().order = order;
      refs.uiManager->*field = &screenRoot.AddBehaviour<ScreenHandler>(row.id);
      (variant ? refs.tabletRoots : refs.phoneRoots)[row.id] = &screenRoot;
      screenRoot.SetActive(false);
    }
  }
  BuildLoadingScreen(*refs.phoneRoots.at(Screens::Loading), refs, tablet);

  Node& console = root.AddChild("Console");
  console.Stretch();
  refs.console = &console;
  refs.customConsole = &console.AddBehaviour<CustomConsole>(services);
  refs.gameManager->customConsole = refs.customConsole;
  BuildConsole(console, *refs.customConsole);
  return refs;
}

}  // namespace ink
