#include "scene/screens/screen_builders.h"

namespace ink {

void BuildInfoScreen(const ScreenContext& ctx) {
  ctx.MakeRoot();
}

}  // namespace ink
