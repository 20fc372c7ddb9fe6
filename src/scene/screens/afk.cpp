// The idle screen: the story dims under a small card that asks whether the reader is still
// there; a tap anywhere brings the story back.

#include "scene/screens/story_look.h"
#include "story_screens/ui_story_conversation.h"

namespace ink {

// The tap catcher fills the root and carries the resume action; the card added after it is
// decoration without a button of its own.
void BuildAFKScreen(const ScreenContext& ctx) {
  using namespace style;
  Node& root = ctx.MakeRoot();
  auto& handler = root.AddBehaviour<AFKHandler>();
  handler.uiManager = ctx.refs.uiManager;
  Node& shade = Fill(root, "Shade");
  Panel(shade, Color{8, 9, 20, 190});
  Node& tap = storylook::TapCatcher(root, "Resume");
  tap.button()->AddListener([&handler] { handler.OnIdlePanelClicked(); });

  Node& card = Place(root, "Card", {0.5f, 0.45f}, {0, 0}, {760, 520});
  card.EditRect().pivot = {0.5f, 0.5f};
  Panel(card, kNight, 48);
  // The nested panels draw a 4-unit outline: the rim is inset by 4 and the inner fill by 8. Their
  // radii shrink by the same amounts, 48 to 44 to 40, so the corners stay concentric.
  Node& rim = Fill(card, "Rim", 4);
  Panel(rim, kDusk, 44);
  Node& inner = Fill(card, "Inner", 8);
  Panel(inner, kNight, 40);
  Node& moon = Place(card, "Moon", {0.5f, 0}, {0, 70}, {150, 150});
  moon.EditRect().pivot = {0.5f, 0};
  Panel(moon, kGold, 75);
  // A disc in the card's own colour, shifted right and up, covers part of the gold one and leaves
  // a crescent. It must be recoloured together with the card.
  Node& bite = Place(moon, "Shadow", {0.5f, 0.5f}, {38, -22}, {120, 120});
  bite.EditRect().pivot = {0.5f, 0.5f};
  Panel(bite, kNight, 60);
  Node& title = Place(card, "Title", {0.5f, 0}, {0, 250}, {680, 90});
  Label(title, "Still there?", kHeadingSize, kPaper, TextAlign::Center, kFontDisplay);
  title.text()->bold = true;
  Node& body = Place(card, "Body", {0.5f, 0}, {0, 350}, {660, 110});
  Label(body, "Your story is waiting. Tap anywhere to keep reading.", kBodySize * 0.85f, kMuted,
        TextAlign::Center);
}

}  // namespace ink
