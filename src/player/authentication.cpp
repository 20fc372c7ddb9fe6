#include "player/authentication.h"

#include <string>

#include "core/game_manager.h"
#include "engine/log.h"
#include "player/player_log_event.h"
#include "player/player_manager.h"
#include "ui/ui_manager.h"

namespace ink {

Authentication* Authentication::Instance = nullptr;

Authentication::Authentication(const Services& services) : services_(services) {
  Instance = this;
  gameManager = GameManager::Instance;
}

Authentication::~Authentication() {
  if (Instance == this) Instance = nullptr;
}

void Authentication::Awake() {
  if (!gameManager) gameManager = GameManager::Instance;
}

GameManager* Authentication::Gm() {
  if (!gameManager) gameManager = GameManager::Instance;
  return gameManager;
}

void Authentication::Authenticate() {
  Log("Starting Authentication!");
  if (signIn)
    signIn();
  else
    LogError("Authentication: no sign-in service");
}

void Authentication::OnAuthenticateCompleted(std::string_view uid) {
  playerkey = std::string(uid);
  Log("Authenticate is completed!");
  GameManager* gm = Gm();
  isLoggedIn = true;
  if (gm && gm->playerManager) gm->playerManager->SyncDataDownload();
  if (gm) gm->UserIsLoggedIn(uid);
  if (gm && gm->playerLogEvent)
    gm->playerLogEvent->SetValueWithCurrentTimestamp("Player with key '" + playerkey +
                                                     "' has just logged in!");
  if (gm && gm->userInterfaceManager) {
    gm->userInterfaceManager->ShowScreen(Screens::Home, 0);
    gm->userInterfaceManager->ShowScreen(Screens::BottomBar, 0);
    gm->userInterfaceManager->ShowScreen(Screens::TopBar, 0);
  }
  hasAccount = true;
}

void Authentication::FirstTimeLogin(std::string_view uid) {
  playerkey = std::string(uid);
  Log("Authenticate is completed!\nFirst Time Login!");
  isLoggedIn = true;
  GameManager* gm = Gm();
  if (gm && gm->playerManager) {
    gm->playerManager->isFirstTimeLogin = true;
    gm->playerManager->SetPlayerKey(uid);
  }
  if (gm) gm->UserIsLoggedIn(uid);
  if (gm && gm->playerLogEvent)
    gm->playerLogEvent->SetValueWithCurrentTimestamp("User has registered with key '" + playerkey +
                                                     "'");
  OnAuthenticateCompleted(uid);
}

void Authentication::SignOut() {
  isLoggedIn = false;
}

}  // namespace ink
