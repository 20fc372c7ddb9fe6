// One thing at a time: a tutorial card asked for while a popup is up waits for it to go, so it
// never lies over the popup's buttons (the first-choice card once sat over the idle card and
// took its taps).

#include <gtest/gtest.h>

#include "core/game_manager.h"
#include "engine/node.h"
#include "stats/ftue_manager.h"
#include "support/game_harness.h"
#include "ui/screen_handler.h"
#include "ui/ui_manager.h"

namespace ink::test {
namespace {

TEST(OnePopupAtATime, ATutorialCardWaitsForThePopupUp) {
  for (Screens popup : {Screens::AFK, Screens::Exchange, Screens::TicketWall}) {
    SCOPED_TRACE(ScreenName(popup));
    GameHarness game;
    UIManager& ui = *game.refs().uiManager;
    ui.HideAllScreens(0);
    game.RunFrames(2);
    ui.ShowScreen(Screens::Conversation, 0);
    ui.ShowScreen(popup, 0);
    game.RunFrames(2);
    FTUEManager& ftue = *FTUEManager::Instance;
    game.settings().SetInt(FTUEManager::FlagKey(FTUEType::FirstChoice), 0);
    ftue.RequestPanel(FTUEType::FirstChoice);
    game.RunFor(5);
    EXPECT_FALSE(ftue.isCurrentlyShowingTutorial);
    Node* card = game.Find("Tutorial/FirstChoice");
    ASSERT_NE(card, nullptr);
    EXPECT_FALSE(card->activeInHierarchy());
    ui.HideScreen(popup, 0);
    game.RunFor(1);
    EXPECT_TRUE(ftue.isCurrentlyShowingTutorial);
    EXPECT_TRUE(card->activeInHierarchy());
  }
}

}  // namespace
}  // namespace ink::test
