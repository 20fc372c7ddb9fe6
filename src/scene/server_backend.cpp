#include "scene/server_backend.h"

#include <memory>
#include <nlohmann/json.hpp>
#include <random>

#include "core/game_manager.h"
#include "engine/log.h"
#include "platform/remote_http.h"
#include "platform/remote_sign_in.h"
#include "player/authentication.h"
#include "scene/main_scene.h"

namespace ink {

std::string DeviceId() {
  std::random_device rd;
  static constexpr char kHex[] = "0123456789abcdef";
  std::string id;
  for (int i = 0; i < 32; ++i) id += kHex[rd() & 15];
  return id;
}

void ConnectServerSignIn(RemoteSignIn& signIn, MainSceneRefs& refs) {
  if (!refs.gameManager || !refs.gameManager->authenticationHandler) return;
  Authentication* auth = refs.gameManager->authenticationHandler;
  // One sign-in at a time: a second Authenticate while one runs has nothing to add.
  auto running = std::make_shared<bool>(false);
  auth->signIn = [&signIn, auth, running] {
    if (*running) return;
    *running = true;
    signIn.Start([auth, running](RemoteSignInResult r) {
      *running = false;
      if (Authentication::Instance != auth) return;  // the scene went meanwhile
      if (!r.ok) {
        LogError("SignInAnonymouslyAsync encountered an error: " + r.error);
        return;
      }
      if (r.firstLogin)
        auth->FirstTimeLogin(r.userId);
      else
        auth->OnAuthenticateCompleted(r.userId);
    });
  };
}

void StartServerSignIn(MainSceneRefs& refs) {
  if (refs.gameManager && refs.gameManager->authenticationHandler)
    refs.gameManager->authenticationHandler->Authenticate();
}

std::function<StorageUrlResult(const std::string& path)> ServerStorageUrls(std::string backendUrl) {
  return [backendUrl](const std::string& path) {
    StorageUrlResult result;
    const HttpAnswer a =
        SendHttp({"GET", backendUrl + "/v1/storage/url?path=" + UrlEncoded(path), "", "", "", 15});
    if (a.status == 200) {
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
      result.error = "Storage unavailable for " + path + ": " +
                     (a.status ? "HTTP " + std::to_string(a.status) : a.error);
    }
    return result;
  };
}

}  // namespace ink
