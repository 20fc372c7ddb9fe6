#include "scene/screens/screen_builders.h"

namespace ink {

void BuildDailyTicketPopupScreen(const ScreenContext& ctx) {
  ctx.MakeRoot();
}

}  // namespace ink
