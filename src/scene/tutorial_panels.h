#pragma once
// The sixteen tutorial panels over a dimming layer, wired into the tutorial manager together
// with the real controls each one lifts above the dim (the options, the dialogue panel, its
// timer, the points button and the parts of its panel, the chapter statistics card). Built after
// the screens it points into.

#include "scene/main_scene.h"

namespace ink {

void BuildTutorialPanels(Node& root, MainSceneRefs& refs, bool tablet);

}  // namespace ink
