#include "scene/screens/screen_builders.h"

namespace ink {

void BuildCharacterScreen(const ScreenContext& ctx) {
  ctx.MakeRoot();
}

}  // namespace ink
