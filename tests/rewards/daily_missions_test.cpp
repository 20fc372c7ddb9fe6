// Daily missions: the draw of two different missions per day, progress from the day counters,
// and a reward collected once.

#include <gtest/gtest.h>

#include "core/calendar_day.h"
#include "engine/widgets.h"
#include "player/economy_rig.h"
#include "rewards/daily_mission_panel.h"

namespace ink::test {
namespace {

// Building is a separate step and not a constructor because the missions are drawn or restored
// during the start. A test first sets the seed, the clock and the stored values, then calls Build.
struct MissionRig {
  EconomyRig rig;
  DailyMissionsManager* dm = nullptr;
  DailyMissionPanel* panels[2] = {};
  Button* buttons[2] = {};
  Text* progress[2] = {};

  void Build() {
    Node& n = rig.scene.root().AddChild("Missions");
    dm = &n.AddBehaviour<DailyMissionsManager>(rig.services);
    for (int i = 0; i < 2; ++i) {
      Node& p = n.AddChild("Panel" + std::to_string(i + 1));
      // Slots count from 1 and the arrays from 0: panels[0] is slot 1, which goes with Mission(1),
      // DailyMission_Index1 and CollectedDailyMission_ACH1.
      panels[i] = &p.AddBehaviour<DailyMissionPanel>(rig.services, i + 1);
      panels[i]->missionTitle = &p.AddChild("Title").AddText();
      panels[i]->rewardTitle = &p.AddChild("Reward").AddText();
      Node& cp = p.AddChild("Collect");
      buttons[i] = &cp.AddButton();
      panels[i]->collectButton = buttons[i];
      panels[i]->collectButtonParent = &cp;
      Node& po = p.AddChild("Progress");
      panels[i]->progressObject = &po;
      progress[i] = &po.AddText();
      panels[i]->progressText = progress[i];
    }
    dm->missionPanel = panels[0];
    dm->missionPanel2 = panels[1];
    // Last, so the manager finds its panels and their widgets connected when it starts.
    rig.Start();
  }
  // Puts the given table entries in the two slots for today.
  void Preset(int day, int index1, int index2) {
    rig.clock.SetUtc(2026, 12, day, 10);
    // The stored date equals the clock's day of the month, which makes the manager keep the two
    // indices instead of drawing new ones.
    rig.settings->SetInt("DailyMission_Date", day);
    rig.settings->SetInt("DailyMission_Index1", index1);
    rig.settings->SetInt("DailyMission_Index2", index2);
  }
};

TEST(DailyMissions, EachNewDayDrawsTwoDifferentMissionsAndTheSameDayKeepsThem) {
  for (uint64_t seed = 1; seed <= 40; ++seed) {
    MissionRig m;
    m.rig.random.Seed(seed);
    m.rig.clock.SetUtc(2026, 12, 24, 8);
    m.Build();
    const int i1 = m.rig.settings->GetInt("DailyMission_Index1", -1);
    const int i2 = m.rig.settings->GetInt("DailyMission_Index2", -1);
    ASSERT_GE(i1, 0);
    ASSERT_LT(i2, 6);
    EXPECT_NE(i1, i2);
    EXPECT_EQ(m.rig.settings->GetInt("DailyMission_Date", 0), days::Today(m.rig.clock));
  }
  struct Case {
    const char* name;
    int storedDate;  // a day number, or a day of the month as older stores kept it
    bool kept;
  };
  const int today = days::DayNumber(UtcMilliseconds(2027, 1, 24, 9));
  const Case cases[] = {
      {"the same day", today, true},
      {"the same day, stored as a day of the month", 24, true},
      {"the 24th of last month", today - 31, false},
      {"yesterday", today - 1, false},
      {"a clock set back keeps the later day's", today + 3, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MissionRig m;
    m.Preset(24, 4, 1);
    m.rig.settings->SetInt("DailyMission_Date", c.storedDate);
    m.rig.settings->SetInt("CollectedDailyMission_ACH1", 1);
    m.rig.clock.SetUtc(2027, 1, 24, 9);
    m.Build();
    if (c.kept) {
      EXPECT_EQ(m.dm->Mission(1)->MissionTitle, "Make 2 Choices");
      EXPECT_EQ(m.dm->Mission(2)->MissionTitle, "Finish 2 Episodes");
    }
    // A new day can be collected again.
    EXPECT_EQ(m.rig.settings->GetInt("CollectedDailyMission_ACH1", 0), c.kept ? 1 : 0);
  }
}

TEST(DailyMissions, ANewDayCountsEpisodesFromNothing) {
  MissionRig m;
  m.Preset(23, 0, 1);
  m.rig.clock.SetUtc(2026, 12, 24, 9);  // a new day: a fresh draw, but force the table entries
  m.rig.settings->SetInt("ChaptersCompleted_ACH", 3);
  m.rig.settings->SetInt("TodaysStartChapter_ACH", 3);
  m.Build();
  m.dm->currentDailyMissions = {DailyMissionsDataContainer::DailyMissionsContainer()[0],
                                DailyMissionsDataContainer::DailyMissionsContainer()[1]};
  m.dm->UpdateDailyMissionsScore(DailyMissionType::FinishChapter, 0);
  EXPECT_FALSE(m.dm->Mission(1)->completed);
  EXPECT_FALSE(m.dm->Mission(2)->completed);
  EXPECT_EQ(m.dm->GetDailyMissionProgressText(*m.dm->Mission(1)), " 0/1");
  EXPECT_EQ(m.dm->GetDailyMissionProgressText(*m.dm->Mission(2)), " 0/2");
  // One episode finished today completes the first and half the second.
  m.rig.achievements->CheckChapterAchievementConditions("Velmora", 4);
  EXPECT_TRUE(m.dm->Mission(1)->completed);
  EXPECT_FALSE(m.dm->Mission(2)->completed);
  EXPECT_EQ(m.dm->GetDailyMissionProgressText(*m.dm->Mission(2)), " 1/2");
  m.rig.achievements->CheckChapterAchievementConditions("Velmora", 4);  // replayed: still today's
  EXPECT_EQ(m.dm->GetDailyMissionProgressText(*m.dm->Mission(2)), " 2/2");
}

TEST(DailyMissions, TwoChoicesCompleteMakeTwoChoicesAndItsRewardIsPaidOnce) {
  MissionRig m;
  m.Preset(24, 4, 2);  // "Make 2 Choices" (2 coins), "Make 1 Premium Choice"
  m.rig.settings->SetInt("TodaysChoicesMade_ACH", 0);
  m.Build();
  m.rig.SignIn("K");
  for (int i = 0; i < 2; ++i) {
    m.rig.settings->SetInt("TodaysChoicesMade_ACH", i + 1);  // the reader counts the choice
    m.rig.achievements->CheckChoicesAchievemntCondition();
  }
  EXPECT_TRUE(m.dm->Mission(1)->completed);
  EXPECT_TRUE(m.panels[0]->collectButtonParent->activeSelf());
  m.rig.settings->SetInt("TodaysChoicesMade_ACH", 3);
  m.rig.achievements->CheckChoicesAchievemntCondition();
  EXPECT_TRUE(m.dm->Mission(1)->completed);

  for (auto& fn : m.buttons[0]->onClick) fn();
  EXPECT_EQ(m.rig.cm->currency_coins, 2);
  EXPECT_FALSE(m.buttons[0]->interactable);
  for (auto& fn : std::vector(m.buttons[0]->onClick)) fn();  // a stale second tap
  m.dm->GiveReward1();
  EXPECT_EQ(m.rig.cm->currency_coins, 2);
  // Reopening the rewards screen keeps the panel collected.
  m.dm->onDailyMissionsOpen();
  EXPECT_FALSE(m.buttons[0]->interactable);
  EXPECT_EQ(m.rig.settings->GetInt("CollectedDailyMission_ACH1", 0), 1);
  // The grant carries the day and the slot: a run that lost the panel's mark still pays nothing.
  m.rig.settings->SetInt("CollectedDailyMission_ACH1", 0);
  m.panels[0]->node().alphaGroup()->alpha = 1;
  m.dm->GiveReward1();
  EXPECT_EQ(m.rig.cm->currency_coins, 2);
  EXPECT_TRUE(m.rig.cm->WasApplied(DailyMissionsManager::GrantId(days::Today(m.rig.clock), 1)));
}

TEST(DailyMissions, DamagedStoredIndicesDrawAgain) {
  MissionRig m;
  // The date matches today, so without a range check index 9 would be used on a table of six
  // missions.
  m.Preset(24, 9, 9);
  m.Build();
  ASSERT_NE(m.dm->Mission(1), nullptr);
  EXPECT_NE(m.rig.settings->GetInt("DailyMission_Index1", -1),
            m.rig.settings->GetInt("DailyMission_Index2", -1));
}

}  // namespace
}  // namespace ink::test
