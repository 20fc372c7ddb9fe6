/*
 * Pins the names and defaults of the stored settings, so that data already on a device keeps its
 * meaning. A fresh in-memory store is read through the key registry and compared with a
 * hand-written table, then the functions that build keys at run time and the screen names are
 * checked against literal values. Each test that needs a store makes its own.
 */
#include "core/settings_keys.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "core/screens.h"
#include "platform/settings_store.h"

namespace ink {
namespace {

// Written out from the key tables on purpose, not derived from the registry.
const std::map<std::string, int> kFreshInstallInts{
    {"gm.isSoundOn", 1},
    {"gm.freeTicket", 0},
    {"IsDreaming", 0},
    {"IsFlashback", 0},
    {"LoveInterestGender", 0},
    {"enableSound", 1},
    {"hasSeenTerms", 0},
    {"hasSeenAttention", 0},
    {"hasSeenTriggerWarning", 0},
    {"lastwatchedad", -1},
    {"resetads", -1},
    {"ReadStories_ACH", 0},
    {"ChaptersCompleted_ACH", 0},
    {"PremiumChoices_ACH", 0},
    {"PremiumOutfits_ACH", 0},
    {"CoinsExchanged_ACH", 0},
    {"FirstPlotPoint_ACH", 0},
    {"FirstRomancePoint_ACH", 0},
    {"FirstEthosPoint_ACH", 0},
    {"FirstCollectable_ACH", 0},
    {"FirstCollectionFilled_ACH", 0},
    {"FirstIGC_ACH", 0},
    {"DrinkSomething_ACH", 0},
    {"AdoptPet_ACH", 0},
    {"Polygamy_ACH", 0},
    {"SocialLogin_ACH", 0},
    {"MeetFriend_ACH", 0},
    {"FirstChoice_ACH", 0},
    {"TodaysStartChapter_ACH", 0},
    {"TodaysChoicesMade_ACH", 0},
    {"TodaysPremiumChoicesMade_ACH", 0},
    {"CollectedDailyMission_ACH", 0},
    {"DailyMission_Date", 0},
    {"DailyMission_Index1", -1},
    {"DailyMission_Index2", -1},
    {"hasGotDailyTicket", 0},
    {"loginRowStreak", 0},
    {"lastDayLogged", 1},
    {"lastDayRewardCollected", 0},
    {"hasAlreadyAddedToLoginStreak", 0},
    {"hasReceivedDailyRowReward", 0},
    {"FTUE_FirstOpen", 0},
};

TEST(SettingsKeys, FreshInstallReadsEveryIntKeyAsItsDefault) {
  auto store = SettingsStore::InMemory();
  std::map<std::string, int> read;
  for (const auto& key : keys::kAllIntKeys) {
    // A failed emplace means two registry entries share a name and so would overwrite each other's
    // value.
    EXPECT_TRUE(read.emplace(std::string(key.name), keys::Read(*store, key)).second)
        << "duplicate " << key.name;
  }
  // Map equality works both ways: a key missing from the registry fails, and so does a new key
  // with no line in the table above.
  EXPECT_EQ(read, kFreshInstallInts);
  for (std::string_view name : keys::kFtueTypeNames) EXPECT_EQ(store->GetInt(name, 0), 0);

  EXPECT_EQ(keys::Read(*store, keys::kReaderState), "{}");
  EXPECT_EQ(keys::Read(*store, keys::kPlayerLogEvents), "{}");
  EXPECT_EQ(keys::Read(*store, keys::kPlayerChoicesVlm), "");

  // A written value wins over the default.
  keys::Write(*store, keys::kLastDayLogged, 9);
  // 9 differs from this key's default of 1, so reading it back proves the write was used.
  EXPECT_EQ(keys::Read(*store, keys::kLastDayLogged), 9);
}

TEST(SettingsKeys, KeysBuiltAtRunTime) {
  EXPECT_EQ(keys::CollectableKey(12), "12");
  EXPECT_EQ(keys::MainSaveFileKey("v1.4.2"), "v1.4.2_mainsavefile");
  EXPECT_EQ(keys::ProfilePhotoKey("uid7"), "assets/profile_photouid7");
  EXPECT_EQ(keys::CollectedDailyMissionKey(3), "CollectedDailyMission_ACH3");
  EXPECT_EQ(keys::FtueTypeKey(0), "FirstChoice");
  EXPECT_EQ(keys::FtueTypeKey(5), "HOPA");
  // The valid types run from 0 to 15; one step past either end gives an empty key.
  EXPECT_EQ(keys::FtueTypeKey(15), "WatchAds");
  EXPECT_EQ(keys::FtueTypeKey(16), "");
  EXPECT_EQ(keys::FtueTypeKey(-1), "");
  // With equal names, the achievement and the tutorial type would share one stored value.
  EXPECT_NE(keys::kFirstChoiceAchievement.name, keys::FtueTypeKey(0));
}

TEST(Screens, EveryIdHasAName) {
  // The range includes 36, which passes because None is named "None" and not "Unknown".
  for (int v = 2; v <= 51; ++v) EXPECT_NE(ScreenName(static_cast<Screens>(v)), "Unknown") << v;
  EXPECT_EQ(ScreenName(static_cast<Screens>(1)), "Unknown");
  EXPECT_EQ(static_cast<int>(Screens::None), 36);
  EXPECT_EQ(static_cast<int>(Screens::SeriesStats), 49);
  EXPECT_EQ(static_cast<int>(Screens::TicketWall), 50);
  EXPECT_EQ(static_cast<int>(Screens::NotEnoughDiamonds), 51);
}

}  // namespace
}  // namespace ink
