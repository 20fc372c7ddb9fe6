/*
 * Takes the player from start-up or a sign-in button to the point where the game holds a player
 * key. Awake may start the single start-up sign-in, which resumes the service's current user or
 * asks for a guest account; the Google and Facebook paths end in IsThatYou. All of them meet in
 * OnAuthenticateCompleted, which stores the key, starts the record download and opens the home
 * screens. A guest passes through FirstTimeLogin first, so that a record is registered under the
 * key before that download begins. The service callbacks capture this, so the component must
 * outlive a sign-in that is still under way.
 */
#include "player/authentication.h"

#include <string>

#include "content/menu_downloader.h"
#include "core/game_manager.h"
#include "engine/log.h"
#include "engine/scene.h"
#include "engine/widgets.h"
#include "platform/social.h"
#include "player/player_log_event.h"
#include "player/player_manager.h"
#include "rewards/achievements_manager.h"
#include "rewards/game_data_keys.h"
#include "ui/screen_handler.h"
#include "ui/ui_manager.h"

namespace ink {

Authentication* Authentication::Instance = nullptr;

// The game manager may not exist yet at this point, so gameManager can stay null here; Awake and
// Gm() look it up again.
Authentication::Authentication(const Services& services) : services_(services) {
  Instance = this;
  gameManager = GameManager::Instance;
}

// The static pointer is cleared only if it still points here, so destroying an older instance
// leaves a newer one registered.
Authentication::~Authentication() {
  if (Instance == this) Instance = nullptr;
}

void Authentication::Awake() {
  if (!gameManager) gameManager = GameManager::Instance;
  if (SocialService* social = services_.social) {
    if (social->IsInitialized()) {
      social->ActivateApp();
    } else {
      // Captures the service pointer and not this, so the completion does not depend on this
      // component still being there.
      social->Init([social](bool ok) {
        if (ok)
          social->ActivateApp();
        else
          Log("Failed to Initialize the Facebook SDK");
      });
    }
  }
  // The start-up sign-in runs with the home start-up; a run without it (an episode on its own)
  // or without a sign-in service (a test rig) signs in by hand.
  const MenuDownloader* md = gameManager ? gameManager->menuDownloader : nullptr;
  // With a menu downloader, its startUpOnActivation flag decides; without one the sign-in runs
  // here. Testing auth first keeps a run without a service from using up the one start-up sign-in.
  if (auth && (!md || md->startUpOnActivation)) Authenticate();
}

// Keeps the pointer once found, but can still return null, so callers test the result.
GameManager* Authentication::Gm() {
  if (!gameManager) gameManager = GameManager::Instance;
  return gameManager;
}

void Authentication::Authenticate() {
  // One start-up sign-in per run, whoever asks for it: a second one would download the record
  // again, log in twice and run a second retry chain.
  if (startedUp_) {
    Log("Authentication: the start-up sign-in has run already");
    return;
  }
  // Raised before SignIn, so a further request, for instance from PlayerManager::LoadGame, returns
  // above even while the first is unanswered. It stays up after a failure; SignIn and GuestLogin
  // can still be called directly.
  startedUp_ = true;
  Log("Starting Authentication!");
  SignIn();
}

void Authentication::SignIn() {
  LogWarning("SIGN_IN() HAS BEEN CALLED!");
  if (!auth) {
    LogError("Authentication: no sign-in service");
    return;
  }
  // A user the service still holds needs no request: the whole completion runs inside this call.
  if (const SignInUser* user = auth->CurrentUser()) {
    LogWarning("USER IS NOT NULL");
    isLoggedIn = true;
    OnAuthenticateCompleted(user->userId);
    return;
  }
  hasAccount = false;
  Log("LOGING IN AS GUEST");
  GuestLogin();
  // Relies on the guest sign-in completing after GuestLogin has returned, because its completion
  // sets this flag to true through FirstTimeLogin.
  isLoggedIn = false;
}

void Authentication::StartSignUp(SignUpPlatform sup) {
  switch (sup) {
    case SignUpPlatform::GOOGLE:
      GoogleLogin();
      break;
    case SignUpPlatform::APPLE:
      AppleLogin();
      break;
    case SignUpPlatform::FACEBOOK:
      FacebookLogin();
      break;
    default:
      GuestLogin();
      break;
  }
}

void Authentication::GuestLogin() {
  GameManager* gm = Gm();
  if (gm && gm->userInterfaceManager) gm->userInterfaceManager->ShowScreen(Screens::Loading, 0);
  if (!auth) {
    LogError("SignInAnonymouslyAsync encountered an error: no sign-in service");
    return;
  }
  // A guest sign-in already under way finishes for both callers: a second account would orphan
  // the first one's record.
  if (started_) return;
  started_ = true;
  auth->SignInAnonymously([this](const SignInResult& r) {
    // Lowered before the outcome is looked at, so a cancelled or failed attempt can be repeated.
    started_ = false;
    if (r.status == SignInStatus::Cancelled) {
      LogError("SignInAnonymouslyAsync was canceled.");
      return;
    }
    // Success without a user counts as an error too, since the id is needed below.
    if (r.status != SignInStatus::Succeeded || !r.user) {
      LogError("SignInAnonymouslyAsync encountered an error: " + r.error);
      return;
    }
    Log("User signed in successfully: " + r.user->displayName + " (" + r.user->userId + ")");
    FirstTimeLogin(r.user->userId);
  });
}

void Authentication::GoogleLogin() {
  if (!googleSignIn || !auth) {
    LogError("Google sign-in: not available in this build");
    return;
  }
  // Two steps: the provider yields an id token, then the sign-in service exchanges it for a user.
  // The second result's user is not read here, because IsThatYou asks the service for its current
  // user.
  googleSignIn->Login({}, [this](const ProviderResult& r) {
    if (r.status != SignInStatus::Succeeded) {
      LogError("Google sign-in " +
               std::string(r.status == SignInStatus::Cancelled ? "was canceled." : "failed: ") +
               r.error);
      return;
    }
    auth->SignInWithCredential(
        SignInCredential::FromGoogleIdToken(r.token), [this](const SignInResult& s) {
          if (s.status == SignInStatus::Cancelled) {
            LogError("SignInWithCredentialAsync was canceled.");
            return;
          }
          if (s.status != SignInStatus::Succeeded) {
            LogError("SignInWithCredentialAsync encountered an error: " + s.error);
            return;
          }
          IsThatYou();
        });
  });
}

void Authentication::FacebookLogin() {
  if (!facebookLogin) {
    LogError("Facebook sign-in: not available in this build");
    return;
  }
  facebookLogin->Login({"public_profile", "email"},
                       [this](const ProviderResult& r) { FBAuthCallback(r); });
}

// An empty token is handled like a cancelled login, as no credential could be made from it. The
// error line appears only if the provider gave a text.
void Authentication::FBAuthCallback(const ProviderResult& result) {
  if (result.status != SignInStatus::Succeeded || result.token.empty()) {
    Log("User cancelled login");
    if (!result.error.empty()) LogError("Facebook sign-in failed: " + result.error);
    return;
  }
  Log(result.userId);
  for (const std::string& perm : result.grantedPermissions) Log(perm);
  atk = result.token;
  // A routine needs an active component; while inactive, the token is kept in atk but no sign-in
  // follows.
  if (isActiveAndEnabled()) StartRoutine(SignInWithFacebookToken(result.token));
}

// The token is taken by value: the routine can run on after the caller's ProviderResult is gone,
// so it has to own the text.
Routine Authentication::SignInWithFacebookToken(std::string token) {
  const SignInCredential credential = SignInCredential::FromFacebookAccessToken(std::move(token));
  co_await NextFrame();
  Log("Credential.ToString() " + credential.Describe());
  Log(std::string("Credential.IsValid ") + (credential.IsValid() ? "True" : "False"));
  Log("Credential.provider " + credential.provider);
  if (!auth) {
    LogError("SignInWithCredentialAsync encountered an error: no sign-in service");
    co_return;
  }
  auth->SignInWithCredential(credential, [this](const SignInResult& r) {
    // The log lines below all derive from these two flags. A cancelled result, for example, logs
    // Status Canceled, IsCanceled True and IsFaulted False; a status that is neither reads
    // RanToCompletion.
    const bool cancelled = r.status == SignInStatus::Cancelled;
    const bool faulted = r.status == SignInStatus::Failed;
    Log("Task.ToString() SignInWithCredential");
    Log(std::string("Task.Status ") + (cancelled ? "Canceled"
                                       : faulted ? "Faulted"
                                                 : "RanToCompletion"));
    Log("Task.CreationOptions None");
    Log("Task.Id 0");
    Log(std::string("Task.IsCanceled ") + (cancelled ? "True" : "False"));
    Log(std::string("Task.IsFaulted ") + (faulted ? "True" : "False"));
    Log("Task.IsCompleted True");
    if (cancelled) {
      LogError("SignInWithCredentialAsync was canceled.");
      return;
    }
    if (faulted || !r.user) {
      LogError("SignInWithCredentialAsync encountered an error: " + r.error);
      return;
    }
    Log("User signed in successfully: " + r.user->displayName + " (" + r.user->userId + ")");
    IsThatYou();
  });
}

// Common end of the Google and Facebook paths. The user is read from the service again, so both
// can call this without passing a result.
void Authentication::IsThatYou() {
  if (AchievementsManager::Instance) {
    AchievementsManager::Instance->CheckBooleanAchievementConditions(GameDataKeys::SocialLogin,
                                                                     "Social Login");
  }
  const SignInUser* user = auth ? auth->CurrentUser() : nullptr;
  if (!user) return;
  playername = user->displayName;
  if (playernameLabel) playernameLabel->text = playername;
  OnAuthenticateCompleted(user->userId);
  // From the account screen, the "is that you?" screen follows.
  GameManager* gm = Gm();
  UIManager* ui = gm ? gm->userInterfaceManager : nullptr;
  // Tested after the completion has asked for the home screens, so the swap to Login3 happens only
  // if the account screen is still active by then.
  if (ui && ui->loginSecondHandler && ui->loginSecondHandler->node().activeInHierarchy()) {
    ui->HideScreen(Screens::Login2, 0);
    ui->ShowScreen(Screens::Login3, 0);
  }
}

// Runs the full completion again for the current user. That asks for another record download, but
// one already under way for the same record answers for both.
void Authentication::AcceptSignIn() {
  const SignInUser* user = auth ? auth->CurrentUser() : nullptr;
  if (user) OnAuthenticateCompleted(user->userId);
}

// atk is replaced only by a usable token, so a failed refresh leaves the previous one in place.
void Authentication::HandleResult(const ProviderResult& accessTokenRefreshResult) {
  if (accessTokenRefreshResult.status != SignInStatus::Succeeded ||
      accessTokenRefreshResult.token.empty()) {
    LogError("Facebook token refresh failed: " + accessTokenRefreshResult.error);
    return;
  }
  atk = accessTokenRefreshResult.token;
  if (isActiveAndEnabled()) StartRoutine(SignInWithFacebookToken(accessTokenRefreshResult.token));
}

void Authentication::DebugToken(std::function<void(const std::string&)> done) {
  if (!auth) {
    if (done) done({});
    return;
  }
  // Holds only the callback, not this. A token reported as invalid is still handed to done.
  auth->GetIdToken(false, [done = std::move(done)](const std::string& token) {
    if (token.size() <= 2)
      LogError("Token is invalid: " + std::to_string(token.size()) + " characters");
    if (done) done(token);
  });
}

void Authentication::OnAuthenticateCompleted(std::string_view uid) {
  // Must come before the download: PlayerManager builds the record's path from this key, read
  // through SignedInKey().
  playerkey = std::string(uid);
  Log("Authenticate is completed!");
  GameManager* gm = Gm();
  // Raised before the calls below, because PlayerManager neither adopts the key nor sends changes
  // while this is false.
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
  if (setLogoObjectActive) setLogoObjectActive();
  hasAccount = true;
}

void Authentication::FirstTimeLogin(std::string_view uid) {
  playerkey = std::string(uid);
  Log("Authenticate is completed!\nFirst Time Login!");
  isLoggedIn = true;
  GameManager* gm = Gm();
  if (gm && gm->playerManager) {
    // SetPlayerKey refuses a key unless this flag is up. playerkey and isLoggedIn are set above
    // for the same call, which registers the new record under the signed-in key.
    gm->playerManager->isFirstTimeLogin = true;
    gm->playerManager->SetPlayerKey(uid);
  }
  if (gm) gm->UserIsLoggedIn(uid);
  if (gm && gm->playerLogEvent)
    gm->playerLogEvent->SetValueWithCurrentTimestamp("User has registered with key '" + playerkey +
                                                     "'");
  // Ends in the common completion, so for a new guest UserIsLoggedIn runs twice and the log gets a
  // registered event followed by a logged-in one.
  OnAuthenticateCompleted(uid);
}

// playerkey and hasAccount keep their values. Lowering isLoggedIn is what stops PlayerManager from
// sending; changes still waiting stay in its list.
void Authentication::SignOut() {
  if (auth) auth->SignOut();
  isLoggedIn = false;
}

}  // namespace ink
