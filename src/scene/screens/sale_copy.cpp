#include "scene/screens/screen_builders.h"

namespace ink {

void BuildSaleCopyScreen(const ScreenContext& ctx) {
  ctx.MakeRoot();
}

}  // namespace ink
