#pragma once
// The one screen manager. Every other feature shows and hides screens only through it, by id
// and with a delay in game seconds; it maps the id to the screen's root (phone or tablet
// variant), and remembers what it has shown so a whole view can be cleared in one call.
//
// Show and hide requests act in later frames: each waits one frame, then its delay, so requests
// made in one frame with the same delay act together, in the order made. Navigation relies on
// that: HideAllScreens(0) followed by ShowScreen(A, 0) in one frame leaves A up and listed.

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/screens.h"
#include "core/services.h"
#include "engine/behaviour.h"
#include "engine/routine.h"
#include "engine/sprite.h"

namespace ink {

class GameManager;
class ScreenHandler;
class CurrencyDisplay;
class ReaderChapterState;
class RewardAdTiles;
class UILoadingBar;
class UILoadProblem;
class UISerieLibrary;
class UIAdsGroup;
class UISerieOverview;
class UIExchange;
class sendToSprite;
class ChapterStatsManager;
class Browser;
class TopBarHandler;
struct Animator;

class UIManager : public Behaviour {
 public:
  explicit UIManager(const Services& services);
  ~UIManager() override;

  // The registry: one screen root per id, one field per field column of core/screen_table.h
  // (exchangeHandler, characterPhoneHandler, characterTabletHandler, ...). The tablet fields
  // replace the phone ones on tablets.
#define INKVALE_PHONE_FIELD(Id, value, layer, phone) ScreenHandler* phone = nullptr;
#define INKVALE_TWO_FIELDS(Id, value, layer, phone, tablet) \
  ScreenHandler* phone = nullptr;                           \
  ScreenHandler* tablet = nullptr;
  INKVALE_SCREENS(INKVALE_PHONE_FIELD, INKVALE_TWO_FIELDS)
#undef INKVALE_PHONE_FIELD
#undef INKVALE_TWO_FIELDS

  // Shown through this manager and not hidden since; each id once, in order of first showing.
  std::vector<Screens> currentlyVisibleScreens;
  bool isDeviceTablet = false;
  GameManager* gameManager = nullptr;

  // The home, loading, ads, exchange and statistics screens' own objects; null until the
  // scene builds those screens.
  AudioPlayer* audioListenerComponent = nullptr;
  UILoadingBar* loadingBarHandler = nullptr;
  UILoadingBar* episodeLoadingBarPhoneHandler = nullptr;
  UILoadingBar* episodeLoadingBarTabletHandler = nullptr;
  // What the start-up and episode loading screens say when their content cannot be had.
  UILoadProblem* loadingProblemHandler = nullptr;
  UILoadProblem* episodeLoadingProblemPhoneHandler = nullptr;
  UILoadProblem* episodeLoadingProblemTabletHandler = nullptr;
  UISerieLibrary* menuSeriesLibraryHandler = nullptr;
  UIAdsGroup* menuAdsGroupHandler = nullptr;
  UISerieOverview* serieOverviewHandler = nullptr;
  UISerieOverview* serieOverviewTabletHandler = nullptr;
  Sprite currency_diamonds_icon;
  Sprite currency_coins_icon;
  Sprite currency_tickets_icon;
  UIExchange* exchangeDiamonsHandler = nullptr;
  sendToSprite* exchangePopupSendSprite = nullptr;
  ChapterStatsManager* chapterStatsManager = nullptr;
  int lastwatchedad = -1;
  bool shouldUpdateRewardAds = true;
  bool ShouldWeHoldProgress = false;

  // Seams the scene wires until the features behind them exist: the home currency figures
  // (refreshed when the top bar shows), the reader's chapter state (the episode loading label)
  // and the ad tiles (their look after the daily reset).
  CurrencyDisplay* currencyDisplay = nullptr;
  ReaderChapterState* readerChapterState = nullptr;
  RewardAdTiles* rewardAdTiles = nullptr;
  // Sends the coins of a watched ad tile to the top bar (the rewards screen binds it).
  std::function<void(int tile)> adRewardSendSprite;

  void ShowScreen(Screens screenToShow, float delay);
  void HideScreen(Screens screenToHide, float delay);
  void HideAllScreens(float delay);
  // The routines behind the three calls above, not started; start them on this manager.
  Routine ShowScreenAsync(Screens screenToShow, float delay);
  Routine HideScreenAsync(Screens screenToHide, float delay);
  Routine HideAllScreensAsync(float delay);

  // Whether the id is in currentlyVisibleScreens.
  bool IsListed(Screens screen) const;

  // Activates or deactivates the id's screen at once, with its extras; the list is untouched.
  void ToggleScreenHandler(Screens screenToActivate, bool state);

  // The screen root the registry gives for an id on this device; null for None, an id not in
  // the registry, or a field the scene did not wire.
  ScreenHandler* HandlerFor(Screens screen) const;

  float DeviceDiagonalSizeInInches() const;

  // The ad ladder of the rewards screen (ui_manager_ads.cpp): a tile's play button starts a coin
  // video; after its reward the tiles go grey and the next one becomes playable 3 s later.
  void Rewards_WatchAd(int i);
  void AdWatchedSuccessfuly();
  Routine DelayActivateReadyAd();

  // Home, navigation and settings: the handlers the shell's buttons call (ui_manager_home.cpp).
  // Bottom bar.
  void Footer_Home();
  void Footer_Profile();
  void Footer_Rewards();
  void Footer_Settings();
  // Home screen and overviews.
  void Home_OpenOverview();
  void Home_CloseOverview();
  void ChangeFeaturedInfo(const std::string& storyTitle, const std::string& episode,
                          const std::string& bios, const std::string& button, int nextChapter);
  void TryShowTriggerWarning();
  // Starting and leaving a story.
  void ResumeStoryEpisode();
  void Home_PlayFeatured();
  void ReturnToMenuFromStory();
  // Sign-in screens (the sign-in itself is Authentication's).
  void Login1_Play();
  void Login1_SignIn();
  void Login2_Back();
  void Login2_Google();
  void Login2_Facebook();
  void Login2_Apple();
  void Login2_Complete();
  void Login3_Back();
  void Login3_Confirm();
  void Profile_SignIn();
  // Settings.
  void Settings_EnableSound(bool state);
  void Settings_EnableMature(bool b);
  void Settings_ClearCache();
  void Settings_Privacy();
  void Settings_Terms();
  void PlayMusic(bool b);
  // The first-run popups' buttons.
  void ModalTerms(bool b);
  void ModalAttention(bool b);
  void ModalTriggerWarning(bool b);
  void DailyTicket();
  Routine HideDailyTicketDelay();

  // The links the settings screen opens (build settings) and the browser that opens them.
  std::string privacyPolicyLink;
  std::string termsLink;
  std::unique_ptr<Browser> browser;  // made on first use unless set before
  // The daily offers on each return home; the daily-ticket and seven-day managers wire them.
  std::function<void()> tryToGiveDailyReward;
  std::function<void()> tryToShowSevenDaysPopup;
  // The daily-ticket popup's reward step (grant and close); wired by the daily-ticket manager.
  std::function<bool()> dailyRewardIsTicket;
  std::function<void()> getDailyReward;
  Animator* dailyTicketAnimator = nullptr;
  // The UI's named events ("Play Music", "Stop Music", ...): whoever cares listens; a
  // listener is dropped with Unsubscribe before it goes away.
  class EventChannel {
   public:
    using Listener = std::function<void(std::string_view event)>;
    int Subscribe(Listener listener);
    void Unsubscribe(int id);
    // To every listener, in the order they subscribed.
    void Send(std::string_view event);
    size_t ListenerCount() const { return listeners_.size(); }

   private:
    std::vector<std::pair<int, Listener>> listeners_;
    int nextId_ = 1;
  };
  EventChannel uiEvents;
  TopBarHandler* topBar = nullptr;

  // Once the reader has the episode: starts reading and takes the episode loading screen down
  // with a short scripted finish of its bar (2.5 s in all).
  void StartEpisode();
  Routine HideLoadingAfter();

  struct RegistryRow {
    Screens id;
    ScreenHandler* UIManager::*phone;
    ScreenHandler* UIManager::*tablet;  // null: no tablet variant
    std::string_view phoneField;        // the members' names, for logs and checks
    std::string_view tabletField;       // empty: no tablet variant
  };
  static std::span<const RegistryRow> Registry();

  // The day's ad ladder: from the first tile on a new UTC day, else where today's videos left it.
  void ResetRewardAdsForToday();

  const Services& services() const {
    return services_;
  }

 protected:
  void Awake() override;
  void OnEnable() override;

 private:
  void OfferDailyRewards();
  void StartEpisodeLoading(int chapter);

  Services services_;
};

}  // namespace ink
