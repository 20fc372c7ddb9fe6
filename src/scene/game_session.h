#pragma once
// One running game: its platform services, the scene and the built main scene. The app and the
// test harness both make one, so what the tests drive is what the player gets.

#include <filesystem>
#include <memory>

#include "core/services.h"
#include "engine/fonts.h"
#include "engine/scene.h"
#include "engine/worker_executor.h"
#include "platform/audio.h"
#include "platform/clock.h"
#include "platform/cloud_database.h"
#include "platform/cloud_outbox.h"
#include "platform/cloud_storage.h"
#include "platform/device.h"
#include "platform/random.h"
#include "platform/remote_cloud_database.h"
#include "platform/remote_sign_in.h"
#include "platform/rewarded_ads.h"
#include "platform/settings_store.h"
#include "platform/sign_in.h"
#include "platform/social.h"
#include "scene/main_scene.h"
#include "scene/ui_trace.h"

namespace ink {

class Window;

struct SessionOptions {
  std::filesystem::path dataDir;  // where the settings store lives; must exist
  DeviceInfo device = DesktopDefault();
  std::unique_ptr<FrameClock> frameClock;  // default: real time
  std::unique_ptr<Clock> wallClock;        // default: the system clock
  uint64_t randomSeed = 0;                 // 0: seeded from the clock
  // Cloud storage: the content folder (default: the one the build packs next to the program),
  // or a static HTTP(S) host when storageUrl is given.
  std::filesystem::path contentDir;
  std::string storageUrl;
  // Seconds a remote storage's connect, lookup or silent transfer may take before it is given
  // up; 0 keeps the storage's own (10, 20 and 20).
  double storageTimeoutSeconds = 0;
  // The game server ("https://host:port"): player records, sign-in and content (its signed URLs,
  // unless storageUrl names a static host). Empty: the embedded services.
  std::string backendUrl;
  // Google and Facebook sign-ins complete with this local identity (development and tests);
  // empty: they fail, as no provider is configured in this build.
  std::string devIdentity;
};

class GameSession {
 public:
  explicit GameSession(SessionOptions options);
  ~GameSession();
  GameSession(const GameSession&) = delete;
  GameSession& operator=(const GameSession&) = delete;

  // Wakes the scene and shows the loading screen.
  void Start();
  // For a game that draws its frames: the reader's pictures decode on workers of their own,
  // ahead of need (EpisodeReader::DecodePicturesOn). Without, they decode when first drawn.
  void DecodePicturesAhead();
  // After every frame of the app's loop, with the window it is shown in (null headless): feeds
  // the UI trace when INKVALE_TRACE is set (engine/trace.h), else does nothing.
  void AfterFrame(const Window* window);

  Scene& scene() { return *scene_; }
  MainSceneRefs& refs() { return refs_; }
  const Services& services() const { return services_; }
  SettingsStore& settings() { return *settings_; }
  Clock& wallClock() { return *wallClock_; }
  EmbeddedCloudDatabase& cloudDatabase() { return *cloudDatabase_; }
  CloudOutbox& outbox() { return *outbox_; }
  EmbeddedSocial& social() { return *social_; }
  // The server's sign-in, when the game plays against a server; else null.
  RemoteSignIn* remoteSignIn() { return remoteSignIn_.get(); }
  EmbeddedSignIn& signIn() { return *signIn_; }
  EmbeddedRewardedAds& ads() { return *ads_; }
  FileAttribution& attribution() { return *attribution_; }
  const DeviceInfo& device() const { return device_; }
  bool isTablet() const { return tablet_; }

 private:
  // The version id, database address and store link of the build, into the managers.
  void ApplyBuildSettings();
  void InstallSoundCues();

  DeviceInfo device_;
  bool tablet_ = false;
  std::unique_ptr<SettingsStore> settings_;
  std::unique_ptr<Clock> wallClock_;
  std::unique_ptr<AudioPlayer> audio_;
  std::unique_ptr<Vibrator> vibrator_;
  std::unique_ptr<Random> random_;
  Services services_;
  // Measures text for layouts, the same in a window and headless.
  std::unique_ptr<TextSystem> text_;
  std::unique_ptr<Scene> scene_;
  // Content bundles: lookups and transfers run on their own workers.
  std::unique_ptr<WorkerExecutor> storageWorkers_;
  std::unique_ptr<WorkerExecutor> pictureWorkers_;  // only for a game that draws
  std::unique_ptr<CloudStorage> storage_;
  // The player records: the embedded database behind the durable outbox; shares.
  std::unique_ptr<EmbeddedCloudDatabase> cloudDatabase_;
  // With a game server: its sign-in and database (the outbox then sits in front of the latter).
  std::unique_ptr<RemoteSignIn> remoteSignIn_;
  std::unique_ptr<SignInService> serverSignIn_;  // the game's view of remoteSignIn_
  std::unique_ptr<RemoteCloudDatabase> remoteDatabase_;
  std::unique_ptr<ThreadRetryTimer> retryTimer_;
  std::unique_ptr<CloudOutbox> outbox_;
  std::unique_ptr<EmbeddedSocial> social_;
  // Local accounts and the two identity providers.
  std::unique_ptr<EmbeddedSignIn> signIn_;
  std::unique_ptr<IdentityProvider> google_;
  std::unique_ptr<IdentityProvider> facebook_;
  // Rewarded videos on their own full-screen screen, and the attribution file.
  std::unique_ptr<EmbeddedRewardedAds> ads_;
  std::unique_ptr<FileAttribution> attribution_;
  MainSceneRefs refs_;
  std::unique_ptr<UiTrace> uiTrace_;  // only while tracing
};

}  // namespace ink
