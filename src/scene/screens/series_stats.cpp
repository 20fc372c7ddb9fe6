#include "scene/screens/screen_builders.h"

namespace ink {

void BuildSeriesStatsScreen(const ScreenContext& ctx) {
  ctx.MakeRoot();
}

}  // namespace ink
