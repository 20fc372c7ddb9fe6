#pragma once
// What a player would see is wrong with a drawn screen, for screen tests:
//   EXPECT_THAT(CheckRendered(scene, *screenRoot), testing::IsEmpty());
// Each problem is one line naming the node:
// - the screen is not shown (not active in the hierarchy);
// - its part of the frame is blank: every pixel one colour (nothing drawn, or drawn nowhere);
// - a text's glyphs reach past its panel or past the canvas. The panel is the nearest node,
//   itself or above, with an image; for a holder without one, the card drawn under the text as
//   the holder's child (a caption on a card whose paper is a sibling). Only what is drawn
//   counts: text under a mask is judged by the part the mask lets through, transparent text
//   not at all.

#include <string>
#include <vector>

namespace ink {
class Node;
class Scene;
class TextSystem;
}  // namespace ink

namespace ink::test {

// Lays the scene out and draws it headless at canvas size. Text is measured with `text`, else
// with the scene's text measurer when it is a TextSystem, else with a text system of its own.
std::vector<std::string> CheckRendered(Scene& scene, Node& root, TextSystem* text = nullptr);

}  // namespace ink::test
