/*
 * Answers what an element type is called and how it behaves from one constant table, and picks out
 * the image ids an element refers to. The type number is the index into the table, which a
 * compile-time check enforces, so a lookup is one range test and one array access. ImagesOf
 * follows the art value of the row, so a type outside the table falls to the unknown row and gives
 * no images.
 */
#include "authoring/element_kinds.h"

#include <array>

namespace ink::script {

namespace {

using enum ArtUse;
using enum KindFlow;

// The size comes from kLast, so raising kLast without adding a row leaves a zero-filled row at the
// end; its type 0 does not match its index and RowsInTypeOrder stops the build.
constexpr std::array<ElementKind, ElementNumber::kLast + 1> kKinds{{
    {ToInt(ElementType::bckg), "background", false, "", "", firstAsset, "background image", goesOn},
    {ToInt(ElementType::conversation), "conversation", true, "", "", none, "", goesOn},
    {ToInt(ElementType::show), "show", false, "", "", firstAsset, "image", goesOn},
    {ToInt(ElementType::visualchoice), "visual choice", true, "image", "an image", everyAsset,
     "image", goesOn},
    {ToInt(ElementType::closet), "wardrobe", true, "look", "a look", everyAssetOnLayer, "", goesOn},
    {ToInt(ElementType::popup), "notification", false, "", "", none, "", goesOn},
    {ToInt(ElementType::phone), "phone", false, "", "", none, "", goesOn},
    {ToInt(ElementType::gotodir), "jump", false, "", "", none, "", goesOn},
    {ToInt(ElementType::cont), "continue", false, "", "", none, "", goesOn},
    {ToInt(ElementType::next), "next episode", false, "", "", none, "", stops},
    {ToInt(ElementType::change), "change", false, "", "", firstAssetOnLayer, "", goesOn},
    {ToInt(ElementType::hopa), "hidden objects", false, "", "", none, "", goesOn},
    {ToInt(ElementType::rewards), "rewards", false, "", "", none, "", endsChapter},
    {ToInt(ElementType::createli), "love interest", false, "", "", none, "", goesOn},
    {ToInt(ElementType::meetli), "meet", false, "", "", none, "", goesOn},
    {ToInt(ElementType::createplayer), "create player", false, "", "", none, "", skipped},
    {ElementNumber::dreamflashback, "dream/flashback", false, "", "", none, "", goesOn},
    {ElementNumber::collect, "collect", true, "", "", none, "", goesOn},
    {ElementNumber::journal, "journal", false, "", "", none, "", goesOn},
    {ElementNumber::input, "input", false, "", "", none, "", goesOn},
    {ElementNumber::computer, "computer", false, "", "", none, "", goesOn},
}};

constexpr bool RowsInTypeOrder() {
  for (size_t i = 0; i < kKinds.size(); ++i) {
    if (kKinds[i].type != static_cast<int>(i)) return false;
  }
  return true;
}
static_assert(RowsInTypeOrder(), "one row per element type, in type order");

// Kept apart from kKinds because its type, -1, matches no index and would fail the order check.
constexpr ElementKind kUnknown{-1, "unknown", true, "", "", none, "", skipped};

bool IsLayer(int v) {
  return v >= Layer::kFirst && v <= Layer::kLast;
}

}  // namespace

const ElementKind& KindOf(int type) {
  // The range test must come first, since a negative type cast to size_t would become a huge
  // index.
  return IsKnownKind(type) ? kKinds[static_cast<size_t>(type)] : kUnknown;
}

bool IsKnownKind(int type) {
  return type >= 0 && type < static_cast<int>(kKinds.size());
}

std::string_view ElementKindName(int type) {
  return KindOf(type).name;
}

std::vector<ArtRef> ImagesOf(const JSON_Episode_Element& e) {
  std::vector<ArtRef> out;
  const auto& a = e.assets;
  switch (KindOf(e.type).art) {
    case none:
      break;
    case firstAsset:
      if (!a.empty()) out.push_back({a[0], 0, 0});
      break;
    case everyAsset:
      for (size_t k = 0; k < a.size(); ++k) out.push_back({a[k], 0, static_cast<int>(k)});
      break;
    case everyAssetOnLayer:
      if (!IsLayer(e.subtype)) break;
      for (size_t k = 0; k < a.size(); ++k) {
        // The default outfit is left out but k still counts it, so the index keeps naming the
        // right option: assets {default, 52} give the single entry {52, subtype, 1}.
        if (a[k] != kDefaultOutfitValue) out.push_back({a[k], e.subtype, static_cast<int>(k)});
      }
      break;
    case firstAssetOnLayer:
      // A change can also set a text field, whose subtype is no layer; it then yields no image.
      if (IsLayer(e.subtype) && !a.empty() && a[0] != kDefaultOutfitValue) {
        out.push_back({a[0], e.subtype, 0});
      }
      break;
  }
  return out;
}

}  // namespace ink::script
