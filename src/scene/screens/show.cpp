#include "scene/screens/screen_builders.h"

namespace ink {

void BuildShowScreen(const ScreenContext& ctx) {
  ctx.MakeRoot();
}

}  // namespace ink
