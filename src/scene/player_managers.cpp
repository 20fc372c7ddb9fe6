/*
 * Puts the managers on one shared node and stores in the GameManager those it reaches by pointer.
 * The GameManager must exist beforehand, and BuildMainScene calls this ahead of the screen
 * builders, which look some of these managers up as they run.
 */
#include "scene/player_managers.h"

#include "core/game_manager.h"
#include "economy/ads_manager.h"
#include "economy/currency_management.h"
#include "engine/node.h"
#include "player/authentication.h"
#include "player/player_log_event.h"
#include "player/player_manager.h"
#include "rewards/achievements_manager.h"
#include "rewards/daily_missions_manager.h"
#include "scene/story_managers.h"
#include "stats/ftue_manager.h"
#include "stats/player_choice_manager.h"

namespace ink {

void AddPlayerAndEconomyManagers(Node& managers, GameManager& gm, const Services& services) {
  gm.playerManager = &managers.AddBehaviour<PlayerManager>(services);
  gm.currencyManager = &managers.AddBehaviour<CurrencyManagement>(services);
  gm.playerLogEvent = &managers.AddBehaviour<PlayerLogEvent>(services);
  gm.authenticationHandler = &managers.AddBehaviour<Authentication>(services);
  gm.adsManager = &managers.AddBehaviour<AdsManager>(services);
  // No pointer to this manager or the next three is kept in gm; screen code finds the achievements
  // and FTUE managers through their static Instance instead.
  managers.AddBehaviour<AchievementsManager>(services);
  managers.AddBehaviour<DailyMissionsManager>(services);
  managers.AddBehaviour<PlayerChoiceManager>(services);
  managers.AddBehaviour<FTUEManager>(services);
  // The reader before the screens: their builders hand it their behaviours as they make them.
  AddStoryManagers(managers, gm, services);
}

}  // namespace ink
