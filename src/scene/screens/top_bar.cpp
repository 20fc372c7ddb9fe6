#include "scene/screens/screen_builders.h"

namespace ink {

void BuildTopBarScreen(const ScreenContext& ctx) {
  ctx.MakeRoot();
}

}  // namespace ink
