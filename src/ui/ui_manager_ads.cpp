/*
 * Keeps the ladder of rewarded ad tiles moving. Rewards_WatchAd starts a video and notes its tile
 * in lastwatchedad; AdWatchedSuccessfuly greys the tiles, stores that index and starts the routine
 * that lights the next one. shouldUpdateRewardAds decides whether a video counts for the ladder.
 */
#include "core/game_manager.h"
#include "core/settings_keys.h"
#include "economy/ads_manager.h"
#include "engine/log.h"
#include "platform/settings_store.h"
#include "ui/fly_to.h"
#include "ui/reward_ad_tiles.h"
#include "ui/ui_manager.h"

namespace ink {

void UIManager::Rewards_WatchAd(int i) {
  GameManager* gm = GameManager::Instance;
  if (gm && gm->adsManager)
    gm->adsManager->RunAdVideo(3);
  else
    LogError("UIManager: no ads manager to run a video");
  if (shouldUpdateRewardAds) {
    if (gm) gm->currentAdIndex = i;
    lastwatchedad = i;
  }
}

void UIManager::AdWatchedSuccessfuly() {
  // A doubling video leaves the ladder as it is.
  if (!shouldUpdateRewardAds) {
    // The flag covers one video only, so the next one counts again.
    shouldUpdateRewardAds = true;
    return;
  }
  if (rewardAdTiles) {
    const int count = rewardAdTiles->TileCount();
    for (int i = 0; i < count; ++i) rewardAdTiles->SetTileActiveLook(i, false);
  }
  if (isActiveAndEnabled()) StartRoutine(DelayActivateReadyAd());
  // Stored outside the active check, so progress is kept even when no routine can run.
  if (services_.settings) keys::Write(*services_.settings, keys::kLastWatchedAd, lastwatchedad);
}

Routine UIManager::DelayActivateReadyAd() {
  Log("SEND SPRITE REWARD!");
  if (adRewardSendSprite) adRewardSendSprite(lastwatchedad);
  co_await WaitRealSeconds(3);
  if (!rewardAdTiles) co_return;
  const long long next = static_cast<long long>(lastwatchedad) + 1;
  // Every tile watched: all stay grey until the next day's reset.
  if (next >= 0 && next < rewardAdTiles->TileCount())
    rewardAdTiles->SetTileActiveLook(static_cast<int>(next), true);
}

}  // namespace ink
