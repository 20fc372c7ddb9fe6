#pragma once
// The player, economy, reward and statistics managers of the main scene, added under the
// managers node and wired into the game manager.

#include "core/services.h"

namespace ink {

class Node;
class GameManager;

void AddPlayerAndEconomyManagers(Node& managers, GameManager& gm, const Services& services);

}  // namespace ink
