/*
 * Checks that the screen table, the UIManager registry and the node tree built from them agree, on
 * both devices. The first test walks the registry and the children of Screens side by side; the
 * others check the builder lookup and the layout measures of a running Loading screen.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/screens.h"
#include "scene/layout_metrics.h"
#include "scene/screens/screen_builders.h"
#include "support/game_harness.h"
#include "ui/screen_handler.h"
#include "ui/ui_manager.h"

namespace ink::test {
namespace {

// Every row of the table gets its roots, in table order, each on its layer and wired into the
// registry field the row names; nothing else sits under Screens.
TEST(ScreenRoots, EveryRowHasItsRootsOnItsLayerInTableOrder) {
  for (bool tablet : {false, true}) {
    SCOPED_TRACE(tablet ? "tablet" : "phone");
    HarnessOptions options;
    // The tree is inspected as built: once started, the game shows Loading, and the check that
    // each root is inactive would no longer hold.
    options.start = false;
    if (tablet) options.device = TabletPreset();
    GameHarness game(options);
    UIManager& ui = *game.refs().uiManager;
    Node& screens = *game.refs().screens;
    int index = 0;
    for (const UIManager::RegistryRow& reg : UIManager::Registry()) {
      const ScreenRow& row = *FindScreenRow(reg.id);
      for (bool variant : {false, true}) {
        if (variant && !row.hasTablet) continue;
        const std::string name = ScreenRootName(row.id, variant);
        SCOPED_TRACE(name);
        ASSERT_LT(index, screens.ChildCount());
        // The index moves only for roots that should exist. A row with a tablet variant followed
        // by one without takes children 0, 1 and 2.
        Node& root = *screens.Child(index++);
        EXPECT_EQ(root.name(), name);
        EXPECT_FALSE(root.activeSelf());
        auto* handler = root.GetBehaviour<ScreenHandler>();
        ASSERT_NE(handler, nullptr);
        EXPECT_EQ(handler->GetScreenType(), row.id);
        EXPECT_EQ(ui.*(variant ? reg.tablet : reg.phone), handler);
        EXPECT_EQ((variant ? game.refs().tabletRoots : game.refs().phoneRoots).at(row.id), &root);
        // Backdrop roots carry no draw layer of their own; for the rest the enum's numeric value
        // is the drawing order.
        if (row.layer == ScreenLayer::Backdrop) {
          EXPECT_EQ(root.drawLayer(), nullptr);
        } else {
          ASSERT_NE(root.drawLayer(), nullptr);
          EXPECT_EQ(root.drawLayer()->order, static_cast<int>(row.layer));
        }
      }
    }
    // Catches surplus children, which the loop would never reach.
    EXPECT_EQ(index, screens.ChildCount());
  }
}

TEST(ScreenRoots, EveryRowHasABuilderAndNoneHasNot) {
  for (const ScreenRow& row : kScreenTable) EXPECT_NE(BuilderFor(row.id), nullptr) << row.name;
  EXPECT_EQ(BuilderFor(Screens::None), nullptr);
  // An id outside the table must give null as well.
  EXPECT_EQ(BuilderFor(static_cast<Screens>(99)), nullptr);
}

// A one-root screen is laid out for the device it runs on.
TEST(ScreenRoots, TheLoadingScreenTakesTheDevicesMetrics) {
  for (bool tablet : {false, true}) {
    HarnessOptions options;
    if (tablet) options.device = TabletPreset();
    GameHarness game(options);
    game.RunFrames(2);
    const LayoutMetrics& layout = LayoutMetricsFor(tablet);
    EXPECT_EQ(game.scene().canvasSize(), layout.canvas);
    Node* bar = game.Find("Screens/Loading/ProgressBar");
    ASSERT_NE(bar, nullptr);
    EXPECT_FLOAT_EQ(bar->WorldBounds().w, layout.progressBarWidth) << tablet;
    EXPECT_EQ(game.refs().loadingBarFill, bar->Find("Fill"));
  }
}

}  // namespace
}  // namespace ink::test
