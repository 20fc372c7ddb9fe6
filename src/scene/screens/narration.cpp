#include "scene/screens/screen_builders.h"

namespace ink {

void BuildNarrationScreen(const ScreenContext& ctx) {
  ctx.MakeRoot();
}

}  // namespace ink
