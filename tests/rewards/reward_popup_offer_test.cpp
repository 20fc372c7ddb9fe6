// The reward popup pays what it shows: the daily ticket offer that is repeated after every popup
// must not turn a calendar row or an achievement reward on screen into the ticket's nothing.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "core/game_manager.h"
#include "economy/currency_management.h"
#include "rewards/daily_rewards_manager.h"
#include "support/game_harness.h"
#include "ui/modal_manager.h"
#include "ui/ui_manager.h"

namespace ink::test {
namespace {

TEST(RewardPopup, TheRepeatedTicketOfferLeavesTheRewardOnScreenAlone) {
  struct Case {
    const char* name;
    std::function<void(DailyRewardsManager&)> prepare;
    int diamonds;
  };
  const Case cases[] = {
      {"calendar row of 1",
       [](DailyRewardsManager& r) { r.SetDailyRewardElements({}, 1, Currency::diamond); }, 1},
      {"achievement of 3", [](DailyRewardsManager& r) { r.SetAchievementReward(3, "Bookworm"); },
       3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameHarness h;
    DailyRewardsManager* rewards = DailyRewardsManager::Instance;
    ASSERT_NE(rewards, nullptr);
    CurrencyManagement& cm = *h.refs().gameManager->currencyManager;
    UIManager& ui = *h.refs().uiManager;
    ModalManager& modals = *h.refs().gameManager->modalManager;
    const int before = cm.Currency_Diamonds();
    c.prepare(*rewards);
    ui.ShowScreen(Screens::DailyTicketPopup, 0);
    h.RunFor(0.2);
    ASSERT_TRUE(ui.IsListed(Screens::DailyTicketPopup));
    rewards->TryToGiveDailyReward();  // as the start-up repeats it a few seconds later
    EXPECT_TRUE(modals.modalsToPop.empty());
    rewards->GetReward();
    h.RunFor(3);
    EXPECT_EQ(cm.Currency_Diamonds(), before + c.diamonds);
    EXPECT_FALSE(ui.IsListed(Screens::DailyTicketPopup));
    // With the popup gone the ticket is offered again.
    rewards->TryToGiveDailyReward();
    EXPECT_NE(
        std::find(modals.modalsToPop.begin(), modals.modalsToPop.end(), Screens::DailyTicketPopup),
        modals.modalsToPop.end());
  }
}

}  // namespace
}  // namespace ink::test
