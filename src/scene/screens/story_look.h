#pragma once
// Pieces the reading screens share: where their behaviours live, the layer that puts the
// dialogue over the dream and flashback overlays, and a few small builders.

#include <string>
#include <string_view>

#include "engine/node.h"
#include "scene/screens/screen_builders.h"

namespace ink::storylook {

// The story overlays (dream, flashback) lie over the stage; the reading screens draw above
// them so the dialogue stays clear.
inline constexpr int kReadingLayer = 16;
// A child filling the screen root on that layer; the screen is built under it.
Node& ReadingLayer(Node& screenRoot);

// The story screens' behaviours live under the managers, not on the screen roots: their
// hand-overs to the reader must survive the screen being hidden in the meantime.
Node& BehaviourNode(const ScreenContext& ctx, std::string_view name);

// An invisible button over the whole parent.
Node& TapCatcher(Node& parent, std::string name);
// A pill with a label child "Label".
Node& Pill(Node& node, Color fill, std::string_view text, float size, Color textColor);
// A thin horizontal rule.
Node& Rule(Node& parent, std::string name, Vec2 anchor, Vec2 offset, float width, Color c);

}  // namespace ink::storylook

namespace ink {
class EpisodeReader;
// Hands the reader the reading screens built by the scene (for a reader made after the scene;
// one made before it is wired by the builders themselves).
void WireReadingScreens(EpisodeReader& reader, const MainSceneRefs& refs);
}  // namespace ink
