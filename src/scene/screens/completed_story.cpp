#include "scene/screens/screen_builders.h"

namespace ink {

void BuildCompletedStoryScreen(const ScreenContext& ctx) {
  ctx.MakeRoot();
}

}  // namespace ink
