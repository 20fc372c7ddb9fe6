#include "scene/screens/screen_builders.h"

namespace ink {

void BuildLogin2Screen(const ScreenContext& ctx) {
  ctx.MakeRoot();
}

}  // namespace ink
