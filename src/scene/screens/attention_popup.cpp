// The mature-content notice of the first run; the answer is the same switch as in settings.

#include "scene/screens/home_look.h"
#include "ui/ui_manager.h"

namespace ink {

void BuildAttentionPopupScreen(const ScreenContext& ctx) {
  Node& root = ctx.MakeRoot();
  auto [accept, decline] = homelook::QuestionCard(
      root, ctx.layout, "Attention",
      "Some stories contain mature themes: romance, peril and dark secrets. Show mature "
      "content? You can change this in the settings.",
      "Show", "Not now");
  if (UIManager* ui = ctx.refs.uiManager) {
    accept->button()->AddListener([ui] { ui->ModalAttention(true); });
    decline->button()->AddListener([ui] { ui->ModalAttention(false); });
  }
}

}  // namespace ink
