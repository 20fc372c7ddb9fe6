#include "scene/screens/screen_builders.h"

namespace ink {

void BuildAFKScreen(const ScreenContext& ctx) {
  ctx.MakeRoot();
}

}  // namespace ink
