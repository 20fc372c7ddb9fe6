#pragma once
// The story runtime of the main scene: the reader and its save manager go under the managers
// node before the screens are built (the screen builders hand their behaviours to the reader
// as they make them), then the spam stop and the reader's screen references are wired once the
// screens exist. The game and `inkvale --bundle/--episode` both read through this one reader.

#include "core/services.h"

namespace ink {

class GameManager;
class Node;
struct MainSceneRefs;

// Adds `EpisodeReader` and `SaveManager` under the managers node and sets them on the game
// manager (with the player and economy managers, before the screens).
void AddStoryManagers(Node& managers, GameManager& gm, const Services& services);

// After the screens (with the content managers): the full-screen tap blocker of an element's first
// second, and every reading and scene screen pointed at the reader (and the reader at them).
void WireStoryScreens(MainSceneRefs& refs);

}  // namespace ink
