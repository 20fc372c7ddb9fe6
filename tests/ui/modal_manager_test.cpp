// The first-run popup queue: closed until opened, the popups not yet accepted, one at a time,
// never one popup twice.

#include "ui/modal_manager.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "core/game_manager.h"
#include "core/settings_keys.h"
#include "support/game_harness.h"
#include "ui/ui_manager.h"

namespace ink::test {
namespace {

// Looks in the manager's list of shown screens, so a root switched on by hand would not count.
bool Visible(GameHarness& h, Screens s) {
  const auto& v = h.refs().uiManager->currentlyVisibleScreens;
  return std::find(v.begin(), v.end(), s) != v.end();
}

TEST(ModalManager, OpensOnceAndShowsTheUnacceptedPopupsOneAtATime) {
  GameHarness h;
  ModalManager* modals = h.refs().gameManager->modalManager;
  ASSERT_NE(modals, nullptr);
  modals->AddModalsToPop(Screens::DailyTicketPopup);
  // Queued a second time on purpose: the list compared after opening must hold this popup once.
  modals->AddModalsToPop(Screens::DailyTicketPopup);
  h.RunFrames(5);
  EXPECT_FALSE(Visible(h, Screens::DailyTicketPopup)) << "the queue is still closed";

  // Opening the queue adds popups according to these stored flags. With both set, AttentionPopup
  // is the only one to join, behind the ticket popup queued earlier.
  keys::Write(h.settings(), keys::kHasSeenTerms, 1);
  keys::Write(h.settings(), keys::kFtueFirstOpen, 1);  // not the first run: no trigger warning
  modals->AllowModal();
  EXPECT_EQ(modals->modalsToPop,
            (std::vector<Screens>{Screens::DailyTicketPopup, Screens::AttentionPopup}));
  h.RunFrames(5);
  EXPECT_EQ(modals->currentModal, Screens::DailyTicketPopup);
  EXPECT_TRUE(Visible(h, Screens::DailyTicketPopup));
  EXPECT_FALSE(Visible(h, Screens::AttentionPopup));

  // Confirming and denying both end the current popup. The first must bring up AttentionPopup; the
  // second finds nothing left, so the queue goes idle and the current popup returns to None.
  modals->ConfirmModal();
  h.RunFrames(5);
  EXPECT_FALSE(Visible(h, Screens::DailyTicketPopup));
  EXPECT_EQ(modals->currentModal, Screens::AttentionPopup);
  EXPECT_TRUE(Visible(h, Screens::AttentionPopup));
  modals->DenyModal();
  h.RunFrames(5);
  EXPECT_TRUE(modals->modalsToPop.empty());
  EXPECT_FALSE(modals->isModalActive);
  EXPECT_EQ(modals->currentModal, Screens::None);
}

}  // namespace
}  // namespace ink::test
