#pragma once
// Records of the home-screen catalogue carried by the "menuinfo" bundle. Field names are the
// JSON keys; a missing key keeps the default, unknown keys are ignored.

#include <string>
#include <vector>

#include "economy/currency.h"
#include "platform/image_id.h"
#include "platform/json_record.h"

namespace ink {

// Condition kinds of a catalogue item.
enum class Reqs : int { WATCHAD = 0, READEPISODE = 1, PREMIUMCHOICE = 2, CHOICE = 3 };

struct JSON_Rewards {
  // Any int is kept as read: an unknown currency must still reach the code that ignores it.
  Currency rewardType = Currency::diamond;
  int rewardValue = 0;
};
INK_JSON_RECORD(JSON_Rewards, rewardType, rewardValue)

struct JSON_Requirements {
  Reqs reqKW = Reqs::WATCHAD;
  int reqVal = 0;
};
INK_JSON_RECORD(JSON_Requirements, reqKW, reqVal)

struct JSON_MenuItem {
  std::string key;
  std::string sid;
  std::string title;
  std::string subtitle;
  int stages = 0;
  float price = 0;
  std::string currency;
  std::vector<JSON_Rewards> rewards;
  std::vector<JSON_Requirements> requirements;
  int image = kNoImage;
};
INK_JSON_RECORD(JSON_MenuItem, key, sid, title, subtitle, stages, price, currency, rewards,
                requirements, image)

// The root of the "menuinfo" asset.
struct MainMenuInfo {
  std::vector<JSON_MenuItem> ads;
  std::vector<JSON_MenuItem> challenges;
  std::vector<JSON_MenuItem> achievements;
  std::vector<int> story_graphics;
};
INK_JSON_RECORD(MainMenuInfo, ads, challenges, achievements, story_graphics)

}  // namespace ink
