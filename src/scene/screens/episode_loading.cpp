#include "scene/screens/screen_builders.h"

namespace ink {

void BuildEpisodeLoadingScreen(const ScreenContext& ctx) {
  ctx.MakeRoot();
}

}  // namespace ink
