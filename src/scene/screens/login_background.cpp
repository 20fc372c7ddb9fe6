// The backdrop behind the three sign-in screens: night sky, a soft glow behind the title and a
// dusk horizon.

#include "scene/screens/screen_builders.h"

namespace ink {

void BuildLoginBackgroundScreen(const ScreenContext& ctx) {
  using namespace style;
  Node& root = ctx.MakeRoot();
  Node& bg = Fill(root, "Backdrop");
  Panel(bg, kNightDeep);
  Node& upper = Place(root, "GlowUpper", {0.5f, 0.3f}, {0, 0}, {1100, 1100});
  upper.EditRect().pivot = {0.5f, 0.5f};
  Panel(upper, Color{70, 80, 160, 70}, 550);
  Node& lower = Place(root, "GlowLower", {0.5f, 1.0f}, {0, 0}, {1600, 600});
  lower.EditRect().pivot = {0.5f, 0.5f};
  Panel(lower, Color{46, 51, 96, 90}, 300);
}

}  // namespace ink
