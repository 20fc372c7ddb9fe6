// The one table of element kinds: every type has its row, and the art an element shows.
#include "authoring/element_kinds.h"

#include <gtest/gtest.h>

namespace ink::script {
namespace {

TEST(ElementKinds, EveryTypeHasItsRowAndOthersAreUnknown) {
  for (int t = 0; t <= ElementNumber::kLast; ++t) {
    EXPECT_TRUE(IsKnownKind(t)) << t;
    EXPECT_EQ(KindOf(t).type, t);
    EXPECT_NE(ElementKindName(t), "unknown") << t;
  }
  // -1 and kLast + 1 lie just outside the two ends of the table and 1 << 30 far past it, so a
  // lookup that checks its range on one side only fails here. What KindOf returns for them must
  // still read as a kind that is skipped.
  for (int t : {-1, ElementNumber::kLast + 1, 1 << 30}) {
    EXPECT_FALSE(IsKnownKind(t)) << t;
    EXPECT_EQ(ElementKindName(t), "unknown");
    EXPECT_EQ(KindOf(t).flow, KindFlow::skipped);
  }
  EXPECT_EQ(KindOf(ToInt(ElementType::next)).flow, KindFlow::stops);
  EXPECT_EQ(KindOf(ToInt(ElementType::rewards)).flow, KindFlow::endsChapter);
  EXPECT_EQ(KindOf(ToInt(ElementType::createplayer)).flow, KindFlow::skipped);
}

TEST(ElementKinds, ImagesOfAnElement) {
  struct Case {
    const char* name;
    int type;
    int subtype;
    std::vector<int> assets;
    std::vector<std::pair<int, int>> images;  // id, layer
  };
  // A background shows its first asset only, so 7 is dropped, while a visual choice shows each of
  // its assets on layer 0. For closet and change the subtype is the layer: 3 and 1 give no image,
  // and kDefaultOutfitValue gives none even on the outfit layer.
  const Case cases[] = {
      {"background", ToInt(ElementType::bckg), 0, {60001, 7}, {{60001, 0}}},
      {"show", ToInt(ElementType::show), 0, {61001}, {{61001, 0}}},
      {"visual choice", ToInt(ElementType::visualchoice), 0, {1, 2}, {{1, 0}, {2, 0}}},
      {"wardrobe",
       ToInt(ElementType::closet),
       Layer::outfit,
       {55003, kDefaultOutfitValue},
       {{55003, Layer::outfit}}},
      {"wardrobe on no layer", ToInt(ElementType::closet), 3, {55003}, {}},
      {"layer change", ToInt(ElementType::change), Layer::face, {35011}, {{35011, Layer::face}}},
      {"text change", ToInt(ElementType::change), 1, {35011}, {}},
      {"default outfit", ToInt(ElementType::change), Layer::outfit, {kDefaultOutfitValue}, {}},
      {"conversation", ToInt(ElementType::conversation), 0, {5}, {}},
      {"unknown type", 99, 0, {5}, {}},
  };
  for (const Case& c : cases) {
    JSON_Episode_Element e;
    e.type = c.type;
    e.subtype = c.subtype;
    e.assets = c.assets;
    std::vector<std::pair<int, int>> got;
    // The pairs keep the order ImagesOf gives, so a case also fails when the right images come in
    // another order.
    for (const ArtRef& r : ImagesOf(e)) got.push_back({r.id, r.layer});
    EXPECT_EQ(got, c.images) << c.name;
  }
}

}  // namespace
}  // namespace ink::script
