// Achievements: counted goals reached exactly, one-time flags, the category list and the coin
// reward popup with its doubling.

#include <gtest/gtest.h>

#include "engine/widgets.h"
#include "player/economy_rig.h"
#include "rewards/achievement_category_popup.h"

namespace ink::test {
namespace {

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
    rig.achievements->announce = [this](const Achievement& a) {
      announced.push_back(a.AchievementName);
    };
    AchievementsData data;
    data.achievementsList = {Counted("Chapter 7", AchievementType::Episode, 7),
                             Counted("Chapter 3", AchievementType::Episode, 3),
                             Counted("Three premium", AchievementType::PremiumChoice, 3)};
    rig.achievements->SetAchievementsData(data);
  }
};

TEST(Achievements, ChapterSevenStoresFiveAndAnnouncesOnlyFromBelow) {
  AchievementRig a;
  a.rig.achievements->CheckChapterAchievementConditions(7);
  EXPECT_EQ(a.rig.settings->GetInt("ChaptersCompleted_ACH", 0), 5);
  EXPECT_EQ(a.rig.settings->GetInt("TodaysStartChapter_ACH", 0), 5);
  EXPECT_EQ(a.announced, std::vector<std::string>{"Chapter 7"});
  EXPECT_TRUE(a.rig.achievements->shouldPauseChapterEndScreen);
  a.announced.clear();
  a.rig.settings->SetInt("ChaptersCompleted_ACH", 7);
  a.rig.achievements->CheckChapterAchievementConditions(7);
  EXPECT_TRUE(a.announced.empty());
}

TEST(Achievements, CountedGoalsAreAnnouncedOnlyWhenReachedExactly) {
  AchievementRig a;
  a.rig.achievements->CheckPremiumChoiceAchievementConditions(2);
  a.rig.achievements->CheckPremiumChoiceAchievementConditions(3);
  a.rig.achievements->CheckPremiumChoiceAchievementConditions(3);  // not below any more
  EXPECT_EQ(a.announced, std::vector<std::string>{"Three premium"});
  a.announced.clear();
  a.rig.settings->SetInt("PremiumChoices_ACH", 1);
  a.rig.achievements->CheckPremiumChoiceAchievementConditions(4);  // jumps past the goal
  EXPECT_TRUE(a.announced.empty());
  EXPECT_EQ(a.rig.settings->GetInt("PremiumChoices_ACH", 0), 4);
}

TEST(Achievements, OneTimeIsAnnouncedOnceAndTheSecondReportStillShowsTheBanner) {
  AchievementRig a;
  for (int i = 0; i < 2; ++i)
    a.rig.achievements->CheckBooleanAchievementConditions("CoinsExchanged_ACH", "Exchange Coins");
  EXPECT_EQ(a.announced, std::vector<std::string>{"Exchange Coins"});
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
    row = &parent.AddChild("Row" + std::to_string(parent.ChildCount()));
    e = &row->AddBehaviour<AchievementElement>();
    e->backgroundImage = &row->AddImage();
    done = &row->AddChild("Completed");
    open = &row->AddChild("Uncompleted");
    e->completedParent = done;
    e->uncompletedParent = open;
    e->titleText = &row->AddChild("Title").AddText();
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
    popup.CollectReward();  // a second tap while collecting is ignored
    rig.RunFor(6);
    EXPECT_EQ(rig.cm->currency_coins, c.paid);
    std::vector<std::string> texts;
    for (const auto& e : rig.pm->tempkvps) texts.push_back(e.value);
    EXPECT_EQ(texts.back(),
              "Achievement Reward #CURRENCY(coin)##AMOUNT(" + std::to_string(c.paid) + ")#");
    EXPECT_TRUE(popup.canClickToCollect);
  }
}

}  // namespace
}  // namespace ink::test
