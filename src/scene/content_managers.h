#pragma once
// The content managers of the main scene: the bundle downloads, the first-run popup queue and the
// seven-day login calendar, added under the managers node once the screens exist (the download
// shows its progress on the episode loading bar of the device's layout).

#include "core/services.h"

namespace ink {

struct MainSceneRefs;

void AddContentManagers(MainSceneRefs& refs, const Services& services, bool tablet);

}  // namespace ink
