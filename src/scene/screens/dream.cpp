#include "scene/screens/screen_builders.h"

namespace ink {

void BuildDreamScreen(const ScreenContext& ctx) {
  ctx.MakeRoot();
}

}  // namespace ink
