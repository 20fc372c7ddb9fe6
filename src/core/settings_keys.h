#pragma once
// Every settings-store key the game reads or writes, with the value a read falls back to when
// the key is absent. Keep the strings byte for byte: they are what existing installs hold.
// Keys without a meaningful fallback ("none") carry an empty default; read them after HasKey.

#include <array>
#include <string>
#include <string_view>

namespace ink {

class SettingsStore;

namespace keys {

struct IntKey {
  std::string_view name;
  int defaultValue = 0;
};

struct StringKey {
  std::string_view name;
  std::string_view defaultValue = {};
};

// Story engine.
inline constexpr StringKey kReaderState{"gm.er.data", "{}"};
inline constexpr IntKey kIsSoundOn{"gm.isSoundOn", 1};
inline constexpr IntKey kFreeTicket{"gm.freeTicket", 0};
inline constexpr IntKey kIsDreaming{"IsDreaming", 0};
inline constexpr IntKey kIsFlashback{"IsFlashback", 0};
inline constexpr IntKey kLoveInterestGender{"LoveInterestGender", 0};  // 0 male, 1 female

// Story presentation: one key per book and collectable template. The first book's is the
// template id in decimal, the key every collection was kept under before books had their own;
// the second book's is "Zenquil_" + the id.
inline constexpr std::string_view kCollectableDefault = "";
std::string CollectableKey(int templateId);
std::string CollectableKey(std::string_view book, int templateId);

// UI shell.
inline constexpr IntKey kEnableSound{"enableSound", 1};  // absent means on
inline constexpr IntKey kHasSeenTerms{"hasSeenTerms", 0};
inline constexpr IntKey kHasSeenAttention{"hasSeenAttention", 0};
inline constexpr IntKey kHasSeenTriggerWarning{"hasSeenTriggerWarning", 0};
inline constexpr StringKey kMainMenuEpisode{"mainmenu_episode", ""};
inline constexpr StringKey kMainMenuBios{"mainmenu_bios", ""};
inline constexpr StringKey kMainMenuButton{"mainmenu_button", ""};

// Player data.
inline constexpr StringKey kPlayerKey{"inkvale_player_key2"};
inline constexpr StringKey kSeriesProgress{"ikv_story_vlm"};
inline constexpr StringKey kPlayerLogEvents{"inkvale_player_log_events", "{}"};
// The changes not yet in the cloud record (a JSON list), what names this install's changes,
// the balances last known (shown offline), and the text of a cloud record that could not be
// read whole (kept as it was, beside the record).
inline constexpr StringKey kCloudChanges{"inkvale_cloud_changes", "[]"};
inline constexpr StringKey kCloudChangeTag{"inkvale_cloud_change_tag", ""};
inline constexpr IntKey kCloudChangeSeq{"inkvale_cloud_change_seq", 0};
inline constexpr StringKey kLastKnownBalances{"inkvale_last_balances", ""};
inline constexpr StringKey kUnreadCloudRecord{"inkvale_cloud_record_unread", ""};
// The player record lives under the build's version id (a build setting) + "_mainsavefile".
std::string MainSaveFileKey(std::string_view versionId);
// "assets/profile_photo" + the user id.
std::string ProfilePhotoKey(std::string_view userId);

// Economy.
inline constexpr IntKey kLastWatchedAd{"lastwatchedad", -1};
inline constexpr IntKey kResetAds{"resetads", -1};

// Rewards and achievements.
inline constexpr IntKey kReadStories{"ReadStories_ACH", 0};
inline constexpr IntKey kChaptersCompleted{"ChaptersCompleted_ACH", 0};
inline constexpr IntKey kPremiumChoices{"PremiumChoices_ACH", 0};
inline constexpr IntKey kPremiumOutfits{"PremiumOutfits_ACH", 0};
inline constexpr IntKey kCoinsExchanged{"CoinsExchanged_ACH", 0};
inline constexpr IntKey kFirstPlotPoint{"FirstPlotPoint_ACH", 0};
inline constexpr IntKey kFirstRomancePoint{"FirstRomancePoint_ACH", 0};
inline constexpr IntKey kFirstEthosPoint{"FirstEthosPoint_ACH", 0};
inline constexpr IntKey kFirstCollectable{"FirstCollectable_ACH", 0};
inline constexpr IntKey kFirstCollectionFilled{"FirstCollectionFilled_ACH", 0};
inline constexpr IntKey kFirstIGC{"FirstIGC_ACH", 0};
inline constexpr IntKey kDrinkSomething{"DrinkSomething_ACH", 0};
inline constexpr IntKey kAdoptPet{"AdoptPet_ACH", 0};
inline constexpr IntKey kPolygamy{"Polygamy_ACH", 0};
inline constexpr IntKey kSocialLogin{"SocialLogin_ACH", 0};
inline constexpr IntKey kMeetFriend{"MeetFriend_ACH", 0};
// The first-choice achievement flag. It must not be "FirstChoice": that is the tutorial key.
inline constexpr IntKey kFirstChoiceAchievement{"FirstChoice_ACH", 0};
// The distinct episodes finished, "Velmora/1,Zenquil/3"; absent in stores of an older layout.
inline constexpr StringKey kFinishedEpisodes{"FinishedEpisodes_ACH", ""};
// Set once the counted achievements an older store had reached are marked paid.
inline constexpr IntKey kPaidMarksMigrated{"PaidMarksMigrated_ACH", 0};
// "PaidAchievement_" + the achievement's name: 1 once its reward has been paid.
std::string AchievementPaidKey(std::string_view achievementName);
inline constexpr IntKey kTodaysStartChapter{"TodaysStartChapter_ACH", 0};
inline constexpr IntKey kTodaysChoicesMade{"TodaysChoicesMade_ACH", 0};
inline constexpr IntKey kTodaysPremiumChoicesMade{"TodaysPremiumChoicesMade_ACH", 0};
inline constexpr IntKey kCollectedDailyMission{"CollectedDailyMission_ACH", 0};
// "CollectedDailyMission_ACH" + the mission id; default 0 like the prefix key.
std::string CollectedDailyMissionKey(int missionId);
inline constexpr IntKey kDailyMissionDate{"DailyMission_Date", 0};
inline constexpr IntKey kDailyMissionIndex1{"DailyMission_Index1", -1};
inline constexpr IntKey kDailyMissionIndex2{"DailyMission_Index2", -1};
inline constexpr IntKey kHasGotDailyTicket{"hasGotDailyTicket", 0};
inline constexpr IntKey kLoginRowStreak{"loginRowStreak", 0};
inline constexpr IntKey kLastDayLogged{"lastDayLogged", 1};
inline constexpr IntKey kLastDayRewardCollected{"lastDayRewardCollected", 0};
inline constexpr IntKey kHasAlreadyAddedToLoginStreak{"hasAlreadyAddedToLoginStreak", 0};
inline constexpr IntKey kHasReceivedDailyRowReward{"hasReceivedDailyRowReward", 0};

// Statistics and tutorial.
inline constexpr IntKey kFtueFirstOpen{"FTUE_FirstOpen", 0};
// One "shown" flag per tutorial panel, named after the panel type; index = the type's value.
inline constexpr std::array<std::string_view, 16> kFtueTypeNames{
    "FirstChoice",
    "AchievementPopup",
    "EmotionsPopup",
    "ChallengePopup",
    "TimedChoice",
    "HOPA",
    "TimeCave",
    "ChapterStats",
    "SeriesStats",
    "AchievementCategory",
    "AchievementCategoryPopupCompleted",
    "AchievementCategoryPopupProgress",
    "StatisticsFirst",
    "StatisticsSecond",
    "StatisticsThird",
    "WatchAds",
};
inline constexpr int kFtueShownDefault = 0;
// The flag key of a panel type; empty for a value outside the list.
std::string_view FtueTypeKey(int type);
inline constexpr StringKey kPlayerChoicesVlm{"ikv_playerChoices_vlm", ""};
inline constexpr StringKey kPlayerChoicesZql{"ikv_playerChoices_zql", ""};
// The percentages shown for answers, drawn once each (JSON_Choice_Shares).
inline constexpr StringKey kChoiceShares{"ikv_choiceShares", ""};

// Every fixed int key, for tooling and the fresh-install check (tutorial flags not included).
inline constexpr std::array kAllIntKeys{
    kIsSoundOn,
    kFreeTicket,
    kIsDreaming,
    kIsFlashback,
    kLoveInterestGender,
    kEnableSound,
    kHasSeenTerms,
    kHasSeenAttention,
    kHasSeenTriggerWarning,
    kLastWatchedAd,
    kResetAds,
    kReadStories,
    kChaptersCompleted,
    kPremiumChoices,
    kPremiumOutfits,
    kCoinsExchanged,
    kFirstPlotPoint,
    kFirstRomancePoint,
    kFirstEthosPoint,
    kFirstCollectable,
    kFirstCollectionFilled,
    kFirstIGC,
    kDrinkSomething,
    kAdoptPet,
    kPolygamy,
    kSocialLogin,
    kMeetFriend,
    kFirstChoiceAchievement,
    kTodaysStartChapter,
    kTodaysChoicesMade,
    kTodaysPremiumChoicesMade,
    kCollectedDailyMission,
    kDailyMissionDate,
    kDailyMissionIndex1,
    kDailyMissionIndex2,
    kHasGotDailyTicket,
    kLoginRowStreak,
    kLastDayLogged,
    kLastDayRewardCollected,
    kHasAlreadyAddedToLoginStreak,
    kHasReceivedDailyRowReward,
    kFtueFirstOpen,
};

// Reads through the registry default, so no caller repeats a fallback value.
int Read(const SettingsStore& store, const IntKey& key);
std::string Read(const SettingsStore& store, const StringKey& key);
void Write(SettingsStore& store, const IntKey& key, int value);
void Write(SettingsStore& store, const StringKey& key, std::string_view value);

}  // namespace keys
}  // namespace ink
