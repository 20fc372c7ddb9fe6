#pragma once
// Fetches the three kinds of content bundle at run time: an episode of a book, the home-screen
// catalogue and the game data. Every fetch asks cloud storage for the download URL of a storage
// path, downloads the bundle, takes its one named asset out and creates an instance of it under
// the scene root; the instance's own component takes over from there (the episode goes to the
// reader, the catalogue to the menu compilation, the game data to the achievements and the
// seven-day calendar).
//
// Main thread only. Lookups and transfers run on the storage's workers; their answers come back
// through the main-thread queue, and each later step (load the asset, create the instance) runs
// one frame after the one before.
//
// Failure policy: bundles are untrusted. A lookup or transfer that fails, a bundle that is not
// what its path promises (wrong kind, name or asset), an asset that does not parse or an image
// that does not decode logs one line and stops that load; no instance is created and nothing
// else changes. Nothing damaged is kept: the cache takes only bundles that passed their checks.
// An episode that cannot be loaded says why on the episode loading screen, with Retry and Home;
// while it is on its way the player may cancel it. A menu that cannot be loaded is handed to
// the MenuDownloader, which tries again and tells the player.

#include <memory>
#include <string>
#include <string_view>

#include "core/services.h"
#include "engine/behaviour.h"
#include "engine/routine.h"
#include "platform/cloud_storage.h"

namespace ink {

class BundleDownload;
class CloudStorage;
class ContentBundle;
class GameManager;
class Node;
class UILoadingBar;
struct StorageUrlResult;

// What went wrong, as a player reads it: a clause such as "the story server could not be
// reached".
std::string LookupProblemText(const StorageUrlResult& result);
std::string TransferProblemText(TransferResult result);
inline constexpr const char* kDamagedProblemText = "what arrived was damaged";

class DownloadStory : public Behaviour {
 public:
  static DownloadStory* Instance;

  explicit DownloadStory(const Services& services);
  ~DownloadStory() override;

  // Settings of the storage layout.
  std::string mainFolder = "PUBLISHED";
  std::string testFolder = "TESTING";
  std::string bundlePrefix = "vlm";
  std::string testingStoryPrefix = "zql";
  std::string assetName = "story";

  // Storage path of the episode bundle being fetched.
  std::string bundleUrl;
  // Taken from CloudStorage::DefaultInstance on first activation unless set before.
  CloudStorage* storage = nullptr;
  // Shows the transfer of episode and menu bundles; wired by the scene.
  UILoadingBar* loadingbar = nullptr;
  GameManager* gameManager = nullptr;

  // The loaded episode, menu and game-data bundles.
  std::unique_ptr<ContentBundle> currentAssets;
  std::unique_ptr<ContentBundle> menuAsset;
  std::unique_ptr<ContentBundle> achievementDataAsset;

  // Seconds of real time the episode loading screen stays up with its failure line before the
  // player is taken home, when the screen has no way to say what happened.
  float episodeFailureReturnSeconds = 2.0f;

  void StartEpisodeDownload(int episodeID);
  void StartEpisodeDownload(std::string_view storyBundlePrefix, int episodeID);
  void StartMenuDownload();
  void StartAchievementsDataDownload();
  // Releases the current episode: its bundle and the object made from it.
  void DestroyBundle();

  // The steps behind the calls above.
  void DownloadBook();
  void DownloadMenu(std::string menuurl);
  void DownloadAchievements(std::string menuurl);
  Routine DownloadBookAsync(std::string url);
  Routine DownloadMenuAsync(std::string url);
  Routine DownloadAchievementsAsync(std::string url);
  Routine DelayAllowModal();

  // The storage path of an episode ("TESTING/android/zql12"); empty when prefix or folder is not
  // a plain name.
  std::string EpisodePath(std::string_view prefix, int episodeID) const;

  // Stops the episode on its way (the loading screen's Cancel) and goes home.
  void CancelEpisode();
  // Takes the player from the episode loading screen to the home screen now.
  void ReturnHome();

  // The instance of the menu and game-data bundles made last (they live for the whole run).
  Node* menuInstance = nullptr;
  Node* gameDataInstance = nullptr;

  const Services& services() const { return services_; }

 protected:
  void Awake() override;

 private:
  enum class Kind { Episode, Menu, GameData };
  bool HaveStorage(std::string_view what);
  Routine TransferAsync(Kind kind, std::string url, bool showProgress);
  Routine ReturnHomeAfterFailedEpisode();
  void EpisodeFailed(const std::string& reason);
  void MenuFailed(const std::string& reason);
  void GameDataFailed();
  Routine RetryGameDataAfter(double seconds);
  class UILoadProblem* EpisodeProblem() const;
  std::unique_ptr<ContentBundle>& SlotOf(Kind kind);

  Services services_;
  // Transfers in flight, so destroying the component stops them.
  std::shared_ptr<BundleDownload> episodeDownload_;
  std::shared_ptr<BundleDownload> menuDownload_;
  std::shared_ptr<BundleDownload> gameDataDownload_;
  // The episode's images as the download read them, until the instance takes them.
  std::vector<CheckedImage> episodeImages_;
  // Counts episode fetches, so an answer that arrives after a newer fetch started is dropped.
  int episodeFetch_ = 0;
  // The episode asked for last, for Retry.
  std::string lastPrefix_;
  int lastEpisode_ = 0;
  bool returningHome_ = false;
  bool allowModalStarted_ = false;
  int gameDataFailures_ = 0;
  std::shared_ptr<bool> alive_;
};

}  // namespace ink
