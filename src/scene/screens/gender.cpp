#include "scene/screens/screen_builders.h"

namespace ink {

void BuildGenderScreen(const ScreenContext& ctx) {
  ctx.MakeRoot();
}

}  // namespace ink
