#include "scene/screens/screen_builders.h"

namespace ink {

void BuildTermsPopupScreen(const ScreenContext& ctx) {
  ctx.MakeRoot();
}

}  // namespace ink
