#include "scene/screens/screen_builders.h"

namespace ink {

void BuildSevenDaysLoginAwardPopupScreen(const ScreenContext& ctx) {
  ctx.MakeRoot();
}

}  // namespace ink
