// Sign-in: the embedded accounts and their stored session, the start-up paths (a stored
// session, a first run as a guest), the Google and Facebook layers with and without a provider,
// and the platform choice of StartSignUp.

#include "platform/sign_in.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <fstream>
#include "player/economy_rig.h"

namespace ink::test {
namespace {

namespace fs = std::filesystem;

// Runs the embedded sign-in service alone and beneath Authentication, checking accounts, sessions,
// player keys and log lines. A temporary folder holds the accounts file, so a second service or
// rig opened on the same path plays the part of a restart. SignInRig connects the service and the
// two identity providers to an EconomyRig, and whether that happens before or after the start
// decides if a sign-in runs by itself. Completions arrive through the main-thread queue, so tests
// must settle the rig or drain the queue before they look at results.
struct Folder {
  fs::path path;
  Folder() {
    path = fs::temp_directory_path() /
           ("inkvale_signin_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
            "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // The path depends only on the seed and the test name, so a loop making one Folder per case
    // gets the same path each time. Clearing it here also removes what an aborted run left behind.
    fs::remove_all(path);
    fs::create_directories(path);
  }
  // Tests declare the Folder before the rig or service that uses it, so the files are removed
  // last.
  ~Folder() { fs::remove_all(path); }
};

// A rig whose Authentication runs on embedded accounts in `file`; it signs in when the scene
// starts unless `signInAtStart` is false (the service is then given after the start).
struct SignInRig {
  // Declared first because the service and the providers are built with its main-thread queue;
  // random precedes service for the same reason. Members are destroyed in reverse, so both outlive
  // what was built on them.
  EconomyRig rig;
  Random random{7};
  std::unique_ptr<EmbeddedSignIn> service;
  std::unique_ptr<IdentityProvider> google, facebook;
  SignInRig(const fs::path& file, const std::string& devIdentity = {}, bool signInAtStart = true,
            RigOptions options = {})
      : rig(options) {
    // A non-empty identity switches two things together: the service accepts development tokens,
    // and the providers hand them out.
    const bool dev = !devIdentity.empty();
    service = std::make_unique<EmbeddedSignIn>(file, rig.scene.mainThread(), random, dev);
    auto make = [&](const char* name) -> std::unique_ptr<IdentityProvider> {
      if (dev)
        return std::make_unique<DevIdentityProvider>(name, devIdentity, rig.scene.mainThread());
      return std::make_unique<UnconfiguredProvider>(name, rig.scene.mainThread());
    };
    google = make("google.com");
    facebook = make("facebook.com");
    // Started before the service is connected, the scene has nothing to sign in with, so no guest
    // is made.
    if (!signInAtStart) rig.Start();
    // Authentication gets plain pointers; the rig keeps ownership. They have to be set before the
    // start below, which signs in at once.
    rig.auth->auth = service.get();
    rig.auth->googleSignIn = google.get();
    rig.auth->facebookLogin = facebook.get();
    if (signInAtStart) rig.Start();
  }
};

TEST(SignIn, FirstRunRegistersAGuestThenASecondRunRestoresTheSession) {
  Folder dir;
  const fs::path file = dir.path / EmbeddedSignIn::kFileName;
  std::string uid;
  {
    LogCapture log;
    // The start happens inside this constructor, so the log capture has to exist before it to see
    // the first lines.
    SignInRig s(file);
    EXPECT_EQ(log.Count("Starting Authentication!"), 1);
    EXPECT_EQ(log.Count("LOGING IN AS GUEST"), 1);
    s.rig.Settle();
    s.rig.RunFor(1.2);
    uid = s.rig.auth->playerkey;
    EXPECT_EQ(uid.size(), 28u);
    EXPECT_TRUE(s.rig.auth->isLoggedIn);
    EXPECT_TRUE(s.rig.auth->hasAccount);
    EXPECT_EQ(log.Count("Authenticate is completed!\nFirst Time Login!"), 1);
    // The registration event, then the logged-in event.
    EXPECT_EQ(s.rig.EventTexts(),
              (std::vector<std::string>{"User has registered with key '" + uid + "'",
                                        "Player with key '" + uid + "' has just logged in!"}));
    EXPECT_TRUE(s.rig.Cloud("inkvale_users/" + uid));
  }
  {
    LogCapture log;
    SignInRig s(file);
    s.rig.Settle();
    EXPECT_EQ(log.Count("USER IS NOT NULL"), 1);
    EXPECT_EQ(log.Count("LOGING IN AS GUEST"), 0);
    EXPECT_EQ(log.CountContaining("First Time Login!"), 0);
    EXPECT_EQ(s.rig.auth->playerkey, uid);
    // Still one account: the stored session was used and no second guest was registered.
    EXPECT_EQ(s.service->AccountCount(), 1u);
    EXPECT_EQ(s.rig.net->reads, 1);  // one download
    EXPECT_EQ(log.Count("Authenticate is completed!"), 1);
  }
}

TEST(SignIn, EachAnonymousSignInMakesANewUserAndSignOutEndsTheSession) {
  Folder dir;
  const fs::path file = dir.path / EmbeddedSignIn::kFileName;
  MainThreadQueue q;
  Random r(1);
  EmbeddedSignIn a(file, q, r, false);
  std::vector<std::string> ids;
  // Both sign-ins are requested before the queue is drained, so the second cannot depend on the
  // first one's completion having run.
  for (int i = 0; i < 2; ++i)
    a.SignInAnonymously([&](const SignInResult& res) { ids.push_back(res.user->userId); });
  EXPECT_TRUE(ids.empty());  // completions wait for the main thread
  q.Drain();
  ASSERT_EQ(ids.size(), 2u);
  EXPECT_NE(ids[0], ids[1]);
  a.SignOut();
  EXPECT_EQ(a.CurrentUser(), nullptr);
  // A second service on the same file shows what was saved: the session is gone, but both accounts
  // remain.
  EmbeddedSignIn b(file, q, r, false);
  EXPECT_EQ(b.CurrentUser(), nullptr);
  EXPECT_EQ(b.AccountCount(), 2u);
}

// A damaged accounts file is set aside, never written over, the player is told in one sentence,
// and the player this device knew (its key is in the settings store, its record with 205 coins
// and 6 diamonds in the local cloud database) comes back instead of a new guest with nothing.
TEST(SignIn, ADamagedAccountsFileIsSetAsideAndThePlayerComesBack) {
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> damage;
  };
  auto write = [](std::string text) {
    // The text is captured by value because write's parameter is gone by the time the damage runs.
    return [text](const fs::path& f) { std::ofstream(f, std::ios::binary) << text; };
  };
  // Some cases do not parse, while the array and the wrong shape are valid JSON, so a parse check
  // alone would let them pass. The directory is not empty, so it cannot be handled like a plain
  // file.
  const Case cases[] = {
      {"empty", write("")},
      {"truncated", write(R"({"session":"abc","accounts":[{"userId":"ab)")},
      {"zero-filled", write(std::string(512, '\0'))},
      {"garbage", write("\x01\x02 not json at all")},
      {"valid JSON of the wrong shape", write(R"({"session":"x","accounts":[{"userId":5}]})")},
      {"an array", write("[]")},
      {"oversized", write(std::string(5 * 1024 * 1024, ' '))},
      {"a directory", [](const fs::path& f) { fs::create_directories(f / "inside"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Folder dir;
    const fs::path file = dir.path / EmbeddedSignIn::kFileName;
    RigOptions o;
    // Both runs use this folder for their data, which lets the settings and the cloud record
    // outlive the first rig.
    o.dataDir = dir.path;
    std::string uid;
    {
      SignInRig s(file, {}, true, o);
      s.rig.Settle();
      s.rig.RunFor(1.2);
      uid = s.rig.auth->playerkey;
      // With an empty key the comparison after the restart would prove nothing, so the case stops
      // here.
      ASSERT_FALSE(uid.empty());
      s.rig.cm->CompleteTransaction(Currency::coin, 205, "REWARD");
      s.rig.cm->CompleteTransaction(Currency::diamond, 6, "REWARD");
      // The balances must reach the cloud record before this rig ends, since the second run reads
      // them back from there.
      s.rig.pm->SyncDataUpload();
      s.rig.Settle();
    }
    // The intact file goes first, so that the directory case can create a directory at the same
    // path.
    fs::remove_all(file);
    c.damage(file);
    LogCapture log;
    SignInRig s(file, {}, true, o);
    s.rig.Settle();
    s.rig.RunFor(1.2);
    EXPECT_EQ(log.Count(std::string(Authentication::kSessionsRestoredText)), 1);
    EXPECT_EQ(s.rig.auth->playerkey, uid);
    EXPECT_EQ(s.rig.cm->currency_coins, 205);
    EXPECT_EQ(s.rig.cm->currency_diamonds, 6);
    EXPECT_TRUE(fs::exists(file.string() + ".damaged-1"));  // kept, not overwritten
    // The recovered player is the only account; a guest made beside it would give 2.
    EXPECT_EQ(s.service->AccountCount(), 1u);
  }
}

// Without a key to give back the service stays without a session, and says it lost them.
TEST(SignIn, ADamagedAccountsFileMeansNoSessionUntilOneIsGivenBack) {
  Folder dir;
  const fs::path file = dir.path / EmbeddedSignIn::kFileName;
  { std::ofstream(file) << "{not json"; }
  MainThreadQueue q;
  Random r(1);
  EmbeddedSignIn s(file, q, r, false);
  EXPECT_EQ(s.CurrentUser(), nullptr);
  // A null user alone could also mean a first run or a sign-out; this flag tells a loss apart from
  // those.
  EXPECT_TRUE(s.LostItsSessions());
  EXPECT_FALSE(fs::exists(file));
  // A key shaped like a path is refused; user ids are used in record paths such as
  // "inkvale_users/" plus the id.
  EXPECT_FALSE(s.RecoverSession("../x"));
  ASSERT_TRUE(s.RecoverSession("K1abc"));
  ASSERT_NE(s.CurrentUser(), nullptr);
  EXPECT_EQ(s.CurrentUser()->userId, "K1abc");
  EmbeddedSignIn again(file, q, r, false);  // the recovered session was saved
  ASSERT_NE(again.CurrentUser(), nullptr);
  // The flag describes the file this service opened, which is readable again, not the earlier
  // loss.
  EXPECT_FALSE(again.LostItsSessions());
}

TEST(SignIn, SetPlayerKeyOutsideTheFirstLoginIsRefused) {
  Folder dir;
  SignInRig s(dir.path / EmbeddedSignIn::kFileName);
  s.rig.Settle();
  const std::string uid = s.rig.auth->playerkey;
  // Cleared by hand, so the attempt falls outside the first login whatever state the sign-in left.
  s.rig.pm->isFirstTimeLogin = false;
  LogCapture log;
  s.rig.pm->SetPlayerKey("intruder");
  EXPECT_EQ(log.Count("Can't change key when ever you want!"), 1);
  EXPECT_EQ(s.rig.pm->player_key, uid);
}

TEST(SignIn, StartSignUpByPlatform) {
  struct Case {
    const char* name;
    // A plain int, so that values outside the enum such as 9 and -1 can be passed; both end as a
    // guest.
    int platform;
    int guestSignIns;
    bool google;
  };
  const Case cases[] = {
      {"apple does nothing", static_cast<int>(SignUpPlatform::APPLE), 0, false},
      {"guest", static_cast<int>(SignUpPlatform::GUEST), 1, false},
      {"out of range", 9, 1, false},
      {"negative", -1, 1, false},
      {"google", static_cast<int>(SignUpPlatform::GOOGLE), 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Folder dir;
    // Without the sign-in at the start, each account counted below comes from StartSignUp itself.
    SignInRig s(dir.path / EmbeddedSignIn::kFileName, {}, false);
    LogCapture log;
    s.rig.auth->StartSignUp(c.platform);
    s.rig.Settle();
    EXPECT_EQ(log.CountContaining("First Time Login!"), c.guestSignIns);
    // For Google this expects 0 accounts: the failed login does not fall back to a guest.
    EXPECT_EQ(s.service->AccountCount(), static_cast<size_t>(c.guestSignIns));
    EXPECT_EQ(log.CountContaining("Google sign-in failed"), c.google ? 1 : 0);
    if (c.guestSignIns == 0) {
      EXPECT_FALSE(s.rig.auth->isLoggedIn);
      EXPECT_EQ(s.rig.auth->playerkey, "9");
    }
  }
}

TEST(SignIn, SocialLayersFailWithoutAProviderAndKeepTheGuest) {
  Folder dir;
  SignInRig s(dir.path / EmbeddedSignIn::kFileName);
  s.rig.Settle();
  const std::string guest = s.rig.auth->playerkey;
  // Captured only after the guest is in, so the counts cover just the two social logins.
  LogCapture log;
  s.rig.auth->GoogleLogin();
  s.rig.auth->FacebookLogin();
  s.rig.Settle();
  EXPECT_EQ(log.CountContaining("Google sign-in failed: no google.com sign-in is configured"), 1);
  EXPECT_EQ(log.Count("User cancelled login"), 1);
  EXPECT_EQ(s.rig.auth->playerkey, guest);
  // A failed login leaves no access token behind.
  EXPECT_TRUE(s.rig.auth->atk.empty());
}

TEST(SignIn, DevIdentityCompletesGoogleAndFacebookWithoutLoggingTheToken) {
  Folder dir;
  SignInRig s(dir.path / EmbeddedSignIn::kFileName, "mira");
  s.rig.Settle();
  const std::string guest = s.rig.auth->playerkey;

  std::vector<std::string> lines;
  // The hook writes into lines by reference, so it is removed before lines goes out of scope. It
  // is added before the login in order to see each message of it.
  const int hook = AddLogHook(
      [&](const std::string& text, const std::string&, LogType) { lines.push_back(text); });
  s.rig.auth->FacebookLogin();
  s.rig.Settle(6);
  RemoveLogHook(hook);
  EXPECT_EQ(s.rig.auth->playerkey, "facebook-mira");
  EXPECT_EQ(s.rig.auth->playername, "mira");
  // Checked before the search, because an empty token would be found in every line and the loop
  // would fail for the wrong reason.
  EXPECT_FALSE(s.rig.auth->atk.empty());
  for (const std::string& l : lines) EXPECT_EQ(l.find(s.rig.auth->atk), std::string::npos) << l;
  EXPECT_NE(
      std::find(lines.begin(), lines.end(), "User signed in successfully: mira (facebook-mira)"),
      lines.end());

  s.rig.auth->StartSignUp(SignUpPlatform::GOOGLE);
  s.rig.Settle();
  // The key joins the provider and the identity, so the same "mira" is a different account under
  // Google than under Facebook.
  EXPECT_EQ(s.rig.auth->playerkey, "google-mira");
  EXPECT_NE(s.rig.auth->playerkey, guest);
  // The same identity signs in to the same account again.
  s.rig.auth->GoogleLogin();
  s.rig.Settle();
  // The guest, facebook-mira and google-mira make 3; the repeated Google login adds none.
  EXPECT_EQ(s.service->AccountCount(), 3u);
}

TEST(SignIn, TokensAreCheckedWithoutGoingToTheLog) {
  Folder dir;
  SignInRig s(dir.path / EmbeddedSignIn::kFileName, "mira");
  s.rig.Settle();
  // A value no token has, so a callback that never runs cannot pass for one that delivered an
  // empty token.
  std::string token = "unset";
  s.rig.auth->DebugToken([&](const std::string& t) { token = t; });
  s.rig.Settle();
  EXPECT_EQ(token, "local:" + s.rig.auth->playerkey);
  s.rig.auth->SignOut();
  EXPECT_FALSE(s.rig.auth->isLoggedIn);
  LogCapture log;
  s.rig.auth->DebugToken([&](const std::string& t) { token = t; });
  s.rig.Settle();
  // After signing out the callback still runs, replacing the earlier token with an empty one.
  EXPECT_EQ(token, "");
  EXPECT_EQ(log.Count("Token is invalid: 0 characters"), 1);
  // A refreshed Facebook token signs in with it; a failed refresh changes nothing.
  ProviderResult refreshed;
  refreshed.status = SignInStatus::Succeeded;
  refreshed.token = DevIdentityProvider::TokenFor("facebook.com", "mira");
  s.rig.auth->HandleResult(refreshed);
  s.rig.Settle(6);
  EXPECT_EQ(s.rig.auth->playerkey, "facebook-mira");
  // A default result does not count as succeeded, so it takes the failure path.
  s.rig.auth->HandleResult(ProviderResult{});
  EXPECT_EQ(log.CountContaining("Facebook token refresh failed"), 1);
  // The capture began before the refresh, so this covers both the successful and the failed one.
  EXPECT_EQ(log.CountContaining(refreshed.token), 0);
}

TEST(SignIn, TheEmbeddedServiceRefusesCredentialsItCannotVerify) {
  MainThreadQueue q;
  Random r(1);
  // The two services differ only in the last argument, so the first two cases, which use the same
  // token, show its effect alone.
  EmbeddedSignIn trusting({}, q, r, true);
  EmbeddedSignIn strict({}, q, r, false);
  struct Case {
    const char* name;
    EmbeddedSignIn* service;
    SignInCredential credential;
    bool ok;
  };
  // Trust is not enough by itself: the token must have the development form, name the provider its
  // credential is for, and carry a plain name, since that name ends up in the account's key.
  const Case cases[] = {
      {"dev token, trusted", &trusting,
       SignInCredential::FromGoogleIdToken(DevIdentityProvider::TokenFor("google.com", "a")), true},
      {"dev token, not trusted", &strict,
       SignInCredential::FromGoogleIdToken(DevIdentityProvider::TokenFor("google.com", "a")),
       false},
      {"another provider's token", &trusting,
       SignInCredential::FromFacebookAccessToken(DevIdentityProvider::TokenFor("google.com", "a")),
       false},
      {"a foreign token", &trusting, SignInCredential::FromGoogleIdToken("eyJhbGciOi.x.y"), false},
      {"a path in the name", &trusting,
       SignInCredential::FromGoogleIdToken(DevIdentityProvider::TokenFor("google.com", "../a")),
       false},
      {"too short", &trusting, SignInCredential::FromGoogleIdToken("ab"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts as false for each case, so a success can only come from this case's completion.
    bool ok = false;
    c.service->SignInWithCredential(
        c.credential, [&](const SignInResult& res) { ok = res.status == SignInStatus::Succeeded; });
    // The completion waits in the queue; without draining, ok would still be false and the
    // accepted case would fail.
    q.Drain();
    EXPECT_EQ(ok, c.ok);
  }
}

}  // namespace
}  // namespace ink::test
