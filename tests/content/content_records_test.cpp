/*
 * Passes short JSON texts through FromJsonText and ToJsonText and compares the menu and game data
 * records with what went in. The reading tests cover absent keys, unfamiliar keys, unfamiliar enum
 * numbers and a value of the wrong type. The writing test compares whole strings, so it fixes key
 * order, enum numbers and defaults together. Each test builds its own records and shares no state
 * with the others.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "content/menu_records.h"
#include "platform/json_record.h"
#include "rewards/game_data_records.h"

namespace ink {
namespace {

TEST(ContentRecordsTest, MissingKeysKeepDefaultsAndUnknownKeysAreIgnored) {
  MainMenuInfo menu;
  // Two unknown keys are planted at different depths, "colour" inside an ad and "extra" at the
  // top, so skipping has to work in nested records as well as in the outer one.
  ASSERT_TRUE(
      FromJsonText(R"({"ads":[{"title":"Free diamonds","colour":"red"}],"extra":1})", menu));
  ASSERT_EQ(menu.ads.size(), 1u);
  const JSON_MenuItem& item = menu.ads[0];
  EXPECT_EQ(item.title, "Free diamonds");
  EXPECT_TRUE(item.rewards.empty());
  EXPECT_TRUE(item.requirements.empty());
  EXPECT_EQ(item.image, kNoImage);
  EXPECT_EQ(item.stages, 0);
  EXPECT_TRUE(menu.challenges.empty());

  GameDataInfo data;
  ASSERT_TRUE(FromJsonText(
      R"({"achievementsData":{"achievementsList":[{"AchievementName":"Bookworm"}]},"x":[]})",
      data));
  ASSERT_EQ(data.achievementsData.achievementsList.size(), 1u);
  const Achievement& a = data.achievementsData.achievementsList[0];
  EXPECT_EQ(a.AchievementName, "Bookworm");
  EXPECT_EQ(a.AchievementType, AchievementType::Episode);
  // None is written as 4, as the writing test below shows, so this default has to be set
  // explicitly; a zeroed field would fail here.
  EXPECT_EQ(a.AchievementCondition, AchievementConditionType::None);
  EXPECT_EQ(a.AchievementSprite, kNoImage);
  EXPECT_TRUE(data.sevenDayLoginData.WeekRowRewards.empty());
}

TEST(ContentRecordsTest, SampleCatalogueParses) {
  const char* text = R"({
    "ads": [
      {"key": "ad1", "title": "Watch for diamonds", "rewards": [{"rewardType": 0, "rewardValue": 2}],
       "requirements": [{"reqKW": 0, "reqVal": 1}], "image": 70001},
      {"key": "ad2", "title": "Watch for coins", "price": 1.5,
       "rewards": [{"rewardType": 2, "rewardValue": 20}, {"rewardType": 1, "rewardValue": 1}]}
    ],
    "challenges": [{"key": "c1", "requirements": [{"reqKW": 3, "reqVal": 10}]}],
    "story_graphics": [70001, 70002]
  })";
  MainMenuInfo menu;
  std::string error;
  ASSERT_TRUE(FromJsonText(text, menu, &error)) << error;
  ASSERT_EQ(menu.ads.size(), 2u);
  // Enum values travel as plain numbers: 0 reads as diamond here and 2 as coin below, so
  // renumbering Currency would change the meaning of stored content.
  EXPECT_EQ(menu.ads[0].rewards[0].rewardType, Currency::diamond);
  EXPECT_EQ(menu.ads[0].rewards[0].rewardValue, 2);
  EXPECT_EQ(menu.ads[0].image, 70001);
  EXPECT_FLOAT_EQ(menu.ads[1].price, 1.5f);
  EXPECT_EQ(menu.ads[1].rewards[0].rewardType, Currency::coin);
  EXPECT_EQ(menu.challenges[0].requirements[0].reqKW, Reqs::CHOICE);
  EXPECT_EQ(menu.story_graphics, (std::vector<int>{70001, 70002}));
}

TEST(ContentRecordsTest, FieldsAreWrittenInDeclarationOrder) {
  WeekRewardsPanel row;
  row.WeekRewardType = Currency::ticket;
  row.RewardAmount = 5;
  row.DayInRow = 3;
  // The comparison is on the exact text, so reordering the fields of a record, or renaming one,
  // breaks this line even when reading still works.
  EXPECT_EQ(ToJsonText(row), R"({"WeekRewardType":1,"RewardAmount":5,"DayInRow":3})");
  Achievement a;
  a.AchievementName = "A";
  EXPECT_EQ(
      ToJsonText(a),
      R"({"AchievementName":"A","AchievementType":0,"AchievementCondition":4,)"
      R"("AchievementReward":0,"RewardAmount":0,"ConditionGoalValue":0,"AchievementSprite":-1})");
  // An untouched record still writes every key: empty lists appear as [], the float price as 0.0
  // and the absent image as -1.
  EXPECT_EQ(ToJsonText(JSON_MenuItem{}),
            R"({"key":"","sid":"","title":"","subtitle":"","stages":0,"price":0.0,"currency":"",)"
            R"("rewards":[],"requirements":[],"image":-1})");
}

TEST(ContentRecordsTest, UnknownEnumValuesSurviveForTheCodeThatIgnoresThem) {
  // An ad reward of another currency must still show its amount; the value is kept as read.
  JSON_Rewards reward;
  ASSERT_TRUE(FromJsonText(R"({"rewardType": 9, "rewardValue": 4})", reward));
  EXPECT_EQ(static_cast<int>(reward.rewardType), 9);
  EXPECT_EQ(reward.rewardValue, 4);
}

TEST(ContentRecordsTest, WrongTypeIsRefusedAndLeavesTheRecord) {
  SevenDayLoginData data;
  data.WeekRowRewards.resize(2);
  std::string error;
  // The bad value sits inside a list element, so the parser meets it only after it has begun on
  // the list. The two rows set beforehand must still be there, which shows that a failed read does
  // not leave a half-filled record.
  EXPECT_FALSE(FromJsonText(R"({"WeekRowRewards":[{"RewardAmount":"five"}]})", data, &error));
  EXPECT_EQ(data.WeekRowRewards.size(), 2u);
  EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace ink
