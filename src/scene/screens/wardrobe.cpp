#include "scene/screens/screen_builders.h"

namespace ink {

void BuildWardrobeScreen(const ScreenContext& ctx) {
  ctx.MakeRoot();
}

}  // namespace ink
