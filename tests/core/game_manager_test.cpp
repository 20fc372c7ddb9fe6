/*
 * Drives GameManager as a behaviour in a small scene with in-memory settings and a real
 * AudioPlayer. The fixture hands over both services and starts the scene before each test; the two
 * tests outside it pass empty Services instead. Together they cover the defaults, the lifetime of
 * the static Instance, the sound setting, the inactivity allowance and the login log line.
 */
#include "core/game_manager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/settings_keys.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/scene.h"
#include "platform/audio.h"
#include "platform/settings_store.h"

namespace ink {
namespace {

class GameManagerTest : public ::testing::Test {
 protected:
  // The services are filled in before the behaviour is added, because AddBehaviour passes them to
  // the manager at construction.
  void SetUp() override {
    services.settings = settings.get();
    services.audio = &audio;
    gm = &scene.root().AddChild("GameManager").AddBehaviour<GameManager>(services);
    scene.Start();
  }

  // Declaration order matters: members are destroyed in reverse, so the scene and its manager go
  // before the settings and the audio player they point to.
  std::unique_ptr<SettingsStore> settings = SettingsStore::InMemory();
  AudioPlayer audio;
  Services services;
  Scene scene{std::make_unique<VirtualFrameClock>(), Vec2{1080, 1920}};
  GameManager* gm = nullptr;
};

TEST_F(GameManagerTest, DefaultsAndInstance) {
  EXPECT_EQ(GameManager::Instance, gm);
  EXPECT_TRUE(gm->IsEnteringInkvale);
  EXPECT_TRUE(gm->isSoundOn);
  EXPECT_FALSE(gm->freeTicket);
  EXPECT_EQ(gm->inactiveScreenCounter, 20.0f);
  EXPECT_EQ(gm->currentAdIndex, 0);
  EXPECT_EQ(gm->audioSourceComponent, &audio);
}

TEST(GameManagerLifetime, InstanceIsClearedWhenTheSceneGoes) {
  // Repeated so that each new manager has to register itself after the previous one has gone. The
  // scene is local to the loop body, so every round ends with its destruction.
  for (int i = 0; i < 3; ++i) {
    Scene scene{std::make_unique<VirtualFrameClock>(), Vec2{1080, 1920}};
    auto& gm = scene.root().AddChild("GameManager").AddBehaviour<GameManager>(Services{});
    EXPECT_EQ(GameManager::Instance, &gm);
  }
  EXPECT_EQ(GameManager::Instance, nullptr);
}

TEST_F(GameManagerTest, ToggleAudioGameplayFollowsTheSoundSetting) {
  struct Case {
    const char* name;
    enum { Absent, Int, String } stored;
    int value;
    bool playsOnTrue;
  };
  // Sound counts as on when the key is absent or holds exactly 1. The value 2 is off, and so is
  // the text "1", because it was not stored as an integer.
  const Case cases[] = {
      {"no key", Case::Absent, 0, true},          {"enableSound 1", Case::Int, 1, true},
      {"enableSound 0", Case::Int, 0, false},     {"enableSound 2", Case::Int, 2, false},
      {"a stray string", Case::String, 0, false},
  };
  for (const Case& c : cases) {
    settings->DeleteAll();
    if (c.stored == Case::Int) settings->SetInt("enableSound", c.value);
    if (c.stored == Case::String) settings->SetString("enableSound", "1");
    // Both calls start from the opposite state: silence before the true call and playing music
    // before the false one, so a toggle that did nothing could not pass by accident.
    audio.StopBackground();
    gm->ToggleAudioGameplay(true);
    EXPECT_EQ(audio.IsBackgroundPlaying(), c.playsOnTrue) << c.name;
    audio.PlayBackground();
    gm->ToggleAudioGameplay(false);
    EXPECT_FALSE(audio.IsBackgroundPlaying()) << c.name;
  }
}

TEST_F(GameManagerTest, DelayInactivityResetsTheAllowanceAndHidesTheOverlay) {
  Node& overlay = scene.root().AddChild("Inactive");
  gm->inactiveScreen = &overlay;
  // Values below, at and above the allowance: 45 has to come down to 20, so the counter is set to
  // a fixed value and not merely topped up.
  for (float before : {3.0f, 20.0f, 45.0f}) {
    gm->inactiveScreenCounter = before;
    overlay.SetActive(true);
    gm->DelayInactivity();
    EXPECT_EQ(gm->inactiveScreenCounter, 20.0f);
    EXPECT_FALSE(overlay.activeSelf());
  }
  gm->DelayInactivity();
  EXPECT_EQ(gm->inactiveScreenCounter, 20.0f);
}

TEST_F(GameManagerTest, UserIsLoggedInWritesOneLogLine) {
  std::vector<std::string> lines;
  const int hook = AddLogHook(
      [&](const std::string& text, const std::string&, LogType) { lines.push_back(text); });
  gm->UserIsLoggedIn("u-42");
  // The hook holds a reference to the local vector, so it has to go before the test returns. As it
  // collected every line, the comparison also rules out additional ones.
  RemoveLogHook(hook);
  EXPECT_EQ(lines, std::vector<std::string>{"GM:UserIsLoggedIn UID:u-42"});
}

// With null services and no inactiveScreen assigned, the calls must pass over what is absent, yet
// the counter is still reset.
TEST(GameManagerServices, MissingServicesDoNotCrash) {
  Scene scene{std::make_unique<VirtualFrameClock>(), Vec2{1080, 1920}};
  auto& gm = scene.root().AddChild("GameManager").AddBehaviour<GameManager>(Services{});
  gm.ToggleAudioGameplay(true);
  gm.ToggleAudioGameplay(false);
  gm.DelayInactivity();
  EXPECT_EQ(gm.inactiveScreenCounter, 20.0f);
}

}  // namespace
}  // namespace ink
