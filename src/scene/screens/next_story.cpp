#include "scene/screens/screen_builders.h"

namespace ink {

void BuildNextStoryScreen(const ScreenContext& ctx) {
  ctx.MakeRoot();
}

}  // namespace ink
