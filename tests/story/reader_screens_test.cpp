// The reader with the real story screens: the player taps, the screen hands the answer back,
// and reading goes on even though the screen that started the answer is hidden on the way.

#include <gtest/gtest.h>
#include <functional>

#include "story/debug_episode_input.h"
#include "story/reader_rig.h"
#include "story_screens/ui_story_background.h"
#include "story_screens/ui_story_conversation.h"
#include "ui/custom_console.h"
#include "ui/fly_to.h"
#include "ui/ui_manager.h"

namespace ink::test {
namespace {

// The path of the first active node with this name (the layouts may nest it differently).
std::string ActivePathOf(Node& n, const std::string& name, const std::string& path) {
  for (const auto& c : n.children()) {
    const std::string p = path.empty() ? c->name() : path + "/" + c->name();
    if (c->name() == name && c->activeInHierarchy()) return p;
    if (std::string found = ActivePathOf(*c, name, p); !found.empty()) return found;
  }
  return {};
}

TEST(ReaderWithScreens, TappedOptionOnTheConversationScreenMovesReadingOn) {
  ReaderRig rig;
  rig.Load({E(1, 1)
                .sub(2)
                .chr(1)
                .text("Pick one")
                .choices({"Left", "Right"})
                .emojis({1, 2})
                .sets({11, 12})
                .target(1),
            E(1, 2).sub(0).text("After.").target(2), E(9, 3)});
  // The start-up's loading screen takes every tap while it is up.
  rig.h.refs().uiManager->HideScreen(Screens::Loading, 0);
  rig.PlayFrom(0);
  ASSERT_TRUE(rig.h.RunUntil([&] { return rig.Visible(Screens::Conversation); }, 3.0));
  rig.h.RunFor(1.5);  // past the spam stop and the entrance
  // A fresh install: the first-choice tutorial holds the options until the player closes it.
  ASSERT_TRUE(rig.h.Tap("Tutorial/FirstChoice/Card/Close"));
  const std::string path = ActivePathOf(rig.h.scene().root(), "Choice2", "");
  ASSERT_FALSE(path.empty());
  ASSERT_TRUE(rig.h.Tap(path));
  ASSERT_TRUE(rig.h.RunUntil([&] { return rig.Index() == 1; }, 5.0));
  EXPECT_EQ(rig.reader->sets.back(), 12);
  EXPECT_EQ(rig.reader->wait(), ReaderWait::Options);
  rig.h.RunFor(0.5);
  EXPECT_FALSE(rig.Visible(Screens::Conversation));
  EXPECT_TRUE(rig.Visible(Screens::Narration));
}

// Whatever state a screen is in when its element plays or its answer arrives, reading goes on.
// The screens' behaviours sit on holders apart from the screens; a holder switched off is the
// inactive state.
TEST(ReaderWithScreens, EveryScreenHandsControlBackWhateverItsState) {
  struct Case {
    const char* name;
    std::vector<JSON_Episode_Element> elements;
    Behaviour* (*screen)();
    // Run once the first element is on screen (the screen already switched off).
    std::function<void(ReaderRig&)> act;
  };
  auto line = [](int node) {
    return E(1, node).sub(2).chr(1).text("line").choices({"a", "b"}).target(1);
  };
  const Case cases[] = {
      {"a pan asked for while the background stage is inactive",
       {E(0, 1).valueint({3}).target(1), line(2)},
       [] { return static_cast<Behaviour*>(UIStoryBackground::Instance); },
       [](ReaderRig&) {}},
      {"a choice that arrives while the conversation screen is inactive",
       {line(1), E(1, 2).sub(2).chr(1).text("after").choices({"a", "b"})},
       [] { return static_cast<Behaviour*>(UIStoryConversation::Instance); },
       [](ReaderRig&) { UIStoryConversation::Instance->ConfirmChoice(1); }},
      {"a line that arrives while the narration screen is inactive",
       {E(1, 1).sub(0).text("told").target(1), line(2)},
       [] { return static_cast<Behaviour*>(UIStoryNarration::Instance); },
       [](ReaderRig&) { UIStoryNarration::Instance->ConfirmChoice(); }},
      {"a plain line tapped: the screen hides itself during the hand-over",
       {E(1, 1).sub(2).chr(1).text("just this").target(1), line(2)},
       [] { return static_cast<Behaviour*>(nullptr); },
       [](ReaderRig&) { UIStoryConversation::Instance->ConfirmChoice(0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReaderRig rig;
    rig.h.refs().uiManager->HideScreen(Screens::Loading, 0);
    rig.h.RunFrames(1);
    if (Behaviour* b = c.screen()) b->node().SetActive(false);
    rig.Load(c.elements);
    rig.PlayFrom(0);
    rig.h.RunFor(1.5);
    c.act(rig);
    EXPECT_TRUE(rig.h.RunUntil([&] { return rig.Index() == 1; }, 10.0));
    EXPECT_EQ(rig.reader->wait(), ReaderWait::Options);
  }
}

}  // namespace
}  // namespace ink::test

namespace ink::test {
namespace {

// A speaker in shadow keeps their name to themselves, as an unknown one does.
TEST(ReaderWithScreens, AShadowSpeakersPlateGivesNoName) {
  for (bool shadow : {false, true}) {
    SCOPED_TRACE(shadow ? "shadow" : "plain");
    ReaderRig rig;
    rig.h.refs().uiManager->HideScreen(Screens::Loading, 0);
    rig.Load(
        {E(1, 1).sub(2).chr(1).emo(shadow ? 9 : 0).text("Who goes there?").choices({"a", "b"})});
    rig.PlayFrom(0);
    rig.h.RunFor(1.5);
    UIStoryConversation* conv = UIStoryConversation::Instance;
    ASSERT_NE(conv, nullptr);
    ASSERT_NE(conv->active().topRightHeaderText, nullptr);
    EXPECT_EQ(conv->active().topRightHeaderText->text, shadow ? "???" : "Maya");
  }
}

// A paid option sends its diamonds flying to the top bar, an option with an emoji sends the
// emoji to the points button, in the layout the player sees.
TEST(ReaderWithScreens, TakenOptionsSendTheirDiamondsAndTheirEmoji) {
  for (bool tablet : {false, true}) {
    SCOPED_TRACE(tablet ? "tablet" : "phone");
    HarnessOptions o;
    o.device = tablet ? TabletPreset() : PhonePreset();
    {
      SCOPED_TRACE("diamonds");
      ReaderRig rig(o);
      rig.currency->currency_diamonds = 30;
      rig.h.refs().uiManager->HideScreen(Screens::Loading, 0);
      rig.Load(
          {E(1, 1).sub(2).chr(1).text("Tour?").choices({"No", "Yes"}).prices({0, 20}).target(1),
           E(1, 2).sub(2).chr(1).text("after").choices({"a", "b"})});
      rig.PlayFrom(0);
      rig.h.RunFor(1.5);
      sendToSprite* send =
          tablet ? rig.reader->diamondTopSendChoiceTwoTablet : rig.reader->diamondTopSendChoiceTwo;
      ASSERT_NE(send, nullptr);
      ASSERT_NE(send->moveSprite, nullptr);
      rig.reader->StartReturnValue(1, false);
      rig.h.RunFor(0.3);
      EXPECT_EQ(rig.currency->currency_diamonds, 10);
      EXPECT_GT(send->moveSprite->inFlight(), 0) << "no diamond in the air";
      ASSERT_NE(send->to, nullptr);
      EXPECT_NE(send->to->Path().find("TopBar"), std::string::npos) << send->to->Path();
      rig.h.RunFor(3.0);
      EXPECT_EQ(send->moveSprite->inFlight(), 0);
      EXPECT_EQ(rig.Index(), 1);
    }
    {
      SCOPED_TRACE("emoji");
      ReaderRig rig(o);
      rig.h.refs().uiManager->HideScreen(Screens::Loading, 0);
      rig.Load(
          {E(1, 1).sub(2).chr(1).text("Pick").choices({"L", "R", "M"}).emojis({1, 2, -1}).target(1),
           E(1, 2).sub(2).chr(1).text("after").choices({"a", "b"})});
      rig.PlayFrom(0);
      rig.h.RunFor(1.5);
      UIStoryConversation* conv = UIStoryConversation::Instance;
      ASSERT_NE(conv, nullptr);
      sendToEmoji* send = (tablet ? conv->choiceTabletEmoji : conv->choicePhoneEmoji)[1];
      ASSERT_NE(send, nullptr);
      ASSERT_NE(send->moveEmoji, nullptr);
      rig.reader->StartReturnValue(1, false);
      rig.h.RunFor(0.2);
      ASSERT_TRUE(send->moveEmoji->ifPlay) << "no emoji in the air";
      ASSERT_LT(2u, send->moveEmoji->emoji.size());
      EXPECT_TRUE(send->moveEmoji->emoji[2]->activeInHierarchy());
      rig.h.RunFor(1.5);
      EXPECT_FALSE(send->moveEmoji->ifPlay);
      EXPECT_EQ(rig.Index(), 1);
    }
    {
      SCOPED_TRACE("an option without an emoji");
      ReaderRig rig(o);
      rig.h.refs().uiManager->HideScreen(Screens::Loading, 0);
      rig.Load({E(1, 1).sub(2).chr(1).text("Pick").choices({"L", "R"}).emojis({1, -1}).target(1),
                E(1, 2).sub(2).chr(1).text("after").choices({"a", "b"})});
      rig.PlayFrom(0);
      rig.h.RunFor(1.5);
      rig.reader->StartReturnValue(1, false);
      rig.h.RunFor(0.2);
      EXPECT_FALSE(UIStoryConversation::Instance->choicePhoneEmoji[1]->moveEmoji->ifPlay);
      rig.h.RunFor(1.5);
      EXPECT_EQ(rig.Index(), 1);
      EXPECT_FALSE(rig.Logged("moveEmoji: no emoji -1"));
    }
  }
}

TEST(ReaderWithScreens, DebugPanelOnTheConsoleMovesTheReader) {
  ReaderRig rig;
  rig.Load(std::vector<JSON_Episode_Element>(40, E(1, 1).sub(0).text("x")));
  rig.reader->currentChapterVlm = 2;
  auto& debug = rig.h.refs().managers->AddBehaviour<DebugEpisodeInput>();
  debug.BuildPanel(*rig.h.refs().customConsole->consoleObject);
  // Closed console: the panel is not there to tap.
  EXPECT_TRUE(ActivePathOf(rig.h.scene().root(), "AlmostSkipEpisode", "").empty());
  rig.h.refs().customConsole->SwitchCustomConsole(true);
  rig.h.RunFrames(1);
  const std::string path = ActivePathOf(rig.h.scene().root(), "AlmostSkipEpisode", "");
  ASSERT_FALSE(path.empty());
  ASSERT_TRUE(rig.h.Tap(path));
  EXPECT_EQ(rig.reader->currentElementVlm, 35) << "a few elements before the end";
  EXPECT_EQ(debug.debugText->text, "element 35");
}

}  // namespace
}  // namespace ink::test
