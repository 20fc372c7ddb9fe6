#pragma once
// Sign-in state and the completion of an authentication: who is signed in (the player key under
// which the record lives in the cloud) and what every completed sign-in sets going (the record
// download, the logged-in event, the home screen). The sign-in providers themselves hand their
// results to OnAuthenticateCompleted and FirstTimeLogin.
//
// Main thread only: providers hand their completions to the main thread before calling in.

#include <functional>
#include <string>
#include <string_view>

#include "core/services.h"
#include "engine/behaviour.h"

namespace ink {

class GameManager;

class Authentication : public Behaviour {
 public:
  explicit Authentication(const Services& services);
  ~Authentication() override;

  static Authentication* Instance;

  GameManager* gameManager = nullptr;
  bool isLoggedIn = false;
  bool hasAccount = false;
  std::string playerkey = "9";

  // Restores the previous session or signs in as a guest, through the sign-in service the
  // scene gives (signIn); without one it only logs.
  void Authenticate();
  std::function<void()> signIn;

  void OnAuthenticateCompleted(std::string_view uid);
  void FirstTimeLogin(std::string_view uid);
  void SignOut();

 protected:
  void Awake() override;

 private:
  GameManager* Gm();
  Services services_;
};

}  // namespace ink
