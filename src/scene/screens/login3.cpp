// After an account sign-in: "Is that you?" with the account's name; confirm goes home.

#include "core/game_manager.h"
#include "player/authentication.h"
#include "scene/screens/scene_screen_kit.h"
#include "ui/ui_manager.h"

namespace ink {

void BuildLogin3Screen(const ScreenContext& ctx) {
  using namespace style;
  Node& root = ctx.MakeRoot();
  // Buttons and labels are sized from this width: Confirm is 780 or 740 wide, Back 600 or 560.
  const float w = ctx.layout.tablet ? 900 : 860;
  Node& heading = Place(root, "Heading", {0.5f, 0.22f}, {0, 0}, {w, 120});
  heading.EditRect().pivot = {0.5f, 0.5f};
  Label(heading, "Is that you?", kHeadingSize * 1.3f, kPaper, TextAlign::Center, kFontDisplay);
  heading.text()->bold = true;
  kit::Avatar(root, "Photo", {0.5f, 0.42f}, 320, kGold);
  Node& name = Place(root, "PlayerName", {0.5f, 0.42f}, {0, 230}, {w, 90});
  name.EditRect().pivot = {0.5f, 0.5f};
  // Starts empty because the name is known only after sign-in. The authentication handler gets a
  // pointer to this text, but only if the game manager and the handler exist when the screen is
  // built; nothing here links it later.
  Label(name, "", kHeadingSize, kGold, TextAlign::Center);
  if (ctx.refs.gameManager && ctx.refs.gameManager->authenticationHandler)
    ctx.refs.gameManager->authenticationHandler->playernameLabel = name.text();

  Node& confirm = Place(root, "Confirm", {0.5f, 0.74f}, {0, 0}, {w - 120, 130});
  confirm.EditRect().pivot = {0.5f, 0.5f};
  MakeButton(confirm, "That's me");
  confirm.button()->AddListener([] {
    GameManager* gm = GameManager::Instance;
    if (gm && gm->userInterfaceManager) gm->userInterfaceManager->Login3_Confirm();
  });
  // Shares Confirm's anchor. The centres are 170 apart and the half heights are 65 and 55, so the
  // gap is 50.
  Node& back = Place(root, "Back", {0.5f, 0.74f}, {0, 170}, {w - 300, 110});
  back.EditRect().pivot = {0.5f, 0.5f};
  MakeButton(back, "Back", ButtonStyle::Quiet);
  back.button()->AddListener([] {
    GameManager* gm = GameManager::Instance;
    if (gm && gm->userInterfaceManager) gm->userInterfaceManager->Login3_Back();
  });
}

}  // namespace ink
