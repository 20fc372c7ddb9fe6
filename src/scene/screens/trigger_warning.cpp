#include "scene/screens/screen_builders.h"

namespace ink {

void BuildTriggerWarningScreen(const ScreenContext& ctx) {
  ctx.MakeRoot();
}

}  // namespace ink
