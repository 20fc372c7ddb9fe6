// The reader's loop, conditions, choices, points and premium flow on small episodes.

#include <gtest/gtest.h>
#include <fstream>
#include <iterator>

#include "core/settings_keys.h"
#include "engine/widgets.h"
#include "engine/worker_executor.h"
#include "platform/settings_store.h"
#include "stats/ftue_manager.h"
#include "story/debug_episode_input.h"
#include "story/reader_rig.h"
#include "story_screens/ui_episode_end.h"
#include "support/test_paths.h"
#include "ui/not_enough_diamonds.h"

namespace ink::test {
namespace {

// Exercises the episode reader on hand-built lists of elements, each made with E(type, node) and
// chained setters. A ReaderRig supplies the game, the reader, a currency and the captured error
// lines; a test loads elements, starts with PlayFrom or PlayEpisode, answers through the reader
// and lets simulated time pass. Index() then tells which element the reader stands on and wait()
// what it is waiting for. Targets are positions in the loaded list, while node numbers serve to
// identify an element in log lines. Tests preset flags, points or saved positions directly on the
// reader, after Load and before the step that uses them.
constexpr int kConv = 1, kCont = 8, kNext = 9, kPhone = 6, kChange = 10;

// A line with options, waiting for the player.
E Line(int node, std::vector<std::string> options = {"a", "b"}) {
  // With two options by default the reader stops here, which lets a test read Index() right after
  // starting.
  return E(kConv, node).sub(2).chr(1).text("line").choices(std::move(options));
}

// Entries 1 and 2 test the gender setting, where 1 wants value 0 and 2 wants value 1; other
// entries test flags. A gender entry replaces the result so far: [57, 2] with gender 0 and flag 57
// passes on the flag, then fails on the 2.
TEST(EpisodeReaderConditions, GenderEntriesOverrideTheFlagTestAndTheLastWins) {
  struct Case {
    const char* name;
    std::vector<int> conditions;
    int gender;
    std::vector<int> flags;
    bool plays;
  };
  const Case cases[] = {
      {"[1] with a male love interest", {1}, 0, {}, true},
      {"[1] with a female love interest", {1}, 1, {}, false},
      {"[2] with a female love interest", {2}, 1, {}, true},
      {"[57, 2] with gender 1 and no flag 57", {57, 2}, 1, {}, true},
      {"[57, 2] with gender 0 and flag 57", {57, 2}, 0, {57}, false},
      {"[2, 1] with gender 0: the last wins", {2, 1}, 0, {}, true},
      {"[57] without the flag", {57}, 0, {}, false},
      {"[57] with the flag", {57}, 0, {57}, true},
      {"[] always", {}, 1, {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReaderRig rig;
    rig.h.settings().SetInt(keys::kLoveInterestGender.name, c.gender);
    // The second line has no conditions, so a failed test on the first one shows as index 1.
    rig.Load({Line(10).cond(c.conditions), Line(11)});
    rig.reader->sets = c.flags;
    rig.PlayFrom(0);
    EXPECT_EQ(rig.Index(), c.plays ? 0 : 1);
  }
}

// The element named by each content error line ("E[12]: ...").
std::vector<std::string> ContentLines(ReaderRig& rig) {
  std::vector<std::string> out;
  for (const auto& l : rig.errors)
    if (l.rfind("E[", 0) == 0) out.push_back(l.substr(0, l.find(']') + 1));
  return out;
}

// Reading that runs out of the element list, by a skip, a target or the last element's own
// hand-over, says which element and ends the episode instead of leaving nothing on screen.
TEST(EpisodeReaderDispatch, RunningOutOfTheEpisodeEndsItWithOneErrorLine) {
  struct Case {
    const char* name;
    std::vector<JSON_Episode_Element> elements;
    int option;  // answered on the first element, -1 when it needs no answer
    std::string named;
  };
  const Case cases[] = {
      {"every following element fails its conditions",
       {E(kCont, 1).target(1), Line(2).cond({99}), Line(3).cond({98})},
       -1,
       "E[2]"},
      {"a pass-through element jumps past the end", {E(kCont, 4).target(7), Line(5)}, -1, "E[4]"},
      {"an option jumps past the end", {Line(6).target(9), Line(7)}, 1, "E[6]"},
      {"the last element goes on to the next index",
       {Line(8).target(1), Line(9).target(2)},
       0,
       "E[9]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReaderRig rig;
    rig.Load(c.elements);
    rig.PlayFrom(0);
    rig.h.RunFor(1.5);
    if (c.option >= 0) {
      rig.reader->StartReturnValue(c.option, false);
      rig.h.RunFor(1.5);
      if (rig.reader->wait() == ReaderWait::Options) {
        rig.reader->StartReturnValue(c.option, false);
        rig.h.RunFor(1.5);
      }
    }
    EXPECT_EQ(rig.reader->wait(), ReaderWait::NextStory);
    EXPECT_TRUE(rig.Visible(Screens::NextStory));
    EXPECT_EQ(rig.reader->contentErrorCount(), 1);
    EXPECT_EQ(ContentLines(rig), std::vector<std::string>{c.named});
  }
}

// A love-interest chooser or a wardrobe with nothing to choose writes one line and goes on instead
// of leaving a screen with nothing that continues.
TEST(EpisodeReaderDispatch, NothingToChooseWritesOneLineAndGoesOn) {
  {
    SCOPED_TRACE("love-interest chooser without love interests");
    ReaderRig rig;
    rig.h.settings().SetInt(keys::kLoveInterestGender.name, 1);
    rig.Load({E(13, 2).sub(1).target(1), Line(3)});
    rig.PlayFrom(0);
    rig.h.RunFor(1.5);
    EXPECT_EQ(rig.Index(), 1);
    EXPECT_EQ(rig.reader->wait(), ReaderWait::Options);
    EXPECT_EQ(rig.reader->contentErrorCount(), 1);
    EXPECT_EQ(ContentLines(rig), std::vector<std::string>{"E[2]"});
  }
  {
    SCOPED_TRACE("wardrobe without looks");
    ReaderRig rig;
    rig.Load({E(4, 4).chr(0).sub(9).target(1), Line(5)});
    rig.PlayFrom(0);
    rig.h.RunFor(1.5);
    EXPECT_EQ(rig.Index(), 1);
    EXPECT_EQ(rig.reader->wait(), ReaderWait::Options);
    EXPECT_EQ(rig.reader->contentErrorCount(), 1);
    EXPECT_EQ(ContentLines(rig), std::vector<std::string>{"E[4]"});
  }
}

TEST(EpisodeReaderConditions, SkipUsesTheSamePlayRuleAsTheElementItself) {
  // A male line right before a female one (and the other way round): whichever love interest
  // the player has, exactly the matching line plays, also when it follows a skipped element.
  struct Case {
    const char* name;
    std::vector<JSON_Episode_Element> elements;
    int gender;
    int plays;
  };
  const Case cases[] = {
      {"[1] then [2], female love interest", {Line(1).cond({1}), Line(2).cond({2}), Line(3)}, 1, 1},
      {"[1] then [2], male love interest", {Line(1).cond({1}), Line(2).cond({2}), Line(3)}, 0, 0},
      {"[2] then [1], male love interest", {Line(1).cond({2}), Line(2).cond({1}), Line(3)}, 0, 1},
      {"flag fails, then [1] with a male love interest",
       {Line(1).cond({99}), Line(2).cond({1}), Line(3)},
       0,
       1},
      {"flag fails, then [2] with a male love interest",
       {Line(1).cond({99}), Line(2).cond({2}), Line(3)},
       0,
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReaderRig rig;
    rig.h.settings().SetInt(keys::kLoveInterestGender.name, c.gender);
    rig.Load(c.elements);
    rig.PlayFrom(0);
    EXPECT_EQ(rig.Index(), c.plays);
    EXPECT_EQ(rig.reader->wait(), ReaderWait::Options);
  }
}

// The error text carries the node number 42 and the element's text. Target 5 lies outside this
// list of two and is not followed; reading goes on at the following position.
TEST(EpisodeReaderDispatch, TypeFifteenWritesItsTwoErrorLinesAndPlaysTheNextByIndex) {
  ReaderRig rig;
  rig.Load({E(15, 42).text("who?").target(5), Line(43)});
  rig.PlayFrom(0);
  EXPECT_TRUE(rig.Logged("TYPE IS 15"));
  EXPECT_TRUE(rig.Logged("Element.type is out of range! E[42] + who?"));
  EXPECT_EQ(rig.Index(), 1);
  EXPECT_EQ(rig.reader->wait(), ReaderWait::Options);
}

// The prices {0, 0} and {0, 25} differ only in the second option, so having a price list is not
// enough to bring the bar up.
TEST(EpisodeReaderDispatch, PricesShowTheTopBarOnlyWhenOneIsAboveZero) {
  for (bool paid : {false, true}) {
    ReaderRig rig;
    rig.Load({Line(1).prices({0, paid ? 25 : 0})});
    rig.PlayFrom(0);
    rig.h.RunFor(1.0);
    EXPECT_EQ(rig.Visible(Screens::TopBar), paid);
  }
}

// Two elements that target each other would play for ever without an answer from the player. The
// reader has to notice this, stop, and wait for nothing.
TEST(EpisodeReaderDispatch, TargetCycleWithoutAnswersStopsWithOneLine) {
  // Pass-through elements, and pans that the background screen continues by itself.
  const std::vector<JSON_Episode_Element> cycles[] = {
      {E(kCont, 7).target(1), E(kCont, 8).target(0)},
      {E(0, 7).valueint({1}).target(1), E(0, 8).valueint({3}).target(0)},
  };
  for (const auto& elements : cycles) {
    ReaderRig rig;
    rig.Load(elements);
    rig.PlayFrom(0);
    // The limit is generous because the pans take simulated time on each round before the cycle is
    // recognised.
    ASSERT_TRUE(rig.h.RunUntil([&] { return rig.reader->stoppedOnCycle(); }, 2000.0));
    EXPECT_EQ(rig.reader->wait(), ReaderWait::None);
    const int played = rig.reader->dispatchedCount();
    rig.h.RunFor(5.0);
    // An unchanged count after five more seconds shows that no delayed continuation restarts the
    // loop.
    EXPECT_EQ(rig.reader->dispatchedCount(), played);
  }
}

// Each element refers to something that is not there, and each has its own node number, so the log
// can be matched to the element that caused it. Reading must carry on through all of them.
TEST(EpisodeReaderDispatch, ArraysOutOfRangeLogTheNodeAndContinue) {
  ReaderRig rig;
  // A show without an image, a change of a character that does not exist, a speaker that
  // does not exist, a meet with a love id out of range, a collect without values.
  rig.Load({E(2, 5).text("shown").target(1), E(kChange, 6).chr(40).sub(9).target(2),
            E(kConv, 7).sub(2).chr(12).text("who").choices({"x", "y"}).target(3),
            E(17, 8).target(4), E(kNext, 9)});
  // The loaded characters do not reach 77, so the meet at node 8 finds a love id without a
  // character.
  rig.reader->episode->loveIDs = {77};
  rig.PlayFrom(0);
  EXPECT_EQ(rig.reader->wait(), ReaderWait::Show);
  // An image index with nothing behind it gives the blank sprite rather than a null one.
  EXPECT_EQ(rig.reader->GetSprite(5), rig.reader->blank_char);
  rig.h.RunFor(1.5);
  rig.reader->StartReturnValue(0, false);
  rig.h.RunFor(0.1);
  // The change had no layer value; the speaker 12 is not in the list.
  EXPECT_EQ(rig.Index(), 2);
  rig.reader->StartReturnValue(1, false);
  rig.h.RunFor(0.5);
  EXPECT_EQ(rig.reader->wait(), ReaderWait::Collect);
  bool named6 = false, named7 = false, named8 = false;
  for (const auto& l : rig.errors) {
    // rfind with position 0 tests whether the line begins with the text, so a node number further
    // along in a message does not count.
    named6 |= l.rfind("E[6]", 0) == 0;
    named7 |= l.rfind("E[7]", 0) == 0;
    named8 |= l.rfind("E[8]", 0) == 0;
  }
  EXPECT_TRUE(named6);
  EXPECT_TRUE(named7);
  EXPECT_TRUE(named8);
}

// The target skips element 1, so index 2 shows that the target was followed and not simply the
// next position. The flag 33 is still granted and the progress key is written, but the daily
// choice counter stays at 0.
TEST(EpisodeReaderChoices, ElementWithoutOptionsMovesOnAtOnceWithoutCountingAChoice) {
  ReaderRig rig;
  rig.Load({E(kCont, 1).sets({33}).target(2), Line(2), Line(3)});
  rig.PlayFrom(0);
  // Same frame: no wait, the target plays.
  EXPECT_EQ(rig.Index(), 2);
  EXPECT_EQ(rig.h.settings().GetInt(keys::kTodaysChoicesMade.name, 0), 0);
  EXPECT_NE(std::find(rig.reader->sets.begin(), rig.reader->sets.end(), 33),
            rig.reader->sets.end());
  EXPECT_TRUE(rig.h.settings().HasKey("gm.er.data"));
}

TEST(EpisodeReaderChoices, OptionGrantsItsFlagAndPointsThenMovesAfterTheWait) {
  ReaderRig rig;
  // The flags run parallel to the options. The three lists of vars are read together as meter,
  // option and amount: meter 6 gets 1 for option 0, and meter 3 gets 2 for option 1.
  rig.Load({Line(1, {"a", "b"}).sets({101, 102}).vars({6, 3}, {0, 1}, {1, 2}).target(1), Line(2)});
  rig.PlayFrom(0);
  rig.reader->StartReturnValue(1, false);
  EXPECT_EQ(rig.Index(), 0);  // waiting 0.2 s (no emojis)
  EXPECT_EQ(rig.reader->points[3], 2);
  // Uses count rather than the index operator, which would itself insert an entry for meter 6.
  EXPECT_EQ(rig.reader->points.count(6), 0u);
  EXPECT_EQ(rig.reader->sets.back(), 102);
  EXPECT_EQ(rig.h.settings().GetInt(keys::kTodaysChoicesMade.name, 0), 1);
  rig.h.RunFor(0.3);
  EXPECT_EQ(rig.Index(), 1);
}

// The first two wins change nothing and the third turns one 4 into a 3. The fourth removes another
// 4 but adds no second 3, so {4, 4, 3} becomes {4, 3}. Six wins leave a single 3.
TEST(EpisodeReaderChoices, ChallengeWinsTurnOneFourIntoThreeAndNeverAddASecondThree) {
  ReaderRig rig;
  rig.Load({Line(1)});
  rig.reader->sets = {4, 4, 4};
  rig.reader->AddIGC();
  rig.reader->AddIGC();
  EXPECT_EQ(rig.reader->sets, (std::vector<int>{4, 4, 4}));
  rig.reader->AddIGC();
  EXPECT_EQ(rig.reader->sets, (std::vector<int>{4, 4, 3}));
  rig.reader->AddIGC();
  EXPECT_EQ(rig.reader->sets, (std::vector<int>{4, 3}));
  rig.reader->AddIGC();
  rig.reader->AddIGC();
  EXPECT_EQ(rig.reader->sets, (std::vector<int>{3}));
}

// The points are added in every case, also for meter 5 or with one flag missing; only the
// achievement depends on the two settings and the meter.
TEST(EpisodeReaderChoices, FirstPointAchievementsOnlyWithBothFlagsAndNeverForMeterFive) {
  struct Case {
    int firstChoice, emotions, meter;
    const char* key;  // granted key, or null
  };
  const Case cases[] = {
      {1, 1, 6, "FirstPlotPoint_ACH"},
      {1, 1, 1, "FirstEthosPoint_ACH"},
      {1, 1, 4, "FirstRomancePoint_ACH"},
      {1, 1, 5, nullptr},
      {0, 1, 6, nullptr},
      {1, 0, 6, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "meter " << c.meter << " flags " << c.firstChoice << c.emotions);
    ReaderRig rig;
    rig.Load({Line(1)});
    rig.h.settings().SetInt("FirstChoice_ACH", c.firstChoice);
    rig.h.settings().SetInt("EmotionsPopup", c.emotions);
    rig.reader->PointsRoutine({{c.meter, 2}});
    EXPECT_EQ(rig.reader->points[c.meter], 2);
    // All three keys are checked each time, so granting the wrong achievement fails as well as
    // granting none.
    for (const char* k : {"FirstPlotPoint_ACH", "FirstEthosPoint_ACH", "FirstRomancePoint_ACH"})
      EXPECT_EQ(rig.h.settings().GetInt(k, 0), (c.key && std::string(c.key) == k) ? 1 : 0) << k;
  }
}

// The picks go 0, then 2, then 1. Options 0 and 2 are hidden after the second pick, and the third
// pick completes the set, so the next visit hides nothing. Every pick passes through the continue
// element, which makes each round a new visit to the cave.
TEST(EpisodeReaderChoices, TimeCaveHidesTakenOptionsUntilAllThreeThenOffersAllAgain) {
  ReaderRig rig;
  // Element 0: the time cave, back to itself through a continue element.
  rig.Load(
      {E(kConv, 1).sub(6).chr(1).text("cave").choices({"a", "b", "c"}).sets({7, 8, 9}).target(1),
       E(kCont, 2).target(0)});
  rig.PlayFrom(0);
  // Reads the options as they are offered now, so it has to be called again after each return to
  // the cave.
  auto hidden = [&] {
    std::vector<bool> h;
    for (const auto& o : rig.reader->offeredOptions()) h.push_back(o.isHidden);
    return h;
  };
  EXPECT_EQ(hidden(), (std::vector<bool>{false, false, false}));
  rig.reader->StartReturnValue(0, false);
  rig.h.RunFor(0.3);
  EXPECT_EQ(hidden(), (std::vector<bool>{true, false, false}));
  // Its flags are cleared on the revisit so the cave can be answered again.
  EXPECT_EQ(std::count(rig.reader->sets.begin(), rig.reader->sets.end(), 7), 0);
  rig.reader->StartReturnValue(2, false);
  rig.h.RunFor(0.3);
  EXPECT_EQ(hidden(), (std::vector<bool>{true, false, true}));
  rig.reader->StartReturnValue(1, false);
  rig.h.RunFor(0.3);
  EXPECT_EQ(hidden(), (std::vector<bool>{false, false, false}));
}

// The first two lines carry an emo value and the third does not, which is what separates phone
// lines from lines on stage here. No time is run between an answer and the checks, so the phone
// decision and the move both happen inside the call.
TEST(EpisodeReaderChoices, PhoneSequenceKeepsItsScreensUp) {
  ReaderRig rig;
  rig.Load({E(kConv, 1).sub(2).chr(1).emo(7).text("hi").target(1),
            E(kConv, 2).sub(2).chr(1).emo(7).text("there").target(2),
            E(kConv, 3).sub(2).chr(1).text("back on stage").target(3), E(kNext, 4)});
  rig.PlayFrom(0);
  // Set after PlayFrom, to stand for a phone screen already waiting to be closed at the next step.
  rig.reader->screensToTurnOffAfterNext = {Screens::PhoneText};
  rig.reader->StartReturnValue(0, false);
  // Two text lines in a row: the phone stays up.
  EXPECT_TRUE(rig.reader->isPhoneActive);
  EXPECT_EQ(rig.reader->screensToTurnOffAfterNext, (std::vector<Screens>{Screens::PhoneText}));
  EXPECT_EQ(rig.Index(), 1);
  // The next line is on stage again: the phone goes.
  rig.reader->StartReturnValue(0, false);
  EXPECT_FALSE(rig.reader->isPhoneActive);
  EXPECT_EQ(std::count(rig.reader->screensToTurnOffAfterNext.begin(),
                       rig.reader->screensToTurnOffAfterNext.end(), Screens::PhoneText),
            0);
  EXPECT_EQ(rig.Index(), 2);
}

// Picking the free option beside a paid one does not move on at once. The reader stays on element
// 0 with the sale copy up until ConfirmPremium, and the balance remains 30.
TEST(EpisodeReaderPremium, FreeOptionShowsTheSaleCopyAndConfirmingChargesNothing) {
  ReaderRig rig;
  rig.currency->currency_diamonds = 30;
  rig.Load(
      {E(kConv, 1).sub(4).chr(1).text("tour?").choices({"no", "yes"}).prices({0, 20}).target(1),
       Line(2)});
  rig.PlayFrom(0);
  rig.reader->StartReturnValue(0, false);
  EXPECT_EQ(rig.reader->wait(), ReaderWait::SaleCopy);
  rig.h.RunFor(0.2);
  EXPECT_TRUE(rig.Visible(Screens::SaleCopy));
  EXPECT_EQ(rig.Index(), 0);
  rig.reader->ConfirmPremium();
  rig.h.RunFor(0.5);
  EXPECT_EQ(rig.currency->currency_diamonds, 30);
  EXPECT_EQ(rig.Index(), 1);
}

// With 30 diamonds the option priced 20 leaves 10 before any time has passed, and no sale copy
// comes between. With 5 diamonds the charge is refused and the reader goes on waiting on the same
// element.
TEST(EpisodeReaderPremium, PaidOptionIsChargedAtOnceAndARefusedChargeKeepsTheOptions) {
  {
    ReaderRig rig;
    rig.currency->currency_diamonds = 30;
    rig.Load(
        {E(kConv, 1).sub(4).chr(1).text("tour?").choices({"no", "yes"}).prices({0, 20}).target(1),
         Line(2)});
    rig.PlayFrom(0);
    rig.reader->StartReturnValue(1, false);
    EXPECT_EQ(rig.currency->currency_diamonds, 10);
    EXPECT_NE(rig.reader->wait(), ReaderWait::SaleCopy);
    rig.h.RunFor(3.0);
    EXPECT_EQ(rig.Index(), 1);
  }
  {
    ReaderRig rig;
    rig.currency->currency_diamonds = 5;
    rig.Load({Line(1, {"free", "paid"}).prices({0, 20}).target(1), Line(2)});
    rig.PlayFrom(0);
    rig.reader->StartReturnValue(1, false);
    rig.h.RunFor(3.0);
    EXPECT_EQ(rig.currency->currency_diamonds, 5);
    EXPECT_EQ(rig.Index(), 0);
    EXPECT_EQ(rig.reader->wait(), ReaderWait::Options);
    // The prices must survive the refusal, because the free option is picked from the same offer
    // right after.
    EXPECT_EQ(rig.reader->prices, (std::vector<int>{0, 20}));
    rig.reader->StartReturnValue(0, false);
    rig.h.RunFor(0.5);
    EXPECT_EQ(rig.Index(), 1);
  }
}

// A premium option or outfit the diamonds cannot pay says so at once, with the price, the
// balance and the exchange that could pay for it; it once did nothing (the refusal was only in
// the log).
TEST(EpisodeReaderPremium, ARefusedPurchaseSaysSoAtOnceAndOffersTheExchange) {
  struct Case {
    int coins;
    bool exchangeOffered;
    const char* ways;
  };
  const Case cases[] = {{85, true, "Your 85 coins exchange for 2 diamonds"},
                        {10, false, "40 coins each (you have 10)"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.coins);
    ReaderRig rig;
    rig.h.refs().uiManager->HideScreen(Screens::Loading, 0);  // it takes every tap while up
    rig.h.settings().SetInt(FTUEManager::FlagKey(FTUEType::FirstChoice), 1);
    rig.currency->currency_diamonds = 2;
    rig.currency->currency_coins = c.coins;
    rig.Load({Line(1, {"free", "paid"}).prices({0, 20}).target(1), Line(2)});
    rig.PlayFrom(0);
    rig.reader->StartReturnValue(1, false);
    rig.h.RunFrames(2);
    ASSERT_TRUE(rig.Visible(Screens::NotEnoughDiamonds));
    rig.h.RunFor(1.2);  // the reader's one-second guard against double taps
    NotEnoughDiamonds& popup = *NotEnoughDiamonds::Instance;
    EXPECT_EQ(popup.bodyText->text, "This costs 20 diamonds and you have 2.");
    EXPECT_NE(popup.waysText->text.find(c.ways), std::string::npos) << popup.waysText->text;
    EXPECT_EQ(popup.exchangeButton->button()->interactable, c.exchangeOffered);
    EXPECT_EQ(rig.currency->currency_diamonds, 2);
    EXPECT_EQ(rig.Index(), 0);
    if (c.exchangeOffered) {
      ASSERT_TRUE(rig.h.Tap("Screens/NotEnoughDiamonds/Card/Body/Exchange"));
      rig.h.RunFrames(2);
      EXPECT_TRUE(rig.Visible(Screens::Exchange));
    } else {
      ASSERT_TRUE(rig.h.Tap("Screens/NotEnoughDiamonds/Card/Body/Back"));
      rig.h.RunFrames(2);
    }
    EXPECT_FALSE(rig.Visible(Screens::NotEnoughDiamonds));
    // The options are still there to take.
    EXPECT_EQ(rig.reader->wait(), ReaderWait::Options);
  }
}

// In chapter 2 the shift is 20000, so 4 becomes 20004 and 57 becomes 20057. The flag 20003 is
// already in the shifted range and stays as it is; shifting it again would lose what it refers to.
TEST(EpisodeLifecycle, StartNewEpisodeShiftsFlagsByTheChapter) {
  ReaderRig rig;
  rig.Load({Line(1)});
  rig.reader->currentChapterVlm = 2;
  rig.reader->sets = {4, 57, 20003};
  rig.reader->StartNewEpisode();
  EXPECT_EQ(rig.reader->sets, (std::vector<int>{20004, 20057, 20003}));
  EXPECT_EQ(rig.reader->currentElementVlm, 0);
}

TEST(EpisodeLifecycle, EthosValuesAreExclusive) {
  struct Case {
    std::map<int, int> points;
    std::vector<float> values;
  };
  const Case cases[] = {
      {{{6, 5}, {1, 2}, {2, 2}}, {0.5f, 0, 0, 0, 0, 0}},
      {{{1, 3}, {2, 1}}, {0, 0.3f, 0, 0, 0, 0}},
      {{{2, 4}, {1, 1}, {5, 10}}, {0, 0, 0.4f, 0, 0, 1.0f}},
      // Past the top of its range a meter is full, below its bottom empty: never 130% or -10%.
      {{{6, 13}, {3, -2}, {4, 25}}, {1.0f, 0, 0, 0, 1.0f, 0}},
  };
  for (const Case& c : cases) {
    ReaderRig rig;
    rig.Load({Line(1)});
    rig.reader->episode->loveIDs = {1};
    rig.reader->points = c.points;
    rig.reader->CalculateInfoScreen();
    ASSERT_EQ(rig.reader->infoScreenValues().size(), 6u);
    for (size_t k = 0; k < 6; ++k) EXPECT_FLOAT_EQ(rig.reader->infoScreenValues()[k], c.values[k]);
    EXPECT_EQ(rig.reader->infoScreenNames(), (std::vector<std::string>{"???"}));
  }
}

TEST(DebugEpisodeInput, SkipTableAndTheFirstBookOnlySkip) {
  ReaderRig rig;
  std::vector<JSON_Episode_Element> long_(2000, Line(1));
  rig.Load(long_);
  auto& debug = rig.h.refs().managers->AddBehaviour<DebugEpisodeInput>();
  const std::pair<int, int> table[] = {{1, 1240}, {2, 1285}, {3, 1610},
                                       {4, 1930}, {5, 360},  {0, 360}};
  for (auto [chapter, index] : table) {
    rig.reader->currentChapterVlm = chapter;
    debug.AlmostSkipEpisode();
    EXPECT_EQ(rig.reader->currentElementVlm, index) << "chapter " << chapter;
  }
  // A shorter episode: a few elements before its end, never past it.
  rig.Load({Line(1), Line(2), Line(3), Line(4), Line(5), Line(6), Line(7), Line(8)});
  for (int chapter : {1, 4}) {
    rig.reader->currentChapterVlm = chapter;
    debug.AlmostSkipEpisode();
    EXPECT_EQ(rig.reader->currentElementVlm, 3) << "chapter " << chapter;
  }
  rig.Load({Line(1)});
  debug.AlmostSkipEpisode();
  EXPECT_EQ(rig.reader->currentElementVlm, 0);
  rig.reader->CurrentStoryId = "Zenquil";
  rig.reader->currentElementZql = 7;
  rig.reader->currentElementVlm = 3;
  debug.EpisodeOneSkip();
  EXPECT_EQ(rig.reader->currentElementZql, 7);
  EXPECT_EQ(rig.reader->currentElementVlm, 3);
}

}  // namespace
}  // namespace ink::test

namespace ink::test {
namespace {

// The save names the element to play next, its consequences applied: any index above 0 resumes
// there on the saved background, and nothing is resolved on the way. A save from before the
// node id was kept named the element last resolved; it still starts over up to index 3 and shows
// a later element again. The challenge flag 4 comes with a start from the beginning only.
TEST(EpisodeReaderResume, TheSavedElementPlaysNextAndNothingIsResolved) {
  struct Case {
    int savedIndex;
    int chapter;
    bool withNode;  // a save that names the node
    int expectIndex;
    ReaderWait expectWait;
  };
  const Case cases[] = {
      {5, 2, true, 5, ReaderWait::Options},  // resumed on the saved background
      {1, 3, true, 1, ReaderWait::Options},  {3, 2, true, 3, ReaderWait::Options},
      {0, 2, true, 0, ReaderWait::Options},   // starts over at element 0
      {0, 1, true, 0, ReaderWait::Creator},   // a new series opens the creator
      {5, 2, false, 5, ReaderWait::Options},  // an older save: the element is shown again
      {3, 2, false, 0, ReaderWait::Options},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "saved " << c.savedIndex << " chapter " << c.chapter
                                    << (c.withNode ? " with node" : " without node"));
    ReaderRig rig;
    std::vector<JSON_Episode_Element> elements;
    for (int k = 0; k < 7; ++k)
      elements.push_back(
          E(1, 100 + k).sub(0).text("line").choices({"a", "b"}).sets({50 + k, 60}).target(k + 1));
    auto info = rig.Load(elements);
    info->characterCreatorBody = {45011};
    int resolved = 0;
    rig.reader->onChoiceResolved = [&](int, int) { ++resolved; };
    rig.reader->currentElementVlm = c.savedIndex;
    rig.reader->currentChapterVlm = c.chapter;
    if (c.withNode) rig.reader->currentNodeVlm = 100 + c.savedIndex;
    rig.reader->currentBCKGVlm = 60001;
    rig.reader->currentBCKGposVlm = 2;
    rig.reader->sets = {20004};
    rig.reader->PlayEpisode();
    rig.h.RunUntil([&] { return rig.reader->wait() == c.expectWait && !rig.reader->isResolving(); },
                   20.0);
    EXPECT_EQ(rig.Index(), c.expectIndex);
    EXPECT_EQ(rig.reader->wait(), c.expectWait);
    const bool resumed = c.withNode ? c.savedIndex > 0 : c.savedIndex > 3;
    EXPECT_EQ(rig.Logged("Setting Saved Background [60001]"), resumed);
    EXPECT_EQ(resolved, 0);
    EXPECT_EQ(rig.h.settings().GetInt("TodaysChoicesMade", 0), 0);
    // Flags of an earlier element are never applied by the resume; flag 4 only by a start.
    const std::vector<int> flags = resumed ? std::vector<int>{20004} : std::vector<int>{20004, 4};
    EXPECT_EQ(rig.reader->sets, flags);
  }
}

}  // namespace
}  // namespace ink::test

namespace ink::test {
namespace {

// Three separate episodes, each in its own block with a new rig, so settings and unlocks from one
// do not carry into the next.
TEST(EpisodeReaderSetups, GreenWrapPremiumLineMeetAndFlashbackKeys) {
  {
    ReaderRig rig;
    rig.Load({E(kConv, 1).sub(5).chr(1).text("Riddle").choices({"a", "b"}).target(1),
              E(kConv, 2).sub(5).chr(1).text("Riddle").choices({"a", "b"}).target(2), E(kNext, 3)});
    // Set on the loaded copy, after Load and before PlayFrom, since the options are prepared when
    // the element plays.
    rig.reader->episode->episode.elements[0].greenchoice = 1;
    rig.reader->episode->episode.elements[1].greenchoice = 1;
    rig.PlayFrom(0);
    EXPECT_EQ(rig.reader->offeredOptions()[1].content, "b");
    // Unlocked while element 0 is already on offer, so it shows on the next element, where option
    // "b" gets the colour tag and "a" stays plain.
    rig.reader->unlockedgreenanswer = true;
    rig.reader->StartReturnValue(0, false);
    rig.h.RunFor(0.5);
    ASSERT_EQ(rig.Index(), 1);
    EXPECT_EQ(rig.reader->offeredOptions()[1].content, "<color=green>b</color>");
    EXPECT_EQ(rig.reader->offeredOptions()[0].content, "a");
  }
  {
    ReaderRig rig;
    rig.Load(
        {E(kConv, 1).sub(4).chr(1).text("Tour?").choices({"no", "yes"}).prices({0, 9}).target(1),
         E(kNext, 2)});
    // A premium line with sale copy of its own asks for confirmation, yet the conversation is what
    // comes up, not the info screen.
    rig.reader->episode->episode.elements[0].salecopy = "Buy it";
    rig.PlayFrom(0);
    EXPECT_TRUE(rig.reader->isConfirmationRequired);
    rig.h.RunFor(1.0);
    EXPECT_FALSE(rig.Visible(Screens::Info));
    EXPECT_TRUE(rig.Visible(Screens::Conversation));
  }
  {
    ReaderRig rig;
    auto info = rig.Load({E(14, 1).valueint({1, 99}).target(1), E(16, 2).sub(2).target(2),
                          E(16, 3).sub(3).target(3), E(kNext, 4)},
                         {Char("SMPPlayer", "Alex"), Char("SMPKai", "Kai"), Char("SMPRo", "Ro")});
    info->loveIDs = {2, 1};
    rig.PlayFrom(0);
    ASSERT_TRUE(rig.reader->lovename.has_value());
    EXPECT_EQ(*rig.reader->lovename, (std::vector<std::string>{"???", "Kai"}));
    EXPECT_EQ(rig.h.settings().GetInt("IsFlashback", -1), 0);
    EXPECT_EQ(rig.Index(), 3);
  }
}

// How soon the next line appears depends on lastCharacterOnScreen. Two pans set the stage, two
// lines share speaker 1, and the last one belongs to speaker 0.
TEST(EpisodeReaderSetups, SameSpeakerComesUpQuicklyANewOneAfterTheStage) {
  ReaderRig rig;
  rig.Load({E(0, 1).assets({60001}).valueint({6}).target(1), E(0, 2).valueint({4}).target(2),
            E(kConv, 3).sub(2).chr(1).text("first").target(3),
            E(kConv, 4).sub(2).chr(1).text("again").target(4),
            E(kConv, 5).sub(2).chr(0).text("me now").target(5), E(kNext, 6)});
  rig.PlayFrom(0);
  EXPECT_EQ(rig.reader->currentBCKGVlm, 60001);
  // The second pan has to finish before the first line plays, hence the long limit.
  ASSERT_TRUE(rig.h.RunUntil([&] { return rig.Index() == 2; }, 30.0));
  EXPECT_EQ(rig.reader->currentBCKGposVlm, 4);
  EXPECT_EQ(rig.reader->lastCharacterOnScreen, 1);
  rig.h.RunFor(1.5);
  // Confirms the move first and then reports whether the conversation is up after the given time.
  // About 0.05 s of the new element has already passed when that time starts.
  auto answerAndLook = [&](int nextIndex, double after) {
    rig.reader->StartReturnValue(0, false);
    rig.h.RunFor(0.25);  // the 0.2 s hand-over of a line without emojis
    EXPECT_EQ(rig.Index(), nextIndex);
    rig.h.RunFor(after);
    return rig.Visible(Screens::Conversation);
  };
  EXPECT_TRUE(answerAndLook(3, 0.2));  // same speaker: 0.1 s
  rig.h.RunFor(1.5);
  // Roughly 0.25 s into the element the 0.7 s delay is still running, so the screen must be down.
  // Another 0.6 s brings it to about 0.85 s, past the delay.
  EXPECT_FALSE(answerAndLook(4, 0.2));  // a new speaker: 0.7 s
  rig.h.RunFor(0.6);
  EXPECT_TRUE(rig.Visible(Screens::Conversation));
}

}  // namespace
}  // namespace ink::test

namespace ink::test {
namespace {

// Signed overflow is undefined behaviour in C++, so sums and index steps at the limits have to be
// clamped or checked beforehand. The looks must also carry the extreme asset numbers through
// unchanged.
TEST(EpisodeReaderDispatch, NumbersAtTheEndsOfTheIntRangeDoNotOverflow) {
  ReaderRig rig;
  rig.Load({E(4, 1).chr(0).sub(8).assets({INT32_MAX, INT32_MIN}).target(1),
            Line(2).vars({6, 6}, {0, 0}, {INT32_MAX, INT32_MAX}).target(2), E(kNext, 3)});
  rig.reader->currentChapterVlm = INT32_MAX;
  rig.PlayFrom(0);
  ASSERT_EQ(rig.reader->offeredLooks().size(), 2u);
  EXPECT_EQ(rig.reader->offeredLooks()[0].backhair, INT32_MAX);
  EXPECT_EQ(rig.reader->offeredLooks()[1].fronthair, INT32_MIN);
  rig.reader->ReturnCharacter(0, rig.reader->offeredLooks()[0]);
  rig.h.RunFor(0.5);
  rig.reader->StartReturnValue(0, false);
  EXPECT_EQ(rig.reader->points[6], INT32_MAX);
  rig.h.RunFor(0.5);
  EXPECT_EQ(rig.Index(), 2);  // the next element at chapter INT32_MAX shows nothing
  EXPECT_EQ(rig.reader->wait(), ReaderWait::None);

  // A saved position far below zero must not be used to index the list. Two frames are enough for
  // the call to take effect.
  rig.reader->currentElementVlm = INT32_MIN;
  rig.reader->PlayEpisode();
  rig.h.RunFrames(2);
  rig.reader->currentElementVlm = INT32_MAX;
  // Adding one here would wrap to a negative index, so the position must stay where it is.
  rig.reader->LoadNextElement();
  EXPECT_EQ(rig.reader->currentElementVlm, INT32_MAX);
}

}  // namespace
}  // namespace ink::test

namespace ink::test {
namespace {

std::shared_ptr<EpisodeImage> FixtureImage(const std::string& id) {
  std::ifstream in(FixturePath("bundles/art/" + id + ".png"), std::ios::binary);
  auto image = std::make_shared<EpisodeImage>();
  image->name = id;
  image->bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return image;
}

// Decoded pictures are shared while something shows them and let go when nothing does; a
// picture that does not decode says so once.
TEST(EpisodeReaderSprites, SharedWhileShownDecodedAgainWhenGone) {
  ReaderRig rig;
  auto info = rig.Load({E(kNext, 1)});
  info->sprites[60001] = FixtureImage("60001");
  auto broken = std::make_shared<EpisodeImage>();
  broken->name = "15000";
  broken->bytes = {1, 2, 3};
  info->sprites[15000] = broken;
  Sprite shown = rig.reader->GetSprite(60001);
  ASSERT_TRUE(shown);
  EXPECT_NE(shown, rig.reader->blank_char);
  EXPECT_EQ(rig.reader->GetSprite(60001), shown);
  std::weak_ptr<const SpriteData> gone = shown;
  shown.reset();
  // A new episode drops what the reader kept of the last one.
  auto next = rig.Load({E(kNext, 1)});
  next->sprites[60001] = FixtureImage("60001");
  EXPECT_TRUE(gone.expired());
  EXPECT_NE(rig.reader->GetSprite(60001), nullptr);

  next->sprites[15000] = broken;
  int errors = 0;
  const int hook = AddLogHook([&](const std::string&, const std::string&, LogType t) {
    if (t == LogType::Error) ++errors;
  });
  EXPECT_EQ(rig.reader->GetSprite(15000), rig.reader->blank_char);
  EXPECT_EQ(rig.reader->GetSprite(15000), rig.reader->blank_char);
  RemoveLogHook(hook);
  EXPECT_EQ(errors, 1);
}

// A game that draws frames decodes the next elements' pictures on workers while the current one
// is on screen; a run that draws none decodes none, not even the picture on screen.
TEST(EpisodeReaderSprites, NextPicturesDecodeAheadOnlyForAGameThatDraws) {
  for (const bool draws : {false, true}) {
    SCOPED_TRACE(draws ? "draws" : "draws nothing");
    ReaderRig rig;
    WorkerExecutor workers(rig.h.scene().mainThread(), 2);
    if (draws) rig.reader->DecodePicturesOn(&workers);
    auto info = rig.Load({E(2, 1).text("one").assets({60001}).target(1),
                          E(2, 2).text("two").assets({70001}).target(2),
                          E(2, 3).text("three").assets({15033}).target(3), E(kNext, 4)});
    for (const char* id : {"60001", "70001", "15033"})
      info->sprites[std::stoi(id)] = FixtureImage(id);
    rig.PlayFrom(0);
    ASSERT_EQ(rig.reader->wait(), ReaderWait::Show);
    workers.WaitIdle();
    // 4 x 4 on screen; 3 x 3 and 2 x 3 ahead, held while they decode.
    EXPECT_EQ(rig.reader->PictureBytesAlive(), (draws ? 16 + 9 + 6 : 16) * 4u);
    for (const int id : {60001, 70001, 15033}) {
      const Sprite s = rig.reader->GetSprite(id);
      ASSERT_TRUE(s && s->pending) << id;
      EXPECT_EQ(s->pending->Finished(), draws) << id;
    }
    rig.reader->DecodePicturesOn(nullptr);
  }
}

}  // namespace
}  // namespace ink::test

namespace ink::test {
namespace {

// The blurb reaches the end screen like a story line: with the player's name, never its
// placeholder (the home screen fills in its own copy when it shows it).
TEST(EpisodeLifecycle, TheEndScreensBlurbIsFormatted) {
  ReaderRig rig;
  auto info = rig.Load({E(8, 1).target(1), E(9, 2)});
  info->episodebios = {"#SMPPlayer_name# must go down.", "Then #SMPPlayer_name# rests."};
  rig.reader->currentChapterVlm = 1;
  rig.PlayFrom(0);
  rig.h.RunFor(1.5);
  ASSERT_EQ(rig.reader->wait(), ReaderWait::NextStory);
  UIEpisodeEnd* end = UIEpisodeEnd::Instance;
  ASSERT_NE(end, nullptr);
  ASSERT_NE(end->description, nullptr);
  EXPECT_EQ(end->description->text()->text, "Alex must go down.");
}

}  // namespace
}  // namespace ink::test

namespace ink::test {
namespace {

// After the creator the episode starts at its first element, which puts up the first scene's
// background; a resume later shows that background again.
TEST(EpisodeLifecycle, TheFirstElementPlaysAfterTheCreator) {
  ReaderRig rig;
  auto info = rig.Load({E(0, 1).assets({60001}).valueint({4}).target(1), Line(2)});
  info->characterCreatorBody = {45011};
  info->characterCreatorHair = {15033};
  info->characterCreatorOutfit = {55003};
  std::vector<int> played;
  rig.reader->onElementPlayed = [&](int index, const JSON_Episode_Element&) {
    played.push_back(index);
  };
  rig.reader->currentChapterVlm = 1;
  rig.reader->currentElementVlm = 0;
  rig.reader->PlayEpisode();
  rig.h.RunFor(1.0);
  for (int step = 0; step < 3; ++step) {
    ASSERT_EQ(rig.reader->wait(), ReaderWait::Creator) << step;
    rig.reader->CharacterCreatorReturnValue(0, rig.reader->offeredLooks()[0]);
    rig.h.RunFor(0.5);
  }
  ASSERT_EQ(rig.reader->wait(), ReaderWait::CreatorConfirm);
  rig.reader->ConfirmCreatorLook(true);
  ASSERT_EQ(rig.reader->wait(), ReaderWait::NameInput);
  rig.reader->SetInput("Robin");
  rig.h.RunFor(3.0);
  ASSERT_FALSE(played.empty());
  EXPECT_EQ(played.front(), 0);
  EXPECT_EQ(rig.reader->currentBCKGVlm, 60001);
  EXPECT_EQ(rig.Index(), 1);
  rig.reader->onElementPlayed = nullptr;
}

}  // namespace
}  // namespace ink::test
