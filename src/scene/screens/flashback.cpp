#include "scene/screens/screen_builders.h"

namespace ink {

void BuildFlashbackScreen(const ScreenContext& ctx) {
  ctx.MakeRoot();
}

}  // namespace ink
