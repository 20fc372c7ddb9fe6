#pragma once
// Records of the "gamedata" bundle: the delivered achievements and the seven-day login rewards.
// Field names are the JSON keys; a missing key keeps the default, unknown keys are ignored.

#include <string>
#include <vector>

#include "economy/currency.h"
#include "platform/image_id.h"
#include "platform/json_record.h"

namespace ink {

enum class AchievementType : int {
  Episode = 0,
  Serie = 1,
  PremiumChoice = 2,
  PremiumOutfit = 3,
  Purchase = 4,
  Points = 5,
  Collectable = 6,
  IGC = 7,
  Social = 8,
};

enum class AchievementConditionType : int {
  FinishChapter = 0,
  FinishStory = 1,
  ChoosePremiumChoice = 2,
  ChoosePremiumOutfit = 3,
  None = 4,
};

enum class AchievementRewardType : int { Coin = 0, Diamond = 1, Ticket = 2 };

struct Achievement {
  std::string AchievementName;
  // Qualified: the field has the same name as its type.
  ink::AchievementType AchievementType = ink::AchievementType::Episode;
  AchievementConditionType AchievementCondition = AchievementConditionType::None;
  AchievementRewardType AchievementReward = AchievementRewardType::Coin;
  int RewardAmount = 0;
  int ConditionGoalValue = 0;
  // Id of an image of the bundle; kNoImage when the achievement has none of its own.
  int AchievementSprite = kNoImage;
};
INK_JSON_RECORD(Achievement, AchievementName, AchievementType, AchievementCondition,
                AchievementReward, RewardAmount, ConditionGoalValue, AchievementSprite)

struct AchievementsData {
  std::vector<Achievement> achievementsList;
};
INK_JSON_RECORD(AchievementsData, achievementsList)

// One day of the login calendar.
struct WeekRewardsPanel {
  Currency WeekRewardType = Currency::diamond;
  int RewardAmount = 0;
  int DayInRow = 0;
};
INK_JSON_RECORD(WeekRewardsPanel, WeekRewardType, RewardAmount, DayInRow)

struct SevenDayLoginData {
  std::vector<WeekRewardsPanel> WeekRowRewards;
};
INK_JSON_RECORD(SevenDayLoginData, WeekRowRewards)

// The root of the "gamedata" asset: the two parts the game hands to the achievements and the
// login calendar.
struct GameDataInfo {
  AchievementsData achievementsData;
  SevenDayLoginData sevenDayLoginData;
};
INK_JSON_RECORD(GameDataInfo, achievementsData, sevenDayLoginData)

}  // namespace ink
