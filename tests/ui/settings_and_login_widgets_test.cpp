// The settings screen's sound switch reaches the music through the UI's event channel, its
// knobs and the info section animate between their states, and the sign-in screen offers only
// Google and Facebook. Driven with taps on the real screens, in both layouts.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/game_manager.h"
#include "core/settings_keys.h"
#include "engine/node.h"
#include "engine/widgets.h"
#include "platform/audio.h"
#include "platform/settings_store.h"
#include "support/game_harness.h"
#include "ui/menu_widgets.h"
#include "ui/ui_manager.h"

namespace ink::test {
namespace {

std::filesystem::path ShotDir() {
  std::filesystem::path d = std::filesystem::path(INKVALE_BINARY_DIR) / "shots" / "settings";
  std::filesystem::create_directories(d);
  return d;
}

HarnessOptions Device(bool tablet) {
  HarnessOptions o;
  o.device = tablet ? TabletPreset() : PhonePreset();
  return o;
}

void ShowOnly(GameHarness& h, std::initializer_list<Screens> screens) {
  UIManager& ui = *h.refs().uiManager;
  ui.HideAllScreens(0);
  for (Screens s : screens) ui.ShowScreen(s, 0);
  h.RunFrames(3);
}

TEST(UiEvents, ListenersHearEventsInOrderAndCanLeaveWhileHearing) {
  UIManager::EventChannel channel;
  std::vector<std::string> heard;
  int second = 0;
  channel.Subscribe([&](std::string_view e) { heard.push_back("a:" + std::string(e)); });
  second = channel.Subscribe([&](std::string_view e) {
    heard.push_back("b:" + std::string(e));
    channel.Unsubscribe(second);  // hears once
  });
  channel.Subscribe([&](std::string_view e) { heard.push_back("c:" + std::string(e)); });
  channel.Send("Play Music");
  channel.Send("Stop Music");
  EXPECT_EQ(heard, (std::vector<std::string>{"a:Play Music", "b:Play Music", "c:Play Music",
                                             "a:Stop Music", "c:Stop Music"}));
  EXPECT_EQ(channel.ListenerCount(), 2u);
}

// One switch for all sound: the effects fall silent with the music, also after a restart.
TEST(SettingsScreen, SoundSwitchSilencesTheEffectsAndIsKeptOverARestart) {
  TempDir dir;
  HarnessOptions o = Device(false);
  o.dataDir = dir.path();
  {
    GameHarness h(o);
    h.RunFrames(2);
    AudioPlayer& audio = *h.session().services().audio;
    ShowOnly(h, {Screens::Settings, Screens::TopBar, Screens::BottomBar});
    const char* const sw = "Screens/Settings/Sound/Switch";
    const int before = audio.EffectCount("tap");
    ASSERT_TRUE(h.Tap(sw));  // on -> off: this tap still sounds, then all is quiet
    EXPECT_EQ(audio.EffectCount("tap"), before + 1);
    ASSERT_TRUE(h.Tap(sw));  // off -> on: a silent tap turns it on
    EXPECT_EQ(audio.EffectCount("tap"), before + 1);
    ASSERT_TRUE(h.Tap(sw));  // on -> off again, heard
    EXPECT_EQ(audio.EffectCount("tap"), before + 2);
    h.settings().Save();
  }
  GameHarness again(o);
  again.RunFrames(2);
  AudioPlayer& audio = *again.session().services().audio;
  EXPECT_FALSE(audio.IsOutputEnabled());
  ShowOnly(again, {Screens::Settings, Screens::TopBar, Screens::BottomBar});
  ASSERT_TRUE(again.Tap("Screens/Settings/Sound/Switch"));  // silent, and on again
  EXPECT_EQ(audio.EffectCount("tap"), 0);
  EXPECT_TRUE(audio.IsOutputEnabled());
}

// The sound switch stores the answer, switches the output and starts or stops the music; the
// knob slides to its side and stays there when the screen is opened again.
TEST(SettingsScreen, SoundSwitchStopsAndStartsTheMusicAndItsKnobSlides) {
  for (bool tablet : {false, true}) {
    SCOPED_TRACE(tablet ? "tablet" : "phone");
    GameHarness h(Device(tablet));
    h.RunFrames(2);
    AudioPlayer& audio = *h.session().services().audio;
    GameManager& gm = *h.refs().gameManager;
    auto* music = h.refs().managers->GetBehaviour<UIMusicPlayer>();
    ASSERT_NE(music, nullptr);
    ShowOnly(h, {Screens::Settings, Screens::TopBar, Screens::BottomBar});
    Node* knob = h.Find("Screens/Settings/Sound/Switch/Knob");
    ASSERT_NE(knob, nullptr);
    Animator& anim = *knob->animator();
    h.RunFor(0.3);
    // No answer stored yet: sound is on, the knob rests on the right.
    EXPECT_EQ(anim.currentState, "On");
    const float onX = knob->rect().anchoredPosition.x;

    ASSERT_TRUE(h.Tap("Screens/Settings/Sound/Switch"));
    EXPECT_EQ(keys::Read(h.settings(), keys::kEnableSound), 0);
    EXPECT_FALSE(audio.IsOutputEnabled());
    EXPECT_FALSE(audio.IsBackgroundPlaying());
    EXPECT_EQ(music->HeardCount(), 1);
    EXPECT_EQ(anim.currentState, ToggleAnimationHandler::kOffState);
    EXPECT_EQ(h.Find("Screens/Settings/Sound/State")->text()->text, "off");
    h.RunFor(0.1);
    const float midX = knob->rect().anchoredPosition.x;
    h.RunFor(0.3);
    const float offX = knob->rect().anchoredPosition.x;
    EXPECT_EQ(anim.currentState, "Off");
    EXPECT_LT(offX, midX);
    EXPECT_LT(midX, onX);
    EXPECT_NEAR(onX - offX, 200 - 70 - 2 * 10, 0.5f);

    // Closed and opened again: the stored "off" and the knob where it was.
    ShowOnly(h, {Screens::Home});
    ShowOnly(h, {Screens::Settings, Screens::TopBar, Screens::BottomBar});
    h.RunFor(0.3);
    EXPECT_FLOAT_EQ(knob->rect().anchoredPosition.x, offX);

    // On again: the current book's sound plays through the game manager's player.
    ASSERT_TRUE(h.Tap("Screens/Settings/Sound/Switch"));
    EXPECT_EQ(keys::Read(h.settings(), keys::kEnableSound), 1);
    EXPECT_TRUE(audio.IsOutputEnabled());
    EXPECT_TRUE(audio.IsBackgroundPlaying());
    EXPECT_EQ(gm.audioSourceComponent, &audio);
    EXPECT_EQ(music->HeardCount(), 2);
    EXPECT_EQ(anim.currentState, ToggleAnimationHandler::kOnState);
    h.RunFor(0.4);
    EXPECT_EQ(anim.currentState, "On");
    EXPECT_FLOAT_EQ(knob->rect().anchoredPosition.x, onX);
  }
}

TEST(SettingsScreen, InfoSectionOpensAndFoldsOnAlternateTaps) {
  for (bool tablet : {false, true}) {
    SCOPED_TRACE(tablet ? "tablet" : "phone");
    GameHarness h(Device(tablet));
    h.RunFrames(2);
    ShowOnly(h, {Screens::Settings, Screens::TopBar, Screens::BottomBar});
    Node* section = h.Find("Screens/Settings/InfoSection");
    ASSERT_NE(section, nullptr);
    auto* handler = h.Find("Screens/Settings/Info")->GetBehaviour<InfoSectionHandler>();
    ASSERT_NE(handler, nullptr);
    EXPECT_EQ(section->rect().scale.y, 0);
    const std::string v = tablet ? "tablet" : "phone";
    EXPECT_TRUE(h.Screenshot(ShotDir() / ("settings_" + v + ".png")));

    ASSERT_TRUE(h.Tap("Screens/Settings/Info"));
    EXPECT_EQ(section->animator()->currentState, InfoSectionHandler::kOpenState);
    EXPECT_FALSE(handler->animationState);
    h.RunFor(0.15);
    const float half = section->rect().scale.y;
    EXPECT_GT(half, 0);
    EXPECT_LT(half, 1);
    h.RunFor(0.3);
    EXPECT_FLOAT_EQ(section->rect().scale.y, 1);
    EXPECT_FLOAT_EQ(section->alphaGroup()->alpha, 1);
    const std::vector<std::string> problems = h.CheckRendered("Screens/Settings");
    EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
    EXPECT_TRUE(h.Screenshot(ShotDir() / ("settings_info_" + v + ".png")));

    ASSERT_TRUE(h.Tap("Screens/Settings/Info"));
    EXPECT_EQ(section->animator()->currentState, InfoSectionHandler::kCloseState);
    EXPECT_TRUE(handler->animationState);
    h.RunFor(0.4);
    EXPECT_FLOAT_EQ(section->rect().scale.y, 0);
    EXPECT_FLOAT_EQ(section->alphaGroup()->alpha, 0);
  }
}

TEST(LoginScreens, OnlyGoogleAndFacebookAreOffered) {
  for (bool tablet : {false, true}) {
    SCOPED_TRACE(tablet ? "tablet" : "phone");
    GameHarness h(Device(tablet));
    h.RunFrames(2);
    ShowOnly(h, {Screens::LoginBackground, Screens::Login2});
    auto active = [&](const char* name) {
      return h.Find(std::string("Screens/Login2/") + name)->activeInHierarchy();
    };
    EXPECT_TRUE(active("Google"));
    EXPECT_TRUE(active("Facebook"));
    EXPECT_FALSE(active("Apple"));
    // Whatever switched it on meanwhile, the next showing hides it again.
    h.Find("Screens/Login2/Apple")->SetActive(true);
    ShowOnly(h, {Screens::LoginBackground, Screens::Login1});
    ShowOnly(h, {Screens::LoginBackground, Screens::Login2});
    EXPECT_FALSE(active("Apple"));
    const std::vector<std::string> problems = h.CheckRendered("Screens/Login2");
    EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
    EXPECT_TRUE(h.Screenshot(ShotDir() /
                             (std::string("login2_") + (tablet ? "tablet" : "phone") + ".png")));
  }
}

}  // namespace
}  // namespace ink::test
