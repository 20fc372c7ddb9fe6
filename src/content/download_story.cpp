/*
 * Carries a bundle from a storage path to a scene object, through a URL lookup and then the shared
 * routine TransferAsync. That routine waits for the download, puts the bundle in its slot, checks
 * the asset and builds the instance, with a frame between the steps. Other calls can run during
 * those waits, so episode work compares its own fetch number with episodeFetch_ and ends silently
 * once it is outdated. Failures part by kind: an episode goes to its problem screen or home, the
 * menu to MenuDownloader, and the game data to a timed retry.
 */
#include "content/download_story.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>

#include "content/bundle_instances.h"
#include "content/menu_downloader.h"
#include "core/game_manager.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/scene.h"
#include "engine/trace.h"
#include "platform/cloud_storage.h"
#include "platform/content_bundle.h"
#include "rewards/achievements_manager.h"
#include "rewards/week_login_manager.h"
#include "story/story_records.h"
#include "ui/modal_manager.h"
#include "ui/ui_load_problem.h"
#include "ui/ui_loading_bar.h"
#include "ui/ui_manager.h"

namespace ink {

DownloadStory* DownloadStory::Instance = nullptr;

std::string LookupProblemText(const StorageUrlResult& result) {
  switch (result.code) {
    case StorageErrorCode::ObjectNotFound:
      return "the story server does not have it";
    case StorageErrorCode::InvalidPath:
      return "it has no valid address";
    default:
      break;
  }
  // Among the remaining codes, an HTTP error is told from an unreachable server only by this
  // phrase in the error text, so the check depends on the wording the storage uses there.
  if (result.error.find("answered HTTP") != std::string::npos)
    return "the story server answered with an error";
  return "the story server could not be reached";
}

std::string TransferProblemText(TransferResult result) {
  switch (result) {
    case TransferResult::ConnectionError:
      return "the connection was lost or stopped answering";
    case TransferResult::ProtocolError:
      return "the story server answered with an error";
    case TransferResult::DataProcessingError:
      return kDamagedProblemText;
    default:
      break;
  }
  return "the download did not finish";
}

// alive_ is a token owned by this object alone. Lookup callbacks hold a weak reference to it,
// which expires when the object is destroyed.
DownloadStory::DownloadStory(const Services& services)
    : services_(services), alive_(std::make_shared<bool>(true)) {
  Instance = this;
}

DownloadStory::~DownloadStory() {
  for (auto* d : {&episodeDownload_, &menuDownload_, &gameDataDownload_}) {
    if (*d) (*d)->Abort();
  }
  // A newer DownloadStory may have put itself into Instance already; that one must stay
  // registered.
  if (Instance == this) Instance = nullptr;
}

void DownloadStory::Awake() {
  if (!storage) storage = CloudStorage::DefaultInstance;
  if (!gameManager) gameManager = GameManager::Instance;
}

// While there is no storage, each call looks for the default one again, so a storage created after
// Awake is still picked up. The argument only completes the log line.
bool DownloadStory::HaveStorage(std::string_view what) {
  if (!storage) storage = CloudStorage::DefaultInstance;
  if (storage) return true;
  LogError(fmt::format("DownloadStory: no cloud storage to fetch {} from", what));
  return false;
}

std::string DownloadStory::EpisodePath(std::string_view prefix, int episodeID) const {
  // Folder and prefix are settings and callers' values: plain names only, so the path can only
  // ever name a file of the storage layout.
  const std::string name = fmt::format("{}{}", prefix, episodeID);
  // An empty path is the failure signal. With the default folder, prefix vlm and episode 12 give
  // TESTING/android/vlm12, while episode 0 gives an empty string.
  if (!IsPlainBundleName(testFolder) || !IsPlainBundleName(name) || episodeID < 1) return {};
  return testFolder + "/android/" + name;
}

std::unique_ptr<ContentBundle>& DownloadStory::SlotOf(Kind kind) {
  switch (kind) {
    case Kind::Episode:
      return currentAssets;
    case Kind::Menu:
      return menuAsset;
    case Kind::GameData:
      // Game data leaves the switch and is answered by the last return, so the function returns a
      // slot on all paths.
      break;
  }
  return achievementDataAsset;
}

void DownloadStory::StartEpisodeDownload(int episodeID) {
  StartEpisodeDownload(bundlePrefix, episodeID);
}

void DownloadStory::StartEpisodeDownload(std::string_view storyBundlePrefix, int episodeID) {
  if (HaveStorage("the episode")) storage->ClearCache();
  // The request is remembered before the path is checked, so the failure sentence and Retry refer
  // to this episode even when its path turns out to be invalid.
  lastPrefix_ = std::string(storyBundlePrefix);
  lastEpisode_ = episodeID;
  if (UILoadProblem* problem = EpisodeProblem()) problem->HideProblem();
  bundleUrl = EpisodePath(storyBundlePrefix, episodeID);
  if (bundleUrl.empty()) {
    LogError(fmt::format("DownloadStory: no episode {} of \"{}\" can exist in the storage",
                         episodeID, storyBundlePrefix));
    // A made-up lookup result with InvalidPath gives the player the same words as when the storage
    // itself rejects the path.
    EpisodeFailed(LookupProblemText({false, {}, StorageErrorCode::InvalidPath, {}}));
    return;
  }
  DownloadBook();
}

UILoadProblem* DownloadStory::EpisodeProblem() const {
  UIManager* ui = gameManager ? gameManager->userInterfaceManager : nullptr;
  if (!ui) return nullptr;
  return ui->isDeviceTablet ? ui->episodeLoadingProblemTabletHandler
                            : ui->episodeLoadingProblemPhoneHandler;
}

// Fetches whatever bundleUrl names, so StartEpisodeDownload has to set it first.
void DownloadStory::DownloadBook() {
  Log("Starting Download!");
  if (!HaveStorage("the episode")) {
    EpisodeFailed("the game has no story storage");
    return;
  }
  // The number marks this fetch. If fetch 4 is waiting for its URL when fetch 5 starts, the answer
  // to 4 finds episodeFetch_ at 5 and is dropped.
  const int fetch = ++episodeFetch_;
  // Only the newest episode fetch may arrive; an older transfer still running is stopped.
  if (episodeDownload_) {
    episodeDownload_->Abort();
    episodeDownload_.reset();
  }
  // A slow episode can be given up from its loading screen.
  if (UILoadProblem* problem = EpisodeProblem()) problem->ShowCancel([this] { CancelEpisode(); });
  std::weak_ptr<bool> alive = alive_;
  storage->GetDownloadUrlAsync(bundleUrl, [this, alive, fetch](StorageUrlResult r) {
    // The token must be tested first: once it has expired, reading episodeFetch_ through this
    // would touch a destroyed object.
    if (alive.expired() || fetch != episodeFetch_) return;
    if (!r.ok) {
      if (r.code == StorageErrorCode::ObjectNotFound) {
        LogError("Not such book available");
      } else {
        LogError(fmt::format("DownloadStory: episode URL lookup failed: {}", r.error));
      }
      EpisodeFailed(LookupProblemText(r));
      return;
    }
    // The routine takes the URL by value, so it keeps its own copy after this callback and r are
    // gone.
    StartRoutine(DownloadBookAsync(r.url));
  });
}

void DownloadStory::StartMenuDownload() {
  if (HaveStorage("the menu")) storage->ClearCache();
  DownloadMenu(mainFolder + "/android/menuinfo");
}

void DownloadStory::DownloadMenu(std::string menuurl) {
  Log("Starting Download!");
  TraceMark("menu address asked for");
  if (!HaveStorage("the menu")) {
    MenuFailed("the game has no story storage");
    return;
  }
  std::weak_ptr<bool> alive = alive_;
  storage->GetDownloadUrlAsync(std::move(menuurl), [this, alive](StorageUrlResult r) {
    if (alive.expired()) return;
    if (!r.ok) {
      LogError(fmt::format("DownloadStory: menu URL lookup failed ({}): {}",
                           StorageErrorName(r.code), r.error));
      MenuFailed(LookupProblemText(r));
      return;
    }
    Log("URL: " + r.url);
    TraceMark("menu address known");
    // Retries learn the address again; the popup queue is opened once.
    if (!allowModalStarted_) {
      allowModalStarted_ = true;
      StartRoutine(DelayAllowModal());
    }
    StartRoutine(DownloadMenuAsync(r.url));
  });
}

void DownloadStory::StartAchievementsDataDownload() {
  DownloadAchievements(mainFolder + "/android/gamedata");
}

void DownloadStory::DownloadAchievements(std::string menuurl) {
  if (!HaveStorage("the game data")) return;
  std::weak_ptr<bool> alive = alive_;
  storage->GetDownloadUrlAsync(std::move(menuurl), [this, alive](StorageUrlResult r) {
    if (alive.expired()) return;
    if (!r.ok) {
      LogError(fmt::format("DownloadStory: game data URL lookup failed ({}): {}",
                           StorageErrorName(r.code), r.error));
      GameDataFailed();
      return;
    }
    StartRoutine(DownloadAchievementsAsync(r.url));
  });
}

Routine DownloadStory::DownloadBookAsync(std::string url) {
  co_await TransferAsync(Kind::Episode, std::move(url), true);
}

Routine DownloadStory::DownloadMenuAsync(std::string url) {
  co_await TransferAsync(Kind::Menu, std::move(url), true);
  TraceMark("menu bundle in");
}

Routine DownloadStory::DownloadAchievementsAsync(std::string url) {
  // No progress is shown for the game data, as it loads behind the home screen and must not move
  // the episode bar.
  co_await TransferAsync(Kind::GameData, std::move(url), false);
}

Routine DownloadStory::DelayAllowModal() {
  TraceWaitBegin("menu address to the popup queue", 3);
  co_await WaitRealSeconds(3);
  TraceWaitEnd("menu address to the popup queue");
  // No popup may come up over a home screen that is not there yet: the 3 seconds are the least.
  auto built = [this] {
    // The downloader is looked up anew at each test, so one that registers late still counts. With
    // no downloader at all the condition is true, or the popup queue would stay closed for good.
    MenuDownloader* md = gameManager && gameManager->menuDownloader ? gameManager->menuDownloader
                                                                    : MenuDownloader::Instance;
    return !md || md->menuBuilt;
  };
  co_await WaitUntil(built);
  ModalManager* modals = gameManager ? gameManager->modalManager : nullptr;
  if (!modals) modals = ModalManager::Instance;
  if (!modals) {
    LogError("DownloadStory: no modal queue to open");
    co_return;
  }
  modals->AllowModal();
}

// Common path of the three kinds. It returns at several points without reporting anything: when
// the episode fetch was overtaken or the slot was emptied during a wait. Real failures are passed
// to the handler of their kind before it returns.
Routine DownloadStory::TransferAsync(Kind kind, std::string url, bool showProgress) {
  if (!HaveStorage("the bundle")) co_return;
  // Taken before the first wait, as the mark this transfer is later compared by.
  const int fetch = episodeFetch_;
  // The local pointer keeps the download alive for this routine even after CancelEpisode or
  // DestroyBundle has reset the member.
  std::shared_ptr<BundleDownload> download = storage->DownloadBundle(url);
  // A reference to the member, so that the assignment below makes the transfer visible to the
  // functions that abort it.
  auto& inFlight = kind == Kind::Episode ? episodeDownload_
                   : kind == Kind::Menu  ? menuDownload_
                                         : gameDataDownload_;
  inFlight = download;
  // The menu's transfer moves the start-up bar, an episode's the episode loading bar.
  UIManager* ui = gameManager ? gameManager->userInterfaceManager : nullptr;
  // A null bar is allowed; the transfer then runs without showing progress.
  UILoadingBar* bar = kind == Kind::Menu ? (ui ? ui->loadingBarHandler : nullptr) : loadingbar;
  while (!download->isDone()) {
    if (showProgress && bar) bar->SetLoadingProgress(download->downloadProgress());
    co_await NextFrame();
  }
  // By now a newer fetch may have stored its own download in the member, and clearing that would
  // leave it impossible to abort.
  if (inFlight == download) inFlight.reset();
  const bool stale = kind == Kind::Episode && fetch != episodeFetch_;
  // This has to come before the result is looked at. An aborted transfer would otherwise report a
  // failure over the newer episode or the home screen.
  if (stale) co_return;  // a newer episode fetch (or DestroyBundle) took over
  const bool ok = download->result() == TransferResult::Success;
  // A successful game data transfer is the one case that is not logged.
  if (kind != Kind::GameData || !ok) {
    Log(std::string(TransferResultName(download->result())));
    if (!ok) LogError(download->error());
  }
  if (!ok) {
    if (kind == Kind::Episode) EpisodeFailed(TransferProblemText(download->result()));
    if (kind == Kind::Menu) MenuFailed(TransferProblemText(download->result()));
    if (kind == Kind::GameData) GameDataFailed();
    co_return;
  }
  if (showProgress && bar) bar->SetLoadingProgress(1);
  std::unique_ptr<ContentBundle>& slot = SlotOf(kind);
  // Replaces the bundle loaded before for this kind, which is released here.
  slot = download->TakeBundle();
  if (kind == Kind::Episode) episodeImages_ = download->TakeImages();

  co_await NextFrame();
  // The player may have cancelled or left the episode during the frame, so both the fetch number
  // and the slot are tested again after each wait.
  if (kind == Kind::Episode && fetch != episodeFetch_) co_return;
  if (!slot) co_return;  // released meanwhile
  std::string json, error;
  std::string_view wantKind = kind == Kind::Episode ? kBundleKindEpisode
                              : kind == Kind::Menu  ? kBundleKindMenu
                                                    : kBundleKindGameData;
  // The expected name is the last part of the path: in TESTING/android/vlm12 the last slash is at
  // index 15, so the text from 16 on is vlm12. For the other kinds one constant serves as kind,
  // name and asset name.
  std::string wantName(kind == Kind::Episode ? bundleUrl.substr(bundleUrl.rfind('/') + 1)
                                             : std::string(wantKind));
  std::string_view wantAsset = kind == Kind::Episode ? std::string_view(assetName) : wantKind;
  if (!LoadCheckedAsset(*slot, wantKind, wantName, wantAsset, json, error)) {
    LogError(error);
    // A rejected bundle is released at once, so the slot does not hold one that failed its checks.
    slot.reset();
    if (kind == Kind::Episode) {
      episodeImages_.clear();
      EpisodeFailed(kDamagedProblemText);
    }
    if (kind == Kind::Menu) MenuFailed(kDamagedProblemText);
    if (kind == Kind::GameData) GameDataFailed();
    co_return;
  }

  co_await NextFrame();
  if (kind == Kind::Episode && fetch != episodeFetch_) co_return;
  if (!slot) co_return;
  Node& root = scene().root();
  switch (kind) {
    case Kind::Episode: {
      auto info = std::make_shared<EpisodeInfo>();
      // The images are handed to the builder, which can then use them without reading the bundle
      // again. A moved-from vector has no guaranteed content, hence the clear that follows.
      std::vector<CheckedImage> images = std::move(episodeImages_);
      episodeImages_.clear();
      // The instance is created only if the record was built; either failure leaves its text in
      // error and shares the handling below.
      if (!BuildEpisodeInfo(*slot, json, std::move(images), *info, error) ||
          !CreateEpisodeInstance(root, std::move(info), error)) {
        LogError(error);
        currentAssets.reset();
        EpisodeFailed(kDamagedProblemText);
        break;
      }
      // The reader has the episode: nothing is left to cancel.
      if (UILoadProblem* problem = EpisodeProblem()) problem->HideCancel();
      break;
    }
    case Kind::Menu: {
      MainMenuInfoComponent* menu = CreateMenuInstance(root, *slot, json, error);
      if (!menu) {
        LogError(error);
        menuAsset.reset();
        MenuFailed(kDamagedProblemText);
        break;
      }
      // The component lives on the node made for it, and it is that node which is kept.
      menuInstance = &menu->node();
      break;
    }
    case Kind::GameData: {
      GameDataInfoComponent* data = CreateGameDataInstance(root, *slot, json, error);
      if (!data) {
        LogError(error);
        achievementDataAsset.reset();
        GameDataFailed();
        break;
      }
      gameDataInstance = &data->node();
      // A missing manager is logged but does not undo the load: the instance stays and the other
      // manager still gets its part.
      if (AchievementsManager::Instance) {
        AchievementsManager::Instance->SetAchievementsData(data->achievementsData);
      } else {
        LogError("DownloadStory: no AchievementsManager to take the achievements");
      }
      if (WeekLoginManager::Instance) {
        WeekLoginManager::Instance->SetWeekRowRewards(data->sevenDayLoginData);
      } else {
        LogError("DownloadStory: no WeekLoginManager to take the seven-day rewards");
      }
      break;
    }
  }
}

void DownloadStory::DestroyBundle() {
  // An episode still on its way is dropped too, so it cannot start over the home screen.
  ++episodeFetch_;
  if (episodeDownload_) {
    episodeDownload_->Abort();
    episodeDownload_.reset();
  }
  currentAssets.reset();
  episodeImages_.clear();
  if (Node* episode = FindEpisodeInstance(scene().root())) {
    // Removal goes through the parent, so an episode object sitting on the root itself would be
    // left in place.
    if (Node* parent = episode->parent()) parent->DestroyChild(*episode);
  }
  currentAssets = nullptr;
  if (UILoadProblem* problem = EpisodeProblem()) {
    problem->HideCancel();
    problem->HideProblem();
  }
  if (HaveStorage("the bundle cache")) storage->ClearCache();
}

void DownloadStory::MenuFailed(const std::string& reason) {
  // The downloader wired into the game manager has priority; the global instance is the fallback.
  MenuDownloader* md = gameManager && gameManager->menuDownloader ? gameManager->menuDownloader
                                                                  : MenuDownloader::Instance;
  if (md)
    md->MenuFailed(reason);
  else
    LogError("DownloadStory: no menu downloader to try the menu again");
}

void DownloadStory::GameDataFailed() {
  // The home screen plays on without achievements and the calendar's rewards until they come:
  // asked for again with a growing pause.
  ++gameDataFailures_;
  // The pause doubles with each failure up to a limit: failures 1 to 5 wait 1, 2, 4, 8 and 16
  // seconds, and the sixth reaches 32, which is cut to 30. The loop stops once it passes 30, so a
  // high count cannot make the number grow further.
  double pause = 1;
  for (int i = 1; i < gameDataFailures_ && pause < 30; ++i) pause *= 2;
  pause = std::min(pause, 30.0);
  LogWarning(fmt::format("DownloadStory: the game data is asked for again in {} s", pause));
  StartRoutine(RetryGameDataAfter(pause));
}

Routine DownloadStory::RetryGameDataAfter(double seconds) {
  co_await WaitRealSeconds(seconds);
  // Starts over from the address lookup instead of reusing the earlier URL.
  StartAchievementsDataDownload();
}

void DownloadStory::EpisodeFailed(const std::string& reason) {
  UILoadProblem* problem = EpisodeProblem();
  if (!problem) {
    // Nowhere to say it: the player is taken home rather than left on the loading screen.
    if (returningHome_) return;
    returningHome_ = true;
    StartRoutine(ReturnHomeAfterFailedEpisode());
    return;
  }
  // The reason is a clause without a full stop, since the sentence adds it: Episode 12 could not
  // be loaded: the story server could not be reached.
  const std::string sentence =
      lastEpisode_ > 0 ? fmt::format("Episode {} could not be loaded: {}.", lastEpisode_, reason)
                       : fmt::format("The episode could not be loaded: {}.", reason);
  Log("DownloadStory: " + sentence);
  // Copied for the Retry callback, which runs later and must ask for the episode this message is
  // about, even if the last request has changed by then.
  const std::string prefix = lastPrefix_;
  const int episode = lastEpisode_;
  problem->ShowProblem(
      sentence,
      [this, prefix, episode] {
        UIManager* ui = gameManager ? gameManager->userInterfaceManager : nullptr;
        // The bar still shows where the failed transfer stopped, so it is set back before the new
        // one begins. Tablet and phone have separate bars.
        if (UILoadingBar* bar = ui ? (ui->isDeviceTablet ? ui->episodeLoadingBarTabletHandler
                                                         : ui->episodeLoadingBarPhoneHandler)
                                   : nullptr)
          bar->SetLoadingProgress(0);
        StartEpisodeDownload(prefix, episode);
      },
      [this] { ReturnHome(); });
}

void DownloadStory::CancelEpisode() {
  Log("DownloadStory: the episode download was cancelled");
  // Makes a pending lookup answer and a running transfer outdated, so that cancelling does not
  // bring up the problem screen.
  ++episodeFetch_;
  if (episodeDownload_) {
    episodeDownload_->Abort();
    episodeDownload_.reset();
  }
  ReturnHome();
}

Routine DownloadStory::ReturnHomeAfterFailedEpisode() {
  // The player would otherwise sit on the episode loading screen for good.
  co_await WaitRealSeconds(episodeFailureReturnSeconds);
  // Cleared so that a later failed episode can start the return again.
  returningHome_ = false;
  Log("DownloadStory: the episode could not be loaded, back to the home screen");
  ReturnHome();
}

void DownloadStory::ReturnHome() {
  // Cancel button and problem message are taken down even when no UIManager is left to switch
  // screens.
  if (UILoadProblem* problem = EpisodeProblem()) {
    problem->HideCancel();
    problem->HideProblem();
  }
  UIManager* ui = gameManager ? gameManager->userInterfaceManager : nullptr;
  if (!ui) {
    LogError("DownloadStory: no UIManager to go back to the home screen");
    return;
  }
  // Hiding comes first, as it would otherwise also hide the three screens shown next.
  ui->HideAllScreens(0);
  ui->ShowScreen(Screens::Home, 0);
  ui->ShowScreen(Screens::BottomBar, 0);
  ui->ShowScreen(Screens::TopBar, 0);
}

}  // namespace ink
