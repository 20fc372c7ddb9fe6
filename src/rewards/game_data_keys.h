/*
 * Gives the reward code plain string names for settings keys by aliasing the name part of the key
 * records in core/settings_keys.h, so the text of a key is written in one place and a change there
 * reaches both.
 */
#pragma once
// Settings-store keys of the achievement counters and flags and of the daily-mission counters.
// A flag holds 1 once set; absent means 0.

#include <string_view>

#include "core/settings_keys.h"

namespace ink::GameDataKeys {

// These are views and copy no characters; being constexpr, they must point at text that lasts for
// the whole run.
inline constexpr std::string_view ReadStories = keys::kReadStories.name;
inline constexpr std::string_view ChaptersCompleted = keys::kChaptersCompleted.name;
// The alias and the key constant differ in name here, as they do for PremiumOutfitsChosen and
// FirstChoice; search for both when tracing a counter.
inline constexpr std::string_view PremiumChoicesMade = keys::kPremiumChoices.name;
inline constexpr std::string_view PremiumOutfitsChosen = keys::kPremiumOutfits.name;
inline constexpr std::string_view CoinsExchanged = keys::kCoinsExchanged.name;
inline constexpr std::string_view FirstPlotPoint = keys::kFirstPlotPoint.name;
inline constexpr std::string_view FirstRomancePoint = keys::kFirstRomancePoint.name;
inline constexpr std::string_view FirstEthosPoint = keys::kFirstEthosPoint.name;
inline constexpr std::string_view FirstCollectable = keys::kFirstCollectable.name;
inline constexpr std::string_view FirstCollectionFilled = keys::kFirstCollectionFilled.name;
inline constexpr std::string_view FirstIGC = keys::kFirstIGC.name;
inline constexpr std::string_view DrinkSomething = keys::kDrinkSomething.name;
inline constexpr std::string_view AdoptPet = keys::kAdoptPet.name;
inline constexpr std::string_view MeetFriend = keys::kMeetFriend.name;
inline constexpr std::string_view FirstChoice = keys::kFirstChoiceAchievement.name;
inline constexpr std::string_view Polygamy = keys::kPolygamy.name;
inline constexpr std::string_view SocialLogin = keys::kSocialLogin.name;
// DailyMissionsManager takes its progress from day counters such as these.
inline constexpr std::string_view TodaysStartChapter = keys::kTodaysStartChapter.name;
inline constexpr std::string_view TodaysChoicesMade = keys::kTodaysChoicesMade.name;
inline constexpr std::string_view TodaysPremiumChoicesMade = keys::kTodaysPremiumChoicesMade.name;
inline constexpr std::string_view CollectedDailyMission = keys::kCollectedDailyMission.name;

}  // namespace ink::GameDataKeys
