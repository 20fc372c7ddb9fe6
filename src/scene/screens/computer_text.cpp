#include "scene/screens/screen_builders.h"

namespace ink {

void BuildComputerTextScreen(const ScreenContext& ctx) {
  ctx.MakeRoot();
}

}  // namespace ink
