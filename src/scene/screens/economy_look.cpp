/*
 * Draws two building blocks for popups out of panels and labels: a framed card over a shade, and a
 * round currency badge. Both add nodes under the one they are given and return the node the caller
 * goes on with. The badge takes its fill from the colour switch that callers can also use alone,
 * so a currency's colour is set in one place.
 */
#include "scene/screens/economy_look.h"

namespace ink::economylook {

using namespace style;

Color CurrencyColor(Currency c) {
  switch (c) {
    case Currency::coin:
      return kGold;
    case Currency::diamond:
      return kMint;
    case Currency::ticket:
      return kRose;
  }
  return kMuted;
}

Node& Card(Node& root, float w, float h, std::string_view title) {
  Shade(root);
  Node& card = Place(root, "Card", {0.5f, 0.5f}, {0, 0}, {w, h});
  card.EditRect().pivot = {0.5f, 0.5f};
  Node& rim = Fill(card, "Rim");
  Panel(rim, kGold, 48);
  // The inset of 5 lets the gold rim behind show as a thin border, and the slightly smaller corner
  // radius, 44 against 48, makes the two curves follow each other.
  Node& body = Fill(card, "Body", 5);
  Panel(body, kNight, 44);
  Node& heading = Place(body, "Title", {0.5f, 0}, {0, 48}, {w - 200, 90});
  heading.EditRect().pivot = {0.5f, 0};
  Label(heading, title, kHeadingSize, kGold, TextAlign::Center, kFontDisplay);
  heading.text()->bold = true;
  return body;
}

Node& CurrencyIcon(Node& parent, std::string name, Currency c, Vec2 anchor, Vec2 offset,
                   float size) {
  Node& icon = Place(parent, std::move(name), anchor, offset, {size, size});
  icon.EditRect().pivot = {0.5f, 0.5f};
  // A radius of half the side turns the square into a circle: size 80 gives 40.
  Panel(icon, CurrencyColor(c), size / 2);
  Node& letter = Fill(icon, "Letter");
  const char* text = c == Currency::coin ? "C" : c == Currency::diamond ? "\xE2\x97\x86" : "T";
  Label(letter, text, size * 0.5f, kInk, TextAlign::Center, kFontDisplay);
  letter.text()->bold = true;
  return icon;
}

}  // namespace ink::economylook
