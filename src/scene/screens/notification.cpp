#include "scene/screens/screen_builders.h"

namespace ink {

void BuildNotificationScreen(const ScreenContext& ctx) {
  ctx.MakeRoot();
}

}  // namespace ink
