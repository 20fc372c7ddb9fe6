#include "scene/screens/screen_builders.h"

namespace ink {

void BuildChapterStatsScreen(const ScreenContext& ctx) {
  ctx.MakeRoot();
}

}  // namespace ink
