// The bottom bar: the four destinations of the shell.

#include "scene/screens/home_look.h"
#include "scene/screens/screen_builders.h"
#include "ui/ui_manager.h"

namespace ink {

// Splits the full canvas width into four equal cells, each with a button holding a glyph above a
// label, all driven by one table whose last column is the UI manager method a press calls. Without
// a UI manager the bar is still drawn, but its buttons get no listener.
void BuildBottomBarScreen(const ScreenContext& ctx) {
  using namespace style;
  Node& root = ctx.MakeRoot();
  const bool tablet = ctx.layout.tablet;
  const float w = ctx.layout.canvas.x, h = homelook::BottomBarHeight(tablet);
  UIManager* ui = ctx.refs.uiManager;
  Node& bar = Place(root, "Bar", {0.5f, 1}, {0, 0}, {w, h});
  bar.EditRect().pivot = {0.5f, 1};
  Panel(bar, kNight);
  Node& edge = Place(bar, "Edge", {0.5f, 0}, {0, 0}, {w, 4});
  edge.EditRect().pivot = {0.5f, 0};
  Panel(edge, Color{0xE8, 0xB4, 0x54, 120});
  struct Item {
    const char* name;
    const char* glyph;
    const char* label;
    void (UIManager::*go)();
  };
  const Item items[] = {
      {"Home", "\xE2\x8C\x82", "Home", &UIManager::Footer_Home},
      {"Profile", "\xE2\x98\xBA", "Profile", &UIManager::Footer_Profile},
      {"Rewards", "\xE2\x98\x85", "Rewards", &UIManager::Footer_Rewards},
      {"Settings", "\xE2\x9A\x99", "Settings", &UIManager::Footer_Settings},
  };
  // On a bar 1080 wide a cell is 270, so the buttons are 250 wide and centred at 135, 405, 675 and
  // 945. The 4 here and in the loop must match the rows of items.
  const float cell = w / 4;
  for (int i = 0; i < 4; ++i) {
    Node& b = Place(bar, items[i].name, {0, 0.5f}, {cell * i + cell / 2, 0}, {cell - 20, h - 30});
    b.EditRect().pivot = {0.5f, 0.5f};
    Panel(b, Color{0, 0, 0, 0}, 24);
    Button& button = b.AddButton();
    Node& glyph = Place(b, "Glyph", {0.5f, 0}, {0, 10}, {cell - 40, 80});
    glyph.EditRect().pivot = {0.5f, 0};
    Label(glyph, items[i].glyph, kHeadingSize, kGold, TextAlign::Center);
    Node& label = Place(b, "Label", {0.5f, 1}, {0, -14}, {cell - 40, 50});
    label.EditRect().pivot = {0.5f, 1};
    Label(label, items[i].label, kSmallSize * 0.9f, kPaper, TextAlign::Center);
    // Captured by value, since items is a local array and is gone when a button is pressed.
    if (ui) button.AddListener([ui, go = items[i].go] { (ui->*go)(); });
  }
}

}  // namespace ink
