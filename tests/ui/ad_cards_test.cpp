// Each card of the rewards screen shows what its video pays: the packed catalogue's cards (which
// offer diamonds, coins and a ticket in the test bundle) against the coins the ladder grants.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "core/game_manager.h"
#include "economy/ads_manager.h"
#include "economy/currency_management.h"
#include "engine/widgets.h"
#include "support/game_harness.h"
#include "ui/menu_widgets.h"
#include "ui/ui_manager.h"

namespace ink::test {
namespace {

TEST(AdCards, EachCardShowsTheCurrencyAndAmountItsVideoPays) {
  HarnessOptions o;
  o.homeStartUp = true;
  GameHarness game(o);
  UIManager& ui = *game.refs().uiManager;
  // The menu bundle is read on a worker: give it real time between frames.
  bool compiled = false;
  for (int i = 0; i < 600 && !compiled; ++i) {
    game.RunFrames(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    compiled = ui.menuAdsGroupHandler && ui.menuAdsGroupHandler->showAmount >= 2;
  }
  ASSERT_TRUE(compiled) << (ui.menuAdsGroupHandler ? ui.menuAdsGroupHandler->showAmount : -1);
  UIAdsGroup& group = *ui.menuAdsGroupHandler;
  ASSERT_TRUE(ui.currency_coins_icon);
  for (int i = 0; i < group.showAmount; ++i) {
    SCOPED_TRACE(i);
    UIAdTile& tile = *group.ads[static_cast<size_t>(i)];
    // What the card shows.
    ASSERT_EQ(tile.reward_currency, ui.currency_coins_icon);
    ASSERT_NE(tile.text_reward_value, nullptr);
    const std::string shown = tile.text_reward_value->text;
    EXPECT_EQ(shown, "x " + std::to_string(tile.reward_value));
    EXPECT_NE(tile.ad_title.find(std::to_string(tile.reward_value) + " coins"), std::string::npos)
        << tile.ad_title;
    // The ladder's payout for this tile (what AdsManager grants when its video ends).
    EXPECT_EQ(tile.reward_value, AdLadderCoins(i));
  }
}

}  // namespace
}  // namespace ink::test
