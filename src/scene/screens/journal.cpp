#include "scene/screens/screen_builders.h"

namespace ink {

void BuildJournalScreen(const ScreenContext& ctx) {
  ctx.MakeRoot();
}

}  // namespace ink
