#pragma once
// Every screen of the game, one row each. The enumeration `Screens`, ScreenName, the drawing
// order, UIManager's registry fields and the scene's screen roots are all made from this table.
//
//   SCREEN(Id, value, layer, phoneField)
//       one root, used on phones and tablets alike (laid out for the device)
//   SCREEN_WITH_TABLET(Id, value, layer, phoneField, tabletField)
//       a phone root and a tablet root; the tablet one is used when the device is a tablet
//
// Id is the enumerator and the root's name ("Conversation", "ConversationTablet"); value is
// stored in saves and authored data, so it never changes and is never reused; layer is where
// the root draws (ScreenLayer below); the fields are the UIManager members that hold the roots.
//
// How to add a screen:
//   1. add a row here with the next free value;
//   2. add src/scene/screens/<screen>.cpp defining `void Build<Id>Screen(ScreenContext&)`,
//      which calls ctx.MakeRoot() and builds the layout for ctx.layout (and ctx.tabletVariant
//      for a screen with two variants). Nothing else needs editing.

#include <array>
#include <cstddef>
#include <string_view>

// clang-format off
#define INKVALE_SCREENS(SCREEN, SCREEN_WITH_TABLET)                                             \
  SCREEN(Exchange, 2, Popup, exchangeHandler)                                                   \
  SCREEN(PhoneCall, 3, Screen, phoneCallHandler)                                                \
  SCREEN(PhoneText, 4, Screen, phoneTextHandler)                                                \
  SCREEN(Loading, 5, Loading, loadingHandler)                                                   \
  SCREEN(Home, 6, Screen, homeHandler)                                                          \
  SCREEN(Rewards, 7, Screen, rewardsHandler)                                                    \
  SCREEN_WITH_TABLET(Character, 8, Screen, characterPhoneHandler, characterTabletHandler)       \
  SCREEN(Profile, 9, Popup, profileHandler)                                                     \
  SCREEN(BottomBar, 10, Bars, bottomBarHandler)                                                 \
  SCREEN(TopBar, 11, Bars, topBarHandler)                                                       \
  SCREEN(Background, 12, Backdrop, backgroundHandler)                                           \
  SCREEN(Notification, 13, Notification, notificationHandler)                                   \
  SCREEN(Info, 14, Popup, infoHandler)                                                          \
  SCREEN_WITH_TABLET(Login1, 15, Screen, loginFirstHandler, loginFirstHandlerTablet)            \
  SCREEN(Login2, 16, Screen, loginSecondHandler)                                                \
  SCREEN(Login3, 17, Screen, loginThirdHandler)                                                 \
  SCREEN(SaleCopy, 18, Popup, saleCopyHandler)                                                  \
  SCREEN_WITH_TABLET(Conversation, 19, Screen, conversationPhoneHandler,                        \
                     conversationTabletHandler)                                                 \
  SCREEN(Narration, 20, Screen, narrationHandler)                                               \
  SCREEN(Show, 21, Screen, showHandler)                                                         \
  SCREEN(VisualChoice, 22, Screen, visualChoiceHandler)                                         \
  SCREEN(Wardrobe, 23, Screen, wardrobeHandler)                                                 \
  SCREEN_WITH_TABLET(Overview, 24, Screen, overviewHandler, overviewHandlerTablet)              \
  SCREEN(LoadingBackground, 25, Backdrop, loadingBackgroundHandler)                             \
  SCREEN(NextStory, 26, Screen, nextStoryHandler)                                               \
  SCREEN(Hopa, 27, Screen, hopaHandler)                                                         \
  SCREEN(CompletedStory, 28, Screen, completedStoryHandler)                                     \
  SCREEN(LoginBackground, 29, Backdrop, loginBackgroundHandler)                                 \
  SCREEN(Gender, 30, Screen, genderHandler)                                                     \
  SCREEN(Input, 31, Screen, inputHandler)                                                       \
  SCREEN(Settings, 32, Popup, settingsHandler)                                                  \
  SCREEN(AttentionPopup, 33, Popup, attentionPopupHandler)                                      \
  SCREEN(TermsPopup, 34, Popup, termsPopupHandler)                                              \
  SCREEN(DailyTicketPopup, 35, Popup, dailyTicketHandler)                                       \
  /* 36 is Screens::None, which has no screen */                                                \
  SCREEN(AFK, 37, Popup, afkHandler)                                                            \
  SCREEN(Dream, 38, StoryOverlay, dreamHandler)                                                 \
  SCREEN(Flashback, 39, StoryOverlay, flashbackHandler)                                         \
  SCREEN_WITH_TABLET(EpisodeLoading, 40, Loading, episodeLoadingHandler,                        \
                     episodeLoadingTabletHandler)                                               \
  SCREEN_WITH_TABLET(ComputerText, 41, Screen, computerTextScreenHandler,                       \
                     computerTextTabletScreenHandler)                                           \
  SCREEN(Journal, 42, Screen, journalScreenHandler)                                             \
  SCREEN(TriggerWarning, 43, Popup, triggerWarningScreenHandler)                                \
  SCREEN(AchievementCategoryPopup, 44, Popup, achievementCategoryPopup)                         \
  SCREEN_WITH_TABLET(DoubleWatchAchievementPopup, 45, Popup, doubleWatchAchievementPopup,       \
                     doubleWatchAchievementPopupTablet)                                         \
  SCREEN(SevenDaysLoginAwardPopup, 46, Popup, sevenDaysLoginPopup)                              \
  SCREEN(Collect, 47, Screen, collectScreenHandler)                                             \
  SCREEN_WITH_TABLET(ChapterStats, 48, Screen, chapterStats, chapterStatsTablet)                \
  SCREEN_WITH_TABLET(SeriesStats, 49, Screen, seriesStats, seriesStatsTablet)               \
  SCREEN(TicketWall, 50, Popup, ticketWallHandler)                                              \
  SCREEN(NotEnoughDiamonds, 51, Popup, notEnoughDiamondsHandler)
// clang-format on

namespace ink {

// Ids. Every show and hide goes through UIManager by one of these.
// clang-format off
enum class Screens : int {
#define INKVALE_SCREEN_ID(Id, value, ...) Id = value,
  INKVALE_SCREENS(INKVALE_SCREEN_ID, INKVALE_SCREEN_ID)
#undef INKVALE_SCREEN_ID
  None = 36,  // shows and hides nothing; listed like any other id
};
// clang-format on

// Where a screen root draws: backdrops under full screens under the story overlays (dreams,
// flashbacks) under the bars under popups; the loading screens cover everything while they are
// up and notifications float above them. The log console draws above all of these.
enum class ScreenLayer : int {
  Backdrop = 0,
  Screen = 10,
  StoryOverlay = 15,
  Bars = 20,
  Popup = 30,
  Loading = 40,
  Notification = 50,
};

struct ScreenRow {
  Screens id;
  std::string_view name;
  ScreenLayer layer;
  bool hasTablet;
};

// The rows in table order; a screen's roots are made, and so drawn within a layer, in this order.
inline constexpr std::array kScreenTable{
#define INKVALE_SCREEN_ROW(Id, value, layer, ...) \
  ScreenRow{Screens::Id, #Id, ScreenLayer::layer, false},
#define INKVALE_SCREEN_ROW_TABLET(Id, value, layer, ...) \
  ScreenRow{Screens::Id, #Id, ScreenLayer::layer, true},
    INKVALE_SCREENS(INKVALE_SCREEN_ROW, INKVALE_SCREEN_ROW_TABLET)
#undef INKVALE_SCREEN_ROW
#undef INKVALE_SCREEN_ROW_TABLET
};

inline constexpr std::size_t kScreenCount = kScreenTable.size();

// The row of an id; null for None and any value outside the table.
constexpr const ScreenRow* FindScreenRow(Screens id) {
  for (const ScreenRow& row : kScreenTable)
    if (row.id == id) return &row;
  return nullptr;
}

}  // namespace ink
