// The flashback overlay: the scene washed in sepia, dark worn edges and film-strip bars at the
// top and bottom, with a small "the past" tag. Static, so it costs no frames; it takes no input.

#include "scene/screens/story_look.h"
#include "scene/story_art.h"

namespace ink {

void BuildFlashbackScreen(const ScreenContext& ctx) {
  using namespace style;
  Node& root = ctx.MakeRoot();
  const Vec2 canvas = ctx.layout.canvas;
  Node& sepia = Fill(root, "Sepia");
  Panel(sepia, Color{150, 100, 50, 110});
  Node& wash = Fill(root, "Wash");
  Panel(wash, Color{240, 220, 180, 40});
  Node& edges = Fill(root, "Edges");
  edges.AddImage().sprite = art::Vignette(0x2A1A0C, 230);

  const float barH = ctx.layout.tablet ? 90 : 84;
  for (int side = 0; side < 2; ++side) {
    Node& strip = Place(root, side ? "FilmBottom" : "FilmTop", {0.5f, side ? 1.0f : 0.0f}, {0, 0},
                        {canvas.x, barH});
    Panel(strip, Color{20, 14, 10, 235});
    const float hole = barH * 0.36f;
    const int holes = static_cast<int>(canvas.x / (hole * 2.2f));
    for (int k = 0; k < holes; ++k) {
      Node& h = Place(strip, "Hole" + std::to_string(k), {0, 0.5f},
                      {hole * 0.6f + k * hole * 2.2f, 0}, {hole * 1.2f, hole});
      h.EditRect().pivot = {0, 0.5f};
      Panel(h, Color{230, 210, 170, 150}, 5);
    }
  }
  Node& tag =
      Place(root, "Tag", {0.5f, 0}, {0, barH + (ctx.layout.tablet ? 130.0f : 150.0f)}, {380, 76});
  storylook::Pill(tag, Color{60, 40, 24, 170}, "the past\xE2\x80\xA6", kSmallSize,
                  Color{246, 226, 190, 255});
  tag.Find("Label")->text()->italic = true;
}

}  // namespace ink
