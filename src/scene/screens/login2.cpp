// The account choice: Google or Facebook (the Apple button is built but never offered), and
// back to the first screen.

#include "core/game_manager.h"
#include "scene/screens/screen_builders.h"
#include "ui/menu_widgets.h"
#include "ui/ui_manager.h"

namespace ink {

// Builds the provider buttons from a table, so a new one needs a row in entries and a matching
// place in slots.
void BuildLogin2Screen(const ScreenContext& ctx) {
  using namespace style;
  Node& root = ctx.MakeRoot();
  const float w = ctx.layout.tablet ? 900 : 860;
  Node& heading = Place(root, "Heading", {0.5f, 0.26f}, {0, 0}, {w, 120});
  heading.EditRect().pivot = {0.5f, 0.5f};
  Label(heading, "Sign in", kHeadingSize * 1.3f, kPaper, TextAlign::Center, kFontDisplay);
  heading.text()->bold = true;
  Node& sub = Place(root, "Subtitle", {0.5f, 0.26f}, {0, 110}, {w, 80});
  sub.EditRect().pivot = {0.5f, 0.5f};
  Label(sub, "Choose an account", kBodySize, kMuted, TextAlign::Center);

  struct Entry {
    const char* name;
    const char* label;
    // A pointer to a member function, so one listener body can serve all the buttons.
    void (UIManager::*handler)();
    ButtonStyle style;
  };
  const Entry entries[] = {
      {"Google", "Continue with Google", &UIManager::Login2_Google, ButtonStyle::Primary},
      {"Facebook", "Continue with Facebook", &UIManager::Login2_Facebook, ButtonStyle::Primary},
      {"Apple", "Continue with Apple", &UIManager::Login2_Apple, ButtonStyle::Secondary},
  };
  auto& buttons = root.AddBehaviour<LoginButtonHandler>();
  // Paired with entries by position: both must keep the same order and length, or a button would
  // land in another provider's field.
  Node** slots[] = {&buttons.googleLoginButton, &buttons.facebookLoginButton,
                    &buttons.appleLoginButton};
  float y = 0;
  int k = 0;
  for (const Entry& e : entries) {
    Node& b = Place(root, e.name, {0.5f, 0.48f}, {0, y}, {w - 120, 130});
    b.EditRect().pivot = {0.5f, 0.5f};
    MakeButton(b, e.label, e.style);
    // Copied out so that the listener does not refer to entries, which is gone once this function
    // returns.
    auto handler = e.handler;
    b.button()->AddListener([handler] {
      // The manager is looked up at the tap, not when the screen is built; if there is none, the
      // tap does nothing.
      GameManager* gm = GameManager::Instance;
      if (gm && gm->userInterfaceManager) (gm->userInterfaceManager->*handler)();
    });
    *slots[k++] = &b;
    // Buttons 130 high at steps of 170 leave 40 between them: offsets 0, 170 and 340.
    y += 170;
  }
  Node& back = Place(root, "Back", {0.5f, 0.9f}, {0, 0}, {w - 300, 110});
  back.EditRect().pivot = {0.5f, 0.5f};
  MakeButton(back, "Back", ButtonStyle::Quiet);
  back.button()->AddListener([] {
    GameManager* gm = GameManager::Instance;
    if (gm && gm->userInterfaceManager) gm->userInterfaceManager->Login2_Back();
  });
}

}  // namespace ink
