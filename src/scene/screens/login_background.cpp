#include "scene/screens/screen_builders.h"

namespace ink {

void BuildLoginBackgroundScreen(const ScreenContext& ctx) {
  ctx.MakeRoot();
}

}  // namespace ink
