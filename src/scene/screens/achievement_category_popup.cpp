#include "scene/screens/screen_builders.h"

namespace ink {

void BuildAchievementCategoryPopupScreen(const ScreenContext& ctx) {
  ctx.MakeRoot();
}

}  // namespace ink
