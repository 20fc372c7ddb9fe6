/*
 * Makes the screen's root and puts no nodes or behaviours under it.
 */
#include "scene/screens/screen_builders.h"

namespace ink {

void BuildLoadingBackgroundScreen(const ScreenContext& ctx) {
  ctx.MakeRoot();
}

}  // namespace ink
