// Achievements: counted goals over distinct episodes and growing counters, paid once for good,
// one-time flags, the category list and the coin reward popup with its doubling.

#include <gtest/gtest.h>

#include "engine/widgets.h"
#include "player/economy_rig.h"
#include "rewards/achievement_category_popup.h"

namespace ink::test {
namespace {

// Builds a goal with the four fields these tests need; the others keep their defaults. The reward
// of 5 applies unless a caller passes another.
Achievement Counted(const char* name, AchievementType type, int goal, int reward = 5) {
  Achievement a;
  a.AchievementName = name;
  a.AchievementType = type;
  a.ConditionGoalValue = goal;
  a.RewardAmount = reward;
  return a;
}

struct AchievementRig {
  EconomyRig rig;
  std::vector<std::string> announced;
  AchievementRig() {
    rig.Start();
    // Records names in the order they are announced. The lambda holds this, so the rig must stay
    // where it was constructed and must not be copied or moved.
    rig.achievements->announce = [this](const Achievement& a) {
      announced.push_back(a.AchievementName);
    };
    AchievementsData data;
    // The order matters to the category test, which finds "Chapter 3" at index 1. Two episode
    // goals also show that reporting chapter 7 announces the goal of 7 and not the passed goal of
    // 3.
    data.achievementsList = {Counted("Chapter 7", AchievementType::Episode, 7),
                             Counted("Chapter 3", AchievementType::Episode, 3),
                             Counted("Three premium", AchievementType::PremiumChoice, 3)};
    rig.achievements->SetAchievementsData(data);
  }
};

// The episode counter counts distinct episodes over both books; a replay adds nothing, and the
// day's counter counts every episode finished today from 0.
TEST(Achievements, EpisodesCountOncePerBookAndEpisodeAndEachGoalIsAnnouncedOnce) {
  AchievementRig a;
  a.rig.achievements->achievementsList.clear();
  AchievementsData data;
  data.achievementsList = {Counted("Two Chapters", AchievementType::Episode, 2),
                           Counted("Three Chapters", AchievementType::Episode, 3),
                           Counted("Six Chapters", AchievementType::Episode, 6),
                           Counted("First Book Read", AchievementType::Serie, 1)};
  a.rig.achievements->SetAchievementsData(data);
  struct Step {
    const char* book;
    int chapter;
    int episodes;  // the stored counter after the step
    std::vector<std::string> announced;
  };
  const Step steps[] = {
      {"Velmora", 1, 1, {}},
      {"Velmora", 2, 2, {"Two Chapters"}},
      {"Velmora", 3, 3, {"Three Chapters"}},
      {"Zenquil", 1, 4, {}},
      {"Zenquil", 2, 5, {}},
      {"Velmora", 2, 5, {}},  // a replay
      {"Zenquil", 3, 6, {"Six Chapters"}},
  };
  int today = 0;
  for (const Step& st : steps) {
    SCOPED_TRACE(std::string(st.book) + " " + std::to_string(st.chapter));
    a.announced.clear();
    a.rig.achievements->CheckChapterAchievementConditions(st.book, st.chapter);
    EXPECT_EQ(a.rig.settings->GetInt("ChaptersCompleted_ACH", 0), st.episodes);
    EXPECT_EQ(a.rig.settings->GetInt("TodaysStartChapter_ACH", 0), ++today);
    EXPECT_EQ(a.announced, st.announced);
    // Paid at once, as a player collecting the popup would.
    for (const std::string& name : a.announced) a.rig.achievements->MarkPaid(name);
  }
  // Finishing a book's last episode counts a book read.
  a.announced.clear();
  a.rig.achievements->CheckChapterAchievementConditions("Zenquil", 5);
  EXPECT_EQ(a.announced, std::vector<std::string>{"First Book Read"});
  EXPECT_EQ(a.rig.settings->GetInt("ReadStories_ACH", 0), 1);
  // Completed achievements stay completed in the list.
  for (const Achievement& x : data.achievementsList)
    EXPECT_TRUE(a.rig.achievements->IsAchievementCompleted(x)) << x.AchievementName;
}

// Paid once for good: an announced reward not yet collected is offered again after a restart;
// a paid one never is, even when its counter is reported again.
TEST(Achievements, ACountedRewardIsOfferedUntilPaidAndNeverAfter) {
  AchievementRig a;
  a.rig.achievements->CheckPremiumChoiceAchievementConditions(2);
  a.rig.achievements->CheckPremiumChoiceAchievementConditions(3);
  a.rig.achievements->CheckPremiumChoiceAchievementConditions(3);  // announced, not collected
  EXPECT_EQ(a.announced, std::vector<std::string>{"Three premium"});
  {
    AchievementRig restarted;  // a new run on another store: the counter jumped past the goal
    restarted.rig.settings->SetInt("PremiumChoices_ACH", 1);
    restarted.rig.achievements->CheckPremiumChoiceAchievementConditions(4);
    EXPECT_EQ(restarted.announced, std::vector<std::string>{"Three premium"});
    EXPECT_EQ(restarted.rig.settings->GetInt("PremiumChoices_ACH", 0), 4);
    // A lower report never takes the counter back.
    restarted.rig.achievements->CheckPremiumChoiceAchievementConditions(2);
    EXPECT_EQ(restarted.rig.settings->GetInt("PremiumChoices_ACH", 0), 4);
  }
  a.announced.clear();
  a.rig.achievements->MarkPaid("Three premium");
  a.rig.achievements->CheckPremiumChoiceAchievementConditions(5);
  EXPECT_TRUE(a.announced.empty());
  EXPECT_EQ(a.rig.settings->GetInt("PaidAchievement_Three premium", 0), 1);
}

// A store of the older layout: the goals its counters had passed were offered then, so they are
// marked paid and not offered again.
TEST(Achievements, AnOlderStoreKeepsTheRewardsItWasOffered) {
  EconomyRig rig;
  rig.settings->SetInt("ChaptersCompleted_ACH", 3);
  rig.Start();
  std::vector<std::string> announced;
  rig.achievements->announce = [&](const Achievement& x) {
    announced.push_back(x.AchievementName);
  };
  AchievementsData data;
  data.achievementsList = {Counted("Chapter 3", AchievementType::Episode, 3),
                           Counted("Chapter 4", AchievementType::Episode, 4)};
  rig.achievements->SetAchievementsData(data);
  EXPECT_EQ(rig.settings->GetInt("PaidAchievement_Chapter 3", 0), 1);
  for (int c : {1, 2, 3, 4}) rig.achievements->CheckChapterAchievementConditions("Velmora", c);
  EXPECT_EQ(announced, std::vector<std::string>{"Chapter 4"});
}

TEST(Achievements, OneTimeIsAnnouncedOnceAndTheSecondReportStillShowsTheBanner) {
  AchievementRig a;
  for (int i = 0; i < 2; ++i)
    a.rig.achievements->CheckBooleanAchievementConditions("CoinsExchanged_ACH", "Exchange Coins");
  EXPECT_EQ(a.announced, std::vector<std::string>{"Exchange Coins"});
  // Emptied so that a Notification found below must come from the third report and not from the
  // first two.
  a.rig.ui->currentlyVisibleScreens.clear();
  a.rig.achievements->CheckBooleanAchievementConditions("CoinsExchanged_ACH", "Exchange Coins");
  a.rig.Settle();
  const auto& shown = a.rig.ui->currentlyVisibleScreens;
  EXPECT_NE(std::find(shown.begin(), shown.end(), Screens::Notification), shown.end());
  // Reports before the list arrives still store their flag.
  EconomyRig early;
  early.Start();
  early.achievements->CheckBooleanAchievementConditions("FirstChoice_ACH", "First Choice");
  EXPECT_EQ(early.settings->GetInt("FirstChoice_ACH", 0), 1);
}

// A list element built by hand: the same widgets the scene's template makes.
struct ElementRig {
  Node* row;
  AchievementElement* e;
  Node *done, *open, *rewardNode, *icon;
  ElementRig(Node& parent) {
    // The child count goes into the name, so rows added to one parent get different names: Row0,
    // Row1 and so on.
    row = &parent.AddChild("Row" + std::to_string(parent.ChildCount()));
    e = &row->AddBehaviour<AchievementElement>();
    e->backgroundImage = &row->AddImage();
    done = &row->AddChild("Completed");
    open = &row->AddChild("Uncompleted");
    e->completedParent = done;
    e->uncompletedParent = open;
    e->titleText = &row->AddChild("Title").AddText();
    // The reward text, its icon and the progress bar hang under the uncompleted node, so they
    // belong to the part that a finished achievement switches off.
    rewardNode = &open->AddChild("RewardText");
    e->rewardText = &rewardNode->AddText();
    e->rewardTextNode = rewardNode;
    icon = &open->AddChild("RewardIcon");
    icon->AddImage();
    e->rewardIcon = icon;
    e->progressFill = &open->AddChild("Fill").AddImage();
  }
};

TEST(Achievements, CategoryListShowsProgressUntilCompletedAndHidesAZeroReward) {
  AchievementRig a;
  Node& popupNode = a.rig.scene.root().AddChild("Popup");
  auto& popup = popupNode.AddBehaviour<AchievementCategoryPopup>();
  Node& list = popupNode.AddChild("List");
  popup.listParent = &list;
  popup.titleText = &popupNode.AddText();
  std::vector<ElementRig*> made;
  std::vector<std::unique_ptr<ElementRig>> keep;
  a.rig.achievements->achievementElementTemplate = [&](Node& parent) {
    keep.push_back(std::make_unique<ElementRig>(parent));
    made.push_back(keep.back().get());
    return keep.back()->e;
  };
  a.rig.settings->SetInt("ChaptersCompleted_ACH", 2);
  popup.SetCategoryPopup("Episode");
  ASSERT_EQ(made.size(), 2u);  // "Chapter 7" and "Chapter 3", in list order
  EXPECT_EQ(made[1]->e->titleText->text, "Chapter 3 2/3");
  EXPECT_FALSE(made[1]->e->IsAchievementCompleted());
  EXPECT_TRUE(made[1]->e->IsAchievementInProgress());
  EXPECT_FLOAT_EQ(made[1]->e->progressFill->fillAmount, 2.0f / 3.0f);

  made.clear();
  keep.clear();
  a.rig.settings->SetInt("ChaptersCompleted_ACH", 3);
  popup.SetCategoryPopup("Episode");
  ASSERT_EQ(made.size(), 2u);
  EXPECT_EQ(made[1]->e->titleText->text, "Chapter 3");
  EXPECT_TRUE(made[1]->e->IsAchievementCompleted());
  EXPECT_TRUE(made[1]->done->activeSelf());
  EXPECT_FALSE(made[1]->open->activeSelf());

  made.clear();
  keep.clear();
  popup.SetCategoryPopup("IGC");
  EXPECT_EQ(popup.titleText->text, "Challenges");
  // "Drink Something" (reward 0) hides its reward; "First In-Game Challenge" (10) shows it.
  ASSERT_GE(made.size(), 2u);
  EXPECT_TRUE(made[0]->rewardNode->activeSelf());
  EXPECT_EQ(made[0]->e->rewardText->text, "x10");
  EXPECT_FALSE(made[1]->rewardNode->activeSelf());
  EXPECT_FALSE(made[1]->icon->activeSelf());
  // The stored name "Serie" reads "Series".
  made.clear();
  popup.SetCategoryPopup("Serie");
  EXPECT_EQ(popup.titleText->text, "Series");
  // A name outside the table keeps only the title.
  made.clear();
  popup.SetCategoryPopup("Nope");
  EXPECT_EQ(popup.titleText->text, "Nope");
}

TEST(Achievements, RewardPopupPaysTenOrTwentyAfterTheVideo) {
  struct Case {
    const char* name;
    bool doubled;
    int paid;
  };
  for (const Case c : {Case{"collect", false, 10}, Case{"doubled", true, 20}}) {
    SCOPED_TRACE(c.name);
    // A new rig for each case, so the coins of the first payment cannot add to the second.
    EconomyRig rig;
    rig.Start();
    rig.SignIn("K");
    Node& n = rig.scene.root().AddChild("Popup");
    auto& popup = n.AddBehaviour<DoubleRewardAchievementPopup>();
    Node& watch = n.AddChild("Watch");
    popup.watchAdsButton = &watch;
    const Achievement& a = OneTimeAchievements::OneTimeAchievementsData()[0];  // 10 coins
    popup.SetPopup(a.AchievementName, a.RewardAmount, {}, a.AchievementReward, a);
    EXPECT_TRUE(watch.activeSelf());
    if (c.doubled)
      popup.DelayRewardSendFor2XClaim();
    else
      popup.CollectReward();
    // Comes before any time has passed, so the first claim is still under way. If it were
    // accepted, the reward would be paid again and the coin total would be too high.
    popup.CollectReward();  // a second tap while collecting is ignored
    // The payment is not immediate. These six seconds cover the claim, and by their end the popup
    // must accept clicks again.
    rig.RunFor(6);
    EXPECT_EQ(rig.cm->currency_coins, c.paid);
    std::vector<std::string> texts;
    for (const auto& e : rig.pm->tempkvps) texts.push_back(e.value);
    // The last event has to name the full sum, so a doubled reward reads 20 and not a second 10.
    EXPECT_EQ(texts.back(),
              "Achievement Reward #CURRENCY(coin)##AMOUNT(" + std::to_string(c.paid) + ")#");
    EXPECT_TRUE(popup.canClickToCollect);
  }
}

}  // namespace
}  // namespace ink::test
