#pragma once
// Two missions a UTC day, drawn from a fixed table of six, with progress read from the day
// counters of the settings store and a reward collected once per mission through the panel's
// collect button.
//
// Main thread only. Days are UTC day numbers (core/calendar_day.h); the day counters start at 0
// each day and count what was done that day. A mission's reward is a grant with the id
// GrantId(day, slot), so it pays once whatever happens to the game after the tap.

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/services.h"
#include "economy/currency.h"
#include "engine/behaviour.h"
#include "engine/sprite.h"

namespace ink {

class GameManager;
class DailyMissionPanel;
class sendToSprite;

enum class DailyMissionType : int { FinishChapter = 0, MakePremiumChoice = 1, MakeChoice = 2 };

struct DailyMission {
  std::string MissionTitle;
  DailyMissionType MissionType = DailyMissionType::FinishChapter;
  Currency RewardType = Currency::coin;
  int RewardAmount = 0;
  int ConditionGoal = 1;
  bool completed = false;
};

namespace DailyMissionsDataContainer {
// The fixed table; the index is what the settings store keeps.
const std::vector<DailyMission>& DailyMissionsContainer();
}  // namespace DailyMissionsDataContainer

class DailyMissionsManager : public Behaviour {
 public:
  explicit DailyMissionsManager(const Services& services);
  ~DailyMissionsManager() override;

  static DailyMissionsManager* instance;

  // The two missions of the day, mission 1 first (copies of table entries).
  std::vector<DailyMission> currentDailyMissions;
  std::vector<DailyMission> DailyMissionsList;
  DailyMissionPanel* missionPanel = nullptr;
  DailyMissionPanel* missionPanel2 = nullptr;
  int currentDailyMissionIndex1 = -1;
  int currentDailyMissionIndex2 = -1;
  bool isDailyMissionSet = false;
  GameManager* gameManager = nullptr;
  int todaysChapters = 0;
  int todaysPremiumChoices = 0;
  int todaysChoices = 0;
  sendToSprite* firstMissionSpriteSend = nullptr;
  sendToSprite* secondMissionSpriteSend = nullptr;
  // Sends a slot's reward fly-to effect (count, currency); the scene wires the effect.
  std::function<void(int slot, int count, Currency currency)> sendRewardEffect;

  void UpdateDailyMissionsScore(DailyMissionType dailyMissionType, int increaseValue);
  void onDailyMissionsOpen();
  void GiveReward1();
  void GiveReward2();

  DailyMission GetDailyMission(int slot);
  void SetDailyMissionStartingValues();
  Sprite GetCurrencySprite(Currency currency) const;
  std::string GetDailyMissionProgressText(const DailyMission& mission) const;
  float GetDailyMissionProgressFillValue(const DailyMission& mission) const;
  void UpdateProgressValue(bool isCompleted, int slot);

  // The day the current missions belong to (-1 before the first draw).
  int missionDay = -1;
  // A new UTC day since the missions were drawn: draws the new day's (the rewards screen asks
  // when it opens, so a session across midnight does not keep yesterday's).
  void StartDayIfNew();
  static std::string GrantId(int day, int slot);

  // Mission of slot 1 or 2; null before the day's missions exist.
  const DailyMission* Mission(int slot) const;

 protected:
  void Awake() override;

 private:
  void StartDay();
  int ProgressValue(const DailyMission& mission) const;
  void FillPanel(int slot);
  void GiveReward(int slot);
  DailyMissionPanel* Panel(int slot) const { return slot == 1 ? missionPanel : missionPanel2; }
  GameManager* Gm();
  Services services_;
};

}  // namespace ink
