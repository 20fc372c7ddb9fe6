#pragma once
// The look every screen shares: palette, type sizes and the builders screens are made of.
// A change here restyles the whole game.

#include <string>
#include <string_view>

#include "engine/math.h"
#include "engine/node.h"

namespace ink::style {

// Palette: ink blue night with warm paper and a gold accent.
inline constexpr Color kNight = Color::Rgba(0x1B1F3AFF);
inline constexpr Color kNightDeep = Color::Rgba(0x11142AFF);
inline constexpr Color kDusk = Color::Rgba(0x2E3360FF);
inline constexpr Color kPaper = Color::Rgba(0xF6EFE2FF);
inline constexpr Color kInk = Color::Rgba(0x23202BFF);
inline constexpr Color kGold = Color::Rgba(0xE8B454FF);
inline constexpr Color kRose = Color::Rgba(0xD9677BFF);
inline constexpr Color kMint = Color::Rgba(0x5FBFA3FF);
inline constexpr Color kMuted = Color::Rgba(0x9CA0C4FF);
inline constexpr Color kShade = Color::Rgba(0x00000099);
inline constexpr Color kWhite = Color::Rgba(0xFFFFFFFF);

// Type sizes in canvas units.
inline constexpr float kTitleSize = 120;
inline constexpr float kHeadingSize = 64;
inline constexpr float kBodySize = 44;
inline constexpr float kSmallSize = 32;

// Font roles the renderer resolves to system fonts.
inline constexpr std::string_view kFontBody = "";
inline constexpr std::string_view kFontDisplay = "display";
inline constexpr std::string_view kFontMono = "mono";

enum class ButtonStyle { Primary, Secondary, Quiet };

// A node placed by anchors and size; pivot at the anchor point, offset from it.
Node& Place(Node& parent, std::string name, Vec2 anchor, Vec2 offset, Vec2 size);
// A node filling its parent (with insets).
Node& Fill(Node& parent, std::string name, float inset = 0);

// A plain coloured panel, rounded when radius > 0.
Node& Panel(Node& node, Color color, float radius = 0);
Node& Label(Node& node, std::string_view text, float size = kBodySize, Color color = kPaper,
            TextAlign align = TextAlign::Center, std::string_view font = kFontBody);
// A rounded button with a centred label child named "Label".
Node& MakeButton(Node& node, std::string_view label, ButtonStyle style = ButtonStyle::Primary);
// A small pill with a number or word, e.g. a currency count.
Node& Badge(Node& node, std::string_view text, Color color = kGold);
// A progress bar: a rounded track with a child "Fill" (horizontal fill amount).
Node& ProgressBar(Node& node, float fill);
// A full-screen shade that swallows taps, for popups.
Node& Shade(Node& parent, std::string name = "Shade");

}  // namespace ink::style
