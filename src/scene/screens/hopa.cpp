#include "scene/screens/screen_builders.h"

namespace ink {

void BuildHopaScreen(const ScreenContext& ctx) {
  ctx.MakeRoot();
}

}  // namespace ink
