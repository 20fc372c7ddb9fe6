#include "scene/screens/screen_builders.h"

namespace ink {

void BuildBottomBarScreen(const ScreenContext& ctx) {
  ctx.MakeRoot();
}

}  // namespace ink
