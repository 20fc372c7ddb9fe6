#include "scene/screens/screen_builders.h"

namespace ink {

void BuildExchangeScreen(const ScreenContext& ctx) {
  ctx.MakeRoot();
}

}  // namespace ink
