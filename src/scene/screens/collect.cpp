#include "scene/screens/screen_builders.h"

namespace ink {

void BuildCollectScreen(const ScreenContext& ctx) {
  ctx.MakeRoot();
}

}  // namespace ink
