// The build's settings reach the player record's save key and the shares; the environment wins.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "core/build_settings.h"
#include "core/game_manager.h"
#include "player/player_manager.h"
#include "stats/chapter_stats_manager.h"
#include "support/game_harness.h"
#include "ui/ui_manager.h"

namespace ink::test {
namespace {

TEST(BuildSettings, FileThenEnvironment) {
  TempDir dir;
  const auto file = dir.path() / "s.json";
  std::ofstream(file) << R"({"versionId":"v7","databaseUrl":"embedded","storePageLink":"L"})";
  BuildSettings s = LoadBuildSettings(file);
  EXPECT_EQ(s.versionId, "v7");
  EXPECT_EQ(s.storePageLink, "L");
  // The last argument lets setenv replace an existing value. The variable is removed straight
  // after the load, so it does not leak into later loads in this process.
  setenv("INKVALE_VERSION_ID", "v8", 1);
  s = LoadBuildSettings(file);
  unsetenv("INKVALE_VERSION_ID");
  EXPECT_EQ(s.versionId, "v8");
  // An array is valid JSON but not the object the loader expects; the result has an empty version
  // instead of the earlier "v7".
  std::ofstream(file, std::ios::trunc) << "[1]";
  s = LoadBuildSettings(file);
  EXPECT_TRUE(s.versionId.empty());
}

TEST(BuildSettings, TheGameSavesTheRecordUnderTheConfiguredVersion) {
  GameHarness game;
  game.RunFrames(2);
  const BuildSettings build = LoadBuildSettings();
  // An empty version would make the key below just "_mainsavefile", so the check would prove
  // little.
  ASSERT_FALSE(build.versionId.empty());
  PlayerManager* pm = game.refs().gameManager->playerManager;
  ASSERT_NE(pm, nullptr);
  EXPECT_EQ(pm->version_id, build.versionId);
  pm->SaveGame();
  // The key is the version followed by the suffix: version "v7" would give "v7_mainsavefile".
  EXPECT_TRUE(game.settings().HasKey(build.versionId + "_mainsavefile"));
  EXPECT_EQ(game.refs().uiManager->chapterStatsManager->shareLink, build.storePageLink);
}

}  // namespace
}  // namespace ink::test
