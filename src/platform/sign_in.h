#pragma once
// The authentication service and the identity providers in front of it (Google sign-in, the
// Facebook login). The embedded service keeps local accounts in one JSON file of the data folder:
// the signed-in user id there is the session, so it survives a restart. An anonymous sign-in makes
// a new user id; a credential signs in the account of its provider identity (made on first use).
//
// Threads: main thread only; every completion runs on the main thread in a later frame (posted
// to the queue given), never inside the call.
// Failure policy: nothing throws. A provider that is not configured, a credential the service
// cannot verify or a file that cannot be written completes with Status::Failed and the reason; a
// damaged accounts file is logged and read as empty (no session). Tokens are never logged and
// never stored: only the provider's subject (the identity name) is kept.

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ink {

class MainThreadQueue;
class Random;

enum class SignInStatus { Succeeded, Cancelled, Failed };

struct SignInUser {
  std::string userId;
  std::string displayName;
  std::string email;
  std::string photoUrl;
  std::string provider;  // "anonymous", "google.com", "facebook.com"
};

struct SignInResult {
  SignInStatus status = SignInStatus::Failed;
  std::string error;
  std::optional<SignInUser> user;
};

// A credential for the service, made from a Google id token or a Facebook access token.
struct SignInCredential {
  std::string provider;
  std::string token;
  static SignInCredential FromGoogleIdToken(std::string idToken) {
    return {"google.com", std::move(idToken)};
  }
  static SignInCredential FromFacebookAccessToken(std::string accessToken) {
    return {"facebook.com", std::move(accessToken)};
  }
  bool IsValid() const { return !provider.empty() && token.size() > 2; }
  // Printable without the token.
  std::string Describe() const { return "Credential(" + provider + ")"; }
};

class SignInService {
 public:
  using Done = std::function<void(const SignInResult&)>;
  using TokenDone = std::function<void(const std::string& token)>;
  virtual ~SignInService() = default;
  // Null when no one is signed in.
  virtual const SignInUser* CurrentUser() const = 0;
  virtual void SignInAnonymously(Done done) = 0;
  virtual void SignInWithCredential(const SignInCredential& credential, Done done) = 0;
  virtual void SignOut() = 0;
  // The current user's id token; empty when no one is signed in.
  virtual void GetIdToken(bool forceRefresh, TokenDone done) = 0;
  // The stored sessions could not be read (the file was set aside): the game may give back the
  // id of the player it last knew, kept elsewhere, so that a damaged file never makes a new one.
  virtual bool LostItsSessions() const { return false; }
  // Takes `userId` back as the signed-in guest after such a loss; false when it cannot.
  virtual bool RecoverSession(const std::string& userId) {
    (void)userId;
    return false;
  }
};

// What a provider's login hands back.
struct ProviderResult {
  SignInStatus status = SignInStatus::Failed;
  std::string error;
  std::string token;   // Google: the id token; Facebook: the access token
  std::string userId;  // the provider's user id
  std::vector<std::string> grantedPermissions;
};

// The Google sign-in SDK or the Facebook login.
class IdentityProvider {
 public:
  using Done = std::function<void(const ProviderResult&)>;
  virtual ~IdentityProvider() = default;
  virtual std::string Name() const = 0;
  // `permissions` are the read permissions asked for (Facebook); Google asks for an id token
  // with the game's web client id, given at construction.
  virtual void Login(const std::vector<std::string>& permissions, Done done) = 0;
};

// The provider of a build that has none configured: every login fails with the reason.
class UnconfiguredProvider final : public IdentityProvider {
 public:
  UnconfiguredProvider(std::string name, MainThreadQueue& queue);
  std::string Name() const override { return name_; }
  void Login(const std::vector<std::string>& permissions, Done done) override;

 private:
  std::string name_;
  MainThreadQueue& queue_;
};

// For development and tests: logs in at once as a local identity `identity` of the provider.
// Its token is only accepted by an embedded service that was told to trust development tokens.
class DevIdentityProvider final : public IdentityProvider {
 public:
  DevIdentityProvider(std::string name, std::string identity, MainThreadQueue& queue);
  std::string Name() const override { return name_; }
  void Login(const std::vector<std::string>& permissions, Done done) override;
  static std::string TokenFor(const std::string& provider, const std::string& identity);

 private:
  std::string name_;
  std::string identity_;
  MainThreadQueue& queue_;
};

class EmbeddedSignIn final : public SignInService {
 public:
  static constexpr const char* kFileName = "accounts.json";

  // `file` empty: accounts in memory only. `trustDevTokens`: accept the development provider's
  // tokens; otherwise every credential fails (the embedded service cannot verify real ones).
  // `queue` and `random` must outlive the service.
  EmbeddedSignIn(std::filesystem::path file, MainThreadQueue& queue, Random& random,
                 bool trustDevTokens);

  const SignInUser* CurrentUser() const override;
  void SignInAnonymously(Done done) override;
  void SignInWithCredential(const SignInCredential& credential, Done done) override;
  void SignOut() override;
  void GetIdToken(bool forceRefresh, TokenDone done) override;

  size_t AccountCount() const { return accounts_.size(); }
  bool LostItsSessions() const override { return lost_; }
  bool RecoverSession(const std::string& userId) override;

 private:
  void Load();
  bool Save(std::string* error);
  std::string NewUserId();
  void Finish(Done done, SignInResult result);

  std::filesystem::path file_;
  MainThreadQueue& queue_;
  Random& random_;
  bool trustDevTokens_;
  std::map<std::string, SignInUser> accounts_;  // by user id
  std::string session_;                         // the signed-in user id, empty for none
  bool lost_ = false;                           // the file was damaged and set aside
};

}  // namespace ink
