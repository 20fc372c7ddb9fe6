#pragma once
// Pieces the home, overview, bar and settings screens share: a book cover (the delivered
// picture over a painted stand-in that shows while none is set), a section heading and a
// popup card with its yes/no buttons.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "scene/screens/screen_builders.h"

namespace ink {
class UILoadProblem;
}

namespace ink::homelook {

// A rounded cover: a painted panel in the book's colours with its title, and a child "Picture"
// whose image takes the delivered cover when there is one. Returns the picture's image.
Image& Cover(Node& node, std::string_view title, Color tint);
// A left-aligned heading line in the display font.
Node& Heading(Node& parent, std::string name, std::string_view text, Vec2 offset, float width);
// A card over a shade with a title, a body text and two buttons side by side ("Accept" and
// "Decline"); returns the two buttons' nodes.
std::pair<Node*, Node*> QuestionCard(Node& root, const LayoutMetrics& layout,
                                     std::string_view title, std::string_view body,
                                     std::string_view yes, std::string_view no);

// What a loading screen shows when its content cannot be had: a card over a shade ("Problem",
// hidden) with the sentence ("Problem/Card/Message") and Retry (and Home) under it, and, when
// asked for, a Cancel button ("Cancel", hidden) at `cancelOffset` from the bottom centre for a
// download still on its way. Wired into the returned behaviour.
UILoadProblem& LoadProblem(Node& root, const LayoutMetrics& layout, bool withHome, bool withCancel,
                           float cancelOffset = 0);

// The design's chapter descriptions, element k-1 for chapter k; the sixth is the one waiting
// after the last episode. They name the player as the story lines do ("#VLMPlayer_name#"), and
// every screen showing them fills the names in. The overview and the episode loading screen
// share them, so a chapter reads the same on both.
const std::vector<std::string>& VelmoraDescriptions();
const std::vector<std::string>& ZenquilDescriptions();

// The bars' heights; a panel over the home fits between them.
inline constexpr float TopBarHeight(bool tablet) {
  return tablet ? 170 : 180;
}
inline constexpr float BottomBarHeight(bool tablet) {
  return tablet ? 170 : 190;
}

inline constexpr Color kVelmoraTint = Color::Rgba(0x2B2D52FF);
inline constexpr Color kZenquilTint = Color::Rgba(0x1F4B5AFF);

}  // namespace ink::homelook
