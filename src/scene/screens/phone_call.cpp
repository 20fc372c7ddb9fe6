#include "scene/screens/screen_builders.h"

namespace ink {

void BuildPhoneCallScreen(const ScreenContext& ctx) {
  ctx.MakeRoot();
}

}  // namespace ink
