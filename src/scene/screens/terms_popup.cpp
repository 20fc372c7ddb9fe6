// The terms popup of the first run: accepting or declining is stored, and declined terms come
// back at the next start.

#include "scene/screens/home_look.h"
#include "ui/ui_manager.h"

namespace ink {

void BuildTermsPopupScreen(const ScreenContext& ctx) {
  Node& root = ctx.MakeRoot();
  auto [accept, decline] = homelook::QuestionCard(
      root, ctx.layout, "Terms of service",
      "Welcome to Inkvale. To read, please accept our terms of service and privacy policy. "
      "You can read both at any time from the settings screen.",
      "Accept", "Decline");
  if (UIManager* ui = ctx.refs.uiManager) {
    accept->button()->AddListener([ui] { ui->ModalTerms(true); });
    decline->button()->AddListener([ui] { ui->ModalTerms(false); });
  }
}

}  // namespace ink
