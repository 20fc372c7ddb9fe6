/*
 * Wires one game together and takes it apart again. The constructor creates the platform services,
 * publishes them through services_ as raw pointers, builds the scene on them, then hands the
 * managers the parts that could not exist before it: sign-in, identity providers, ads and build
 * settings. Start then wakes the scene and shows the first screen. Background workers, databases
 * and timers report back through the scene's main-thread queue, so teardown silences them first,
 * then destroys the scene, then the services its behaviours point to.
 */
#include "scene/game_session.h"

#include "core/build_settings.h"
#include "core/game_manager.h"
#include "core/settings_keys.h"
#include "core/sound_cues.h"
#include "economy/ads_manager.h"
#include "engine/log.h"
#include "engine/trace.h"
#include "player/authentication.h"
#include "player/player_manager.h"
#include "scene/rewarded_video_overlay.h"
#include "scene/server_backend.h"
#include "stats/chapter_stats_manager.h"
#include "story/episode_reader.h"
#include "ui/device_size.h"
#include "ui/ui_manager.h"
#include "ui/ui_rewarded_video.h"

namespace ink {

namespace {
// A null store counts as on. The key is tested first because the fallback of 0 would read as off:
// a missing key gives on, a stored 1 on, a stored 0 or 2 off.
bool SoundSwitchedOn(const SettingsStore* store) {
  // Absent means on; anything stored other than 1 means off, as the settings screen reads it.
  const std::string_view key = keys::kEnableSound.name;
  return !store || !store->HasKey(key) || store->GetInt(key, 0) == 1;
}
}  // namespace

// Effects follow the settings screen's sound switch, which also mutes the music.
void GameSession::InstallSoundCues() {
  audio_->SetOutputEnabled(SoundSwitchedOn(settings_.get()));
  // The sink is installed through a free function and keeps a raw pointer to this session's
  // player, so the destructor has to clear it before audio_ goes.
  SetSoundCueSink([audio = audio_.get()](SoundCue cue) { audio->PlayEffect(SoundCueName(cue)); });
  scene_->onAnyClick = [] { PlaySoundCue(SoundCue::tap); };
}

// The order of the steps matters: each service is made after those it takes by reference, and
// services_ must be filled before BuildMainScene, which passes it to the managers and screens.
GameSession::GameSession(SessionOptions options) : device_(options.device) {
  tablet_ = IsDeviceTablet(device_);
  settings_ = SettingsStore::OpenInFolder(options.dataDir);
  wallClock_ = options.wallClock ? std::move(options.wallClock) : std::make_unique<SystemClock>();
  audio_ = std::make_unique<AudioPlayer>();
  vibrator_ = std::make_unique<Vibrator>();
  // A seed of 0 selects the default constructor, so 0 cannot be used to ask for a repeatable run.
  random_ = options.randomSeed ? std::make_unique<Random>(options.randomSeed)
                               : std::make_unique<Random>();
  services_.settings = settings_.get();
  services_.clock = wallClock_.get();
  services_.audio = audio_.get();
  services_.vibrator = vibrator_.get();
  services_.random = random_.get();
  services_.device = &device_;

  auto frameClock =
      options.frameClock ? std::move(options.frameClock) : std::make_unique<RealFrameClock>();
  scene_ = std::make_unique<Scene>(std::move(frameClock), CanvasSizeFor(tablet_));
  text_ = std::make_unique<TextSystem>();
  scene_->SetTextMeasurer(text_.get());
  cloudDatabase_ = EmbeddedCloudDatabase::Open(options.dataDir / EmbeddedCloudDatabase::kFileName,
                                               scene_->mainThread());
  // The outbox sits in front of whichever database this points to: the embedded one, or the remote
  // one when a backend URL is given. The embedded database is opened either way, and
  // cloudDatabase() relies on that.
  CloudDatabase* records = cloudDatabase_.get();
  if (!options.backendUrl.empty()) {
    remoteSignIn_ = std::make_unique<RemoteSignIn>(options.backendUrl,
                                                   options.dataDir / RemoteSignIn::kFileName,
                                                   DeviceId(), scene_->mainThread());
    remoteDatabase_ = std::make_unique<RemoteCloudDatabase>(*remoteSignIn_, scene_->mainThread());
    records = remoteDatabase_.get();
  }
  retryTimer_ = std::make_unique<ThreadRetryTimer>(scene_->mainThread());
  // The outbox takes the database and the timer by reference, so both must outlive it. The game
  // sees only the outbox, as services_.cloudDatabase.
  outbox_ = CloudOutbox::Open(*records, options.dataDir / CloudOutbox::kFileName,
                              scene_->mainThread(), *retryTimer_);
  social_ = std::make_unique<EmbeddedSocial>(options.dataDir / EmbeddedSocial::kFileName,
                                             scene_->mainThread(), *wallClock_);
  services_.cloudDatabase = outbox_.get();
  services_.social = social_.get();
  CloudStorageConfig storage;
  storage.contentDir =
      options.contentDir.empty() ? DefaultContentFolder() : std::move(options.contentDir);
  storage.remoteBaseUrl = std::move(options.storageUrl);
  // Tests the moved-to field, as options.storageUrl has just been moved from. A static host
  // therefore wins over the server's signed URLs.
  if (remoteSignIn_ && storage.remoteBaseUrl.empty())
    storage.resolveUrl = ServerStorageUrls(options.backendUrl, remoteSignIn_.get());
  storage.cacheDir = options.dataDir / "bundle-cache";
  // One value replaces all three limits: 3 gives 3 seconds each to connect, lookup and stall. Zero
  // or less leaves the storage's own.
  if (options.storageTimeoutSeconds > 0) {
    storage.connectTimeoutSeconds = storage.lookupTimeoutSeconds = storage.stallTimeoutSeconds =
        options.storageTimeoutSeconds;
  }
  storageWorkers_ = std::make_unique<WorkerExecutor>(scene_->mainThread(), 2);
  storage_ = std::make_unique<CloudStorage>(std::move(storage), *storageWorkers_);
  refs_ = BuildMainScene(*scene_, services_, tablet_);
  TraceMark("scene built");
  InstallSoundCues();
  const bool dev = !options.devIdentity.empty();
  signIn_ = std::make_unique<EmbeddedSignIn>(options.dataDir / EmbeddedSignIn::kFileName,
                                             scene_->mainThread(), *random_, dev);
  auto provider = [&](const char* name) -> std::unique_ptr<IdentityProvider> {
    if (dev)
      return std::make_unique<DevIdentityProvider>(name, options.devIdentity, scene_->mainThread());
    return std::make_unique<UnconfiguredProvider>(name, scene_->mainThread());
  };
  google_ = provider("google.com");
  facebook_ = provider("facebook.com");
  // These can only be set once the scene is built, since the authentication handler is reached
  // through refs_. It gets raw pointers; the session keeps ownership.
  if (Authentication* a = refs_.gameManager ? refs_.gameManager->authenticationHandler : nullptr) {
    a->auth = signIn_.get();
    a->googleSignIn = google_.get();
    a->facebookLogin = facebook_.get();
  }
  attribution_ =
      std::make_unique<FileAttribution>(options.dataDir / FileAttribution::kFileName, *wallClock_);
  // Needs refs_ from the built scene and attribution_ from the step above, whose pointer it passes
  // to the ads manager.
  ApplyBuildSettings();
  if (remoteSignIn_) {
    serverSignIn_ = MakeServerSignInService(*remoteSignIn_, scene_->mainThread());
    ConnectServerSignIn(*serverSignIn_, refs_);
  }
  // Whether to trace is decided here once; switching tracing on later has no effect on this
  // session.
  if (TraceOn() && refs_.uiManager) uiTrace_ = std::make_unique<UiTrace>(*scene_, *refs_.uiManager);
  TraceMark("session ready");
}

GameSession::~GameSession() {
  // Cleared first, so a cue played during teardown finds no sink instead of the audio player.
  SetSoundCueSink({});
  // The database worker and the retry timer post into the scene's queue: stop them first. Writes
  // made while the scene goes stay in the outbox's journal for the next run.
  if (cloudDatabase_) cloudDatabase_->Close();
  if (remoteDatabase_) remoteDatabase_->Close();
  serverSignIn_.reset();
  remoteSignIn_.reset();
  if (retryTimer_) retryTimer_->Cancel();
  // Transfers and picture decodes post into the scene's queue: they stop before it goes.
  if (pictureWorkers_ && refs_.gameManager && refs_.gameManager->episodeReader)
    refs_.gameManager->episodeReader->DecodePicturesOn(nullptr);
  // The reader was told above to stop using this pool, so it no longer holds the pointer when the
  // pool is destroyed.
  pictureWorkers_.reset();
  // Storage goes before the executor it holds by reference.
  storage_.reset();
  storageWorkers_.reset();
  // The scene goes first: its behaviours still hold the services.
  scene_.reset();
  // Released before the remote database and the retry timer, which it refers to.
  outbox_.reset();
  remoteDatabase_.reset();
  retryTimer_.reset();
  // Saved after the scene is gone, so settings its behaviours change while being destroyed are
  // written too.
  if (settings_) settings_->Save();
}

// A second call returns early and keeps the existing workers. Without a reader no workers are
// made.
void GameSession::DecodePicturesAhead() {
  EpisodeReader* reader = refs_.gameManager ? refs_.gameManager->episodeReader : nullptr;
  if (!reader || pictureWorkers_) return;
  pictureWorkers_ = std::make_unique<WorkerExecutor>(scene_->mainThread(), 2);
  reader->DecodePicturesOn(pictureWorkers_.get());
}

void GameSession::ApplyBuildSettings() {
  const BuildSettings build = LoadBuildSettings();
  // The embedded video runs the configured time; a missing setting gives a short default.
  ads_ = std::make_unique<EmbeddedRewardedAds>(
      scene_->mainThread(), build.rewardedVideoSeconds > 0 ? build.rewardedVideoSeconds : 5.0);
  // The presenter below captures this overlay by reference; the node belongs to the scene, so it
  // is valid only while the scene lives.
  UIRewardedVideo& video = BuildRewardedVideoOverlay(scene_->root(), *refs_.managers);
  ads_->SetPresenter([&video](double seconds, std::function<void(bool)> finished) {
    video.Play(seconds, std::move(finished));
  });
  if (AdsManager* am = refs_.gameManager ? refs_.gameManager->adsManager : nullptr) {
    am->ads = ads_.get();
    am->attribution = attribution_.get();
    am->appKey = build.adAppKey;
    am->adRevenueEventToken = build.adRevenueEventToken;
  }
  // Affects the log only: the database was already chosen in the constructor. An empty address or
  // "embedded" stays silent.
  if (!build.databaseUrl.empty() && build.databaseUrl != "embedded")
    LogWarning("Cloud database: no client for " + build.databaseUrl +
               " in this build; using the embedded database");
  if (refs_.gameManager && refs_.gameManager->playerManager)
    refs_.gameManager->playerManager->version_id = build.versionId;
  if (refs_.gameManager && refs_.gameManager->authenticationHandler)
    refs_.gameManager->authenticationHandler->webClientId = build.googleWebClientId;
  if (refs_.uiManager && refs_.uiManager->chapterStatsManager)
    refs_.uiManager->chapterStatsManager->shareLink = build.storePageLink;
  // A screen with two layouts has a root in each map, so the link is set in both; a map without
  // this screen is skipped.
  for (auto* roots : {&refs_.phoneRoots, &refs_.tabletRoots}) {
    auto it = roots->find(Screens::SeriesStats);
    if (it == roots->end()) continue;
    if (auto* series = it->second->GetBehaviour<SeriesStatsManager>())
      series->shareLink = build.storePageLink;
  }
}

// The scene is started before a screen is shown, and server sign-in begins only after the loading
// screen has been requested.
void GameSession::Start() {
  scene_->Start();
  refs_.uiManager->ShowScreen(Screens::Loading, 0);
  if (remoteSignIn_) StartServerSignIn(refs_);
  TraceMark("scene started");
}

void GameSession::AfterFrame(const Window* window) {
  if (uiTrace_) uiTrace_->AfterFrame(window);
}

}  // namespace ink
