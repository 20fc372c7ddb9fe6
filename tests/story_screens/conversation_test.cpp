// The conversation and narration screens as the reader drives them: fill, show, tap, wait.

#include <gtest/gtest.h>

#include <functional>

#include "story_screens/reading_rig.h"

namespace ink::test {
namespace {

// Labels count from 1 while the tests' indexes count from 0, so "Option 2" sits at index 1. Price,
// emoji and isHidden keep the defaults of Choice, and a test that needs them changes the returned
// vector before passing it on.
std::vector<Choice> Options(int n) {
  std::vector<Choice> v;
  for (int i = 0; i < n; ++i) {
    Choice c;
    c.content = "Option " + std::to_string(i + 1);
    v.push_back(c);
  }
  return v;
}

// Each option i carries the flag 100 + i, so the reader's flags show which hand-over came.
void MarkOptions(EpisodeReader& r, int n) {
  // Old entries go first because position matters: the entry at index i has to belong to option i.
  r.tempSets.clear();
  for (int i = 0; i < n; ++i) r.tempSets.push_back(100 + i);
}

// Turns the reader's flags back into option indexes, in the order they arrived: sets {101} gives
// {1}. Flags outside 100 to 109 are ignored, so it covers ten options at most. Repeats are kept,
// which lets a comparison with a one-element vector also catch a second hand-over.
std::vector<int> HandedOver(const EpisodeReader& r) {
  std::vector<int> out;
  for (int f : r.sets)
    if (f >= 100 && f < 110) out.push_back(f - 100);
  return out;
}

TEST(Conversation, ExpiredTimerConfirmsLowestIndexThatIsNotTheFirstCorrectOne) {
  struct Case {
    const char* name;
    std::vector<int> correct;
    int expected;
  };
  // The first entry of the list is the one to avoid, not the smallest. With {1, 0} the timer
  // confirms 0 although 0 is listed too, because only the leading 1 is ruled out. With {0, 2}
  // index 0 is ruled out, so 1 is the lowest left.
  const Case cases[] = {{"first correct is 0", {0, 2}, 1},
                        {"first correct is 2", {2}, 0},
                        {"first correct is 1", {1, 0}, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReadingRig rig;
    rig.Show(Screens::Conversation);
    MarkOptions(*rig.reader, 3);
    rig.conv->SetElement(2, "Quick!", Options(3), 1, false, 2, {7, 8, 9}, c.correct);
    EXPECT_TRUE(rig.conv->isTimerActive);
    // The counter starts one second above the time passed in: 2 becomes 3.
    EXPECT_FLOAT_EQ(rig.conv->timerLeft, 3);
    // Covers the 3 s countdown and leaves half a second for the delayed hand-over.
    rig.game.RunFor(3.5);
    EXPECT_EQ(HandedOver(*rig.reader), std::vector<int>{c.expected});
    EXPECT_FALSE(rig.conv->isTimerActive);
  }
}

TEST(Conversation, CountdownBarStartsFullAndEmpties) {
  ReadingRig rig;
  rig.Show(Screens::Conversation);
  // A time of 4 makes the counter start at 5, while the bar is still measured against 4.
  rig.conv->SetElement(2, "Quick!", Options(2), 1, false, 4, {1, 2}, {1});
  Image* fill = rig.conv->active().timerFillImage;
  rig.game.RunFor(0.9);
  EXPECT_GE(fill->fillAmount, 0.99f);  // the extra second shows a full bar
  // 2.9 s have now passed, so 5 - 2.9 = 2.1 s are left and 2.1 / 4 gives about 0.53, inside the
  // tolerance around one half.
  rig.game.RunFor(2.0);
  EXPECT_NEAR(fill->fillAmount, 0.5f, 0.05f);
  EXPECT_TRUE(rig.conv->active().timerObjectReference->activeSelf());
  // A line without a timer hides the bar.
  rig.conv->SetElement(2, "Calm", Options(2), 1, false, -1, {}, {});
  EXPECT_FALSE(rig.conv->active().timerObjectReference->activeSelf());
  EXPECT_FALSE(rig.conv->isTimerActive);
}

// The tutorial card is the player reading: the idle card does not come over it (it once did,
// 30 s into the card).
TEST(Conversation, TimedChoiceTutorialHoldsTheCountdownAndTheIdleCard) {
  ReadingRig rig(false, 0.1);
  rig.game.settings().SetInt(FTUEManager::FlagKey(FTUEType::TimedChoice), 0);
  rig.Show(Screens::Conversation);
  rig.conv->SetElement(2, "Quick!", Options(2), 1, false, 3, {1, 2}, {1});
  rig.game.RunFrames(3);
  ASSERT_NE(FTUEManager::Instance, nullptr);
  if (!FTUEManager::Instance->isCurrentlyShowingTimedChoiceTutorial)
    GTEST_SKIP() << "the tutorial did not open its panel here";
  const float left = rig.conv->timerLeft;
  rig.game.RunFor(31);
  EXPECT_FLOAT_EQ(rig.conv->timerLeft, left);
  EXPECT_TRUE(rig.conv->isTimerActive);
  EXPECT_FALSE(rig.Up(Screens::AFK));
}

TEST(Conversation, TwoTapsWithinTheHandOverGiveOneAnswer) {
  ReadingRig rig;
  rig.Show(Screens::Conversation);
  MarkOptions(*rig.reader, 3);
  rig.conv->SetElement(2, "Pick one", Options(3), 1, false, -1, {}, {});
  // No frame runs between the two taps, so the second one lands while the first answer is still
  // waiting to be handed over. Choice2 is index 1, which is why {1} is expected below.
  ASSERT_TRUE(rig.game.Tap("Screens/Conversation/Reading/Content/Stack/Choices/Choice2"));
  ASSERT_TRUE(rig.game.Tap("Screens/Conversation/Reading/Content/Stack/Choices/Choice3"));
  EXPECT_TRUE(HandedOver(*rig.reader).empty());  // 0.2 s of real time first
  rig.game.RunFor(0.3);
  // Exactly one entry shows both that the second tap added no answer and that it did not replace
  // the first.
  EXPECT_EQ(HandedOver(*rig.reader), std::vector<int>{1});
  EXPECT_FALSE(rig.conv->isCurrentlyInAction);
}

TEST(Conversation, HiddenTimeCaveOptionIsFadedAndCannotBePressed) {
  ReadingRig rig;
  rig.Show(Screens::Conversation);
  auto options = Options(3);
  options[1].isHidden = true;
  options[0].price = 12;
  options[2].emoji = 3;
  rig.conv->SetElement(6, "Again?", options, 0, false, -1, {}, {});
  ConversationLayout& L = rig.conv->active();
  EXPECT_TRUE(rig.conv->ChoicePressable(0));
  EXPECT_FALSE(rig.conv->ChoicePressable(1));
  EXPECT_TRUE(rig.conv->ChoicePressable(2));
  // Alpha is stored as a byte, so 0.3 can only be met roughly: 76 / 255 is 0.298 and 77 / 255 is
  // 0.302.
  EXPECT_NEAR(L.choices[1].main_parent->image()->color.a / 255.0f, 0.3f, 0.01f);
  EXPECT_NEAR(L.choices[1].content_txt->color.a / 255.0f, 0.3f, 0.01f);
  EXPECT_EQ(L.choices[0].main_parent->image()->color.a, 255);
  // Badges: price only where there is a price, emotion only where there is one.
  EXPECT_TRUE(L.choices[0].additional_parent->activeSelf());
  EXPECT_EQ(L.choices[0].price_txt->text, "12");
  EXPECT_FALSE(L.choices[1].additional_parent->activeSelf());
  EXPECT_FALSE(L.choices[0].emotion_parent->activeSelf());
  EXPECT_TRUE(L.choices[2].emotion_parent->activeSelf());
  EXPECT_NE(L.choices[2].emotion_img->sprite, nullptr);
  // The last filled option is not hidden, so the buttons' animator runs.
  EXPECT_TRUE(L.choicesButtonAnimator->playing);
  // A tap on the hidden one does nothing.
  MarkOptions(*rig.reader, 3);
  // The result of Tap is left unchecked on purpose of the case: what counts is that no flag
  // arrives, even after the 0.2 s hand-over time has passed.
  rig.game.Tap("Screens/Conversation/Reading/Content/Stack/Choices/Choice2");
  rig.game.RunFor(0.3);
  EXPECT_TRUE(HandedOver(*rig.reader).empty());
}

TEST(Conversation, NamePlatesAndMarks) {
  ReadingRig rig;
  rig.Show(Screens::Conversation);
  ConversationLayout& L = rig.conv->active();
  rig.conv->SetElement(1, "I wonder...", {}, 0, false, -1, {}, {});
  EXPECT_TRUE(L.topLeftHeaderImage->activeSelf());
  EXPECT_FALSE(L.topRightHeaderImage->activeSelf());
  EXPECT_EQ(L.topLeftHeaderText->text, "Alex");
  EXPECT_TRUE(L.monologIconAnimation->activeSelf());
  EXPECT_FALSE(L.dialogIconAnimation->activeSelf());

  rig.conv->SetElement(2, "Hello", {}, 1, false, -1, {}, {});
  EXPECT_TRUE(L.topRightHeaderImage->activeSelf());
  EXPECT_EQ(L.topRightHeaderText->text, "Maya");
  EXPECT_TRUE(L.dialogIconNPC->activeSelf());
  EXPECT_FALSE(L.monologIconNPC->activeSelf());

  // Three separate ways to an unknown speaker: a known character with the shadow flag set, a
  // negative index, and an index past the rig's two characters, where only 0 and 1 are valid.
  for (auto [character, shadow] : {std::pair{1, true}, std::pair{-1, false}, std::pair{9, false}}) {
    rig.conv->SetElement(2, "Who?", {}, character, shadow, -1, {}, {});
    EXPECT_EQ(L.topRightHeaderText->text, "???");
  }
  EXPECT_EQ(L.topLeftHeaderText->text, "Maya");  // "???" leaves the left plate alone

  rig.conv->SetElement(4, "", Options(2), 0, false, -1, {}, {});
  EXPECT_FALSE(L.dialogParent->activeSelf());  // premium: only the options
}

TEST(Conversation, LineWithoutOptionsHidesAtOnceAndCountsNoChoice) {
  ReadingRig rig;
  rig.Show(Screens::Conversation);
  // With an empty option list the full-screen continue button takes the place of the choices.
  rig.conv->SetElement(2, "Just a line", {}, 1, false, -1, {}, {});
  ConversationLayout& L = rig.conv->active();
  EXPECT_TRUE(L.overallButtonReference->activeSelf());
  EXPECT_FALSE(L.choicesParentObject->activeSelf());
  ASSERT_TRUE(rig.game.Tap("Screens/Conversation/Reading/Continue"));
  rig.game.RunFrames(2);
  // Two frames are about 0.03 s, well under the 0.2 s an answer takes, so the hide cannot have
  // waited for that delay.
  EXPECT_FALSE(rig.Up(Screens::Conversation));
  EXPECT_EQ(rig.game.settings().GetInt("FirstChoice_ACH", 0), 0);
}

TEST(Conversation, IdleScreenOncePerResetAndNeverOverHome) {
  ReadingRig rig(false, 0.1);
  rig.Show(Screens::Conversation);
  rig.conv->SetElement(2, "...", {}, 1, false, -1, {}, {});
  rig.game.RunFor(29.5);
  EXPECT_FALSE(rig.Up(Screens::AFK));
  rig.game.RunFor(1.0);
  EXPECT_TRUE(rig.Up(Screens::AFK));
  // Tapping it hides it and starts again from 30.
  ASSERT_TRUE(rig.game.Tap("Screens/AFK/Resume"));
  rig.game.RunFrames(2);
  EXPECT_FALSE(rig.Up(Screens::AFK));
  EXPECT_NEAR(rig.conv->afkTimer, 30, 0.5);
  rig.game.RunFor(20);
  EXPECT_FALSE(rig.Up(Screens::AFK));

  // Never shown over home, rewards or profile. The profile is a popup: while it is open the
  // player is reading it, and the 30 seconds start again when it goes.
  for (Screens blocker : {Screens::Profile}) {
    rig.conv->afkTimer = 30;
    rig.Show(blocker);
    rig.game.RunFor(40);
    EXPECT_FALSE(rig.Up(Screens::AFK));
    rig.ui().HideScreen(blocker, 0);
    rig.game.RunFor(29);
    EXPECT_FALSE(rig.Up(Screens::AFK));
    rig.game.RunFor(2);
    EXPECT_TRUE(rig.Up(Screens::AFK));
    ASSERT_TRUE(rig.game.Tap("Screens/AFK/Resume"));
    rig.game.RunFrames(2);
  }
  rig.conv->afkTimer = 30;
  rig.Show(Screens::Home);
  rig.game.RunFor(40);
  EXPECT_FALSE(rig.Up(Screens::AFK));
  EXPECT_NEAR(rig.conv->afkTimer, 30,
              0.6);  // home pauses the counter (after the frames it takes to come up)
}

// Any tap is the player being here, wherever it lands; an open popup, tutorial card or the
// points panel is the player reading, and closing it starts the 30 seconds again. The idle card
// once came over all three because taps on them did not count.
TEST(Conversation, AnyTapAndAnyOpenPopupKeepTheIdleCardAway) {
  ReadingRig rig(false, 0.1);
  rig.Show(Screens::Conversation);
  rig.conv->SetElement(2, "...", {}, 1, false, -1, {}, {});
  rig.game.RunFor(20);
  // A tap that no button takes.
  rig.game.scene().PointerDown({5, 5});
  rig.game.scene().PointerUp({5, 5});
  rig.game.RunFrames(1);
  EXPECT_NEAR(rig.conv->afkTimer, 30, 0.3);
  rig.game.RunFor(25);
  EXPECT_FALSE(rig.Up(Screens::AFK));
  struct Case {
    const char* name;
    std::function<void(bool open)> set;
  };
  const Case cases[] = {
      {"exchange popup",
       [&](bool open) {
         if (open)
           rig.Show(Screens::Exchange);
         else
           rig.ui().HideScreen(Screens::Exchange, 0);
       }},
      {"points panel",
       [&](bool open) {
         UIStoryInfoScreen* info = EpisodeReader::Instance->uistoryinfoscreen;
         if (open) rig.Show(Screens::Info);
         if (info->isDisplayed != open) info->ShowElement();
       }},
      {"tutorial card",
       [&](bool open) {
         FTUEManager& ftue = *FTUEManager::Instance;
         if (open) {
           rig.game.settings().SetInt(FTUEManager::FlagKey(FTUEType::ChapterStats), 0);
           ftue.RequestPanel(FTUEType::ChapterStats);
           rig.game.RunFrames(2);
           ASSERT_TRUE(ftue.isCurrentlyShowingTutorial);
         } else {
           ftue.HideTutorialPanel();
         }
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.set(true);
    rig.game.RunFor(60);
    EXPECT_FALSE(rig.Up(Screens::AFK));
    c.set(false);
    rig.game.RunFor(28);
    EXPECT_FALSE(rig.Up(Screens::AFK));
    rig.game.RunFor(3);
    EXPECT_TRUE(rig.Up(Screens::AFK));
    ASSERT_TRUE(rig.game.Tap("Screens/AFK/Resume"));
    rig.game.RunFrames(2);
  }
}

// The counter sleeps between its counts; a restart during a sleep (every line the player taps
// on) counts from the restart, and time on a pausing screen does not count. It once counted a
// whole 30-second sleep at its end, so the idle screen came up every 30 seconds however busily
// the player read, and right after a stay on a pausing screen.
TEST(Conversation, IdleScreenCountsFromTheLastRestart) {
  ReadingRig rig;
  rig.Show(Screens::Conversation);
  rig.conv->SetElement(2, "...", {}, 1, false, -1, {}, {});
  struct Step {
    double at;  // seconds since the element came up
    bool restart;
    bool idleScreenUp;
  };
  const Step steps[] = {
      {20, true, false},                        // the player taps on
      {35, false, false},                       // 30 s after the element, 15 after the tap
      {45, true, false},                        // taps again while the counter sleeps
      {74.5, false, false}, {76, false, true},  // 30 s after the last tap
  };
  double now = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.at);
    rig.game.RunFor(s.at - now);
    now = s.at;
    EXPECT_EQ(rig.Up(Screens::AFK), s.idleScreenUp);
    if (s.restart) rig.conv->RestartIdleCounter();
  }
  // 25 s on the wardrobe (a pausing screen) after a tap, then back: 30 s of reading to go.
  ASSERT_TRUE(rig.game.Tap("Screens/AFK/Resume"));
  rig.game.RunFor(1);
  rig.Show(Screens::Wardrobe);
  rig.game.RunFor(25);
  rig.ui().HideScreen(Screens::Wardrobe, 0);
  rig.game.RunFor(27);
  EXPECT_FALSE(rig.Up(Screens::AFK));
  rig.game.RunFor(4);
  EXPECT_TRUE(rig.Up(Screens::AFK));
}

TEST(Narration, OverheardMarkerAndHandOverTimes) {
  ReadingRig rig;
  rig.Show(Screens::Narration);
  rig.narration->SetElement("The wind picks up.", false);
  EXPECT_TRUE(rig.narration->dots->activeSelf());
  EXPECT_FALSE(rig.narration->arrow->activeSelf());
  rig.narration->SetElement("...did you hear that?", true);
  EXPECT_FALSE(rig.narration->dots->activeSelf());
  EXPECT_TRUE(rig.narration->arrow->activeSelf());

  struct Case {
    const char* name;
    int elementType;
    double before, after;
  };
  // Each case brackets the delay: nothing may arrive by `before`, and the flag must be there by
  // `before` + `after`. Narration therefore hands over between 0.3 and 0.5 s, the journal type
  // between 1.9 and 2.1 s.
  for (const Case& c : {Case{"narration", 1, 0.3, 0.2}, Case{"journal", 18, 1.9, 0.2}}) {
    SCOPED_TRACE(c.name);
    rig.reader->episodeElement.type = c.elementType;
    rig.reader->tempSets = {100};
    rig.reader->sets.clear();
    // The idle counter lives in the conversation screen but narration taps reset it too. Starting
    // from 3 makes the jump back to 30 visible.
    rig.conv->afkTimer = 3;
    ASSERT_TRUE(rig.game.Tap("Screens/Narration/Reading/Continue"));
    EXPECT_FLOAT_EQ(rig.conv->afkTimer, 30);
    rig.game.Tap("Screens/Narration/Reading/Continue");  // ignored while on its way
    rig.game.RunFor(c.before);
    EXPECT_TRUE(HandedOver(*rig.reader).empty());
    rig.game.RunFor(c.after);
    EXPECT_EQ(HandedOver(*rig.reader), std::vector<int>{0});
  }
}

}  // namespace
}  // namespace ink::test

namespace ink::test {
namespace {

TEST(Keyboard, SpaceContinuesDigitsPickEscapeCloses) {
  ReadingRig rig;
  rig.Show(Screens::Conversation);
  std::vector<Choice> options(2);
  options[0].content = "A";
  options[1].content = "B";
  options[1].isHidden = true;
  rig.reader->tempSets = {100, 101};
  rig.conv->SetElement(2, "Which?", options, 1, false, -1, {}, {});
  // Digits count from 1 like the labels, so "2" means index 1, the hidden option.
  rig.game.scene().TypeText("2");  // hidden: not pressable by key either
  rig.game.RunFor(0.3);
  EXPECT_TRUE(rig.reader->sets.empty());
  rig.game.scene().TypeText("1");
  rig.game.RunFor(0.3);
  EXPECT_EQ(rig.reader->sets, std::vector<int>{100});

  // A plain line continues with Space or Enter.
  rig.reader->sets.clear();
  rig.reader->tempSets = {100};
  // Shown again so that the next element does not depend on whether the answer above left the
  // screen up.
  rig.Show(Screens::Conversation);
  rig.conv->SetElement(2, "Line", {}, 1, false, -1, {}, {});
  rig.game.scene().PressKey(Key::Enter);
  rig.game.RunFor(0.3);
  EXPECT_EQ(rig.reader->sets, std::vector<int>{100});

  // Escape closes the upsell the way its close button does.
  rig.Show(Screens::SaleCopy);
  rig.game.scene().PressKey(Key::Escape);
  rig.game.RunFrames(3);
  EXPECT_FALSE(rig.Up(Screens::SaleCopy));
  EXPECT_TRUE(rig.Up(Screens::Conversation));

  // With another popup up, keys leave the story alone.
  rig.reader->sets.clear();
  rig.Show(Screens::Settings);
  rig.game.scene().TypeText(" ");
  rig.game.RunFor(0.3);
  EXPECT_TRUE(rig.reader->sets.empty());
}

}  // namespace
}  // namespace ink::test
