// Choice statistics, the chapter and series screens' logic, sharing, and the tutorial queue.

#include <gtest/gtest.h>

#include <fstream>

#include "engine/widgets.h"
#include "platform/social.h"
#include "player/economy_rig.h"
#include "stats/chapter_stats_manager.h"
#include "support/test_paths.h"

namespace ink::test {
namespace {

// Exercises the statistics screens and the tutorial through rigs that each test builds afresh, so
// settings, tickets and reading position do not carry over between tests. A recorded choice takes
// its book, chapter and element from the rig's reader, so tests set those fields before they
// upload or query. The fake below replaces the reader behind the chapter screen: position lives in
// plain fields, while actions are logged by name in call order with their arguments dropped.
// StatsRig and TutorialRig wire their nodes first and call Start last; the tests then call the
// handlers directly and step time where a panel changes late.
class FakeControl final : public StatsReaderControl {
 public:
  bool first = true;
  int chapter = 2, element = 7, lastReward = 0;
  std::vector<std::string> calls;
  bool IsFirstBook() const override { return first; }
  int CurrentChapter() const override { return chapter; }
  void SetCurrentChapter(int c) override { chapter = c; }
  void SetCurrentElement(int e) override { element = e; }
  void StartReturnValue(int, bool) override { calls.push_back("ReturnValue"); }
  void SaveAllData() override { calls.push_back("SaveAllData"); }
  void SetLastRewardGathered(int c) override { lastReward = c; }
  void RestartCharacterCreator() override { calls.push_back("Creator"); }
  void DeactivateFaces() override { calls.push_back("Faces"); }
  void StartNewEpisode() override { calls.push_back("StartNewEpisode"); }
  void DestroyBundle() override { calls.push_back("DestroyBundle"); }
  void PlayFeatured() override { calls.push_back("PlayFeatured"); }
};

TEST(ChoiceStatistics, PercentagesStayInTheirBands) {
  EconomyRig rig;
  int seen[101] = {};
  // The three bands hold 28 + 22 + 16 = 66 values. If they come up about equally often, each is
  // drawn some 300 times in 20000 tries, so a missing end value points to a wrong bound and not to
  // bad luck.
  for (int i = 0; i < 20000; ++i) {
    const int p = rig.choices->GetRandomFakePercentage();
    // ASSERT leaves the test on a bad value, so the index into seen below stays within 5 to 72.
    ASSERT_TRUE((p >= 5 && p <= 32) || (p >= 34 && p <= 55) || (p >= 57 && p <= 72)) << p;
    ++seen[p];
  }
  for (int p : {5, 32, 34, 55, 57, 72}) EXPECT_GT(seen[p], 0) << p;  // both ends are reached
}

TEST(ChoiceStatistics, ChoicesAreRecordedByChapterWithADashForTwoOptions) {
  EconomyRig rig;
  // UploadChoiceData takes no position of its own. It reads the reader's current chapter and
  // element, so both must be set before the call.
  rig.reader.chapterVlm = 2;
  rig.reader.elementVlm = 4;
  rig.choices->UploadChoiceData("Stay?", 1, "Yes", "No", std::nullopt);
  rig.reader.chapterVlm = 3;
  rig.choices->UploadChoiceData("Run?", 2, "A", "B", "C");
  const std::string stored = rig.settings->GetString("ikv_playerChoices_vlm", "");
  // Looks for one whole record inside the stored text, so whatever surrounds the record is left
  // open. The order and spelling of the keys, "choiseText" included, are part of what is checked,
  // as is the closing brace right after the chosen index.
  EXPECT_NE(
      stored.find(
          R"({"choiceChapter":2,"choiceIndex":4,"choiseText":"Stay?","firstChoiceText":"Yes","secondChoiceText":"No","thirdChoiceText":"-","choiceIndexChosen":1})"),
      std::string::npos)
      << stored;
  const auto chapter3 = rig.choices->GetPlayerChoicesCollection(3);
  ASSERT_EQ(chapter3.size(), 1u);
  EXPECT_EQ(chapter3[0].ChoiseText, "Run?");
  EXPECT_TRUE(rig.choices->GetPlayerChoicesCollection(4).empty());
  // A run that finds damaged text under the key starts with no choices.
  EconomyRig damaged;
  // The text is stored before the first call on choices; the case depends on the list not having
  // been read by then.
  damaged.settings->SetString("ikv_playerChoices_vlm", "x");
  damaged.reader.chapterVlm = 3;
  EXPECT_TRUE(damaged.choices->GetPlayerChoicesCollection(3).empty());
}

// Each book keeps its own choices, a new playthrough starts with none, an answer given again
// replaces its line, and each answer shows one figure on every view and after a restart.
TEST(ChoiceStatistics, EachBookAndPlaythroughKeepsItsOwnChoicesAndEachAnswerOneFigure) {
  EconomyRig rig;
  // Sets the position of both books, so one helper serves either, and storyId decides which list
  // receives the line. It leaves storyId on that book, so a later direct query has to select its
  // own book first.
  auto record = [&](const char* book, int element, const char* question, int option) {
    rig.reader.storyId = book;
    rig.reader.chapterVlm = rig.reader.chapterZql = 2;
    rig.reader.elementVlm = rig.reader.elementZql = element;
    rig.choices->UploadChoiceData(question, option, "a", "b", "c");
  };
  // Also switches the current book and does not switch back. It reads chapter 2 only, the chapter
  // that record writes to.
  auto questions = [&](const char* book) {
    rig.reader.storyId = book;
    std::vector<std::string> out;
    for (const ChoiceStat& c : rig.choices->GetPlayerChoicesCollection(2))
      out.push_back(c.ChoiseText);
    return out;
  };
  record("Velmora", 3, "V3", 0);
  record("Velmora", 5, "V5", 1);
  record("Zenquil", 3, "Z3", 2);
  // Book, chapter and element match the V5 line, so that line is replaced although question and
  // option both differ. It keeps its place after V3, which makes it first[1] further down.
  record("Velmora", 5, "V5 again", 2);  // resolved again: one line
  EXPECT_EQ(questions("Velmora"), (std::vector<std::string>{"V3", "V5 again"}));
  EXPECT_EQ(questions("Zenquil"), std::vector<std::string>{"Z3"});
  rig.reader.storyId = "Velmora";
  const auto first = rig.choices->GetPlayerChoicesCollection(2);
  // Repeated reads must not draw new figures, or a player would see the percentages change each
  // time the screen opens.
  for (int view = 0; view < 5; ++view) {
    const auto again = rig.choices->GetPlayerChoicesCollection(2);
    ASSERT_EQ(again.size(), first.size());
    for (size_t i = 0; i < first.size(); ++i)
      EXPECT_EQ(again[i].UsersFakePercentage, first[i].UsersFakePercentage);
  }
  // A replay of Velmora's episode: the last playthrough's questions are gone, Zenquil's stay.
  rig.choices->ClearBook("Velmora");
  record("Velmora", 5, "V5 replayed", 2);
  EXPECT_EQ(questions("Velmora"), std::vector<std::string>{"V5 replayed"});
  EXPECT_EQ(questions("Zenquil"), std::vector<std::string>{"Z3"});
  rig.reader.storyId = "Velmora";
  // The same answer as before (element 5, option 2) keeps its figure.
  EXPECT_EQ(rig.choices->GetPlayerChoicesCollection(2)[0].UsersFakePercentage,
            first[1].UsersFakePercentage);
  // A restart reads each book's list and the kept figures back.
  const std::string zql = rig.settings->GetString("ikv_playerChoices_zql", "");
  const std::string shares = rig.settings->GetString("ikv_choiceShares", "");
  // A second rig plays the restarted game. Only Zenquil's list and the kept figures are copied
  // over, and this happens before its first query.
  EconomyRig restarted;
  restarted.settings->SetString("ikv_playerChoices_zql", zql);
  restarted.settings->SetString("ikv_choiceShares", shares);
  restarted.reader.storyId = "Zenquil";
  restarted.reader.chapterZql = 2;
  // The checks above left Velmora selected. Zenquil's chapter is still 2 from the last record
  // call, so only the book needs changing.
  rig.reader.storyId = "Zenquil";
  const auto before = rig.choices->GetPlayerChoicesCollection(2);
  const auto after = restarted.choices->GetPlayerChoicesCollection(2);
  ASSERT_EQ(after.size(), 1u);
  EXPECT_EQ(after[0].ChoiseText, "Z3");
  EXPECT_EQ(after[0].UsersFakePercentage, before[0].UsersFakePercentage);
}

struct StatsRig {
  EconomyRig rig;
  FakeControl control;
  ChapterStatsManager* stats = nullptr;
  Node* third = nullptr;
  Node *next = nullptr, *back = nullptr;
  // The reader and the layout are wired before Start, so the screen never starts with empty
  // pointers here. Only the phone layout is filled in, and the tests read their results from it.
  StatsRig() {
    Node& n = rig.scene.root().AddChild("Stats");
    stats = &n.AddBehaviour<ChapterStatsManager>(rig.services);
    stats->reader = &control;
    ChapterStatsLayout& l = stats->phone;
    l.episodeTitleText = &n.AddChild("Title").AddText();
    l.choiceTitleText = &n.AddChild("Q").AddText();
    l.percentageTitleText = &n.AddChild("P").AddText();
    l.choiceOneText = &n.AddChild("O1").AddText();
    l.choiceTwoText = &n.AddChild("O2").AddText();
    third = &n.AddChild("Row3");
    l.choiceThreeRow = third;
    l.choiceThreeText = &third->AddChild("O3").AddText();
    next = &n.AddChild("Next");
    back = &n.AddChild("Back");
    // Starts hidden, so a test that finds it active knows that the screen turned it on.
    back->SetActive(false);
    l.nextEpisodeButton = next;
    l.backToMenuButton = back;
    rig.Start();
  }
};

TEST(ChapterStats, NavigationWrapsAndTheThirdRowHidesForTwoOptions) {
  StatsRig s;
  s.rig.reader.chapterVlm = 2;
  // Each question gets an element of its own; with the same element the later answers would
  // replace the earlier ones and leave a single line to navigate.
  s.rig.reader.elementVlm = 10;
  s.rig.choices->UploadChoiceData("Q0", 0, "a", "b", std::nullopt);
  s.rig.reader.elementVlm = 11;
  s.rig.choices->UploadChoiceData("Q1", 1, "a", "b", "c");
  s.rig.reader.elementVlm = 12;
  s.rig.choices->UploadChoiceData("Q2", 2, "a", "b", "c");
  s.stats->SetChapterStatsInitial(2);
  EXPECT_EQ(s.stats->phone.episodeTitleText->text, "Episode 2 Completed!");
  EXPECT_EQ(s.stats->lastSelectedIndex, 0);
  EXPECT_EQ(s.stats->phone.choiceTitleText->text, "Q0");
  EXPECT_FALSE(s.third->activeSelf());
  EXPECT_NE(s.stats->phone.percentageTitleText->text.find("You chose the same as "),
            std::string::npos);
  s.stats->OnNextChoiceClicked();
  EXPECT_EQ(s.stats->phone.choiceTitleText->text, "Q1");
  EXPECT_TRUE(s.third->activeSelf());
  // Q1 was answered with option 1, counted from 0, so the second option's text is the one in
  // italics.
  EXPECT_TRUE(s.stats->phone.choiceTwoText->italic);
  EXPECT_FALSE(s.stats->phone.choiceOneText->italic);
  s.stats->OnNextChoiceClicked();
  s.stats->OnNextChoiceClicked();  // from the last line to line 0
  EXPECT_EQ(s.stats->phone.choiceTitleText->text, "Q0");
  s.stats->OnPreviousChoiceClicked();  // from line 0 to the last line
  EXPECT_EQ(s.stats->phone.choiceTitleText->text, "Q2");
}

TEST(ChapterStats, ChapterFiveAndLaterShowEpisodeFiveAndTheBackToMenuButton) {
  for (int episode : {5, 6}) {
    // A new rig for each episode, because a button switched by the first pass would still be
    // switched in the second.
    StatsRig s;
    s.stats->SetChapterStatsInitial(episode);
    EXPECT_EQ(s.stats->phone.episodeTitleText->text, "Episode 5 Completed!");
    EXPECT_TRUE(s.back->activeSelf());
    EXPECT_FALSE(s.next->activeSelf());
  }
  StatsRig s;
  s.stats->SetChapterStatsInitial(4);
  EXPECT_FALSE(s.back->activeSelf());
}

TEST(ChapterStats, NextEpisodeSpendsATicketOrDoesNothing) {
  StatsRig s;
  s.rig.SignIn("K");
  // A marker, not a real list: the refused click must leave the stored text exactly as it was.
  s.rig.settings->SetString("ikv_playerChoices_vlm", "[kept]");
  s.stats->OnNextEpisodeClicked();  // no ticket
  EXPECT_EQ(s.control.chapter, 2);
  EXPECT_TRUE(s.control.calls.empty());
  EXPECT_EQ(s.rig.settings->GetString("ikv_playerChoices_vlm", ""), "[kept]");
  s.rig.cm->currency_tickets = 1;
  // With one ticket the click goes through: tickets go from 1 to 0, the chapter from 2 to 3 and
  // the element from 7 back to 0. The return value has to be logged before the save.
  s.stats->OnNextEpisodeClicked();
  EXPECT_EQ(s.rig.cm->currency_tickets, 0);
  EXPECT_EQ(s.control.chapter, 3);
  EXPECT_EQ(s.control.element, 0);
  EXPECT_EQ(s.control.calls, (std::vector<std::string>{"ReturnValue", "SaveAllData"}));
  EXPECT_EQ(s.rig.settings->GetString("ikv_playerChoices_vlm", "x"), "");
}

TEST(ChapterStats, ReplayOfTheFirstEpisodeRunsTheCreatorAgain) {
  StatsRig s;
  s.rig.SignIn("K");
  s.control.chapter = 1;
  // The replay is paid for with this flag, which must be used up afterwards.
  s.rig.gm->freeTicket = true;
  s.stats->OnReplaEpisodeClicked();
  EXPECT_FALSE(s.rig.gm->freeTicket);
  EXPECT_EQ(s.control.lastReward, 1);
  EXPECT_EQ(s.control.calls, (std::vector<std::string>{"Creator", "Faces", "StartNewEpisode"}));
}

TEST(Sharing, EmbeddedSharesAreRecordedAsJsonLines) {
  TempDir dir;
  EconomyRig rig;
  EmbeddedSocial social(dir.path() / EmbeddedSocial::kFileName, rig.scene.mainThread(), rig.clock);
  // Registered before the behaviour is added and Start runs, so the share handler finds it in the
  // services.
  rig.services.social = &social;
  Node& n = rig.scene.root().AddChild("Series");
  auto& series = n.AddBehaviour<SeriesStatsManager>(rig.services);
  series.shareLink = "https://example.invalid/store";
  rig.Start();
  series.OnShareFacebookClicked();
  // Lets pending work finish before the file is opened; without it the line might not be written
  // yet.
  rig.Settle();
  std::ifstream in(social.file());
  std::string line;
  ASSERT_TRUE(std::getline(in, line));
  EXPECT_EQ(
      line.rfind(
          R"({"link":"https://example.invalid/store","title":"Story Completed!","description":"Just completed Velmora Story!")",
          0),
      0u)
      << line;
  EXPECT_TRUE(social.IsInitialized());
}

// ---- the tutorial

struct TutorialRig {
  EconomyRig rig;
  Node* panels[kFtueTypeCount] = {};
  int pointsOpened = 0;
  TutorialRig() {
    Node& n = rig.scene.root().AddChild("Tutorial");
    // The array index is the numeric value of FTUEType, which Up relies on. All panels start
    // hidden, so an active one was opened by the tutorial.
    for (int i = 0; i < kFtueTypeCount; ++i) {
      panels[i] = &n.AddChild("P" + std::to_string(i));
      panels[i]->SetActive(false);
      rig.ftue->panels[static_cast<size_t>(i)] = panels[i];
    }
    // The points button as its screen has it: on a layer of its own, taking taps.
    Node& info = n.AddChild("Info");
    // Order 6 is the state from before the tutorial, which the tests expect to find again once the
    // button is no longer lifted.
    info.AddDrawLayer().order = 6;
    info.AddButton();
    rig.ftue->ftueInformationButton = &info;
    rig.ftue->openPointsScreen = [this] { ++pointsOpened; };
    rig.Start();
  }
  bool Up(FTUEType t) { return panels[static_cast<int>(t)]->activeSelf(); }
};

TEST(Tutorial, RequestsQueueBehindThePanelOnScreen) {
  TutorialRig t;
  t.rig.ftue->RequestPanel(FTUEType::FirstChoice);
  t.rig.ftue->RequestPanel(FTUEType::TimedChoice);
  t.rig.ftue->RequestPanel(FTUEType::HOPA);
  EXPECT_TRUE(t.Up(FTUEType::FirstChoice));
  EXPECT_EQ(t.rig.settings->GetInt("FirstChoice", 0), 1);
  EXPECT_EQ(t.rig.ftue->ftueInformationButton->drawLayer()->order, 6);  // not lifted for this one
  // Closing a panel does not bring up the next one in the same call, so the test runs 0.3 s before
  // it looks.
  t.rig.ftue->HideTutorialPanel();
  t.rig.RunFor(0.3);
  EXPECT_TRUE(t.Up(FTUEType::TimedChoice));
  EXPECT_FALSE(t.Up(FTUEType::HOPA));
  EXPECT_TRUE(t.rig.ftue->isCurrentlyShowingTimedChoiceTutorial);
  t.rig.ftue->HideTutorialPanel();
  t.rig.RunFor(0.3);
  EXPECT_TRUE(t.Up(FTUEType::HOPA));
  t.rig.ftue->HideHOPATutorialPanel();
  t.rig.RunFor(1.0);
  EXPECT_TRUE(t.Up(FTUEType::HOPA));  // the puzzle panel closes 1.5 s later
  // 1.0 s + 0.7 s = 1.7 s since the close, past the 1.5 s delay, whereas the check at 1.0 s still
  // fell inside it.
  t.rig.RunFor(0.7);
  EXPECT_FALSE(t.Up(FTUEType::HOPA));
  // Shown once per install.
  t.rig.ftue->RequestPanel(FTUEType::FirstChoice);
  EXPECT_FALSE(t.Up(FTUEType::FirstChoice));
  EXPECT_FALSE(t.rig.ftue->isCurrentlyShowingTutorial);
}

TEST(Tutorial, ClosingEmotionsLeadsThroughTheThreeStatisticsPanels) {
  TutorialRig t;
  t.rig.ftue->RequestPanel(FTUEType::EmotionsPopup);
  ASSERT_TRUE(t.Up(FTUEType::EmotionsPopup));
  ASSERT_NE(t.rig.ftue->ftueInformationButton->drawLayer(), nullptr);
  // While the emotions panel is up the button is raised relative to orderBase and lets taps
  // through, so it can be seen but not pressed.
  EXPECT_EQ(t.rig.ftue->ftueInformationButton->drawLayer()->order, t.rig.ftue->orderBase + 15);
  EXPECT_FALSE(t.rig.ftue->ftueInformationButton->alphaGroup()->blocksRaycasts);
  t.rig.ftue->HideTutorialPanel();
  // The points screen and the first statistics panel are checked with no time in between: they
  // must follow from the close itself, unlike the two later panels, which get 0.3 s each.
  EXPECT_EQ(t.pointsOpened, 1);
  EXPECT_TRUE(t.Up(FTUEType::StatisticsFirst));
  for (FTUEType next : {FTUEType::StatisticsSecond, FTUEType::StatisticsThird}) {
    t.rig.ftue->HideTutorialPanel();
    t.rig.RunFor(0.3);
    EXPECT_TRUE(t.Up(next)) << static_cast<int>(next);
  }
  t.rig.ftue->HideTutorialPanel();
  t.rig.RunFor(0.5);
  for (int i = 0; i < kFtueTypeCount; ++i) EXPECT_FALSE(t.panels[i]->activeSelf()) << i;
  // Off again: exactly what the button had before, input included.
  EXPECT_EQ(t.rig.ftue->ftueInformationButton->drawLayer()->order, 6);
  EXPECT_TRUE(t.rig.ftue->ftueInformationButton->alphaGroup()->blocksRaycasts);
}

TEST(Tutorial, FirstOpenUntilTheTriggerWarningIsConfirmed) {
  TutorialRig t;
  EXPECT_TRUE(t.rig.ftue->IsThisFirstTimeOpen());
  std::vector<Screens> queued;
  t.rig.ftue->addModalToPop = [&](Screens s) { queued.push_back(s); };
  t.rig.ftue->InitiateFirstTimeOpenGame();
  EXPECT_EQ(queued, std::vector<Screens>{Screens::TriggerWarning});
  // Sets by hand the flag that stands for a confirmed warning; from then on the game no longer
  // counts as opened for the first time.
  t.rig.settings->SetInt("FTUE_FirstOpen", 1);
  EXPECT_FALSE(t.rig.ftue->IsThisFirstTimeOpen());
}

}  // namespace
}  // namespace ink::test
