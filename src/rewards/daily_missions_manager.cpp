/*
 * Draws two different missions for the day or restores the stored pair, then keeps their panels in
 * step with the day counters. StartDay fills currentDailyMissions, and the other methods reach a
 * mission by its slot, 1 or 2. UpdateDailyMissionsScore compares a counter with the goal and sets
 * completed, which GiveReward requires before it pays. The collect button leads back here through
 * the callback that UpdateProgressValue hands to the panel.
 */
#include "rewards/daily_missions_manager.h"

#include "core/calendar_day.h"
#include "core/game_manager.h"
#include "core/settings_keys.h"
#include "economy/currency_management.h"
#include "engine/log.h"
#include "platform/clock.h"
#include "platform/random.h"
#include "platform/settings_store.h"
#include "rewards/daily_mission_panel.h"
#include "rewards/game_data_keys.h"

namespace ink {

namespace DailyMissionsDataContainer {
// Each row gives title, type, reward currency, reward amount and goal: "Finish 2 Episodes" pays 4
// coins at a count of 2. Since stored indices point into this table, moving or inserting rows
// changes which mission a stored day restores.
const std::vector<DailyMission>& DailyMissionsContainer() {
  static const std::vector<DailyMission> table = {
      {"Finish 1 Episode", DailyMissionType::FinishChapter, Currency::coin, 2, 1},
      {"Finish 2 Episodes", DailyMissionType::FinishChapter, Currency::coin, 4, 2},
      {"Make 1 Premium Choice", DailyMissionType::MakePremiumChoice, Currency::diamond, 5, 1},
      {"Make 1 Choice", DailyMissionType::MakeChoice, Currency::coin, 1, 1},
      {"Make 2 Choices", DailyMissionType::MakeChoice, Currency::coin, 2, 2},
      {"Make 5 Choices", DailyMissionType::MakeChoice, Currency::coin, 5, 5},
  };
  return table;
}
}  // namespace DailyMissionsDataContainer

DailyMissionsManager* DailyMissionsManager::instance = nullptr;

DailyMissionsManager::DailyMissionsManager(const Services& services)
    : DailyMissionsList(DailyMissionsDataContainer::DailyMissionsContainer()), services_(services) {
  instance = this;
}

// A manager constructed later may have taken over the pointer, so it is cleared only when it still
// points here.
DailyMissionsManager::~DailyMissionsManager() {
  if (instance == this) instance = nullptr;
}

GameManager* DailyMissionsManager::Gm() {
  if (!gameManager) gameManager = GameManager::Instance;
  return gameManager;
}

// The pointer goes into currentDailyMissions, which StartDay clears and refills, so it must not be
// kept across a new day. Slot 0 would wrap to a huge index; the slot < 1 test rejects it.
const DailyMission* DailyMissionsManager::Mission(int slot) const {
  const size_t i = static_cast<size_t>(slot - 1);
  if (slot < 1 || i >= currentDailyMissions.size()) return nullptr;
  return &currentDailyMissions[i];
}

void DailyMissionsManager::Awake() {
  gameManager = GameManager::Instance;
  StartDay();
}

// Day 20000 and slot 2 give "mission/20000/2". Paid rewards are recognised by this text, so a
// changed format would make an earlier payment look unpaid.
std::string DailyMissionsManager::GrantId(int day, int slot) {
  return "mission/" + std::to_string(day) + "/" + std::to_string(slot);
}

void DailyMissionsManager::StartDayIfNew() {
  // Only a later day draws again; a clock set back keeps what was drawn.
  if (services_.clock && days::Today(*services_.clock) > missionDay) StartDay();
}

void DailyMissionsManager::StartDay() {
  SettingsStore* store = services_.settings;
  // Returning here leaves the mission list empty; Mission then gives null and the panel methods do
  // nothing.
  if (!store || !services_.clock) {
    LogError("DM: daily missions need the settings store and the clock");
    return;
  }
  const int today = days::Today(*services_.clock);
  missionDay = today;
  // A clock set back keeps the later day's missions: nothing is drawn or paid again.
  const std::optional<int> drawn = days::ReadDay(*store, keys::kDailyMissionDate, today);
  isDailyMissionSet = drawn && *drawn >= today;
  // With a stored day of 101 and a clock showing 100, missionDay becomes 101, so the grant ids
  // stay those of the day the missions were drawn for.
  if (drawn && *drawn > today) missionDay = *drawn;
  currentDailyMissionIndex1 = keys::Read(*store, keys::kDailyMissionIndex1);
  currentDailyMissionIndex2 = keys::Read(*store, keys::kDailyMissionIndex2);
  const int size = static_cast<int>(DailyMissionsList.size());
  // Both indices are checked before they are used on the table, and equal ones are refused because
  // a draw never yields the same mission twice.
  auto valid = [size](int i) { return i >= 0 && i < size; };
  currentDailyMissions.clear();
  // Stored indices from another build or a damaged store: draw the day again.
  if (isDailyMissionSet &&
      (!valid(currentDailyMissionIndex1) || !valid(currentDailyMissionIndex2) ||
       currentDailyMissionIndex1 == currentDailyMissionIndex2)) {
    LogError("DM: the stored missions of today are not valid; drawing new ones");
    isDailyMissionSet = false;
  }
  if (isDailyMissionSet) {
    currentDailyMissions.push_back(
        DailyMissionsList[static_cast<size_t>(currentDailyMissionIndex1)]);
    currentDailyMissions.push_back(
        DailyMissionsList[static_cast<size_t>(currentDailyMissionIndex2)]);
  } else {
    // No table index is -1, so the first draw is free and the second has to avoid only the first.
    // Left in place, the old indices would also rule out one of yesterday's missions.
    currentDailyMissionIndex1 = currentDailyMissionIndex2 = -1;
    currentDailyMissions.push_back(GetDailyMission(1));
    currentDailyMissions.push_back(GetDailyMission(2));
    keys::Write(*store, keys::kDailyMissionDate, today);
    SetDailyMissionStartingValues();
    // One Save covers the new date, both indices and the zeroed counters.
    store->Save();
  }
  for (int slot = 1; slot <= 2; ++slot) {
    FillPanel(slot);
    // Table copies start with completed false. Scoring with an increase of 0 works it out again
    // from the stored counters, so a mission finished before a restart comes back finished.
    UpdateDailyMissionsScore(currentDailyMissions[static_cast<size_t>(slot - 1)].MissionType, 0);
  }
}

// Draws until the index differs from the other slot's, which needs a table of at least two
// entries. The index is written to the settings store at once, but the date and the Save are left
// to StartDay.
DailyMission DailyMissionsManager::GetDailyMission(int slot) {
  static Random fallback;
  Random& random = services_.random ? *services_.random : fallback;
  const int size = static_cast<int>(DailyMissionsList.size());
  const int other = slot == 1 ? currentDailyMissionIndex2 : currentDailyMissionIndex1;
  int index = random.Range(0, size);
  while (index == other) index = random.Range(0, size);
  if (slot == 1) {
    currentDailyMissionIndex1 = index;
    if (services_.settings) keys::Write(*services_.settings, keys::kDailyMissionIndex1, index);
  } else {
    currentDailyMissionIndex2 = index;
    if (services_.settings) keys::Write(*services_.settings, keys::kDailyMissionIndex2, index);
  }
  return DailyMissionsList[static_cast<size_t>(index)];
}

// Belongs to a fresh draw only: on a restored day it would wipe the progress and let the panels be
// collected again.
void DailyMissionsManager::SetDailyMissionStartingValues() {
  Log("Resetting Daily Rewards Values");
  SettingsStore* store = services_.settings;
  if (!store) return;
  // What was done today, from nothing: the all-time counters are not today's.
  store->SetInt(GameDataKeys::TodaysStartChapter, 0);
  store->SetInt(GameDataKeys::TodaysChoicesMade, 0);
  store->SetInt(GameDataKeys::TodaysPremiumChoicesMade, 0);
  // The flag is keyed by the panel's own id; 1 and 2 stand in when the panel is not set.
  store->SetInt(keys::CollectedDailyMissionKey(missionPanel ? missionPanel->id : 1), 0);
  store->SetInt(keys::CollectedDailyMissionKey(missionPanel2 ? missionPanel2->id : 2), 0);
}

// The count is not capped at the goal: 3 choices on a goal of 2 read " 3/2" in the text and give a
// fill of 1.5, which the panel limits to 1.
int DailyMissionsManager::ProgressValue(const DailyMission& mission) const {
  const SettingsStore* store = services_.settings;
  if (!store) return 0;
  switch (mission.MissionType) {
    case DailyMissionType::MakeChoice:
      return store->GetInt(GameDataKeys::TodaysChoicesMade, 0);
    case DailyMissionType::MakePremiumChoice:
      return store->GetInt(GameDataKeys::TodaysPremiumChoicesMade, 0);
    case DailyMissionType::FinishChapter:
      return store->GetInt(GameDataKeys::TodaysStartChapter, 0);
  }
  return 0;
}

std::string DailyMissionsManager::GetDailyMissionProgressText(const DailyMission& mission) const {
  switch (mission.MissionType) {
    case DailyMissionType::MakeChoice:
    case DailyMissionType::MakePremiumChoice:
    case DailyMissionType::FinishChapter:
      return " " + std::to_string(ProgressValue(mission)) + "/" +
             std::to_string(mission.ConditionGoal);
  }
  return {};
}

float DailyMissionsManager::GetDailyMissionProgressFillValue(const DailyMission& mission) const {
  // A goal of 0 would divide by zero; such a mission is done from the start.
  if (mission.ConditionGoal <= 0) return 1.0f;
  return static_cast<float>(ProgressValue(mission)) / static_cast<float>(mission.ConditionGoal);
}

Sprite DailyMissionsManager::GetCurrencySprite(Currency currency) const {
  // This method is const and cannot store the manager as Gm() does, so it looks it up without
  // keeping it.
  const GameManager* gm = gameManager ? gameManager : GameManager::Instance;
  if (!gm) return {};
  switch (currency) {
    case Currency::coin:
      return gm->coinSprite;
    case Currency::diamond:
      return gm->diamondSprite;
    case Currency::ticket:
      return gm->ticketsSprite;
  }
  return {};
}

// Leaves the panel in its in-progress view even for a finished mission, so callers follow it with
// a call that reaches UpdateProgressValue.
void DailyMissionsManager::FillPanel(int slot) {
  const DailyMission* m = Mission(slot);
  DailyMissionPanel* panel = Panel(slot);
  if (!m || !panel) return;
  if (panel->showRewardCurrency) panel->showRewardCurrency(m->RewardType);
  panel->SetDailyMissionPanel(m->MissionTitle, GetCurrencySprite(m->RewardType),
                              std::to_string(m->RewardAmount), GetDailyMissionProgressText(*m),
                              GetDailyMissionProgressFillValue(*m));
}

// Refreshes each drawn mission of the given type. increaseValue counts only for premium choices;
// the choice and episode counters are read as they stand in the store, so they must be raised
// before this call.
void DailyMissionsManager::UpdateDailyMissionsScore(DailyMissionType type, int increaseValue) {
  SettingsStore* store = services_.settings;
  if (!store) return;
  for (int slot = 1; slot <= 2; ++slot) {
    if (static_cast<size_t>(slot) > currentDailyMissions.size()) break;
    DailyMission& m = currentDailyMissions[static_cast<size_t>(slot - 1)];
    if (m.MissionType != type) continue;
    int value = 0;
    switch (type) {
      case DailyMissionType::MakeChoice:
        value = store->GetInt(GameDataKeys::TodaysChoicesMade, 0);
        todaysChoices = value;
        Log("Make Choice today " + std::to_string(value));
        break;
      case DailyMissionType::MakePremiumChoice:
        // This adds inside the slot loop, so two premium missions on one day would count a choice
        // twice. The table has a single premium entry and the two slots always differ, which keeps
        // it to one addition.
        value = increaseValue + store->GetInt(GameDataKeys::TodaysPremiumChoicesMade, 0);
        todaysPremiumChoices = value;
        Log("PC today " + std::to_string(value));
        store->SetInt(GameDataKeys::TodaysPremiumChoicesMade, value);
        store->Save();
        break;
      case DailyMissionType::FinishChapter:
        value = store->GetInt(GameDataKeys::TodaysStartChapter, 0);
        todaysChapters = value;
        Log("Chapters today " + std::to_string(value) + " Goal is " +
            std::to_string(m.ConditionGoal));
        break;
    }
    m.completed = value >= m.ConditionGoal;
    UpdateProgressValue(m.completed, slot);
  }
}

void DailyMissionsManager::UpdateProgressValue(bool isCompleted, int slot) {
  const DailyMission* m = Mission(slot);
  DailyMissionPanel* panel = Panel(slot);
  if (!m || !panel) return;
  // The callback captures the slot rather than the mission pointer, because the list may be
  // rebuilt before the tap.
  panel->UpdateMissionPanel(
      isCompleted,
      [this, slot] {
        if (slot == 1)
          GiveReward1();
        else
          GiveReward2();
      },
      GetDailyMissionProgressText(*m), GetDailyMissionProgressFillValue(*m));
}

void DailyMissionsManager::onDailyMissionsOpen() {
  // Must come first: it may replace the missions that the loop below reads.
  StartDayIfNew();
  for (int slot = 1; slot <= 2; ++slot) {
    const DailyMission* m = Mission(slot);
    if (!m) continue;
    FillPanel(slot);
    UpdateProgressValue(m->completed, slot);
  }
}

// Pays a slot's reward after three checks: the mission exists, its panel is not yet collected and
// its goal was reached. With no panel set, the grant id alone stops a second payment.
void DailyMissionsManager::GiveReward(int slot) {
  const DailyMission* m = Mission(slot);
  if (!m) return;
  // Collect once: a second tap (or a stale listener) after the panel's flag is set pays nothing.
  DailyMissionPanel* panel = Panel(slot);
  if (panel && panel->IsCollected()) {
    LogWarning("DM: the reward of mission " + std::to_string(slot) + " was already collected");
    return;
  }
  if (!m->completed) {
    LogWarning("DM: mission " + std::to_string(slot) + " is not completed");
    return;
  }
  GameManager* gm = Gm();
  CurrencyManagement* cm = gm ? gm->currencyManager : CurrencyManagement::Instance;
  if (!cm) {
    LogError("DM: no currency manager to pay the mission reward");
    return;
  }
  // Uses the day of the draw, not the clock, so a mission collected after midnight is still paid
  // under its own day.
  const std::string id = GrantId(missionDay, slot);
  // WasApplied is asked first, so a grant already on record skips the transaction and leaves paid
  // false.
  const bool paid = !cm->WasApplied(id) && cm->CompleteTransaction(m->RewardType, m->RewardAmount,
                                                                   "Completed Daily Mission", id);
  // The panel's mark goes to disk with the grant; a grant paid before a crash only marks it.
  if (panel) panel->AfterCollect();
  if (services_.settings) services_.settings->Save();
  // The effect plays only for a payment made by this call, not when an earlier grant is merely
  // being marked.
  if (paid && sendRewardEffect) sendRewardEffect(slot, m->RewardAmount, m->RewardType);
}

void DailyMissionsManager::GiveReward1() {
  GiveReward(1);
}

void DailyMissionsManager::GiveReward2() {
  GiveReward(2);
}

}  // namespace ink
