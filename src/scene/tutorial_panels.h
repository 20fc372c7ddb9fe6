#pragma once
// The sixteen tutorial panels over a dimming layer, wired into the tutorial manager. Features
// lift their own controls above the dimming layer (order 15) while a panel is up.

#include "scene/main_scene.h"

namespace ink {

void BuildTutorialPanels(Node& root, MainSceneRefs& refs, bool tablet);

}  // namespace ink
