// The headless clock waits for work in flight: a run reaches the same screen after the same
// number of frames however slowly the machine (or a sanitizer build) runs its workers.

#include <gtest/gtest.h>

#include <algorithm>

#include "core/screens.h"
#include "support/game_harness.h"
#include "ui/ui_manager.h"

namespace ink::test {
namespace {

bool Listed(GameHarness& h, Screens s) {
  const auto& v = h.refs().uiManager->currentlyVisibleScreens;
  return std::find(v.begin(), v.end(), s) != v.end();
}

// The first start-up as `--headless --frames 900` runs it: frames back to back, no time given to
// the workers, and still the home screen with the terms popup at the end.
TEST(HeadlessClock, AStartUpReachesHomeInAFixedNumberOfFramesWithNoSleeps) {
  HarnessOptions o;
  o.homeStartUp = true;
  int homeAt = -1;
  {
    GameHarness h(o);
    for (int frame = 1; frame <= 900 && homeAt < 0; ++frame) {
      h.RunFrames(1);
      if (Listed(h, Screens::Home) && !Listed(h, Screens::Loading)) homeAt = frame;
    }
    ASSERT_GT(homeAt, 0) << "still loading after 900 frames";
    EXPECT_TRUE(Listed(h, Screens::TermsPopup));
  }
  // Once more from the same start: the same frame, to the frame.
  GameHarness again(o);
  again.RunFrames(homeAt - 1);
  EXPECT_FALSE(Listed(again, Screens::Home) && !Listed(again, Screens::Loading));
  again.RunFrames(1);
  EXPECT_TRUE(Listed(again, Screens::Home) && !Listed(again, Screens::Loading));
}

}  // namespace
}  // namespace ink::test
