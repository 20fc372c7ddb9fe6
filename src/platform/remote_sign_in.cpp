/*
 * Obtains, renews and stores the player's session with the game server. Sign-in calls run as jobs
 * on one worker, where Exchange posts the credentials and, on success, replaces the state and the
 * session file. Token hands out the current token and renews it through RefreshLocked when it is
 * missing or due; TokenRefused clears it to force that renewal. State shared between threads sits
 * behind mutex_, which RefreshLocked and Save expect their caller to hold.
 */
#include "platform/remote_sign_in.h"

#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/log.h"
#include "engine/worker_executor.h"
#include "platform/remote_http.h"

namespace ink {

namespace {

// Steady time does not jump when the system clock is changed.
double SteadyNow() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

RemoteSignIn::RemoteSignIn(std::string backendUrl, std::filesystem::path sessionFile,
                           std::string deviceId, MainThreadQueue& queue)
    : url_(std::move(backendUrl)),
      file_(std::move(sessionFile)),
      deviceId_(std::move(deviceId)),
      worker_(std::make_unique<WorkerExecutor>(queue, 1)) {
  // No job has been queued yet, so state_ is filled without the lock.
  std::ifstream in(file_);
  if (!in) return;
  // With exceptions off, a damaged file parses to a discarded value, which is not an object and so
  // counts as no session.
  auto v = nlohmann::json::parse(in, nullptr, false);
  // A session belongs to the server that issued it, so one from another backend is ignored.
  if (!v.is_object() || v.value("backend", "") != url_) return;
  // The short-lived token is not stored, so the first Token() call has to refresh.
  state_.userId = v.value("user_id", "");
  state_.refresh = v.value("refresh_token", "");
}

RemoteSignIn::~RemoteSignIn() {
  // Jobs use mutex_ and state_, which are declared after worker_ and would otherwise be destroyed
  // before it.
  worker_.reset();
}

std::string RemoteSignIn::UserId() const {
  std::lock_guard lock(mutex_);
  return state_.userId;
}

// Writing a temporary file and renaming it means an interrupted write leaves the previous session
// in place.
void RemoteSignIn::Save() {
  nlohmann::json v = {
      {"backend", url_}, {"user_id", state_.userId}, {"refresh_token", state_.refresh}};
  std::error_code ec;
  const auto tmp = file_.string() + ".tmp";
  // A newly created file is readable by its owner only. The mask belongs to the whole process, so
  // it is put back straight after.
  const mode_t old = umask(077);
  {
    // The inner block closes the stream, flushing it before the rename.
    std::ofstream out(tmp, std::ios::trunc);
    out << v.dump();
  }
  umask(old);
  std::filesystem::rename(tmp, file_, ec);
  if (ec) LogError("Sign-in: cannot keep the session: " + ec.message());
}

RemoteSignInResult RemoteSignIn::Exchange(const std::string& route, const std::string& body) {
  RemoteSignInResult result;
  const HttpAnswer a = SendHttp({"POST", url_ + route, body, "", "", 15, ""});
  if (a.status != 200) {
    result.error = a.status == 0 ? a.error : "the server answered HTTP " + std::to_string(a.status);
    if (a.status == 501) result.error = "this sign-in is not offered by the server";
    return result;
  }
  auto v = nlohmann::json::parse(a.body, nullptr, false);
  // Indexing a missing key in this non-const object adds a null, which fails the string test.
  if (!v.is_object() || !v["user_id"].is_string() || !v["token"].is_string() ||
      !v["refresh_token"].is_string()) {
    result.error = "the server's answer is not a session";
    return result;
  }
  // Locked only after the answer is in, so UserId() need not wait for this request; a failed
  // sign-in leaves the old state untouched.
  std::lock_guard lock(mutex_);
  state_.userId = v["user_id"];
  state_.token = v["token"];
  state_.refresh = v["refresh_token"];
  const double life = v.value("expires_in", 3600.0);
  // Renewal falls due at 90% of the lifetime: 3600 seconds gives 3240.
  state_.expiresAt = SteadyNow() + life * 0.9;
  Save();
  result.ok = true;
  result.userId = state_.userId;
  return result;
}

// The mutex stays held during the request, so two threads cannot spend the same refresh token at
// once.
bool RemoteSignIn::RefreshLocked() {
  if (state_.refresh.empty()) return false;
  const std::string body = nlohmann::json{{"refresh_token", state_.refresh}}.dump();
  const HttpAnswer a = SendHttp({"POST", url_ + "/v1/auth/refresh", body, "", "", 15, ""});
  if (a.status != 200) {
    // Only a 401 discards the refresh token. Other failures keep it for a later try, and Start
    // relies on this difference.
    if (a.status == 401) {
      LogError("Sign-in: the server no longer knows this session");
      state_.refresh.clear();
      Save();
    }
    return false;
  }
  auto v = nlohmann::json::parse(a.body, nullptr, false);
  // An answer for a different user must not replace this player's session.
  if (!v.is_object() || !v["token"].is_string() || !v["refresh_token"].is_string() ||
      v.value("user_id", "") != state_.userId)
    return false;
  state_.token = v["token"];
  state_.refresh = v["refresh_token"];
  state_.expiresAt = SteadyNow() + v.value("expires_in", 3600.0) * 0.9;
  Save();
  return true;
}

std::string RemoteSignIn::Token() {
  std::lock_guard lock(mutex_);
  if (state_.userId.empty()) return {};
  if (state_.token.empty() || SteadyNow() >= state_.expiresAt) {
    // Cleared first, so a failed refresh returns an empty string and not the expired token.
    state_.token.clear();
    RefreshLocked();
  }
  return state_.token;
}

void RemoteSignIn::TokenRefused(const std::string& token) {
  std::lock_guard lock(mutex_);
  // A late refusal of an old token must not discard the newer one that replaced it.
  if (state_.token == token) state_.token.clear();
}

void RemoteSignIn::Run(std::function<RemoteSignInResult()> work, Done done) {
  auto result = std::make_shared<RemoteSignInResult>();
  worker_->Run([result, work = std::move(work)] { *result = work(); },
               [result, done = std::move(done)] { done(*result); });
}

void RemoteSignIn::Start(Done done) {
  Run(
      [this]() -> RemoteSignInResult {
        // A unique_lock, because it has to be released before Exchange, which locks the same
        // non-recursive mutex.
        std::unique_lock lock(mutex_);
        if (!state_.userId.empty() && !state_.refresh.empty()) {
          const std::string known = state_.userId;
          const bool refreshed = RefreshLocked();
          // A refresh token that survived the failure was not rejected with 401, so the stored
          // user is kept.
          if (refreshed || !state_.refresh.empty()) {
            // Refreshed, or the server could not be reached: the stored player plays on and the
            // token is fetched once the server answers.
            if (!refreshed) LogWarning("Sign-in: the server is not reachable; playing on");
            return {true, known, false, ""};
          }
        }
        lock.unlock();
        RemoteSignInResult r =
            Exchange("/v1/auth/anonymous", nlohmann::json{{"device_id", deviceId_}}.dump());
        r.firstLogin = r.ok;
        return r;
      },
      std::move(done));
}

void RemoteSignIn::SignInAsGuest(Done done) {
  Run(
      [this] {
        RemoteSignInResult r =
            Exchange("/v1/auth/anonymous", nlohmann::json{{"device_id", deviceId_}}.dump());
        r.firstLogin = r.ok;
        return r;
      },
      std::move(done));
}

void RemoteSignIn::SignInWithGoogle(std::string idToken, Done done) {
  Run(
      [this, idToken = std::move(idToken)] {
        // firstLogin stays false, as Exchange does not set it.
        return Exchange("/v1/auth/google", nlohmann::json{{"id_token", idToken}}.dump());
      },
      std::move(done));
}

void RemoteSignIn::SignInWithFacebook(std::string accessToken, Done done) {
  Run(
      [this, accessToken = std::move(accessToken)] {
        return Exchange("/v1/auth/facebook", nlohmann::json{{"access_token", accessToken}}.dump());
      },
      std::move(done));
}

void RemoteSignIn::SignOut() {
  std::lock_guard lock(mutex_);
  // Clears the tokens and the user together, so Token() returns empty without contacting the
  // server.
  state_ = {};
  std::error_code ec;
  std::filesystem::remove(file_, ec);
}

}  // namespace ink
