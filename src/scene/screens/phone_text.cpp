#include "scene/screens/screen_builders.h"

namespace ink {

void BuildPhoneTextScreen(const ScreenContext& ctx) {
  ctx.MakeRoot();
}

}  // namespace ink
