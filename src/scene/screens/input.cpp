#include "scene/screens/screen_builders.h"

namespace ink {

void BuildInputScreen(const ScreenContext& ctx) {
  ctx.MakeRoot();
}

}  // namespace ink
