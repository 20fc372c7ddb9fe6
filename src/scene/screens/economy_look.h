#pragma once
// Shared pieces of the economy, reward and statistics popups: a card over a shade, a currency
// coin drawn with the style kit, and a title row. Sizes follow the layout (phone or tablet).

#include <string_view>

#include "economy/currency.h"
#include "scene/screens/screen_builders.h"

namespace ink::economylook {

// A centred card of width w and height h over a full-screen shade; returns the card's body.
Node& Card(Node& root, float w, float h, std::string_view title);
// A round currency badge with its letter (coin gold "C", diamond mint, ticket rose).
Node& CurrencyIcon(Node& parent, std::string name, Currency c, Vec2 anchor, Vec2 offset,
                   float size);
Color CurrencyColor(Currency c);

}  // namespace ink::economylook
