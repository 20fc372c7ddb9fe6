/*
 * Turns a screen id into an active or inactive scene node. ShowScreen, HideScreen and
 * HideAllScreens only start routines; after the waits these go through ToggleScreenHandler, which
 * finds the id's row in a compile-time table and switches the root that HandlerFor picks for this
 * device. The routines then keep currentlyVisibleScreens in step, the list HideAllScreens works
 * from. The same class restores the day's ad ladder in Awake and plays out the end of episode
 * loading in StartEpisode.
 */
#include "ui/ui_manager.h"

#include <algorithm>
#include <array>
#include <string>

#include <fmt/core.h>

#include "core/books.h"
#include "core/calendar_day.h"
#include "core/game_manager.h"
#include "core/settings_keys.h"
#include "engine/log.h"
#include "engine/node.h"
#include "platform/browser.h"
#include "platform/clock.h"
#include "platform/settings_store.h"
#include "story/episode_reader.h"
#include "story_screens/ui_story_info_screen.h"
#include "ui/currency_display.h"
#include "ui/device_size.h"
#include "ui/episode_loading_interface.h"
#include "ui/reward_ad_tiles.h"
#include "ui/screen_handler.h"
#include "ui/ui_loading_bar.h"

namespace ink {
namespace {

using M = UIManager;

// Rows hold pointers to members, not screens, so the table is built at compile time and one copy
// serves whichever manager HandlerFor applies it to. The screen list also generates the fields in
// the header, so a row cannot name a field that does not exist.
constexpr std::array<UIManager::RegistryRow, kScreenCount> kRegistry{{
#define INKVALE_PHONE_ROW(Id, value, layer, phone) {Screens::Id, &M::phone, nullptr, #phone, ""},
#define INKVALE_TWO_ROWS(Id, value, layer, phone, tablet) \
  {Screens::Id, &M::phone, &M::tablet, #phone, #tablet},
    INKVALE_SCREENS(INKVALE_PHONE_ROW, INKVALE_TWO_ROWS)
#undef INKVALE_PHONE_ROW
#undef INKVALE_TWO_ROWS
}};

const UIManager::RegistryRow* FindRow(Screens screen) {
  for (const auto& row : kRegistry)
    if (row.id == screen) return &row;
  return nullptr;
}

}  // namespace

UIManager::UIManager(const Services& services) : services_(services) {}

std::span<const UIManager::RegistryRow> UIManager::Registry() {
  return kRegistry;
}

// A missing GameManager is logged but does not stop start-up, so gameManager can stay null and its
// users have to test it.
void UIManager::Awake() {
  gameManager = GameManager::Instance;
  if (!gameManager) LogError("UIManager: no GameManager in the scene");
  ResetRewardAdsForToday();
}

void UIManager::OnEnable() {
  isDeviceTablet = IsDeviceTablet(services_.device);
}

float UIManager::DeviceDiagonalSizeInInches() const {
  if (!services_.device) return 0.0f;
  // The ink:: prefix is needed: inside the class the bare name finds this member, which takes no
  // argument, and hides the free function.
  return ink::DeviceDiagonalSizeInInches(*services_.device);
}

// The ad ladder restarts each UTC day: at start-up, and when its countdown reaches the new day.
void UIManager::ResetRewardAdsForToday() {
  SettingsStore* store = services_.settings;
  if (!store || !services_.clock) {
    LogError("UIManager: no settings store or clock; reward ads not reset");
    return;
  }
  lastwatchedad = keys::Read(*store, keys::kLastWatchedAd);
  const int today = days::Today(*services_.clock);
  // A clock set back keeps the later day's ladder.
  const std::optional<int> reset = days::ReadDay(*store, keys::kResetAds, today);
  // With day 100 stored and today 101, the ladder returns to -1 (no tile watched) and 101 is
  // stored. With 101 stored and today 100, the ladder and the 101 both stay, so moving the clock
  // back and forth earns no second ladder.
  if (!reset || *reset < today) lastwatchedad = -1;
  keys::Write(*store, keys::kLastWatchedAd, lastwatchedad);
  keys::Write(*store, keys::kResetAds, reset && *reset > today ? *reset : today);
  shouldUpdateRewardAds = true;

  if (!rewardAdTiles) return;
  const int count = rewardAdTiles->TileCount();
  for (int i = 0; i < count; ++i) rewardAdTiles->SetTileActiveLook(i, false);
  // A stored index is untrusted: only a tile that exists gets the active look.
  const long long next = static_cast<long long>(lastwatchedad) + 1;
  // The sum is made in long long because a stored INT_MAX plus 1 would overflow an int. With three
  // tiles, a ladder at -1 lights tile 0, and one at 2 lights none.
  if (next >= 0 && next < count) rewardAdTiles->SetTileActiveLook(static_cast<int>(next), true);
}

ScreenHandler* UIManager::HandlerFor(Screens screen) const {
  const RegistryRow* row = FindRow(screen);
  if (!row) return nullptr;
  // The phone root stands in only when the row has no tablet column. A tablet field that exists
  // but is not wired gives null, which ToggleScreenHandler logs.
  if (isDeviceTablet && row->tablet) return this->*(row->tablet);
  return this->*(row->phone);
}

bool UIManager::IsListed(Screens screen) const {
  return std::find(currentlyVisibleScreens.begin(), currentlyVisibleScreens.end(), screen) !=
         currentlyVisibleScreens.end();
}

void UIManager::ShowScreen(Screens screenToShow, float delay) {
  StartRoutine(ShowScreenAsync(screenToShow, delay));
}

void UIManager::HideScreen(Screens screenToHide, float delay) {
  StartRoutine(HideScreenAsync(screenToHide, delay));
}

void UIManager::HideAllScreens(float delay) {
  StartRoutine(HideAllScreensAsync(delay));
}

Routine UIManager::ShowScreenAsync(Screens screenToShow, float delay) {
  co_await NextFrame();
  co_await WaitSeconds(delay);
  ToggleScreenHandler(screenToShow, true);
  // Showing a listed screen again activates it again but keeps its place, so the list holds no
  // duplicates and one erase is enough on hiding.
  if (!IsListed(screenToShow)) currentlyVisibleScreens.push_back(screenToShow);
  if (screenToShow == Screens::TopBar) {
    if (currencyDisplay)
      currencyDisplay->UpdateCurrencyUI();
    else
      LogError("UIManager: no currency display to refresh");
  }
}

Routine UIManager::HideScreenAsync(Screens screenToHide, float delay) {
  co_await NextFrame();
  co_await WaitSeconds(delay);
  ToggleScreenHandler(screenToHide, false);
  std::erase(currentlyVisibleScreens, screenToHide);
}

Routine UIManager::HideAllScreensAsync(float delay) {
  co_await NextFrame();
  co_await WaitSeconds(delay);
  // Read the list now, not at the call: screens shown meanwhile go too. Swap first so that an
  // extra triggered by a hide cannot change the list under us.
  std::vector<Screens> toHide;
  toHide.swap(currentlyVisibleScreens);
  // Only listed ids are switched off; a root activated by other means than ShowScreen stays as it
  // is.
  for (Screens id : toHide) ToggleScreenHandler(id, false);
}

void UIManager::ToggleScreenHandler(Screens screenToActivate, bool state) {
  const RegistryRow* row = FindRow(screenToActivate);
  if (!row) return;  // None and unknown ids toggle nothing
  ScreenHandler* handler = HandlerFor(screenToActivate);
  if (!handler) {
    LogError(fmt::format("UIManager: no screen wired for {} ({})", ScreenName(screenToActivate),
                         isDeviceTablet && row->tablet ? row->tabletField : row->phoneField));
    return;
  }
  handler->node().SetActive(state);

  // The label is set on hiding as well as on showing, since state is not tested here. The node has
  // already been switched by now, so a missing label object or reader state costs only the text.
  if (screenToActivate == Screens::EpisodeLoading) {
    auto* loading = handler->node().GetBehaviour<EpisodeLoadingInterface>();
    if (!loading) {
      LogError("UIManager: the episode loading screen has no EpisodeLoadingInterface");
      return;
    }
    if (!readerChapterState) {
      LogError("UIManager: no reader state for the episode loading label");
      return;
    }
    loading->SetEpisodeLoadingElements(
        "Episode " + std::to_string(CurrentChapterOfCurrentBook(*readerChapterState)));
  }
}

void UIManager::StartEpisode() {
  EpisodeReader* reader = EpisodeReader::Instance;
  if (reader)
    reader->PlayEpisode();
  else
    LogError("UIManager: StartEpisode without a reader");
  // The loading screens come down even without a reader, so the player is not left behind them. An
  // inactive manager starts no routine.
  if (isActiveAndEnabled()) StartRoutine(HideLoadingAfter());
}

Routine UIManager::HideLoadingAfter() {
  UILoadingBar* bar =
      isDeviceTablet ? episodeLoadingBarTabletHandler : episodeLoadingBarPhoneHandler;
  // The reader is looked up afresh at each use because two seconds pass between the two calls, and
  // it may be gone or replaced by then.
  auto infoScreen = [] {
    EpisodeReader* r = EpisodeReader::Instance;
    return r ? r->uistoryinfoscreen : nullptr;
  };
  // Toggled twice so the points panel is laid out behind the loading screen.
  if (UIStoryInfoScreen* info = infoScreen()) info->ShowElement();
  if (bar) bar->SetLoadingProgress(0.9f);
  co_await WaitSeconds(1);
  if (bar) bar->SetLoadingProgress(0.95f);
  co_await WaitSeconds(1);
  if (bar) bar->SetLoadingProgress(1);
  if (UIStoryInfoScreen* info = infoScreen()) info->ShowElement();
  co_await WaitSeconds(0.5);
  HideScreen(Screens::EpisodeLoading, 0);
  HideScreen(Screens::LoadingBackground, 0);
}

}  // namespace ink
