#include "scene/screens/screen_builders.h"

namespace ink {

void BuildRewardsScreen(const ScreenContext& ctx) {
  ctx.MakeRoot();
}

}  // namespace ink
