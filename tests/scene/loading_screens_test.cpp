// The loading screens cover screens that are being made or already run under them: a tap on
// them must stop there, or an impatient player starts a book or answers a line unseen.

#include <gtest/gtest.h>

#include <algorithm>

#include "core/screens.h"
#include "support/game_harness.h"
#include "ui/screen_handler.h"
#include "ui/ui_manager.h"

namespace ink::test {
namespace {

bool Listed(GameHarness& h, Screens s) {
  const auto& v = h.refs().uiManager->currentlyVisibleScreens;
  return std::find(v.begin(), v.end(), s) != v.end();
}

bool Within(const Node* node, const Node& ancestor) {
  for (const Node* p = node; p; p = p->parent())
    if (p == &ancestor) return true;
  return false;
}

TEST(LoadingScreens, TapsStopOnTheLoadingScreens) {
  for (Screens cover : {Screens::Loading, Screens::EpisodeLoading}) {
    for (bool tablet : {false, true}) {
      SCOPED_TRACE(std::string(ScreenName(cover)) + (tablet ? " tablet" : " phone"));
      HarnessOptions o;
      if (tablet) o.device = TabletPreset();
      GameHarness h(o);
      UIManager& ui = *h.refs().uiManager;
      ui.ShowScreen(Screens::Home, 0);
      ui.ShowScreen(Screens::BottomBar, 0);
      ui.ShowScreen(cover, 0);
      h.RunFor(0.2);
      ASSERT_TRUE(Listed(h, cover));
      const Node& coverRoot = ui.HandlerFor(cover)->node();
      for (const char* path :
           {"Screens/Home/Featured/Foot/Play", "Screens/BottomBar/Bar/Profile"}) {
        SCOPED_TRACE(path);
        Node* button = h.Find(path);
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->activeInHierarchy());
        EXPECT_TRUE(Within(h.scene().HitTest(button->WorldBounds().Center()), coverRoot));
        ASSERT_TRUE(h.Tap(path));
        h.RunFor(0.5);
      }
      // Neither the play button (the episode loading) nor the profile answered.
      EXPECT_FALSE(Listed(h, Screens::Profile));
      EXPECT_EQ(Listed(h, Screens::EpisodeLoading), cover == Screens::EpisodeLoading);
      EXPECT_TRUE(Listed(h, Screens::Home));
    }
  }
}

}  // namespace
}  // namespace ink::test
