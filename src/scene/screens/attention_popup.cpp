#include "scene/screens/screen_builders.h"

namespace ink {

void BuildAttentionPopupScreen(const ScreenContext& ctx) {
  ctx.MakeRoot();
}

}  // namespace ink
