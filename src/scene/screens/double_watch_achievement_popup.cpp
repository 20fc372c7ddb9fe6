#include "scene/screens/screen_builders.h"

namespace ink {

void BuildDoubleWatchAchievementPopupScreen(const ScreenContext& ctx) {
  ctx.MakeRoot();
}

}  // namespace ink
