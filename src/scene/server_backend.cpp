/*
 * Connects the game to its server for signing in and for finding content URLs. The service made
 * here adapts RemoteSignIn to the game's SignInService; ConnectServerSignIn hands it to the
 * authentication handler, and StartServerSignIn then starts the sign-in, so they belong in that
 * order. The storage lookup takes its session token from a RemoteSignIn too. Neither the service
 * nor the lookup owns that object, so it must outlive both.
 */
#include "scene/server_backend.h"

#include <memory>
#include <nlohmann/json.hpp>
#include <random>

#include "core/game_manager.h"
#include "engine/log.h"
#include "engine/main_thread_queue.h"
#include "engine/worker_executor.h"
#include "platform/remote_http.h"
#include "platform/remote_sign_in.h"
#include "player/authentication.h"
#include "scene/main_scene.h"

namespace ink {

// Makes 32 hex digits, one from the low four bits of a random draw: a draw ending in binary 1010
// gives 'a'. Another call gives another id, so the caller has to store it if the device is to keep
// one.
std::string DeviceId() {
  std::random_device rd;
  static constexpr char kHex[] = "0123456789abcdef";
  std::string id;
  for (int i = 0; i < 32; ++i) id += kHex[rd() & 15];
  return id;
}

namespace {

class ServerSignInService final : public SignInService {
 public:
  ServerSignInService(RemoteSignIn& signIn, MainThreadQueue& queue)
      : signIn_(signIn), queue_(queue), tokens_(queue, 1) {}

  // Returns null while RemoteSignIn has no user id. Otherwise the pointer leads to the cached
  // `user_`, which is rebuilt when the id changes, so a caller that keeps the pointer sees the new
  // user through it. The cache is mutable because this method is const.
  const SignInUser* CurrentUser() const override {
    const std::string id = signIn_.UserId();
    if (id.empty()) return nullptr;
    if (user_.userId != id) user_ = SignInUser{id, "", "", "", "server"};
    return &user_;
  }
  void SignInAnonymously(Done done) override {
    signIn_.SignInAsGuest(Completion("anonymous", std::move(done)));
  }
  void SignInWithCredential(const SignInCredential& credential, Done done) override {
    if (credential.provider == "google.com") {
      signIn_.SignInWithGoogle(credential.token, Completion(credential.provider, std::move(done)));
    } else if (credential.provider == "facebook.com") {
      signIn_.SignInWithFacebook(credential.token,
                                 Completion(credential.provider, std::move(done)));
    } else {
      // The refusal goes through the queue, so `done` does not run inside this call. The
      // description is made now, because the credential is a reference that may be gone by then.
      queue_.Post([done = std::move(done), what = credential.Describe()] {
        done({SignInStatus::Failed, what + ": not a provider the server knows", std::nullopt});
      });
    }
  }
  void SignOut() override { signIn_.SignOut(); }
  // Token() may block on a refresh: it runs on this service's own worker.
  void GetIdToken(bool, TokenDone done) override {
    // The string is shared because the worker's task writes it and the completion reads it, and
    // both outlive this call. The unnamed bool is ignored.
    auto token = std::make_shared<std::string>();
    tokens_.Run([this, token] { *token = signIn_.Token(); },
                [token, done = std::move(done)] { done(*token); });
  }

 private:
  // Wraps the game's callback as the one RemoteSignIn expects. The provider travels along in the
  // closure and is put into the resulting user. On failure just the error is filled in, and the
  // status keeps SignInResult's initial value.
  RemoteSignIn::Done Completion(std::string provider, Done done) {
    return [provider = std::move(provider), done = std::move(done)](RemoteSignInResult r) {
      SignInResult result;
      if (r.ok) {
        result.status = SignInStatus::Succeeded;
        result.user = SignInUser{r.userId, "", "", "", provider};
      } else {
        result.error = r.error;
      }
      done(result);
    };
  }

  RemoteSignIn& signIn_;
  MainThreadQueue& queue_;
  WorkerExecutor tokens_;
  mutable SignInUser user_;
};

}  // namespace

std::unique_ptr<SignInService> MakeServerSignInService(RemoteSignIn& signIn,
                                                       MainThreadQueue& queue) {
  return std::make_unique<ServerSignInService>(signIn, queue);
}

// The handler keeps a plain pointer, so the service must live as long as the handler may use it.
// With no GameManager or handler nothing is connected.
void ConnectServerSignIn(SignInService& service, MainSceneRefs& refs) {
  if (refs.gameManager && refs.gameManager->authenticationHandler)
    refs.gameManager->authenticationHandler->auth = &service;
}

void StartServerSignIn(MainSceneRefs& refs) {
  if (refs.gameManager && refs.gameManager->authenticationHandler)
    refs.gameManager->authenticationHandler->Authenticate();
}

// The returned function keeps its own copy of the URL but a bare pointer to `signIn`, which may be
// null: requests then carry an empty token. It waits for the HTTP answer and possibly for a token
// refresh, so call it where blocking is acceptable.
std::function<StorageUrlResult(const std::string& path)> ServerStorageUrls(std::string backendUrl,
                                                                           RemoteSignIn* signIn) {
  return [backendUrl, signIn](const std::string& path) {
    StorageUrlResult result;
    // Content URLs are for signed-in players: the session token goes along, refreshed once
    // when the server refuses it.
    const std::string url = backendUrl + "/v1/storage/url?path=" + UrlEncoded(path);
    std::string token = signIn ? signIn->Token() : std::string();
    HttpAnswer a = SendHttp({"GET", url, "", token, "", 15, ""});
    // The retry happens at most once and only if a token was sent. A second 401 ends as
    // Unavailable below.
    if (a.status == 401 && signIn && !token.empty()) {
      signIn->TokenRefused(token);
      token = signIn->Token();
      a = SendHttp({"GET", url, "", token, "", 15, ""});
    }
    if (a.status == 200) {
      // With exceptions off, a malformed body gives a value that is no object. A missing "url"
      // reads as null and fails the string test. Either way a 200 falls through to Unavailable.
      auto v = nlohmann::json::parse(a.body, nullptr, false);
      if (v.is_object() && v["url"].is_string()) {
        result.ok = true;
        result.url = v["url"];
        return result;
      }
    }
    if (a.status == 404) {
      result.code = StorageErrorCode::ObjectNotFound;
      result.error = "Object does not exist at location: " + path;
    } else if (a.status == 400) {
      result.code = StorageErrorCode::InvalidPath;
      result.error = "Invalid storage path \"" + path + "\"";
    } else {
      result.code = StorageErrorCode::Unavailable;
      // A status of 0 means there was no HTTP answer, so the transport's own error text is used; a
      // 503 would read "HTTP 503".
      result.error = "Storage unavailable for " + path + ": " +
                     (a.status ? "HTTP " + std::to_string(a.status) : a.error);
    }
    return result;
  };
}

}  // namespace ink
