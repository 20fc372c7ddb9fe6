#include "scene/screens/screen_builders.h"

namespace ink {

void BuildBackgroundScreen(const ScreenContext& ctx) {
  ctx.MakeRoot();
}

}  // namespace ink
