#pragma once
// Screen ids. Every show and hide goes through UIManager by one of these; the values are part
// of the saved and authored data, so they never change.

#include <string_view>

namespace ink {

enum class Screens : int {
  Exchange = 2,
  PhoneCall = 3,
  PhoneText = 4,
  Loading = 5,
  Home = 6,
  Rewards = 7,
  Character = 8,
  Profile = 9,
  BottomBar = 10,
  TopBar = 11,
  Background = 12,
  Notification = 13,
  Info = 14,
  Login1 = 15,
  Login2 = 16,
  Login3 = 17,
  SaleCopy = 18,
  Conversation = 19,
  Narration = 20,
  Show = 21,
  VisualChoice = 22,
  Wardrobe = 23,
  Overview = 24,
  LoadingBackground = 25,
  NextStory = 26,
  Hopa = 27,
  CompletedStory = 28,
  LoginBackground = 29,
  Gender = 30,
  Input = 31,
  Settings = 32,
  AttentionPopup = 33,
  TermsPopup = 34,
  DailyTicketPopup = 35,
  None = 36,
  AFK = 37,
  Dream = 38,
  Flashback = 39,
  EpisodeLoading = 40,
  ComputerText = 41,
  Journal = 42,
  TriggerWarning = 43,
  AchievementCategoryPopup = 44,
  DoubleWatchAchievementPopup = 45,
  SevenDaysLoginAwardPopup = 46,
  Collect = 47,
  ChapterStats = 48,
  SeriesStats = 49,
};

// The enumerator's name, for logs; "Unknown" for a value outside the enumeration.
std::string_view ScreenName(Screens screen);

}  // namespace ink
