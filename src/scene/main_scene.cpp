#include "scene/main_scene.h"

#include <string>

#include <fmt/core.h>

#include "core/game_manager.h"
#include "engine/log.h"
#include "scene/content_managers.h"
#include "scene/layout_metrics.h"
#include "scene/player_managers.h"
#include "scene/screens/screen_builders.h"
#include "scene/style_kit.h"
#include "scene/tutorial_panels.h"
#include "ui/custom_console.h"
#include "ui/ui_manager.h"

namespace ink {
namespace {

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
  // In the strip above the top bar's figures (they start 40-odd units down in both layouts) and
  // above the story screens' corner buttons: a developer's tool must not hide a player's.
  const Vec2 buttonSize{104, 36};
  const Vec2 buttonAt{-24, 4};
  Node& open = Place(overlay, "OpenConsoleButton", {1, 0}, buttonAt, buttonSize);
  MakeButton(open, ">_", ButtonStyle::Quiet);
  open.Find("Label")->text()->fontSize = kSmallSize * 0.8f;
  Node& close = Place(overlay, "CloseConsoleButton", {1, 0}, buttonAt, buttonSize);
  MakeButton(close, "x", ButtonStyle::Secondary);
  close.Find("Label")->text()->fontSize = kSmallSize * 0.8f;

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
  return LayoutMetricsFor(tablet).canvas;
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
  // Has to come before the screen loop: builders such as the achievements popup look up manager
  // singletons while they build, and skip their wiring when one is missing.
  AddPlayerAndEconomyManagers(managers, *refs.gameManager, services);

  Node& screens = root.AddChild("Screens");
  screens.Stretch();
  refs.screens = &screens;
  for (const ScreenRow& row : kScreenTable) {
    const ScreenBuilder build = BuilderFor(row.id);
    // A one-root screen is laid out for the device; a two-root screen once per variant.
    for (bool variant : {false, true}) {
      if (variant && !row.hasTablet) continue;
      // With tablet true, a row without hasTablet is built once, in the tablet layout, yet is
      // stored in phoneRoots because variant is false. A row with hasTablet is built twice, phone
      // layout then tablet layout, whatever the device.
      const bool tabletLayout = row.hasTablet ? variant : tablet;
      build({row, variant, LayoutMetricsFor(tabletLayout), services, screens, refs});
      auto& roots = variant ? refs.tabletRoots : refs.phoneRoots;
      if (!roots.count(row.id)) LogError(fmt::format("Scene: {} made no root", row.name));
    }
  }
  AddContentManagers(refs, services, tablet);

  BuildTutorialPanels(root, refs, tablet);

  Node& console = root.AddChild("Console");
  console.Stretch();
  refs.console = &console;
  refs.customConsole = &console.AddBehaviour<CustomConsole>(services);
  refs.gameManager->customConsole = refs.customConsole;
  BuildConsole(console, *refs.customConsole);
  return refs;
}

}  // namespace ink
