/*
 * Runs the main menu's start-up as a chain of routines and callbacks: a delayed first ask, a fetch
 * through DownloadStory, then either MenuFailed, which schedules another ask, or StartLoading,
 * which fills the widgets. The two outcomes share menuFetchInFlight_ and retryRoutine_, so at most
 * one retry is pending and a success cancels it. menuBuilt links this chain to HideLoading, which
 * is started separately by ModalsAreHere and waits for that flag before it uncovers the home
 * screen.
 */
#include "content/menu_downloader.h"

#include <fmt/format.h>

#include <algorithm>

#include "content/bundle_instances.h"
#include "content/download_story.h"
#include "core/books.h"
#include "core/game_manager.h"
#include "core/settings_keys.h"
#include "economy/ads_manager.h"
#include "engine/log.h"
#include "engine/trace.h"
#include "platform/settings_store.h"
#include "stats/ftue_manager.h"
#include "story/save_manager.h"
#include "ui/menu_widgets.h"
#include "ui/ui_load_problem.h"
#include "ui/ui_loading_bar.h"
#include "ui/ui_manager.h"

namespace ink {

MenuDownloader* MenuDownloader::Instance = nullptr;

MenuDownloader::MenuDownloader(const Services& services) : services_(services) {
  Instance = this;
}

MenuDownloader::~MenuDownloader() {
  // The newest object owns Instance, so destroying an older one must not clear the pointer to its
  // successor.
  if (Instance == this) Instance = nullptr;
}

void MenuDownloader::Awake() {
  // A reference wired beforehand wins; the global one is only the fallback.
  if (!gameManager) gameManager = GameManager::Instance;
  if (startUpOnActivation) StartRoutine(DelayInitialLoading());
}

Routine MenuDownloader::DelayInitialLoading() {
  UIManager* ui = gameManager ? gameManager->userInterfaceManager : nullptr;
  if (!ui) {
    LogError("MenuDownloader: no UIManager for the loading screen");
    co_return;
  }
  // Hiding comes first, since the other order would take the loading screen down again.
  ui->HideAllScreens(0);
  ui->ShowScreen(Screens::Loading, 0);
  TraceWaitBegin("loading screen before the menu", initialDelaySeconds);
  co_await WaitRealSeconds(initialDelaySeconds);
  TraceWaitEnd("loading screen before the menu");
  DownloadMainMenu();
}

void MenuDownloader::DownloadMainMenu() {
  // The manager's own reference is preferred, with the global instance as fallback.
  DownloadStory* d = gameManager && gameManager->downloadStory ? gameManager->downloadStory
                                                               : DownloadStory::Instance;
  if (!d) {
    LogError("MenuDownloader: no DownloadStory to fetch the menu");
    return;
  }
  // Negative means not asked yet. Retries leave the first time in place, so the waiting time in
  // MenuFailed spans all tries and not just the latest.
  if (menuAskedAt_ < 0) menuAskedAt_ = time().realtimeSinceStartup;
  // Set before the call, so that an answer arriving during it clears the flag last.
  menuFetchInFlight_ = true;
  d->StartMenuDownload();
}

void MenuDownloader::MenuFailed(const std::string& reason) {
  menuFetchInFlight_ = false;
  // A failure reported after the menu was built neither counts nor schedules a retry.
  if (menuBuilt) return;
  ++menuFailures;
  const double waited = time().realtimeSinceStartup - menuAskedAt_;
  double pause = retryFirstSeconds;
  // Doubles once per earlier failure: with the default limits, failure 1 waits 1 s and failure 3
  // waits 4 s. Failure 6 reaches 32 and is cut to 30 below. The loop stops at the limit, so a long
  // run of failures cannot make the number grow without end.
  for (int i = 1; i < menuFailures && pause < retryMaxSeconds; ++i) pause *= 2;
  pause = std::min<double>(pause, retryMaxSeconds);
  LogWarning(fmt::format("MenuDownloader: the menu could not be loaded ({}); trying again in {} s",
                         reason, pause));
  UIManager* ui = gameManager ? gameManager->userInterfaceManager : nullptr;
  // Three quick failures bring up the message, and so does a single one after 12 s. Neither
  // measure is reset here, so later failures show it again with their own reason.
  if (ui && ui->loadingProblemHandler &&
      (menuFailures >= kFailuresBeforeMessage || waited >= kMessageAfterSeconds)) {
    ui->loadingProblemHandler->ShowProblem(
        fmt::format("The stories could not be loaded: {}. The game keeps trying; Retry tries now.",
                    reason),
        [this] { RetryMenuNow(); });
  }
  // Replaces a retry that is still pending, so two failures in a row do not lead to two parallel
  // asks.
  if (retryRoutine_) StopRoutine(retryRoutine_);
  retryRoutine_ = StartRoutine(RetryMenuAfter(pause));
}

Routine MenuDownloader::RetryMenuAfter(double seconds) {
  co_await WaitRealSeconds(seconds);
  // Cleared before asking, because this routine is still running: a result delivered during the
  // call would otherwise find its id and try to stop it.
  retryRoutine_ = 0;
  DownloadMainMenu();
}

void MenuDownloader::RetryMenuNow() {
  UIManager* ui = gameManager ? gameManager->userInterfaceManager : nullptr;
  // The message goes away even when the check below finds nothing to start.
  if (ui && ui->loadingProblemHandler) ui->loadingProblemHandler->HideProblem();
  if (menuFetchInFlight_ || menuBuilt) return;  // a try is already under way
  // The manual try takes the place of the scheduled one, which would otherwise ask a second time.
  if (retryRoutine_) StopRoutine(retryRoutine_);
  retryRoutine_ = 0;
  Log("MenuDownloader: trying the menu again now");
  DownloadMainMenu();
}

void MenuDownloader::StartLoading(MainMenuInfoComponent& mmi) {
  menuFetchInFlight_ = false;
  // The menu has arrived, so a retry still waiting must not fetch it again.
  if (retryRoutine_) StopRoutine(retryRoutine_);
  retryRoutine_ = 0;
  if (UIManager* ui = gameManager ? gameManager->userInterfaceManager : nullptr)
    if (ui->loadingProblemHandler) ui->loadingProblemHandler->HideProblem();
  StartRoutine(UpdateProgressBar());
  // Only a pointer is kept; the component is not owned here.
  menuinfo = &mmi;
  CompileMenuItems(mmi);
}

Routine MenuDownloader::UpdateProgressBar() {
  TraceWaitBegin("main bar before it fills", 0.1);
  co_await WaitRealSeconds(0.1);
  TraceWaitEnd("main bar before it fills");
  UIManager* ui = gameManager ? gameManager->userInterfaceManager : nullptr;
  UILoadingBar* bar = ui ? ui->loadingBarHandler : nullptr;
  // The fill is a member, so a second load that finds it at 1 or more leaves the bar alone.
  while (value < 1) {
    value += 0.05f;
    if (bar) bar->SetLoadingProgress(value);
  }
}

void MenuDownloader::CompileMenuItems(MainMenuInfoComponent& mmi) {
  UIManager* ui = gameManager ? gameManager->userInterfaceManager : nullptr;
  if (!ui) {
    LogError("MenuDownloader: no UIManager to compile the menu into");
    return;
  }
  // Home stays up, while Profile and Rewards are hidden again further down. From here on
  // gameManager is known to be set, since ui was reached through it.
  ui->ShowScreen(Screens::Home, 0);
  ui->ShowScreen(Screens::Rewards, 0);
  ui->ShowScreen(Screens::Profile, 0);

  // The two books' covers come with the catalogue, first book first.
  if (!gameManager->vlmCover && mmi.story_graphics.size() > 0)
    gameManager->vlmCover = mmi.story_graphics[0];
  // A cover that is already set is kept, and a catalogue with a single graphic leaves this one
  // unchanged.
  if (!gameManager->zqlCover && mmi.story_graphics.size() > 1)
    gameManager->zqlCover = mmi.story_graphics[1];
  // The tiles below copy the covers from gameManager, so this has to follow the two assignments
  // above.
  if (UISerieLibrary* library = ui->menuSeriesLibraryHandler) {
    if (UISerieFeatured* f = library->featuredSerie) {
      f->seriesBackground = gameManager->vlmCover;
      f->UpdateUI();
    }
    if (UISerieTile* second = library->secondBookTile) {
      second->serie_cover = gameManager->zqlCover;
      second->UpdateUI();
    }
    for (UISerieCategorie* row : library->categories) {
      if (!row) continue;
      // Position decides the cover: entry 0 gets the first book's, entry 1 the second's, and
      // further entries are left as they are.
      for (size_t i = 0; i < row->series.size() && i < 2; ++i) {
        if (!row->series[i]) continue;
        row->series[i]->serie_cover = i == 0 ? gameManager->vlmCover : gameManager->zqlCover;
        row->series[i]->UpdateUI();
      }
    }
    library->showAmount = 1;
    if (!library->categories.empty() && library->categories.front()) {
      UISerieCategorie& first = *library->categories.front();
      first.showAmount = 0;
      first.category_title = "COMING SOON";
      first.UpdateUI();
    }
  } else {
    LogError("MenuDownloader: no series library on the home screen");
  }
  ui->HideScreen(Screens::Profile, 0);

  if (UIAdsGroup* group = ui->menuAdsGroupHandler) {
    group->showAmount = 0;
    if (loadAds) {
      for (const JSON_MenuItem& item : mmi.info.ads) {
        // Checked before the increment, so showAmount never passes the tile count: with three
        // tiles, the fourth item ends the loop.
        if (group->showAmount >= group->TileCount()) {
          LogWarning("MenuDownloader: more ad items than ad tiles; the rest are ignored");
          break;
        }
        group->showAmount += 1;
        UIAdTile* tile = group->ads[group->showAmount - 1];
        // A missing tile still uses up its position, which keeps later cards matched to their own
        // step of the ladder.
        if (!tile) continue;
        // Every ladder video pays coins (AdLadderCoins): the card shows that, whatever the
        // catalogue item offers, and says so in its title when the two differ.
        const int index = group->showAmount - 1;
        // The amount follows from the card's position, not from the item.
        const int coins = AdLadderCoins(index);
        tile->reward_currency = ui->currency_coins_icon;
        tile->reward_value = coins;
        tile->ad_title = item.title;
        // The empty case must come first, because the next branch reads the front reward.
        if (item.rewards.empty()) {
          LogError("MenuDownloader: ad item \"" + item.title + "\" has no reward");
          tile->ad_title = fmt::format("Watch a video for {} coins", coins);
        } else if (const JSON_Rewards& r = item.rewards.front();
                   r.rewardType != Currency::coin || r.rewardValue != coins) {
          LogWarning(fmt::format(
              "MenuDownloader: ad item \"{}\" offers what its video does not pay; the card "
              "shows {} coins",
              item.title, coins));
          tile->ad_title = fmt::format("Watch a video for {} coins", coins);
        }
        tile->UpdateUI();
      }
    }
    group->UpdateUI();
    group->ForceRebuild();
  } else {
    LogError("MenuDownloader: no ad group on the rewards screen");
  }
  ui->HideScreen(Screens::Rewards, 0);
  Log("Downloading Menu Done!");

  ui->ShowScreen(Screens::BottomBar, 0);
  ui->ShowScreen(Screens::TopBar, 0);
  if (gameManager->menuController)
    gameManager->menuController->UpdateCurrencyUI();
  else if (ui->currencyDisplay)
    ui->currencyDisplay->UpdateCurrencyUI();

  SaveManager* save = gameManager->saveManager ? gameManager->saveManager : SaveManager::Instance;
  if (save)
    save->LoadAllData();
  else
    LogError("MenuDownloader: no save manager; the reader state is not loaded");

  if (SettingsStore* store = services_.settings) {
    const std::string episode = keys::Read(*store, keys::kMainMenuEpisode);
    const std::string bios = keys::Read(*store, keys::kMainMenuBios);
    const std::string button = keys::Read(*store, keys::kMainMenuButton);
    // The three lengths are added up: 2, 3 and 0 make 5 and change nothing, while a total of 6
    // replaces the featured texts. A fresh store with no texts therefore keeps what the screen
    // shows.
    if (episode.size() + bios.size() + button.size() > 5)
      ui->ChangeFeaturedInfo(std::string(kFirstBookTitle), episode, bios, button, -1);
  }
  // Set last, because it releases HideLoading and turns later failures and Retry presses into
  // no-ops.
  menuBuilt = true;
  TraceMark("menu compiled");
}

void MenuDownloader::ModalsAreHere() {
  StartRoutine(HideLoading());
}

Routine MenuDownloader::HideLoading() {
  TraceWaitBegin("loading screen over the first popup", hideDelaySeconds);
  co_await WaitRealSeconds(hideDelaySeconds);
  TraceWaitEnd("loading screen over the first popup");
  // The loading screen comes down only over a built home screen; 4 seconds are the least.
  auto built = [this] { return menuBuilt; };
  // The two waits run one after the other, so the later one decides: with the 4 s delay, a menu
  // built after 2 s is uncovered at 4 s, and one built after 9 s at 9 s.
  co_await WaitUntil(built);
  UIManager* ui = gameManager ? gameManager->userInterfaceManager : nullptr;
  if (!ui) co_return;
  ui->HideScreen(Screens::Loading, 0);
  FTUEManager* ftue = FTUEManager::Instance;
  // Without an FTUEManager the run counts as a first open, so the daily reward and seven-day
  // popups are not tried.
  const bool firstOpen = !ftue || ftue->IsThisFirstTimeOpen();
  if (!firstOpen && gameManager->IsEnteringInkvale) {
    if (ui->tryToGiveDailyReward) ui->tryToGiveDailyReward();
    if (ui->tryToShowSevenDaysPopup) ui->tryToShowSevenDaysPopup();
  }
}

}  // namespace ink
