#pragma once
// Sign-in through the game server: a guest account made from this device, or an account bound
// to a Google ID token or a Facebook access token (the server verifies them). The session is kept
// in a file in the data folder (owner-only) so the next start restores it; the refresh token in
// it is what keeps the guest account reachable.
//
// Threads: SignIn*, Start and the completions run on the main thread (completions through the
// queue, never inside the call). Token() and Refresh() are for the cloud database's worker.
// Failure policy: nothing throws. A sign-in that fails completes with ok = false and the error;
// the previous sign-in stays. Tokens never reach a log line.

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace ink {

class MainThreadQueue;
class WorkerExecutor;

struct RemoteSignInResult {
  bool ok = false;
  std::string userId;
  // A new account (a guest made now, or an identity used for the first time)? Only known for
  // guests: an identity that signs in is completed as an existing account.
  bool firstLogin = false;
  std::string error;
};

class RemoteSignIn {
 public:
  static constexpr const char* kFileName = "server_session.json";
  using Done = std::function<void(RemoteSignInResult)>;

  // `backendUrl` is "https://host[:port]" (no trailing slash). `queue` must outlive this.
  RemoteSignIn(std::string backendUrl, std::filesystem::path sessionFile, std::string deviceId,
               MainThreadQueue& queue);
  ~RemoteSignIn();

  // Restores the stored session (refreshing it; offline, the stored user is signed in and the
  // token is fetched when the server answers again) or, with none, signs in as a new guest.
  void Start(Done done);
  void SignInAsGuest(Done done);
  void SignInWithGoogle(std::string idToken, Done done);
  void SignInWithFacebook(std::string accessToken, Done done);
  void SignOut();

  // The signed-in user (empty when none). Any thread.
  std::string UserId() const;
  // A session token for a request: the current one, refreshed first when it is missing or
  // expires soon. Empty when none can be had now. Worker threads only (it may block).
  std::string Token();
  // The server refused the token: forget it so the next Token() refreshes. Any thread.
  void TokenRefused(const std::string& token);
  const std::string& backendUrl() const { return url_; }

 private:
  struct State {
    std::string userId, token, refresh;
    double expiresAt = 0;  // steady seconds
  };
  RemoteSignInResult Exchange(const std::string& route, const std::string& body);
  bool RefreshLocked();
  void Save();
  void Run(std::function<RemoteSignInResult()> work, Done done);

  std::string url_;
  std::filesystem::path file_;
  std::string deviceId_;
  std::unique_ptr<WorkerExecutor> worker_;
  mutable std::mutex mutex_;
  State state_;
};

}  // namespace ink
