/*
 * Checks the screen table against the id enum. One test walks the rows to prove ids, names and
 * scene root names unique and the lookups consistent, one probes values that have no row, and one
 * compares the layers of chosen pairs of screens. The tests share no state and only read the
 * constant table.
 */
#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <string>

#include "core/screens.h"

namespace ink::test {
namespace {

TEST(ScreenTable, EveryIdIsOneRowWithItsOwnNameAndAKnownLayer) {
  const std::set<int> layers{0, 10, 15, 20, 30, 40, 50};
  std::set<int> values;
  std::set<std::string> rootNames;
  for (const ScreenRow& row : kScreenTable) {
    SCOPED_TRACE(std::string(row.name));
    EXPECT_TRUE(values.insert(static_cast<int>(row.id)).second);
    EXPECT_EQ(ScreenName(row.id), row.name);
    // Compares addresses, so the lookup must hand back the table's own row and not an equal copy.
    EXPECT_EQ(FindScreenRow(row.id), &row);
    EXPECT_EQ(layers.count(static_cast<int>(row.layer)), 1u);
    // Root names are paths in the scene: "<Id>" and "<Id>Tablet" must not collide.
    EXPECT_TRUE(rootNames.insert(std::string(row.name)).second);
    if (row.hasTablet) {
      EXPECT_TRUE(rootNames.insert(std::string(row.name) + "Tablet").second);
    }
  }
  // The stored values: 2 to 51, with 36 kept for None.
  std::set<int> expected;
  // Gives 49 values, the 50 from 2 to 51 less one. Whole sets are compared, so a dropped id fails
  // as well as a new one; adding a screen means changing this range too.
  for (int v = 2; v <= 51; ++v)
    if (v != 36) expected.insert(v);
  EXPECT_EQ(values, expected);
}

TEST(ScreenTable, NoneAndValuesOutsideTheTableHaveNoRow) {
  EXPECT_EQ(static_cast<int>(Screens::None), 36);
  EXPECT_EQ(FindScreenRow(Screens::None), nullptr);
  EXPECT_EQ(ScreenName(Screens::None), "None");
  // 1 and 52 are the nearest values outside the stored range.
  for (int v : {INT_MIN, -1, 0, 1, 52, INT_MAX}) {
    EXPECT_EQ(FindScreenRow(static_cast<Screens>(v)), nullptr) << v;
    EXPECT_EQ(ScreenName(static_cast<Screens>(v)), "Unknown") << v;
  }
}

TEST(ScreenTable, LayersPutBarsOverScreensAndLoadingOverPopups) {
  struct Case {
    Screens lower, upper;
  } cases[] = {
      {Screens::Background, Screens::Home},        {Screens::Conversation, Screens::Dream},
      {Screens::Flashback, Screens::TopBar},       {Screens::BottomBar, Screens::Settings},
      {Screens::AFK, Screens::EpisodeLoading},     {Screens::Loading, Screens::Notification},
      {Screens::LoginBackground, Screens::Login1},
  };
  for (const Case& c : cases)
    EXPECT_LT(FindScreenRow(c.lower)->layer, FindScreenRow(c.upper)->layer)
        << ScreenName(c.lower) << " under " << ScreenName(c.upper);
}

}  // namespace
}  // namespace ink::test
