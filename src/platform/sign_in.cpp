/*
 * Keeps local accounts and one session id, mirrored to a JSON file, and hands every completion to
 * the main-thread queue. A provider's Login yields a token, which SignInWithCredential takes apart
 * and maps to an account; SignInAnonymously draws a random id instead. Both change memory first,
 * then save, and undo the change if the save fails. The constructor loads the file; when it cannot
 * be read, lost_ opens the way for RecoverSession.
 */
#include "platform/sign_in.h"

#include <nlohmann/json.hpp>

#include "engine/log.h"
#include "engine/main_thread_queue.h"
#include "platform/file_io.h"
#include "platform/random.h"

namespace ink {

namespace {

constexpr const char* kDevTokenPrefix = "dev-identity:";

// Identity names go into user ids and display names: letters, digits, '.', '_' and '-' only.
bool IsPlainName(const std::string& s) {
  if (s.empty() || s.size() > 64) return false;
  for (char c : s) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    c == '.' || c == '_' || c == '-';
    if (!ok) return false;
  }
  return true;
}

}  // namespace

UnconfiguredProvider::UnconfiguredProvider(std::string name, MainThreadQueue& queue)
    : name_(std::move(name)), queue_(queue) {}

// Posts a copy of the result, so the closure does not need this provider to be alive when it runs;
// an empty callback is allowed.
void UnconfiguredProvider::Login(const std::vector<std::string>&, Done done) {
  ProviderResult r;
  r.status = SignInStatus::Failed;
  r.error = "no " + name_ + " sign-in is configured in this build";
  queue_.Post([done = std::move(done), r] {
    if (done) done(r);
  });
}

DevIdentityProvider::DevIdentityProvider(std::string name, std::string identity,
                                         MainThreadQueue& queue)
    : name_(std::move(name)), identity_(std::move(identity)), queue_(queue) {}

// Provider "google.com" and identity "ann" give "dev-identity:google.com:ann".
// SignInWithCredential rebuilds the same prefix to split it again, so the two must change
// together.
std::string DevIdentityProvider::TokenFor(const std::string& provider,
                                          const std::string& identity) {
  return std::string(kDevTokenPrefix) + provider + ":" + identity;
}

void DevIdentityProvider::Login(const std::vector<std::string>& permissions, Done done) {
  ProviderResult r;
  if (!IsPlainName(identity_)) {
    r.status = SignInStatus::Failed;
    r.error = "the development identity must be letters, digits, '.', '_' or '-'";
  } else {
    r.status = SignInStatus::Succeeded;
    r.token = TokenFor(name_, identity_);
    r.userId = identity_;
    r.grantedPermissions = permissions;
  }
  queue_.Post([done = std::move(done), r] {
    if (done) done(r);
  });
}

EmbeddedSignIn::EmbeddedSignIn(std::filesystem::path file, MainThreadQueue& queue, Random& random,
                               bool trustDevTokens)
    : file_(std::move(file)), queue_(queue), random_(random), trustDevTokens_(trustDevTokens) {
  Load();
}

// A missing file is a normal first start and leaves lost_ false; an unreadable or malformed one
// sets it.
void EmbeddedSignIn::Load() {
  if (file_.empty()) return;
  std::error_code ec;
  if (!std::filesystem::exists(std::filesystem::symlink_status(file_, ec)) || ec) return;
  // A file that cannot be read is set aside, never written over: the next save would replace
  // the only copy of who this player is.
  auto setAside = [this](const std::string& why) {
    // Parsing may have thrown after some accounts were added, so the partial result is emptied
    // again.
    accounts_.clear();
    session_.clear();
    lost_ = true;
    std::error_code rc;
    std::filesystem::path target;
    for (int n = 1; n < 1000; ++n) {
      target = file_.string() + ".damaged-" + std::to_string(n);
      if (!std::filesystem::exists(std::filesystem::symlink_status(target, rc))) break;
    }
    std::filesystem::rename(file_, target, rc);
    LogError("Sign-in: the accounts file cannot be read (" + why + "); " +
             (rc ? "it cannot be moved aside either (" + rc.message() + ")"
                 : "it was moved to " + target.string()));
  };
  std::string text, error;
  if (!ReadWholeFile(file_, text, &error, 4u * 1024 * 1024)) {
    setAside(error);
    return;
  }
  try {
    const auto j = nlohmann::json::parse(text);
    // at() throws when a field is missing, which makes the whole file count as damaged; value()
    // fills in a missing field but still throws on a wrong type.
    for (const auto& a : j.at("accounts")) {
      SignInUser u;
      u.userId = a.at("userId").get<std::string>();
      u.displayName = a.value("displayName", "");
      u.email = a.value("email", "");
      u.photoUrl = a.value("photoUrl", "");
      u.provider = a.value("provider", "anonymous");
      // An empty id is skipped, because an empty session_ stands for nobody.
      if (u.userId.empty()) continue;
      accounts_[u.userId] = u;
    }
    const std::string s = j.value("session", "");
    if (accounts_.count(s)) session_ = s;
  } catch (const std::exception& e) {
    setAside(e.what());
  }
}

// Works once per loss, since success resets lost_. The account is rebuilt from the id alone, as a
// guest without name or email. A failed save is only logged, and the recovery still holds in
// memory.
bool EmbeddedSignIn::RecoverSession(const std::string& userId) {
  if (!lost_ || userId.empty() || userId.size() > 128) return false;
  for (char c : userId)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
          c == '-'))
      return false;
  SignInUser u;
  u.userId = userId;
  u.provider = "anonymous";
  accounts_[userId] = u;
  session_ = userId;
  lost_ = false;
  std::string error;
  if (!Save(&error)) LogError("Sign-in: the recovered session is not saved: " + error);
  return true;
}

// Writes the whole state each time. Without a file it reports success, so callers do not undo
// changes in a memory-only service.
bool EmbeddedSignIn::Save(std::string* error) {
  if (file_.empty()) return true;
  nlohmann::json j;
  j["session"] = session_;
  j["accounts"] = nlohmann::json::array();
  for (const auto& [id, u] : accounts_) {
    j["accounts"].push_back({{"userId", u.userId},
                             {"displayName", u.displayName},
                             {"email", u.email},
                             {"photoUrl", u.photoUrl},
                             {"provider", u.provider}});
  }
  return WriteFileAtomically(file_, j.dump(1), error);
}

std::string EmbeddedSignIn::NewUserId() {
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  for (;;) {
    std::string id;
    for (int i = 0; i < 28; ++i) id += kAlphabet[random_.Range(0, 62)];
    if (!accounts_.count(id)) return id;
  }
}

void EmbeddedSignIn::Finish(Done done, SignInResult result) {
  queue_.Post([done = std::move(done), result = std::move(result)] {
    if (done) done(result);
  });
}

// The pointer leads into accounts_; map entries do not move when others are added, so it holds
// until that entry is erased.
const SignInUser* EmbeddedSignIn::CurrentUser() const {
  if (session_.empty()) return nullptr;
  auto it = accounts_.find(session_);
  return it == accounts_.end() ? nullptr : &it->second;
}

// Makes a new account even when someone is signed in; the former account stays in the map, and its
// id is kept to restore the session if saving fails.
void EmbeddedSignIn::SignInAnonymously(Done done) {
  SignInUser u;
  u.userId = NewUserId();
  u.provider = "anonymous";
  const std::string previous = session_;
  accounts_[u.userId] = u;
  session_ = u.userId;
  SignInResult r;
  std::string error;
  if (!Save(&error)) {
    accounts_.erase(u.userId);
    session_ = previous;
    r.status = SignInStatus::Failed;
    r.error = "cannot store the account: " + error;
  } else {
    r.status = SignInStatus::Succeeded;
    r.user = u;
  }
  Finish(std::move(done), std::move(r));
}

// An empty r.error after the checks means the credential passed. For provider "google.com" and
// token "dev-identity:google.com:ann" the 24-character prefix is cut off, leaving "ann", and the
// user id becomes "google-ann". The same token offered as "facebook.com" fails the prefix test.
void EmbeddedSignIn::SignInWithCredential(const SignInCredential& credential, Done done) {
  SignInResult r;
  r.status = SignInStatus::Failed;
  const std::string prefix = std::string(kDevTokenPrefix) + credential.provider + ":";
  std::string identity;
  if (!credential.IsValid()) {
    r.error = "the credential is not valid";
  } else if (!trustDevTokens_ || credential.token.rfind(prefix, 0) != 0) {
    r.error = "the embedded sign-in cannot verify a " + credential.provider + " credential";
  } else {
    identity = credential.token.substr(prefix.size());
    if (!IsPlainName(identity)) r.error = "the credential names no identity";
  }
  if (!r.error.empty()) {
    Finish(std::move(done), std::move(r));
    return;
  }
  // One account per provider identity: the same identity signs in to the same user id.
  const std::string uid =
      credential.provider.substr(0, credential.provider.find('.')) + "-" + identity;
  const std::string previous = session_;
  const bool isNew = !accounts_.count(uid);
  if (isNew) {
    SignInUser u;
    u.userId = uid;
    u.displayName = identity;
    u.provider = credential.provider;
    accounts_[uid] = u;
  }
  session_ = uid;
  std::string error;
  if (!Save(&error)) {
    // Only an account added by this call is removed again; an existing one must survive a failed
    // save.
    if (isNew) accounts_.erase(uid);
    session_ = previous;
    r.error = "cannot store the account: " + error;
  } else {
    r.status = SignInStatus::Succeeded;
    r.user = accounts_[uid];
  }
  Finish(std::move(done), std::move(r));
}

// The account itself stays stored, so the same credential leads back to it later.
void EmbeddedSignIn::SignOut() {
  session_.clear();
  std::string error;
  if (!Save(&error)) LogError("Sign-in: cannot store the sign-out: " + error);
}

// The token is built now, so a sign-out before the queue runs does not change it. The refresh flag
// has no effect.
void EmbeddedSignIn::GetIdToken(bool, TokenDone done) {
  // A local session token: the user id with its issuer; empty when no one is signed in.
  const std::string token = session_.empty() ? std::string() : "local:" + session_;
  queue_.Post([done = std::move(done), token] {
    if (done) done(token);
  });
}

}  // namespace ink
