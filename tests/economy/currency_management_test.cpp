// The one transaction gate: refusals, the free ticket, the copy into the record, the currency
// upload and its event.

#include <gtest/gtest.h>

#include "player/economy_rig.h"

namespace ink::test {
namespace {

// gtest builds a new fixture object for each test, so a balance or flag set on the rig in one test
// does not reach the next.
class CurrencyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rig.Start();
    rig.SignIn("K1");  // nothing stored: the record stays, events queue until a download
  }
  // Events raised so far, wherever they wait.
  std::vector<std::string> Events() {
    // Sent events come first and queued ones after them, so back() is the newest event as long as
    // new ones go to the queue.
    std::vector<std::string> out = rig.EventTexts();
    for (const auto& e : rig.pm->tempkvps) out.push_back(e.value);
    return out;
  }
  EconomyRig rig;
};

TEST_F(CurrencyTest, PremiumPurchaseAtExactlyTheBalanceIsAppliedAndOneMoreIsRefused) {
  rig.cm->currency_diamonds = 5;
  // The boundary case: 5 - 5 leaves 0, which is allowed. The second half asks for 6 out of 5,
  // which would leave -1.
  EXPECT_TRUE(rig.cm->CompleteTransaction(Currency::diamond, -5, "Premium Purchase"));
  EXPECT_EQ(rig.cm->currency_diamonds, 0);
  rig.Settle();
  EXPECT_EQ(Events().back(), "Premium Purchase #CURRENCY(diamond)##AMOUNT(-5)#");

  rig.cm->currency_diamonds = 5;
  // Both counts are taken just before the refused call, so the checks below measure that call
  // alone and not the purchase above it.
  const size_t before = Events().size();
  const int writes = rig.net->writes;
  EXPECT_FALSE(rig.cm->CompleteTransaction(Currency::diamond, -6, "Premium Purchase"));
  rig.Settle();
  EXPECT_EQ(rig.cm->currency_diamonds, 5);
  EXPECT_EQ(Events().size(), before);
  EXPECT_EQ(rig.net->writes, writes);
  // The balances are copied into the record even when refused.
  EXPECT_EQ(rig.pm->currentPlayerData->currency->currency_diamonds, 5);
}

TEST_F(CurrencyTest, FreeTicketPaysFirstAndUploadsNothing) {
  struct Case {
    const char* name;
    int tickets;
  };
  for (const Case c : {Case{"no tickets", 0}, Case{"three tickets", 3}}) {
    SCOPED_TRACE(c.name);
    rig.cm->currency_tickets = c.tickets;
    rig.gm->freeTicket = true;
    auto shown = [&] { return rig.cm->currency_tickets + (rig.gm->freeTicket ? 1 : 0); };
    EXPECT_EQ(shown(), c.tickets + 1);
    const int writes = rig.net->writes;
    const int updates = rig.display.updates;
    EXPECT_TRUE(rig.cm->CompleteTransaction(Currency::ticket, -1, "Next Episode"));
    rig.Settle();
    EXPECT_FALSE(rig.gm->freeTicket);
    EXPECT_EQ(rig.cm->currency_tickets, c.tickets);
    EXPECT_EQ(shown(), c.tickets);
    EXPECT_GT(rig.display.updates, updates);
    // Only the event goes to the cloud; no balance is written.
    EXPECT_GT(rig.net->writes, writes);
    EXPECT_FALSE(rig.Cloud("inkvale_users/K1/currency"));
    EXPECT_EQ(Events().back(), "Next Episode #CURRENCY(FREE TICKET USED)#");
    const auto log = rig.Cloud("inkvale_users/K1/playerlogs/kvplist");
    ASSERT_TRUE(log);
    EXPECT_NE(log->find("Next Episode #CURRENCY(FREE TICKET USED)#"), std::string::npos);
  }
}

TEST_F(CurrencyTest, TicketGrantLeavesTheFreeTicket) {
  rig.gm->freeTicket = true;
  // A positive amount must not use up the flag; the grant goes to the balance, 0 + 2 = 2.
  EXPECT_TRUE(rig.cm->CompleteTransaction(Currency::ticket, 2, "REWARD"));
  EXPECT_TRUE(rig.gm->freeTicket);
  EXPECT_EQ(rig.cm->currency_tickets, 2);
}

TEST_F(CurrencyTest, GrantOfZeroIsAppliedUploadedAndLogged) {
  EXPECT_TRUE(rig.cm->CompleteTransaction(Currency::coin, 7, "Notification Reward"));
  EXPECT_TRUE(rig.cm->CompleteTransaction(Currency::coin, 0, "Notification Reward"));
  rig.Settle();
  EXPECT_EQ(rig.cm->currency_coins, 7);
  EXPECT_EQ(Events().back(), "Notification Reward #CURRENCY(coin)##AMOUNT(0)#");
  EXPECT_EQ(rig.Cloud("inkvale_users/K1/currency"),
            R"({"currency_coins":7,"currency_diamonds":0,"currency_tickets":0})");
}

TEST_F(CurrencyTest, RefusedCoinSpendingOpensTheExchange) {
  EXPECT_FALSE(rig.cm->CompleteTransaction(Currency::coin, -1, "x"));
  EXPECT_FALSE(rig.cm->CompleteTransaction(Currency::diamond, -1, "x"));
  rig.Settle();
  const auto& shown = rig.ui->currentlyVisibleScreens;
  // Counting to exactly one, not just finding the screen, also catches a second entry added by the
  // refused diamond spending.
  EXPECT_EQ(std::count(shown.begin(), shown.end(), Screens::Exchange), 1);
}

TEST_F(CurrencyTest, OverflowAndUnknownCurrencyAreRefused) {
  // Adding 5 here would pass the largest int, which is undefined behaviour in C++, so the refusal
  // has to come without doing that sum, and the balance must not move.
  rig.cm->currency_coins = std::numeric_limits<int>::max() - 1;
  EXPECT_FALSE(rig.cm->CompleteTransaction(Currency::coin, 5, "x"));
  EXPECT_EQ(rig.cm->currency_coins, std::numeric_limits<int>::max() - 1);
  EXPECT_FALSE(rig.cm->CompleteTransaction(static_cast<Currency>(7), 5, "x"));
}

TEST_F(CurrencyTest, SyncCurrencyNeedsACurrencyRecord) {
  rig.cm->currency_coins = 3;
  rig.pm->currentPlayerData->currency.reset();
  rig.cm->SyncCurrency();
  EXPECT_EQ(rig.cm->currency_coins, 3);
  rig.pm->currentPlayerData->currency = JSON_Player_Currency{11, 12, 13, {}};
  rig.cm->SyncCurrency();
  EXPECT_EQ(rig.cm->currency_coins, 11);
  EXPECT_EQ(rig.cm->currency_diamonds, 12);
  EXPECT_EQ(rig.cm->currency_tickets, 13);
}

TEST_F(CurrencyTest, SignedOutTransactionsWriteIntoNoOnesRecord) {
  rig.auth->SignOut();
  // Being signed out does not block the grant itself: the call succeeds, but the record of K1, who
  // was signed in before, must stay without a currency entry.
  EXPECT_TRUE(rig.cm->CompleteTransaction(Currency::coin, 5, "x"));
  rig.Settle();
  EXPECT_FALSE(rig.Cloud("inkvale_users/9"));
  EXPECT_FALSE(rig.Cloud("inkvale_users/K1/currency"));
}

// A grant or charge with an id is applied once: the id goes up with the balances in one write,
// comes back with them in a download, and a repeat changes nothing (and is not refused).
TEST_F(CurrencyTest, AChangeWithAnIdIsAppliedOnceAcrossARestart) {
  // Balances come from grants: the cloud adds changes, so a balance set by hand is not there.
  EXPECT_TRUE(rig.cm->CompleteTransaction(Currency::coin, 20, "REWARD"));
  EXPECT_TRUE(rig.cm->CompleteTransaction(Currency::diamond, 10, "REWARD"));
  EXPECT_TRUE(rig.cm->CompleteTransaction(Currency::coin, 10, "Notification Reward", "story/a/1"));
  EXPECT_TRUE(rig.cm->CompleteTransaction(Currency::coin, 10, "Notification Reward", "story/a/1"));
  EXPECT_TRUE(rig.cm->CompleteTransaction(Currency::diamond, -4, "Premium Purchase", "story/a/2"));
  EXPECT_TRUE(rig.cm->CompleteTransaction(Currency::diamond, -4, "Premium Purchase", "story/a/2"));
  EXPECT_TRUE(rig.cm->CompleteTransaction(Currency::coin, 1, "REWARD"));
  EXPECT_TRUE(rig.cm->CompleteTransaction(Currency::coin, 1, "REWARD"));  // no id: each counts
  rig.Settle();
  EXPECT_EQ(rig.cm->currency_coins, 32);
  EXPECT_EQ(rig.cm->currency_diamonds, 6);
  const std::string stored = rig.Cloud("inkvale_users/K1/currency").value_or("");
  EXPECT_EQ(stored, R"({"currency_coins":32,"currency_diamonds":6,"currency_tickets":0,)"
                    R"("applied":["story/a/1","story/a/2"]})");
  int events = 0;
  for (const std::string& e : Events()) events += e.rfind("Notification Reward", 0) == 0;
  EXPECT_EQ(events, 1);

  // A restart: the balances and their ids come back together from the record.
  JSON_Player_Currency back;
  ASSERT_TRUE(FromJsonText(stored, back));
  rig.cm->appliedIds.clear();
  rig.pm->currentPlayerData->currency = back;
  rig.cm->SyncCurrency();
  EXPECT_TRUE(rig.cm->CompleteTransaction(Currency::coin, 10, "Notification Reward", "story/a/1"));
  EXPECT_EQ(rig.cm->currency_coins, 32);
  EXPECT_TRUE(rig.cm->CompleteTransaction(Currency::coin, 10, "Notification Reward", "story/a/3"));
  EXPECT_EQ(rig.cm->currency_coins, 42);
}

TEST_F(CurrencyTest, OnlyTheLatestIdsAreKept) {
  for (size_t k = 0; k < CurrencyManagement::kKeptIds + 5; ++k)
    rig.cm->CompleteTransaction(Currency::coin, 1, "x", "id/" + std::to_string(k));
  EXPECT_EQ(rig.cm->appliedIds.size(), CurrencyManagement::kKeptIds);
  EXPECT_EQ(rig.cm->appliedIds.front(), "id/5");
  EXPECT_EQ(rig.pm->currentPlayerData->currency->applied, rig.cm->appliedIds);
}

}  // namespace
}  // namespace ink::test
