// The game's server clients on their own: two devices of one player racing on one record, the
// session kept across a restart, and sign-in refused by an unconfigured provider.
#include <chrono>
#include <fstream>
#include <thread>

#include "crypto.h"
#include "engine/main_thread_queue.h"
#include "platform/remote_cloud_database.h"
#include "platform/remote_sign_in.h"
#include "server_fixture.h"

namespace ink::server::test {
namespace {

// Runs the game's sign-in and database clients against a real server, or against none, and turns
// their callbacks into plain return values. Device ties the two clients to one queue, and its
// calls start an operation and hand an empty slot to Await. Await drains the queue on the test's
// thread until the slot is filled; after 15 seconds it records a failure and returns a default
// value. Start has to come before reads and writes that need a session, and the session file in
// the device's folder carries that session from one Device to the next.
template <typename T>
T Await(MainThreadQueue& queue, std::optional<T>& slot) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  while (!slot && std::chrono::steady_clock::now() < end) {
    queue.Drain();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_TRUE(slot.has_value());
  return slot.value_or(T{});
}

// One installation of the game: two of them with different folders share nothing but the server.
struct Device {
  Device(const std::string& url, const std::filesystem::path& dir)
      : signIn(url, dir / RemoteSignIn::kFileName, "device", queue), db(signIn, queue) {}
  RemoteSignInResult Start() {
    std::optional<RemoteSignInResult> r;
    signIn.Start([&](RemoteSignInResult x) { r = x; });
    return Await(queue, r);
  }
  CloudReadResult Read(const std::string& path) {
    std::optional<CloudReadResult> r;
    db.GetValue(path, [&](CloudReadResult x) { r = x; });
    return Await(queue, r);
  }
  CloudWriteResult Write(const std::string& path, const std::string& json) {
    std::optional<CloudWriteResult> r;
    db.SetRawJsonValue(path, json, [&](CloudWriteResult x) { r = x; });
    return Await(queue, r);
  }
  // Members are built in this order and destroyed in reverse. Both clients are handed the queue,
  // and db is handed signIn, so each must be declared after what it uses.
  MainThreadQueue queue;
  RemoteSignIn signIn;
  RemoteCloudDatabase db;
};

TEST(RemoteClients, TheLaterWriteOfTwoDevicesWinsAndTheServerKeepsTheOther) {
  auto run = StartServer("sqlite");
  const std::string url = "http://127.0.0.1:" + std::to_string(run->server->port());
  const auto a = TempFolder("device-a"), b = TempFolder("device-b");
  Device phone(url, a);
  const RemoteSignInResult first = phone.Start();
  ASSERT_TRUE(first.ok) << first.error;
  EXPECT_TRUE(first.firstLogin);
  const std::string record = "inkvale_users/" + first.userId;
  ASSERT_TRUE(phone.Write(record, R"({"coins":1})").ok);
  EXPECT_EQ(*phone.Read(record).rawJson, R"({"coins":1})");

  // The player signs in on a tablet too: a session of its own for the same account (a copy of
  // the phone's would end the phone's at the tablet's first refresh).
  const std::string tabletRefresh = "tablet-refresh-token-for-the-same-player";
  // The store looks a session up by the hash of its refresh token, while the file written below
  // holds the token itself; both must come from the same string.
  run->server->store().PutSession(Sha256Hex(tabletRefresh),
                                  {first.userId,
                                   std::chrono::duration_cast<std::chrono::seconds>(
                                       std::chrono::system_clock::now().time_since_epoch())
                                           .count() +
                                       3600,
                                   true,
                                   {}});
  // Has to be in place before the tablet starts, as Start would otherwise find no session to
  // resume. The user id must match the one stored with the session.
  std::ofstream(b / RemoteSignIn::kFileName) << nlohmann::json{
      {"backend", url},
      {"user_id", first.userId},
      {"refresh_token", tabletRefresh}}.dump();
  Device tablet(url, b);
  const RemoteSignInResult second = tablet.Start();
  ASSERT_TRUE(second.ok) << second.error;
  EXPECT_FALSE(second.firstLogin);
  EXPECT_EQ(second.userId, first.userId);
  // Moves the record from version 1 to 2 without the phone hearing of it.
  ASSERT_TRUE(tablet.Write(record + "/coins", "50").ok);

  // The phone still holds the version before the tablet's write: refused, then written on top.
  const CloudWriteResult late = phone.Write(record + "/coins", "2");
  EXPECT_TRUE(late.ok) << late.error;
  EXPECT_EQ(*tablet.Read(record).rawJson, R"({"coins":2})");
  const auto kept = run->server->store().History(record);
  ASSERT_FALSE(kept.empty());
  // The newest replaced value comes first: the phone's last write replaced 50, which itself had
  // replaced 1.
  EXPECT_EQ(kept.front().json, R"({"coins":50})");
  auto m = run->client->Get("/metrics");
  // Shows that the phone really was refused once. An unconditional overwrite would have left the
  // same coins and the same history.
  EXPECT_NE(m->body.find(R"(method="PUT",status="412"} 1)"), std::string::npos);

  // Another player's record stays closed however often the write is repeated, so the client must
  // not ask for a retry.
  EXPECT_FALSE(phone.Write("inkvale_users/someone-else", "1").retryable);
  std::filesystem::remove_all(a);
  std::filesystem::remove_all(b);
}

TEST(RemoteClients, WithoutAServerSignInFailsAndWritesWaitToBeRetried) {
  const auto dir = TempFolder("no-server");
  // Nothing is expected to listen on port 1, so connecting fails quickly instead of waiting for a
  // timeout.
  Device d("http://127.0.0.1:1", dir);
  EXPECT_FALSE(d.Start().ok);
  const CloudWriteResult w = d.Write("inkvale_users/x", "1");
  EXPECT_FALSE(w.ok);
  // Unlike the write to another player's record, this one may succeed once a server can be
  // reached, so the caller should keep it.
  EXPECT_TRUE(w.retryable);
  std::filesystem::remove_all(dir);
}

TEST(RemoteClients, TheSessionFileHoldsNoAccessToken) {
  auto run = StartServer("sqlite");
  const auto dir = TempFolder("session-file");
  {
    // The inner scope destroys the device first, so the file is read as a closed game leaves it.
    Device d("http://127.0.0.1:" + std::to_string(run->server->port()), dir);
    ASSERT_TRUE(d.Start().ok);
  }
  std::ifstream in(dir / RemoteSignIn::kFileName);
  const json v = json::parse(in);
  EXPECT_FALSE(v.contains("token"));
  EXPECT_TRUE(v.contains("refresh_token"));
  // Only the owner may have access: mode 0600 masked with 0077 gives 0, while 0644 would leave
  // 0044 and fail.
  EXPECT_EQ(std::filesystem::status(dir / RemoteSignIn::kFileName).permissions() &
                (std::filesystem::perms::group_all | std::filesystem::perms::others_all),
            std::filesystem::perms::none);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace ink::server::test
