#pragma once
// Joins the home shell once every screen is built: the start-up loading screen and menu
// compilation, the second book's tile to its overview, the tutorial's first-open step to the
// popup queue, and the settings screen's links from the build settings.

#include "core/services.h"

namespace ink {

struct MainSceneRefs;
struct BuildSettings;

void AddHomeShell(MainSceneRefs& refs, const Services& services);
// The privacy-policy and terms links of the build.
void ApplyHomeLinks(MainSceneRefs& refs, const BuildSettings& build);

}  // namespace ink
