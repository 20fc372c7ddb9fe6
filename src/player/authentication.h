#pragma once
// Sign-in: restores the previous session or signs in as a guest at start-up, signs in with Google
// or Facebook from the sign-in screens, and hands the user id to the rest of the game as the
// player key (the record's name in the cloud). Every completed sign-in starts the record
// download, logs the logged-in event and opens the home screen.
//
// Main thread only: the sign-in service and the providers complete on the main thread.
// Failure policy: cancelled or failed sign-ins are logged and change nothing; a failed guest
// sign-in leaves the loading screen up. Social tokens are kept in memory only, never logged.

#include <functional>
#include <string>
#include <string_view>

#include "core/services.h"
#include "engine/behaviour.h"
#include "platform/sign_in.h"

namespace ink {

class GameManager;
class SocialService;
struct Text;

enum class SignUpPlatform : int { GOOGLE = 0, APPLE = 1, FACEBOOK = 2, GUEST = 3 };

class Authentication : public Behaviour {
 public:
  explicit Authentication(const Services& services);
  ~Authentication() override;

  static Authentication* Instance;

  // The authentication service and the two providers; the scene sets them before the first
  // activation. Null ones make the sign-ins that need them log and stop.
  SignInService* auth = nullptr;
  IdentityProvider* googleSignIn = nullptr;
  IdentityProvider* facebookLogin = nullptr;

  GameManager* gameManager = nullptr;
  bool isLoggedIn = false;
  bool hasAccount = false;
  std::string playerkey = "9";
  // The display name shown after a social sign-in.
  std::string playername;
  Text* playernameLabel = nullptr;
  // The last social access token; memory only.
  std::string atk;
  // The Google web client id (a setting).
  std::string webClientId;
  // Called when the top bar should show its logo (the home shell binds it).
  std::function<void()> setLogoObjectActive;

  // Logs "Starting Authentication!" and SignIn(), once per run.
  void Authenticate();
  void SignIn();
  // GOOGLE, FACEBOOK: their logins; APPLE: nothing; anything else: a guest sign-in.
  void StartSignUp(SignUpPlatform sup);
  void StartSignUp(int sup) { StartSignUp(static_cast<SignUpPlatform>(sup)); }
  void GuestLogin();
  void GoogleLogin();
  void FacebookLogin();
  void AppleLogin() {}
  void FBAuthCallback(const ProviderResult& result);
  void IsThatYou();
  void AcceptSignIn();
  // A refreshed Facebook access token signs in again with it.
  void HandleResult(const ProviderResult& accessTokenRefreshResult);
  // The current user's id token (no forced refresh), to `done`; a token of 2 characters or
  // fewer is logged as invalid (by its length: tokens never go to the log).
  void DebugToken(std::function<void(const std::string&)> done);

  void OnAuthenticateCompleted(std::string_view uid);
  void FirstTimeLogin(std::string_view uid);
  void SignOut();

 protected:
  void Awake() override;

 private:
  GameManager* Gm();
  Routine SignInWithFacebookToken(std::string token);
  Services services_;
  bool started_ = false;
  bool startedUp_ = false;
};

}  // namespace ink
