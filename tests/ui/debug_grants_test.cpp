// The debug grants live on the log console, and only in a debug run (one with the debug
// episode panel): a player's console has no way to mint currency.

#include <gtest/gtest.h>

#include <filesystem>

#include "core/game_manager.h"
#include "economy/currency_management.h"
#include "engine/node.h"
#include "story/debug_episode_input.h"
#include "support/game_harness.h"
#include "ui/custom_console.h"

namespace ink::test {
namespace {

TEST(DebugGrants, OnlyADebugRunsConsoleGrantsTicketsAndDiamonds) {
  for (bool tablet : {false, true}) {
    SCOPED_TRACE(tablet ? "tablet" : "phone");
    HarnessOptions o;
    o.device = tablet ? TabletPreset() : PhonePreset();
    GameHarness h(o);
    h.RunFrames(2);
    CurrencyManagement& cm = *h.refs().gameManager->currencyManager;
    CustomConsole& console = *h.refs().customConsole;

    // A player's run: the console opens without them.
    ASSERT_TRUE(h.Tap("Console/OpenConsoleButton"));
    h.RunFrames(2);
    EXPECT_EQ(console.debugControls, nullptr);
    EXPECT_EQ(h.Find("Console/ConsoleObject/DebugGrants"), nullptr);
    ASSERT_TRUE(h.Tap("Console/CloseConsoleButton"));

    // A debug run: the debug panel is there, and the grants come with it.
    auto& debug = h.refs().managers->AddBehaviour<DebugEpisodeInput>();
    debug.BuildPanel(*console.consoleObject);
    h.RunFrames(2);
    ASSERT_TRUE(h.Tap("Console/OpenConsoleButton"));
    h.RunFrames(2);
    ASSERT_NE(console.debugControls, nullptr);
    const int tickets = cm.Currency_Tickets(), diamonds = cm.Currency_Diamonds();
    ASSERT_TRUE(h.Tap("Console/ConsoleObject/DebugGrants/AddTickets"));
    ASSERT_TRUE(h.Tap("Console/ConsoleObject/DebugGrants/AddDiamonds"));
    ASSERT_TRUE(h.Tap("Console/ConsoleObject/DebugGrants/AddDiamonds"));
    EXPECT_EQ(cm.Currency_Tickets(), tickets + CustomConsole::kDebugTickets);
    EXPECT_EQ(cm.Currency_Diamonds(), diamonds + 2 * CustomConsole::kDebugDiamonds);
    const auto problems = h.CheckRendered("Console/ConsoleObject/DebugGrants");
    EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
    const std::filesystem::path dir = std::filesystem::path(INKVALE_BINARY_DIR) / "shots";
    std::filesystem::create_directories(dir);
    EXPECT_TRUE(h.Screenshot(
        dir / (std::string("debug_console_") + (tablet ? "tablet" : "phone") + ".png")));
    // Closing and opening again does not build them twice.
    ASSERT_TRUE(h.Tap("Console/CloseConsoleButton"));
    ASSERT_TRUE(h.Tap("Console/OpenConsoleButton"));
    EXPECT_EQ(console.consoleObject->Find("DebugGrants"), console.debugControls);
  }
}

}  // namespace
}  // namespace ink::test
