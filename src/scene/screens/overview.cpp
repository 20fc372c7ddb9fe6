#include "scene/screens/screen_builders.h"

namespace ink {

void BuildOverviewScreen(const ScreenContext& ctx) {
  ctx.MakeRoot();
}

}  // namespace ink
