// The dream overlay: a violet haze with drifting mist and soft bright edges, over
// the stage and under the dialogue. It takes no input.

#include "scene/screens/story_look.h"
#include "scene/story_art.h"
#include "ui/animation_helpers.h"

namespace ink {

void BuildDreamScreen(const ScreenContext& ctx) {
  using namespace style;
  Node& root = ctx.MakeRoot();
  const Vec2 canvas = ctx.layout.canvas;
  Node& haze = Fill(root, "Haze");
  Panel(haze, Color{150, 120, 230, 70});
  Node& edges = Fill(root, "Edges");
  edges.AddImage().sprite = art::Vignette(0xE8DDFF, 235);

  // Two copies of the mist side by side slide and wrap.
  Node& mist = Place(root, "Mist", {0, 1}, {0, -canvas.y * 0.08f}, {canvas.x, canvas.y * 0.42f});
  mist.EditRect().pivot = {0, 1};
  mist.AddAlphaGroup().alpha = 0.75f;
  for (int k = 0; k < 2; ++k) {
    Node& tile = Place(mist, "Tile" + std::to_string(k), {0, 0}, {k * canvas.x, 0},
                       {canvas.x, canvas.y * 0.42f});
    tile.AddImage().sprite = art::Fog();
  }
  auto& fog = mist.AddBehaviour<EndlessFog>();
  fog.scrollSpeed = 0.025f;

  Node& tag = Place(root, "Tag", {0.5f, 0}, {0, ctx.layout.tablet ? 210.0f : 230.0f}, {360, 76});
  storylook::Pill(tag, Color{255, 255, 255, 60}, "\xE2\x98\xBE  a dream", kSmallSize, kWhite);
  tag.Find("Label")->text()->italic = true;
}

}  // namespace ink
