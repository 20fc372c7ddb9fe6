#include "scene/screens/screen_builders.h"

namespace ink {

void BuildHomeScreen(const ScreenContext& ctx) {
  ctx.MakeRoot();
}

}  // namespace ink
