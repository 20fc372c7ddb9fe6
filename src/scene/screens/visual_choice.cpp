#include "scene/screens/screen_builders.h"

namespace ink {

void BuildVisualChoiceScreen(const ScreenContext& ctx) {
  ctx.MakeRoot();
}

}  // namespace ink
