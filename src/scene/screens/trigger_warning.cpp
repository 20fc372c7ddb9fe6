// The trigger warning before the first book. Understood, it is not asked again; either answer
// opens the book's current episode.

#include "scene/screens/home_look.h"
#include "ui/ui_manager.h"

namespace ink {

void BuildTriggerWarningScreen(const ScreenContext& ctx) {
  Node& root = ctx.MakeRoot();
  auto [accept, decline] = homelook::QuestionCard(
      root, ctx.layout, "Before you read",
      "This story touches on grief, drowning and danger. Some scenes may be upsetting "
      "for some readers.",
      "I understand", "Remind me next time");
  if (UIManager* ui = ctx.refs.uiManager) {
    accept->button()->AddListener([ui] { ui->ModalTriggerWarning(true); });
    decline->button()->AddListener([ui] { ui->ModalTriggerWarning(false); });
  }
}

}  // namespace ink
