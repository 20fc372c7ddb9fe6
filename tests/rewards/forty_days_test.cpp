// Forty calendar days of a player reading both books through the daily rules: the day's free
// ticket, the seven-day calendar, the two missions and the achievements, with days away, a
// replayed story, a game killed after a calendar reward, and the clock set back once. Every
// payout the game logs is checked against what the rules say for that day, and the ledger is
// printed (INKVALE_LEDGER=1 prints every line; the figures are always printed).

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>

#include <fmt/core.h>

#include "core/calendar_day.h"
#include "core/settings_keys.h"
#include "engine/widgets.h"
#include "player/economy_rig.h"
#include "rewards/achievement_category_popup.h"
#include "rewards/daily_mission_panel.h"
#include "rewards/daily_rewards_manager.h"
#include "rewards/week_login_manager.h"
#include "rewards/week_row_element.h"
#include "ui/modal_manager.h"

namespace ink::test {
namespace {

constexpr int kRowRewards[7] = {5, 50, 3, 20, 2, 100, 4};  // below 6: diamonds, else coins

struct Ledger {
  int tickets = 0, calendar = 0, missions = 0, achievements = 0, refused = 0;
  int coins = 0, diamonds = 0;
};

struct FortyDays {
  EconomyRig rig;
  ModalManager* modals = nullptr;
  WeekLoginManager* week = nullptr;
  DailyRewardsManager* rewards = nullptr;
  DailyMissionsManager* missions = nullptr;
  DoubleRewardAchievementPopup* popup = nullptr;
  std::vector<WeekRowElement*> rows;
  DailyMissionPanel* panels[2] = {};
  std::vector<Achievement> announced;
  bool print = std::getenv("INKVALE_LEDGER") != nullptr;

  FortyDays() {
    rig.clock.SetUtc(2027, 3, 6, 10);
    Node& managers = rig.gm->node();
    modals = &managers.AddBehaviour<ModalManager>(rig.services);
    rig.gm->modalManager = modals;
    week = &managers.AddBehaviour<WeekLoginManager>(rig.services);
    rewards = &managers.AddBehaviour<DailyRewardsManager>(rig.services);
    Node& calendar = rig.scene.root().AddChild("Calendar");
    for (int i = 0; i < 7; ++i) {
      Node& row = calendar.AddChild("Row" + std::to_string(i));
      auto& e = row.AddBehaviour<WeekRowElement>();
      e.weekRowImage = &row.AddChild("Icon").AddImage();
      e.rewardText = &row.AddChild("Amount").AddText();
      e.completedCheckmark = &row.AddChild("Check");
      e.mainImage = &row.AddImage();
      rows.push_back(&e);
    }
    week->weekRowElements = rows;
    Node& m = rig.scene.root().AddChild("Missions");
    missions = &m.AddBehaviour<DailyMissionsManager>(rig.services);
    for (int i = 0; i < 2; ++i) {
      Node& p = m.AddChild("Panel" + std::to_string(i + 1));
      panels[i] = &p.AddBehaviour<DailyMissionPanel>(rig.services, i + 1);
      Node& cp = p.AddChild("Collect");
      panels[i]->collectButton = &cp.AddButton();
      panels[i]->collectButtonParent = &cp;
    }
    missions->missionPanel = panels[0];
    missions->missionPanel2 = panels[1];
    popup = &rig.scene.root().AddChild("Popup").AddBehaviour<DoubleRewardAchievementPopup>();
    rig.Start();
    rig.SignIn("P40");
    rig.achievements->announce = [this](const Achievement& a) { announced.push_back(a); };
    AchievementsData data;
    auto add = [&](const char* name, AchievementType type, AchievementRewardType reward, int amount,
                   int goal) {
      Achievement a;
      a.AchievementName = name;
      a.AchievementType = type;
      a.AchievementReward = reward;
      a.RewardAmount = amount;
      a.ConditionGoalValue = goal;
      data.achievementsList.push_back(a);
    };
    // As the game data delivers them.
    add("First Chapter", AchievementType::Episode, AchievementRewardType::Coin, 10, 1);
    add("Two Chapters", AchievementType::Episode, AchievementRewardType::Coin, 15, 2);
    add("Three Chapters", AchievementType::Episode, AchievementRewardType::Coin, 20, 3);
    add("Four Chapters", AchievementType::Episode, AchievementRewardType::Coin, 25, 4);
    add("Five Chapters", AchievementType::Episode, AchievementRewardType::Diamond, 5, 5);
    add("First Book Read", AchievementType::Serie, AchievementRewardType::Diamond, 5, 1);
    add("Both Books Read", AchievementType::Serie, AchievementRewardType::Diamond, 10, 2);
    rig.achievements->SetAchievementsData(data);
  }

  // A new start of the game on the current day.
  void StartOfDay() {
    missions->StartDayIfNew();
    SevenDayLoginData data;
    for (int a : kRowRewards)
      data.WeekRowRewards.push_back({a < 6 ? Currency::diamond : Currency::coin, a, 0});
    week->SetWeekRowRewards(data);
    modals->modalsToPop.clear();
    rewards->TryToGiveDailyReward();
    week->TryToShowSevenDaysPopup();
  }
  bool Offered(Screens s) const {
    return std::find(modals->modalsToPop.begin(), modals->modalsToPop.end(), s) !=
           modals->modalsToPop.end();
  }
  int ActiveRow() const {
    for (size_t i = 0; i < week->rowStates.size(); ++i)
      if (week->rowStates[i] == WeekRowState::Active) return static_cast<int>(i);
    return -1;
  }
  void CollectCalendar(int row) {
    rows[static_cast<size_t>(row)]->CollectRowLoginReward();
    rewards->GetReward();
  }
  void PayAnnounced() {
    std::vector<Achievement> due;
    due.swap(announced);
    for (const Achievement& a : due) {
      if (a.AchievementReward == AchievementRewardType::Coin) {
        popup->SetPopup(a.AchievementName, a.RewardAmount, {}, a.AchievementReward, a);
        popup->CollectReward();
        rig.RunFor(5);
      } else {
        rewards->SetAchievementReward(a.RewardAmount, a.AchievementName);
        rewards->GetReward();
      }
    }
  }
  // A ledger line for what the balances did since the last line ("" when nothing moved).
  std::vector<std::string> day;
  int lastCoins = 0, lastDiamonds = 0, lastTickets = 0;
  bool lastFree = false;
  void Note(const std::string& what) {
    std::string moved;
    auto add = [&](int delta, const char* unit) {
      if (delta) moved += fmt::format(" {:+d} {}", delta, unit);
    };
    add(rig.cm->currency_coins - lastCoins, "coins");
    add(rig.cm->currency_diamonds - lastDiamonds, "diamonds");
    add(rig.cm->currency_tickets - lastTickets, "tickets");
    if (rig.gm->freeTicket != lastFree)
      moved += rig.gm->freeTicket ? " +1 free ticket" : " -1 free ticket";
    lastCoins = rig.cm->currency_coins;
    lastDiamonds = rig.cm->currency_diamonds;
    lastTickets = rig.cm->currency_tickets;
    lastFree = rig.gm->freeTicket;
    day.push_back(what + ":" + (moved.empty() ? " nothing" : moved));
  }
};

TEST(FortyDays, BothBooksOverFortyDaysPayEveryDailyRewardAsTheRulesSay) {
  FortyDays g;
  // The reading plan: Velmora 1-5, Zenquil 1-5, then Velmora's story again from its start.
  std::vector<std::pair<std::string, int>> plan;
  for (int c = 1; c <= 5; ++c) plan.push_back({"Velmora", c});
  for (int c = 1; c <= 5; ++c) plan.push_back({"Zenquil", c});
  for (int c = 1; c <= 5; ++c) plan.push_back({"Velmora", c});
  size_t next = 0;
  const std::set<int> away = {9, 20, 21, 33};  // days the player does not come
  const int start = days::Today(g.rig.clock);

  // The model: what the rules say each day pays.
  int streak = 0, lastCollected = -100;
  std::set<std::string> finished;
  std::set<std::string> paidAchievements;
  bool freeTicketHeld = false;
  Ledger ledger;
  int daysPlayed = 0;
  std::map<std::string, int> expectedCoins, expectedDiamonds;

  for (int d = 0; d < 40; ++d) {
    const int today = start + d;
    g.rig.clock.Set(int64_t{today} * 86400000 + 10 * 3600000);
    if (away.count(d)) continue;
    ++daysPlayed;
    SCOPED_TRACE(fmt::format("day {}", d + 1));
    const CalendarTime t = g.rig.clock.UtcNow();
    const std::string date = fmt::format("{:04}-{:02}-{:02}", t.year, t.month, t.day);
    const int coins0 = g.rig.cm->currency_coins, diamonds0 = g.rig.cm->currency_diamonds;
    if (d > 0 && away.count(d - 1)) g.day.push_back("(away the day before)");
    int dayCoins = 0, dayDiamonds = 0;
    g.StartOfDay();

    // The day's ticket: offered unless a free ticket is still held.
    EXPECT_EQ(g.Offered(Screens::DailyTicketPopup), !freeTicketHeld);
    if (g.Offered(Screens::DailyTicketPopup)) {
      g.modals->PickUpTicket();
      g.Note("daily ticket");
      freeTicketHeld = true;
      ++ledger.tickets;
    }
    // The calendar: the days collected in a row light the row; a missed day starts again.
    const int expectedRow = (today - lastCollected == 1 ? streak : 0) % 7;
    EXPECT_TRUE(g.Offered(Screens::SevenDaysLoginAwardPopup));
    EXPECT_EQ(g.ActiveRow(), expectedRow);
    if (g.ActiveRow() >= 0) {
      g.CollectCalendar(g.ActiveRow());
      g.Note(fmt::format("calendar row {}", g.ActiveRow() < 0 ? expectedRow : expectedRow));
      streak = today - lastCollected == 1 ? streak + 1 : 1;
      lastCollected = today;
      const int amount = kRowRewards[expectedRow];
      (amount < 6 ? dayDiamonds : dayCoins) += amount;
      ++ledger.calendar;
    }
    // Day 13: killed right after the calendar's reward, before its mark reached the disk.
    if (d == 12) {
      g.rig.settings->DeleteKey(keys::kHasReceivedDailyRowReward.name);
      g.rig.cm->appliedIds.clear();
      g.rig.cm->SyncCurrency();
      g.StartOfDay();
      EXPECT_FALSE(g.Offered(Screens::SevenDaysLoginAwardPopup));
      g.rewards->SetDailyRewardElements({}, 5, Currency::diamond);  // a stale popup
      g.rewards->GetReward();
      g.Note("killed after the calendar reward, restarted: the row again");
      ++ledger.refused;
    }

    // One episode with the free ticket, three choices in it.
    const auto [book, chapter] = plan[next % plan.size()];
    ++next;
    ASSERT_TRUE(g.rig.cm->CompleteTransaction(Currency::ticket, -1, "Next Episode"));
    g.Note(fmt::format("{} episode {}{}", book, chapter, next > 10 ? " (replay)" : ""));
    freeTicketHeld = false;
    for (int i = 0; i < 3; ++i) {
      g.rig.settings->SetInt(keys::kTodaysChoicesMade.name,
                             g.rig.settings->GetInt(keys::kTodaysChoicesMade.name, 0) + 1);
      g.rig.achievements->CheckChoicesAchievemntCondition();
    }
    g.rig.achievements->CheckChapterAchievementConditions(book, chapter);
    finished.insert(book + "/" + std::to_string(chapter));
    std::set<std::string> booksRead;
    for (const auto& b : {"Velmora", "Zenquil"})
      if (finished.count(std::string(b) + "/5")) booksRead.insert(b);
    // Achievements: each goal once, by distinct episodes over both books and books read.
    std::vector<std::string> due;
    for (const Achievement& a : g.rig.achievements->achievementsData->achievementsList) {
      const int value = a.AchievementType == AchievementType::Episode
                            ? static_cast<int>(finished.size())
                            : static_cast<int>(booksRead.size());
      if (value >= a.ConditionGoalValue && !paidAchievements.count(a.AchievementName)) {
        due.push_back(a.AchievementName);
        paidAchievements.insert(a.AchievementName);
        (a.AchievementReward == AchievementRewardType::Coin ? dayCoins : dayDiamonds) +=
            a.RewardAmount;
        ++ledger.achievements;
      }
    }
    std::vector<std::string> got;
    for (const Achievement& a : g.announced) got.push_back(a.AchievementName);
    EXPECT_EQ(got, due);
    g.PayAnnounced();
    if (!got.empty()) {
      std::string names;
      for (const std::string& n : got) names += (names.empty() ? "" : ", ") + n;
      g.Note("achievements " + names);
    }

    // Missions: one episode and three choices today.
    for (int slot = 1; slot <= 2; ++slot) {
      const DailyMission& m = *g.missions->Mission(slot);
      const int value = m.MissionType == DailyMissionType::FinishChapter ? 1
                        : m.MissionType == DailyMissionType::MakeChoice  ? 3
                                                                         : 0;
      EXPECT_EQ(m.completed, value >= m.ConditionGoal) << m.MissionTitle;
      // Yesterday's collected panel is collectable again on a new day.
      if (m.completed) {
        EXPECT_TRUE(g.panels[slot - 1]->collectButton->interactable);
      }
      for (int tap = 0; tap < 2; ++tap)  // a second tap pays nothing
        slot == 1 ? g.missions->GiveReward1() : g.missions->GiveReward2();
      g.Note(fmt::format("mission \"{}\" ({}/{})", m.MissionTitle, value, m.ConditionGoal));
      if (value >= m.ConditionGoal) {
        (m.RewardType == Currency::coin ? dayCoins : dayDiamonds) += m.RewardAmount;
        ++ledger.missions;
      }
    }

    // Day 28: the device's clock is set back two days and the game started again: nothing is
    // offered or paid, and the streak is kept.
    if (d == 27) {
      g.rig.clock.Set(int64_t{today - 2} * 86400000 + 10 * 3600000);
      g.StartOfDay();
      EXPECT_TRUE(g.modals->modalsToPop.empty());
      EXPECT_EQ(g.ActiveRow(), -1);
      for (int slot = 1; slot <= 2; ++slot)
        slot == 1 ? g.missions->GiveReward1() : g.missions->GiveReward2();
      g.Note("clock set back two days, restarted: ticket, calendar and missions again");
      g.rig.clock.Set(int64_t{today} * 86400000 + 11 * 3600000);
      ++ledger.refused;
    }

    EXPECT_EQ(g.rig.cm->currency_coins - coins0, dayCoins);
    EXPECT_EQ(g.rig.cm->currency_diamonds - diamonds0, dayDiamonds);
    ledger.coins += dayCoins;
    ledger.diamonds += dayDiamonds;
    if (g.print) {
      std::printf("%s day %2d (streak %d): %+d coins, %+d diamonds\n", date.c_str(), d + 1, streak,
                  dayCoins, dayDiamonds);
      for (const std::string& e : g.day) std::printf("    %s\n", e.c_str());
    }
    g.day.clear();
  }
  EXPECT_EQ(g.rig.cm->currency_coins, ledger.coins);
  EXPECT_EQ(g.rig.cm->currency_diamonds, ledger.diamonds);
  std::printf(
      "40 days, %d played: %d daily tickets, %d calendar rewards, %d missions, %d achievements "
      "paid; %d repeat refused; %d coins, %d diamonds\n",
      daysPlayed, ledger.tickets, ledger.calendar, ledger.missions, ledger.achievements,
      ledger.refused, ledger.coins, ledger.diamonds);
}

}  // namespace
}  // namespace ink::test
