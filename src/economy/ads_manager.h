#pragma once
// Rewarded videos: starts a video with the reward it should pay, and when the ad service reports
// the reward pays it through the transaction gate, advances the ad ladder (or doubles the open
// achievement reward) and reports the ad revenue for attribution.
//
// Main thread only; the ad service delivers its events on the main thread. A video that fails
// to show is only logged: nothing is paid and the tiles stay as they are.

#include <string>

#include "core/services.h"
#include "engine/behaviour.h"
#include "platform/rewarded_ads.h"

namespace ink {

class GameManager;

// What the coin video of ladder tile `tile` pays: 2 coins for the first three tiles, 3 after.
// The rewards screen's cards show this figure, so a card never promises what its video does not
// pay.
constexpr int AdLadderCoins(int tile) {
  return tile > 2 ? 3 : 2;
}

class AdsManager : public Behaviour {
 public:
  static AdsManager* Instance;

  explicit AdsManager(const Services& services);
  ~AdsManager() override;

  // The ad and attribution services; the scene sets them before the first activation.
  RewardedAdService* ads = nullptr;
  AttributionService* attribution = nullptr;
  // Settings: the ad service's app key and the attribution event of ad revenue.
  std::string appKey;
  std::string adRevenueEventToken;

  GameManager* gameManager = nullptr;
  bool isDeviceTablet = false;
  // 0 nothing, 1 tickets, 2 diamonds, 3 coins.
  int rewardType = 0;

  void RunAdVideo(int i);
  // A video that could not be shown: the ad ladder owns the next video again.
  void VideoEndedWithoutReward();
  void RewardedVideoAdRewardedEvent(const AdPlacement& placement);
  void OnApplicationPause(bool paused);

 protected:
  void Awake() override;
  void OnEnable() override;

 private:
  Services services_;
};

}  // namespace ink
