#include "scene/screens/screen_builders.h"

namespace ink {

void BuildSettingsScreen(const ScreenContext& ctx) {
  ctx.MakeRoot();
}

}  // namespace ink
