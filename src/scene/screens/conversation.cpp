#include "scene/screens/screen_builders.h"

namespace ink {

void BuildConversationScreen(const ScreenContext& ctx) {
  ctx.MakeRoot();
}

}  // namespace ink
