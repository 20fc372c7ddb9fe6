#include "scene/screens/screen_builders.h"

namespace ink {

void BuildProfileScreen(const ScreenContext& ctx) {
  ctx.MakeRoot();
}

}  // namespace ink
