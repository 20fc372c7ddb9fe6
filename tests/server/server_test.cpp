// The server against real HTTP requests: records, versions, access, bounds, rate limit, signed
// content URLs, Google and Facebook sign-in. Record tests run on SQLite and on PostgreSQL.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <map>
#include <thread>

#include "crypto.h"
#include "raw_client.h"
#include "server_fixture.h"
#include "tree.h"

namespace ink::server::test {
namespace {

// Wall-clock seconds since the Unix epoch, the unit of the expires value in a signed content URL
// and of the iat, exp and nbf claims in a token. Those are absolute times, so a steady clock,
// which has an arbitrary starting point, could not stand in for it.
int64_t Now() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// Every segment brings its own leading slash, so the result can be appended straight to a record
// path: 3 gives "/a/a/a", and 0 gives the empty string, which leaves the path as it was.
std::string DeepPath(int segments) {
  std::string s;
  for (int i = 0; i < segments; ++i) s += "/a";
  return s;
}

// Every test below runs once for each backend named at the instantiation. SetUp signs in a new
// guest for each run, and the tests work under that guest's id, so rows left in a lasting database
// by earlier runs cannot change what they see.
class Records : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    run_ = StartServer(GetParam());
    // GTEST_SKIP returns from SetUp, so the lines below never touch the null run_, and GoogleTest
    // then leaves out the test body too. Code put before this check must not use run_.
    if (!run_) GTEST_SKIP() << "PostgreSQL is started only by the server-postgresql test entry";
    guest_ = run_->Guest();
    base_ = "/v1/db/inkvale_users/" + guest_["user_id"].get<std::string>();
  }
  httplib::Result Get(const std::string& sub) {
    return run_->client->Get((base_ + sub).c_str(), run_->As(guest_["token"]));
  }
  // Extra headers are added beside the Authorization header and do not replace it, because httplib
  // keeps headers in a multimap. The result holds nothing when the request itself failed, so a
  // test has to check it before it trusts the status.
  httplib::Result Put(const std::string& sub, const std::string& body,
                      httplib::Headers extra = {}) {
    auto h = run_->As(guest_["token"]);
    h.insert(extra.begin(), extra.end());
    return run_->client->Put((base_ + sub).c_str(), h, body, "application/json");
  }
  std::unique_ptr<Running> run_;
  json guest_;
  std::string base_;
};

// The steps build on each other: each starts from the record the one before it left, so moving,
// adding or removing a step changes the expected text of those after it. The only clean start in
// the middle is the step that writes null at the record itself.
TEST_P(Records, SubtreeWritesAndReadsAsTheEmbeddedDatabase) {
  struct Step {
    const char* name;
    const char* path;  // below the player's record; "" is the record itself
    const char* write;
    const char* expectRecord;  // nullptr: nothing stored
  };
  const Step steps[] = {
      {"whole record", "", R"({"playerkey":"K","currency":{"currency_coins":1},"list":[1,2]})",
       R"({"playerkey":"K","currency":{"currency_coins":1},"list":[1,2]})"},
      {"a leaf keeps its place", "/playerkey", R"("L")",
       R"({"playerkey":"L","currency":{"currency_coins":1},"list":[1,2]})"},
      {"a new key goes last", "/currency/currency_tickets", "3",
       R"({"playerkey":"L","currency":{"currency_coins":1,"currency_tickets":3},"list":[1,2]})"},
      {"an array parent becomes an object", "/list/1", "9",
       R"({"playerkey":"L","currency":{"currency_coins":1,"currency_tickets":3},"list":{"0":1,"1":9}})"},
      {"a scalar parent becomes an object", "/playerkey/x", "true",
       R"({"playerkey":{"x":true},"currency":{"currency_coins":1,"currency_tickets":3},"list":{"0":1,"1":9}})"},
      {"null removes, the parent stays", "/currency/currency_coins", "null",
       R"({"playerkey":{"x":true},"currency":{"currency_tickets":3},"list":{"0":1,"1":9}})"},
      {"removing what is not there", "/nope/deeper", "null",
       R"({"playerkey":{"x":true},"currency":{"currency_tickets":3},"list":{"0":1,"1":9}})"},
      {"null at the record removes it", "", "null", nullptr},
      {"a deep write makes its ancestors", "/a/b/c", "[]", R"({"a":{"b":{"c":[]}}})"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    auto w = Put(s.path, s.write);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->status, 200);
    auto r = Get("");
    ASSERT_TRUE(r);
    if (!s.expectRecord) {
      EXPECT_EQ(r->status, 404);
      EXPECT_NE(r->body.find("nothing stored"), std::string::npos);
    } else {
      EXPECT_EQ(r->status, 200);
      // The comparison is of text and not of parsed JSON, so it also fixes the order of keys: a
      // replaced leaf must keep its position and a new key must come last. Parsing both sides
      // would hide a store that sorts its keys.
      EXPECT_EQ(r->body, s.expectRecord);
    }
  }
  // The last step left {"a":{"b":{"c":[]}}}, so reading /a/b gives just the part below it, while
  // /a/x is missing although its parent exists and is answered 404, like a record that is not
  // there.
  auto sub = Get("/a/b");
  ASSERT_TRUE(sub);
  EXPECT_EQ(sub->body, R"({"c":[]})");
  EXPECT_EQ(Get("/a/x")->status, 404);
}

// The accepted writes set n to 1, 2, 4 and then 5 to 11. The current value is therefore 11 and the
// newest replaced one is 10, which is what the front of the history must hold. Nine values are
// replaced in all, so kKeptVersions must not be raised above 9 without more writes in the loop, or
// the size check fails.
TEST_P(Records, StaleIfMatchIsRefusedAndReplacedVersionsAreKept) {
  auto first = Put("", R"({"n":1})");
  ASSERT_TRUE(first);
  const std::string etag = first->get_header_value("ETag");
  EXPECT_EQ(Get("")->get_header_value("ETag"), etag);
  // A subtree write answers to the version of the whole record.
  EXPECT_EQ(Put("/n", "2", {{"If-Match", etag}})->status, 200);
  // The tag was good until the write of 2 replaced that version. The refusal carries the current
  // ETag, so a client can try again without another read, as the write of 4 does with the tag
  // taken from this answer.
  auto stale = Put("/n", "3", {{"If-Match", etag}});
  EXPECT_EQ(stale->status, 412);
  EXPECT_EQ(Get("")->body, R"({"n":2})");
  EXPECT_EQ(stale->get_header_value("ETag"), Get("")->get_header_value("ETag"));
  EXPECT_EQ(Put("/n", "4", {{"If-Match", stale->get_header_value("ETag")}})->status, 200);
  // A quoted tag that is not a version number is a malformed request and gets 400. The 412 is kept
  // for a readable version that does not match.
  EXPECT_EQ(Put("", "1", {{"If-Match", "\"abc\""}})->status, 400);
  for (int i = 5; i < 12; ++i) Put("/n", std::to_string(i));
  auto history =
      run_->server->store().History("inkvale_users/" + guest_["user_id"].get<std::string>());
  ASSERT_EQ(history.size(), static_cast<size_t>(Store::kKeptVersions));
  EXPECT_EQ(history.front().json, R"({"n":10})");
  EXPECT_GT(history.front().version, history.back().version);
}

// A whole record is written without being read first: the version check and the kept versions
// must hold the same.
TEST_P(Records, WholeRecordWritesCheckTheVersionAndKeepTheReplacedOne) {
  // ifMatch is either one of two marker words, replaced by a remembered ETag while the test runs,
  // or a literal tag. A literal must carry its own double quotes, as in "\"0\"", since it is sent
  // in the header as it stands.
  struct Step {
    const char* name;
    const char* ifMatch;  // "first", "last": the ETag of the first or the last accepted write
    const char* write;
    int status;
    const char* expectRecord;  // nullptr: nothing stored
  };
  // The steps depend on their order. The last one matters most: after the removal a record is
  // written again, and the tag of the very first write must still be refused. If numbering started
  // over at 1 after a removal, that old tag would match the new record and a stale client could
  // overwrite it.
  const Step steps[] = {
      {"0 matches a record never written", "\"0\"", R"({"n":1})", 200, R"({"n":1})"},
      {"0 does not match a stored record", "\"0\"", R"({"n":9})", 412, R"({"n":1})"},
      {"the last version matches", "last", R"({"n":2})", 200, R"({"n":2})"},
      {"an older version does not", "first", R"({"n":9})", 412, R"({"n":2})"},
      {"removing checks the version too", "first", "null", 412, R"({"n":2})"},
      {"removing with the last version", "last", "null", 200, nullptr},
      {"a removed record matches 0 again", "\"0\"", R"({"n":3})", 200, R"({"n":3})"},
      {"a version from before the removal does not", "first", R"({"n":9})", 412, R"({"n":3})"},
  };
  std::string first, last;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    const std::string m = std::string(s.ifMatch) == "first"  ? first
                          : std::string(s.ifMatch) == "last" ? last
                                                             : s.ifMatch;
    auto w = Put("", s.write, {{"If-Match", m}});
    ASSERT_TRUE(w);
    EXPECT_EQ(w->status, s.status);
    auto r = Get("");
    ASSERT_TRUE(r);
    // A refused write tells the current version.
    EXPECT_EQ(w->get_header_value("ETag"), r->get_header_value("ETag"));
    // Only accepted writes move the markers. An accepted removal counts as well, so last then
    // holds the tag of a record that is gone, while first stays at the tag of {"n":1} for the
    // whole run.
    if (w->status == 200) {
      last = w->get_header_value("ETag");
      if (first.empty()) first = last;
    }
    EXPECT_EQ(r->status, s.expectRecord ? 200 : 404);
    if (s.expectRecord) {
      EXPECT_EQ(r->body, s.expectRecord);
    }
  }
  auto history =
      run_->server->store().History("inkvale_users/" + guest_["user_id"].get<std::string>());
  // Three values were stored, but {"n":3} is still current, so only 2 and 1 have been replaced,
  // newest first. The removal leaves no entry of its own, and the four refused writes leave none
  // either.
  ASSERT_EQ(history.size(), 2u);
  EXPECT_EQ(history[0].json, R"({"n":2})");
  EXPECT_EQ(history[1].json, R"({"n":1})");
}

// Writes to parts of one record from many clients at once, none with an If-Match: none is lost.
TEST_P(Records, ConcurrentSubtreeWritesAreAllKept) {
  constexpr int kWriters = 5, kWrites = 8;  // within the player's burst
  std::vector<std::thread> writers;
  std::atomic<int> refused{0};
  // The index i is captured by value because the loop changes it while the threads run; the rest
  // is captured by reference and outlives them, as they are joined below. Each thread has its own
  // client, since requests through a shared one would wait for each other and the writes would
  // hardly overlap.
  for (int i = 0; i < kWriters; ++i)
    writers.emplace_back([&, i] {
      httplib::Client c("127.0.0.1", run_->server->port());
      for (int k = 0; k < kWrites; ++k) {
        // Every write goes to a leaf of its own, such as /w2/k5 with the value 5, so 40 leaves
        // must be there at the end. Two writers that both read the record, change it and store it
        // back without care for each other would drop one of the leaves.
        auto r = c.Put((base_ + "/w" + std::to_string(i) + "/k" + std::to_string(k)).c_str(),
                       run_->As(guest_["token"]), std::to_string(k), "application/json");
        if (!r || r->status != 200) ++refused;
      }
    });
  for (auto& t : writers) t.join();
  EXPECT_EQ(refused, 0);
  const json record = json::parse(Get("")->body);
  for (int i = 0; i < kWriters; ++i)
    for (int k = 0; k < kWrites; ++k)
      EXPECT_EQ(record["w" + std::to_string(i)]["k" + std::to_string(k)], k) << i << " " << k;
}

// Writes of many players at once (which a store may commit together): one whose new value cannot
// be made fails alone, and leaves its record as it was.
TEST_P(Records, AFailedWriteAmongManyLeavesTheOthersAndItsRecord) {
  Store& store = run_->server->store();
  constexpr int kWriters = 8, kWrites = 12;
  // Records of their own in this run (PostgreSQL keeps its tables between runs).
  const auto Key = [&](int i) {
    return "inkvale_users/" + guest_["user_id"].get<std::string>() + "x" + std::to_string(i);
  };
  std::vector<std::thread> writers;
  std::atomic<int> thrown{0};
  for (int i = 0; i < kWriters; ++i)
    writers.emplace_back([&, i] {
      const std::string key = Key(i);
      for (int k = 0; k < kWrites; ++k) {
        try {
          // No expected version is given, so an update can fail only through the exception from
          // this function. It must come out of the Update call it was passed to and of no other,
          // even when the store handles several updates together.
          store.Update(key, std::nullopt, [&](const std::optional<std::string>&) {
            if (i == 0 && k % 2 == 1) throw std::runtime_error("cannot make it");
            return std::optional<std::string>(std::to_string(k));
          });
        } catch (const std::runtime_error&) {
          // This counts Update calls that threw, not runs of the function inside, so a store that
          // runs the function more than once for one call would still give the same number.
          ++thrown;
        }
      }
    });
  for (auto& t : writers) t.join();
  // Writer 0 throws on k = 1, 3, 5, 7, 9 and 11, which is 6 of its 12 writes. Its last good write
  // is k = 10, so its record must read "10". The other writers end at "11".
  EXPECT_EQ(thrown, kWrites / 2);
  EXPECT_EQ(store.GetRecord(Key(0))->json, std::to_string(kWrites - 2));
  for (int i = 1; i < kWriters; ++i) {
    const auto r = store.GetRecord(Key(i));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->json, std::to_string(kWrites - 1));
    // Each accepted update raises the version by one from nothing, so 12 writes must end at
    // version 12. A higher number would mean that a write was applied twice, a lower one that a
    // write was lost.
    EXPECT_EQ(r->version, kWrites);
  }
}

// The kept versions after every write of a run with removals in it, which is where a store that
// forgets one version per write could skip one: the replaced values that were something, down to
// kKeptVersions below the version each was replaced at (as the rule reads, in a few lines).
TEST_P(Records, KeptVersionsStayTheLastFewAcrossRemovals) {
  Store& store = run_->server->store();
  const std::string key = "inkvale_users/" + guest_["user_id"].get<std::string>();
  // There are 23 writes: 1 to 8, two removals in a row, 9 and 10, one more removal, then 11 to 20.
  // The second removal finds nothing stored, which is the case where a version passes without any
  // value to keep. The long tail pushes the gaps left by the removals out of the kept range again.
  std::vector<std::optional<std::string>> writes;
  for (int i = 1; i <= 8; ++i) writes.push_back(std::to_string(i));
  writes.insert(writes.end(), {std::nullopt, std::nullopt, "9", "10", std::nullopt});
  for (int i = 11; i <= 20; ++i) writes.push_back(std::to_string(i));
  std::map<int64_t, std::string> kept;  // what should be kept, by version
  std::optional<std::string> current;
  int64_t version = 0;
  for (size_t w = 0; w < writes.size(); ++w) {
    SCOPED_TRACE("write " + std::to_string(w));
    const UpdateResult r = store.Put(key, std::nullopt, writes[w]);
    ASSERT_EQ(r.status, UpdateStatus::Ok);
    // version is still the number of the value being replaced here. Say the limit were 5: when
    // "10" replaces "9", which was version 11, entries up to 6 go and 7, 8 and 11 stay. Versions 9
    // and 10 were removals, so they take up room in the range without giving an entry. Replacing
    // nothing neither adds nor drops an entry.
    if (current) {
      kept[version] = *current;
      std::erase_if(kept, [&](const auto& e) { return e.first <= version - Store::kKeptVersions; });
    }
    ++version;
    current = writes[w];
    // The counter goes up on every write, removals included, but the result of a removal reports
    // version 0, the same number a client sends to say that it expects no record.
    EXPECT_EQ(r.version, current ? version : 0);
    // The map runs from the oldest version to the newest and History from the newest to the
    // oldest, hence the reverse iterators.
    std::vector<std::pair<int64_t, std::string>> want(kept.rbegin(), kept.rend()), got;
    for (const StoredRecord& h : store.History(key)) got.emplace_back(h.version, h.json);
    EXPECT_EQ(got, want);
  }
}

// The two statuses keep two questions apart. 401 means that the request names no valid session,
// and 403 that the session is good but the path is not below the player's own record. A refresh
// token counts as no session, so it cannot be used to read or write.
TEST_P(Records, AccessIsOnlyToTheSignedInPlayersOwnRecord) {
  const json other = run_->Guest();
  const std::string mine = guest_["token"], theirs = other["user_id"];
  struct Case {
    const char* name;
    std::string path;
    httplib::Headers headers;
    int status;
  };
  const Case cases[] = {
      {"another player's record", "/v1/db/inkvale_users/" + theirs, run_->As(mine), 403},
      {"under another player's record", "/v1/db/inkvale_users/" + theirs + "/currency",
       run_->As(mine), 403},
      {"the whole user list", "/v1/db/inkvale_users", run_->As(mine), 403},
      {"outside the users", "/v1/db/config/x", run_->As(mine), 403},
      {"no token", base_, {}, 401},
      {"a forged token", base_, run_->As("AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"), 401},
      {"a refresh token", base_, run_->As(guest_["refresh_token"]), 401},
      {"not bearer", base_, {{"Authorization", "Basic " + mine}}, 401},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto r = run_->client->Get(c.path.c_str(), c.headers);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, c.status);
    // The same request is repeated as a write, so a check made only on reads would show up here.
    // The body is valid JSON, which leaves access as the only ground for refusal.
    auto w = run_->client->Put(c.path.c_str(), c.headers, "1", "application/json");
    EXPECT_EQ(w->status, c.status);
  }
}

TEST_P(Records, BoundsAreCheckedBeforeParsing) {
  // A hundred nested arrays are well-formed JSON, so only the bound on depth can refuse them. The
  // 20 levels at the end of the test are accepted, so the bound may move between 20 and 99 without
  // breaking this test.
  std::string deep(100, '[');
  deep += std::string(100, ']');
  struct Case {
    const char* name;
    std::string path;
    std::string body;
    int status;
  };
  // Each bad path or body is sent to the guest's own record with a valid token, so access cannot
  // be the reason for a refusal. The huge body is a single JSON string of 2,097,152 characters and
  // its quotes: valid JSON that is refused for its size alone, with 413 where the other cases get
  // 400.
  const Case cases[] = {
      {"huge body", base_, "\"" + std::string(2 << 20, 'x') + "\"", 413},
      {"deep JSON", base_, deep, 400},
      {"not JSON", base_, "{nope", 400},
      {"a key that cannot name a node", base_, R"({"a.b":1})", 400},
      {"dot segment", base_ + "/../x", "1", 400},
      {"encoded dot segment", base_ + "/%2e%2e/x", "1", 400},
      {"bad character", base_ + "/a$b", "1", 400},
      {"empty segment", base_ + "//x", "1", 400},
      {"too deep a path", base_ + DeepPath(20), "1", 400},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto r =
        run_->client->Put(c.path.c_str(), run_->As(guest_["token"]), c.body, "application/json");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, c.status);
  }
  EXPECT_EQ(Get("")->status, 404);  // nothing of it was stored
  std::string ok(20, '[');
  ok += std::string(20, ']');
  EXPECT_EQ(Put("", ok)->status, 200);
}

// The parameter goes to StartServer and is also the end of the test name. GoogleTest accepts only
// letters, digits and underscores there, and no name twice, so a new backend must be named within
// those limits or get a name of its own here.
INSTANTIATE_TEST_SUITE_P(Backends, Records, ::testing::Values("sqlite", "postgresql"),
                         [](const auto& info) { return info.param; });

TEST(Sessions, ExpiredSessionsAreRefusedAndRefreshTokensWorkOnce) {
  ServerConfig config;
  // A lifetime of 0 makes a session expire as soon as it is made, so the test needs no waiting.
  // The refresh below still succeeds, which shows that the refresh token does not share this
  // lifetime.
  config.sessionSeconds = 0;
  auto run = StartServer("sqlite", config);
  json g = run->Guest();
  const std::string path = "/v1/db/inkvale_users/" + g["user_id"].get<std::string>();
  EXPECT_EQ(run->client->Get(path.c_str(), run->As(g["token"]))->status, 401);
  const std::string refresh = json{{"refresh_token", g["refresh_token"]}}.dump();
  auto r = run->client->Post("/v1/auth/refresh", refresh, "application/json");
  ASSERT_EQ(r->status, 200);
  EXPECT_EQ(json::parse(r->body)["user_id"], g["user_id"]);
  EXPECT_NE(json::parse(r->body)["token"], g["token"]);
  // The same body is sent a second time. The first use must have consumed the refresh token, so a
  // copy of it is worth nothing once the player has refreshed.
  EXPECT_EQ(run->client->Post("/v1/auth/refresh", refresh, "application/json")->status, 401);
  EXPECT_EQ(run->client->Post("/v1/auth/anonymous", "{}", "application/json")->status, 400);
}

// A session removed from the store (by an operator, or through another server) stops working;
// with the memory of sessions turned off, at once.
TEST(Sessions, ARemovedSessionIsRefused) {
  ServerConfig config;
  config.sessionCacheSeconds = 0;
  auto run = StartServer("sqlite", config);
  json g = run->Guest();
  const std::string path = "/v1/db/inkvale_users/" + g["user_id"].get<std::string>();
  // The write must succeed first: it shows that the session was good and that the server had
  // already accepted it, so the 401 after the deletion can come only from the deletion.
  EXPECT_EQ(run->client->Put(path.c_str(), run->As(g["token"]), "1", "application/json")->status,
            200);
  // The store knows a session by the SHA-256 of its token, so the token has to be hashed here.
  // Given the plain token, the call would name no stored session and the read below would still
  // succeed.
  run->server->store().DeleteSession(Sha256Hex(g["token"].get<std::string>()));
  EXPECT_EQ(run->client->Get(path.c_str(), run->As(g["token"]))->status, 401);
}

TEST(Sessions, TokensAreStoredOnlyAsHashes) {
  auto run = StartServer("sqlite");
  json g = run->Guest();
  const std::string token = g["token"];
  // Sixteen bytes are 128 bits, too many for a token to be guessed. The length is taken after
  // decoding, because the base64url text is about a third longer than the bytes it carries.
  EXPECT_GE(Base64UrlDecode(token)->size(), 16u);
  // Both lookups are needed. The miss alone would also pass if the session had not been stored at
  // all; the hit under the hash shows that it was.
  EXPECT_FALSE(run->server->store().FindSession(token));
  EXPECT_TRUE(run->server->store().FindSession(Sha256Hex(token)));
  run.reset();
}

TEST(RateLimit, APlayerPastTheLimitGets429WithRetryAfter) {
  ServerConfig config;
  // With a burst of 3 the three reads pass, giving 404 as nothing is stored, and the fourth is
  // refused. The rate is low so that no allowance comes back between these quick requests. The
  // sign-in is not charged to the player, or the third read would already fail.
  config.playerRate = 0.5;
  config.playerBurst = 3;
  auto run = StartServer("sqlite", config);
  json g = run->Guest();
  const std::string path = "/v1/db/inkvale_users/" + g["user_id"].get<std::string>();
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(run->client->Get(path.c_str(), run->As(g["token"]))->status, 404);
  auto r = run->client->Get(path.c_str(), run->As(g["token"]));
  EXPECT_EQ(r->status, 429);
  // A value of 0 would tell the client to try again at once, so the wait must come out as at least
  // one whole second.
  EXPECT_GE(std::stoi(r->get_header_value("Retry-After")), 1);
  // Another player is not held back.
  json other = run->Guest();
  const std::string otherPath = "/v1/db/inkvale_users/" + other["user_id"].get<std::string>();
  EXPECT_EQ(run->client->Get(otherPath.c_str(), run->As(other["token"]))->status, 404);
}

TEST(RateLimit, AnAddressPastTheLimitGets429) {
  ServerConfig config;
  config.addressRate = 0.5;
  // The two sign-ins use up the burst of 2. The third has a well-formed body and is still refused,
  // and as there is no player yet to charge, the address has to be what is counted.
  config.addressBurst = 2;
  auto run = StartServer("sqlite", config);
  run->Guest();
  run->Guest();
  auto r = run->client->Post("/v1/auth/anonymous", R"({"device_id":"d"})", "application/json");
  EXPECT_EQ(r->status, 429);
  EXPECT_TRUE(r->has_header("Retry-After"));
}

// This fixture serves a temporary folder as the content and signs with a secret the tests know, so
// they can make signatures of their own, such as a correct one for a time that has passed.
class Content : public ::testing::Test {
 protected:
  void SetUp() override {
    ServerConfig config;
    content_ = TempFolder("content");
    std::filesystem::create_directories(content_ / "PUBLISHED" / "android");
    // The object is 16 bytes long and each byte is the hexadecimal digit of its own offset, so a
    // range can be checked by eye. The stream is a temporary and closes at the end of the
    // statement, so the file is complete before the server starts.
    std::ofstream(content_ / "PUBLISHED" / "android" / "menuinfo", std::ios::binary)
        << "0123456789abcdef";
    config.contentDir = content_.string();
    config.signingSecret = kSecret;
    run_ = StartServer("sqlite", config);
  }
  void TearDown() override { std::filesystem::remove_all(content_); }
  // Asks the server for the signed URL of an object and cuts off the scheme, host and port,
  // because the client is already bound to them and wants only the path with its query. The guest
  // is made on first use and kept for later calls. EXPECT is used because ASSERT cannot return
  // from a function that gives back a string.
  std::string UrlPath(const std::string& storagePath) {
    if (guest_.is_null()) guest_ = run_->Guest();
    auto r = run_->client->Get(("/v1/storage/url?path=" + storagePath).c_str(),
                               run_->As(guest_["token"]));
    EXPECT_EQ(r->status, 200);
    const std::string url = json::parse(r->body)["url"];
    const std::string prefix = "http://127.0.0.1:" + std::to_string(run_->server->port());
    EXPECT_EQ(url.rfind(prefix, 0), 0u);
    return url.substr(prefix.size());
  }
  static constexpr const char* kSecret = "a-secret-the-operator-configured";
  std::filesystem::path content_;
  std::unique_ptr<Running> run_;
  json guest_;
};

TEST_F(Content, SignedUrlsServeWithEtagAndRanges) {
  const std::string path = UrlPath("PUBLISHED/android/menuinfo");
  // No Authorization header is sent: the signature in the query is all that gives access to the
  // object.
  auto r = run_->client->Get(path.c_str());
  ASSERT_EQ(r->status, 200);
  EXPECT_EQ(r->body, "0123456789abcdef");
  const std::string etag = r->get_header_value("ETag");
  EXPECT_FALSE(etag.empty());
  // Both ends of a byte range are included, so 4-7 is four bytes.
  auto ranged = run_->client->Get(path.c_str(), {{"Range", "bytes=4-7"}});
  EXPECT_EQ(ranged->status, 206);
  EXPECT_EQ(ranged->body, "4567");
  EXPECT_EQ(run_->client->Get(path.c_str(), {{"If-None-Match", etag}})->status, 304);
  EXPECT_EQ(
      run_->client->Get("/v1/storage/url?path=PUBLISHED/android/none", run_->As(guest_["token"]))
          ->status,
      404);
  // A missing object is answered 404 above, but a path that climbs out of the content folder is
  // refused as malformed before it can name any file.
  EXPECT_EQ(
      run_->client->Get("/v1/storage/url?path=../etc/passwd", run_->As(guest_["token"]))->status,
      400);
}

TEST_F(Content, AlteredOrExpiredUrlsAreRefused) {
  const std::string path = UrlPath("PUBLISHED/android/menuinfo");
  std::string altered = path;
  // The URL ends with the signature, so this changes its last digit. Choosing between 0 and 1 by
  // the present digit makes sure that the text really differs; writing a fixed digit would
  // sometimes leave the URL valid.
  altered.back() = altered.back() == '0' ? '1' : '0';
  const std::string past = std::to_string(Now() - 10);
  // The signature covers the method, the object path and the expiry, joined by newlines. This one
  // is correct for its expiry ten seconds ago, so the time is the only ground for refusing it. If
  // the signed text changes in the server it must change here too, or the case would pass for a
  // wrong signature instead.
  const std::string expired =
      "/v1/content/PUBLISHED/android/menuinfo?expires=" + past +
      "&signature=" + HmacSha256Hex(kSecret, "GET\nPUBLISHED/android/menuinfo\n" + past);
  // Puts an x at the end of the object path, just before the query, and keeps the expiry and
  // signature. It must fail because the path is part of what was signed.
  const std::string otherPath = path.substr(0, path.find('?')) + "x" + path.substr(path.find('?'));
  const std::string later = std::to_string(Now() + 999999);
  // A later expiry with the signature of the original one: a client must not be able to lengthen
  // the life of its URL by editing the query.
  const std::string longer = "/v1/content/PUBLISHED/android/menuinfo?expires=" + later +
                             path.substr(path.find("&signature="));
  for (const std::string& p : {altered, expired, otherPath, longer,
                               std::string("/v1/content/PUBLISHED/android/menuinfo")}) {
    SCOPED_TRACE(p);
    EXPECT_EQ(run_->client->Get(p.c_str())->status, 403);
  }
}

TEST(StaticContent, AStaticHostGetsPlainUrls) {
  ServerConfig config;
  config.staticStorageUrl = "https://cdn.example.com/inkvale";
  auto run = StartServer("sqlite", config);
  const json g = run->Guest();
  // No such object exists in this test, yet the answer is 200: with a static host the URL is the
  // configured base, a slash and the path, with no signature and no look at a local folder.
  auto r = run->client->Get("/v1/storage/url?path=TESTING/android/vlm3", run->As(g["token"]));
  ASSERT_EQ(r->status, 200);
  EXPECT_EQ(json::parse(r->body)["url"], "https://cdn.example.com/inkvale/TESTING/android/vlm3");
}

// ---- Google: keys made here, a JWKS file the operator would configure.

struct RsaKey {
  // The struct owns the key and frees it in the destructor. It is therefore passed by reference,
  // since a copy would hold the same pointer and free it a second time.
  EVP_PKEY* key = EVP_RSA_gen(2048);
  ~RsaKey() { EVP_PKEY_free(key); }
  // Gives one number of the key as big-endian bytes without leading zeros, the form that a JWK
  // encodes. For example, the public exponent 65537 is the bytes 01 00 01, which become "AQAB".
  // OpenSSL allocates the number because bn starts as null, so it has to be freed here.
  std::string Param(const char* name) const {
    BIGNUM* bn = nullptr;
    EVP_PKEY_get_bn_param(key, name, &bn);
    std::string out(static_cast<size_t>(BN_num_bytes(bn)), '\0');
    BN_bn2bin(bn, reinterpret_cast<unsigned char*>(out.data()));
    BN_free(bn);
    return out;
  }
  json Jwk(const std::string& kid) const {
    return {{"kty", "RSA"},
            {"kid", kid},
            {"alg", "RS256"},
            {"use", "sig"},
            {"n", Base64UrlEncode(Param(OSSL_PKEY_PARAM_RSA_N))},
            {"e", Base64UrlEncode(Param(OSSL_PKEY_PARAM_RSA_E))}};
  }
  // Signs with RSA and SHA-256 using the default PKCS#1 v1.5 padding, which is what RS256 means.
  // The first EVP_DigestSign has no output buffer and only reports the size needed, 256 bytes for
  // a 2048-bit key; the second writes the signature and sets the length really used.
  std::string Sign(const std::string& data) const {
    EVP_MD_CTX* md = EVP_MD_CTX_new();
    size_t len = 0;
    EVP_DigestSignInit(md, nullptr, EVP_sha256(), nullptr, key);
    EVP_DigestSign(md, nullptr, &len, reinterpret_cast<const unsigned char*>(data.data()),
                   data.size());
    std::string sig(len, '\0');
    EVP_DigestSign(md, reinterpret_cast<unsigned char*>(sig.data()), &len,
                   reinterpret_cast<const unsigned char*>(data.data()), data.size());
    EVP_MD_CTX_free(md);
    sig.resize(len);
    return sig;
  }
};

// The signature is over the two encoded parts with the dot between them, not over the JSON, so the
// text has to be built once and then used for both. The key is separate from the header, which
// lets a test name one key in the header and sign with another.
std::string MakeJwt(const RsaKey& key, const json& header, const json& payload) {
  const std::string signedPart =
      Base64UrlEncode(header.dump()) + "." + Base64UrlEncode(payload.dump());
  return signedPart + "." + Base64UrlEncode(key.Sign(signedPart));
}

class Google : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = TempFolder("jwks");
    // Only the public numbers of the key go into the file, under the id "k1" that header_ names.
    // The stream closes at the end of the statement, so the file is whole when the server starts.
    std::ofstream(dir_ / "jwks.json") << json{{"keys", {key_.Jwk("k1")}}}.dump();
    ServerConfig config;
    config.googleJwksFile = (dir_ / "jwks.json").string();
    config.googleAudience = "inkvale-client.apps.example";
    run_ = StartServer("sqlite", config);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  // A set of claims the server accepts: it is the baseline from which the refused cases change one
  // thing at a time. The audience must stay equal to the one configured in SetUp, or every sign-in
  // would fail for that reason alone.
  json Claims(const std::string& sub) const {
    return {{"iss", "https://accounts.google.com"},
            {"aud", "inkvale-client.apps.example"},
            {"sub", sub},
            {"iat", Now()},
            {"exp", Now() + 600}};
  }
  httplib::Result SignIn(const std::string& token) {
    return run_->client->Post("/v1/auth/google", json{{"id_token", token}}.dump(),
                              "application/json");
  }
  const json header_ = {{"alg", "RS256"}, {"kid", "k1"}, {"typ", "JWT"}};
  RsaKey key_;
  std::filesystem::path dir_;
  std::unique_ptr<Running> run_;
};

TEST_F(Google, AValidTokenSignsInAsTheUserBoundToItsSubject) {
  auto first = SignIn(MakeJwt(key_, header_, Claims("g-111")));
  ASSERT_EQ(first->status, 200);
  auto again = SignIn(MakeJwt(key_, header_, Claims("g-111")));
  auto other = SignIn(MakeJwt(key_, header_, Claims("g-222")));
  const json a = json::parse(first->body), b = json::parse(again->body),
             c = json::parse(other->body);
  EXPECT_EQ(a["user_id"], b["user_id"]);
  EXPECT_NE(a["user_id"], c["user_id"]);
  // The guest before it stays its own user; one identity's session never reaches another's.
  const json guest = run_->Guest();
  EXPECT_NE(guest["user_id"], a["user_id"]);
  const std::string cPath = "/v1/db/inkvale_users/" + c["user_id"].get<std::string>();
  EXPECT_EQ(run_->client->Put(cPath.c_str(), run_->As(a["token"]), "1", "application/json")->status,
            403);
  EXPECT_EQ(
      run_->client->Put(cPath.c_str(), run_->As(guest["token"]), "1", "application/json")->status,
      403);
  // The same write with the owner's token succeeds, so the two refusals above come from who is
  // asking and not from the path or the body.
  EXPECT_EQ(run_->client->Put(cPath.c_str(), run_->As(c["token"]), "1", "application/json")->status,
            200);
}

TEST_F(Google, BadTokensAreRefused) {
  // A second key that is not in the key file. Its token says "k1" in the header, so the server
  // finds a key for it, and only checking the signature can tell the two apart.
  RsaKey stranger;
  struct Case {
    const char* name;
    std::string token;
  };
  json wrongIss = Claims("s"), wrongAud = Claims("s"), expired = Claims("s"), noSub = Claims("s"),
       later = Claims("s");
  // The expiry is ten minutes away and the start an hour away, so this token has not expired and
  // is refused only for its nbf claim.
  later["nbf"] = Now() + 3600;
  wrongIss["iss"] = "https://accounts.example.com";
  wrongAud["aud"] = "someone-else";
  expired["exp"] = Now() - 5;
  noSub.erase("sub");
  json none = header_;
  none["alg"] = "none";
  json otherKid = header_;
  otherKid["kid"] = "k2";
  std::string tampered = MakeJwt(key_, header_, Claims("s"));
  // Keeps the header, puts other claims between the first and the second dot, and keeps everything
  // from the second dot on, which is the original signature. The claims are well-formed and
  // otherwise acceptable, so only the signature gives the change away.
  const size_t dot = tampered.find('.');
  tampered = tampered.substr(0, dot + 1) + Base64UrlEncode(Claims("admin").dump()) +
             tampered.substr(tampered.find('.', dot + 1));
  // Each token is wrong in one respect, so its 401 speaks for one check. The unknown key id is
  // signed with the listed key and fails only because no key is listed under "k2"; the token with
  // alg none ends in a dot because its signature is empty.
  const Case cases[] = {
      {"wrong issuer", MakeJwt(key_, header_, wrongIss)},
      {"wrong audience", MakeJwt(key_, header_, wrongAud)},
      {"expired", MakeJwt(key_, header_, expired)},
      {"not valid yet", MakeJwt(key_, header_, later)},
      {"no subject", MakeJwt(key_, header_, noSub)},
      {"signed by another key", MakeJwt(stranger, header_, Claims("s"))},
      {"unknown key id", MakeJwt(key_, otherKid, Claims("s"))},
      {"alg none", Base64UrlEncode(none.dump()) + "." + Base64UrlEncode(Claims("s").dump()) + "."},
      {"claims changed after signing", tampered},
      {"not a JWT", "abc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto r = SignIn(c.token);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 401);
  }
}

TEST(Providers, UnconfiguredProvidersAnswer501) {
  auto run = StartServer("sqlite");
  // The bodies have the expected field, so the 501 is about the missing configuration. It differs
  // from the 401 for a bad token, which tells a client that another token might work.
  EXPECT_EQ(run->client->Post("/v1/auth/google", R"({"id_token":"x"})", "application/json")->status,
            501);
  EXPECT_EQ(
      run->client->Post("/v1/auth/facebook", R"({"access_token":"x"})", "application/json")->status,
      501);
}

TEST(Providers, FacebookTokensAreCheckedByTheConfiguredEndpoint) {
  httplib::Server fb;
  // Stands in for the endpoint that checks tokens. It calls a token valid only if the server also
  // sent its own app token, so a server that left that out would fail on "good" as well.
  fb.Get("/debug_token", [](const httplib::Request& req, httplib::Response& res) {
    const std::string t = req.get_param_value("input_token");
    const bool appOk = req.get_param_value("access_token") == "app|secret";
    // The token "other-app" is reported as valid but for app 999. The server is configured for
    // 123, so it has to compare the app id itself: trusting is_valid alone would let in a token
    // issued to any other app.
    json data = {{"is_valid", appOk && (t == "good" || t == "other-app")},
                 {"app_id", t == "other-app" ? "999" : "123"},
                 {"user_id", "fb-42"}};
    res.set_content(json{{"data", data}}.dump(), "application/json");
  });
  // The port is chosen and bound before the thread starts, so it is known when the verification
  // URL is put together below.
  const int port = fb.bind_to_any_port("127.0.0.1");
  std::thread t([&] { fb.listen_after_bind(); });
  ServerConfig config;
  config.facebookVerifyUrl = "http://127.0.0.1:" + std::to_string(port) + "/debug_token";
  config.facebookAppId = "123";
  config.facebookAppToken = "app|secret";
  auto run = StartServer("sqlite", config);
  auto post = [&](const char* token) {
    return run->client->Post("/v1/auth/facebook", json{{"access_token", token}}.dump(),
                             "application/json");
  };
  auto a = post("good"), b = post("good");
  ASSERT_EQ(a->status, 200);
  EXPECT_EQ(json::parse(a->body)["user_id"], json::parse(b->body)["user_id"]);
  EXPECT_EQ(post("bad")->status, 401);
  EXPECT_EQ(post("other-app")->status, 401);
  // The server under test goes first, while the endpoint it calls still runs. Then stop makes
  // listen_after_bind return, without which join would wait forever.
  run.reset();
  fb.stop();
  t.join();
}

TEST(Operations, HealthAndMetrics) {
  auto run = StartServer("sqlite");
  EXPECT_EQ(run->client->Get("/healthz")->status, 200);
  run->Guest();
  // Sent without a token, so it is counted under the db route with status 401. The counts below
  // are exact, so another request to either route in this test would change them.
  run->client->Get("/v1/db/x");
  auto m = run->client->Get("/metrics");
  ASSERT_EQ(m->status, 200);
  EXPECT_NE(m->body.find(R"(inkvale_requests_total{route="auth",method="POST",status="200"} 1)"),
            std::string::npos);
  EXPECT_NE(m->body.find(R"(inkvale_requests_total{route="db",method="GET",status="401"} 1)"),
            std::string::npos);
  EXPECT_NE(m->body.find("inkvale_request_seconds_count{route=\"db\"} 1"), std::string::npos);
}

// The server's own connection handling: requests back to back, in pieces, waiting for 100
// Continue, the keep-alive limit, and a long body that goes out in parts.
TEST(Connections, RequestsInPiecesBackToBackAndThe100ContinueWaitAreAnswered) {
  ServerConfig config;
  // A limit of 3 lets the fourth case reach the end of a connection with a handful of requests.
  // The other cases use a new connection each and stay below it.
  config.keepAliveRequests = 3;
  auto run = StartServer("sqlite", config);
  const std::string health = "GET /healthz HTTP/1.1\r\nHost: x\r\n\r\n";
  const std::string body = R"({"device_id":"raw"})";
  // The header block is left open on purpose: it ends after Content-Length with no blank line, so
  // each case can either add a header or close the block with one more line break.
  const std::string signIn =
      "POST /v1/auth/anonymous HTTP/1.1\r\nHost: x\r\nContent-Type: "
      "application/json\r\nContent-Length: " +
      std::to_string(body.size()) + "\r\n";
  {
    SCOPED_TRACE("two requests in one send, answered in order");
    RawClient c(run->server->port());
    ASSERT_TRUE(c.connected());
    c.Send(health + signIn + "\r\n" + body);
    const std::string got = c.Answers(2);
    EXPECT_EQ(Count(got, "HTTP/1.1 200 OK"), 2) << got;
    EXPECT_LT(got.find("ok\n"), got.find("\"user_id\""));
  }
  {
    SCOPED_TRACE("a request that comes a few bytes at a time");
    RawClient c(run->server->port());
    const std::string whole = signIn + "\r\n" + body;
    // Pieces of 7 bytes cut through header lines, line breaks and the body alike. The short pause
    // makes it likely that the server reads them separately, so it must keep what it has and go on
    // when more comes.
    for (size_t at = 0; at < whole.size(); at += 7) {
      c.Send(whole.substr(at, 7));
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_NE(c.Answers(1).find("\"user_id\""), std::string::npos);
  }
  {
    SCOPED_TRACE("the body is sent only once 100 Continue has come");
    RawClient c(run->server->port());
    c.Send(signIn + "Expect: 100-continue\r\n\r\n");
    // The answer must begin with exactly this interim response and its blank line. The server has
    // to send it from the headers alone, since the body is still held back; waiting for the body
    // first would leave both sides waiting.
    EXPECT_EQ(c.Answers(1).rfind("HTTP/1.1 100 Continue\r\n\r\n", 0), 0u);
    c.Send(body);
    EXPECT_NE(c.Answers(2).find("\"user_id\""), std::string::npos);
  }
  {
    SCOPED_TRACE("the last request the connection may carry says so, then it closes");
    RawClient c(run->server->port());
    // Four requests are sent to a connection that may carry three. The third answer announces the
    // close, the fourth request gets no answer, and the connection then ends.
    c.Send(health + health + health + health);
    const std::string got = c.Answers(4);
    EXPECT_EQ(Count(got, "HTTP/1.1 200 OK"), 3) << got;
    EXPECT_EQ(Count(got, "Connection: close"), 1) << got;
    EXPECT_TRUE(c.Closed());
  }
  {
    SCOPED_TRACE("a client that leaves mid-request does not stop the others");
    {
      RawClient c(run->server->port());
      // Content-Length promises 19 bytes and only 5 are sent before the client goes out of scope,
      // so the server is left in the middle of a body.
      c.Send(signIn + "\r\n{\"dev");
    }
    EXPECT_EQ(run->client->Get("/healthz")->status, 200);
  }
}

TEST_F(Content, ALongObjectArrivesWholeAndInRanges) {
  std::string big;
  // The text is the counting numbers with commas, at least 307,200 bytes. Its content changes all
  // the way through, so a block that is lost, repeated or out of place makes a difference, which a
  // run of one character would hide.
  for (int i = 0; big.size() < 300 * 1024; ++i) big += std::to_string(i) + ",";
  std::ofstream(content_ / "PUBLISHED" / "android" / "big", std::ios::binary) << big;
  const std::string path = UrlPath("PUBLISHED/android/big");
  auto r = run_->client->Get(path.c_str());
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200);
  // Compared inside EXPECT_TRUE so that a failure prints only the two sizes and not the whole text
  // twice.
  EXPECT_TRUE(r->body == big) << r->body.size() << " of " << big.size();
  auto ranged = run_->client->Get(path.c_str(), {{"Range", "bytes=100000-200009"}});
  ASSERT_TRUE(ranged);
  EXPECT_EQ(ranged->status, 206);
  // From 100000 to 200009 with both ends included is 100,010 bytes.
  EXPECT_TRUE(ranged->body == big.substr(100000, 100010));
}

TEST(Tree, JsonDepthIgnoresBracketsInStrings) {
  // The object, the array in "b" and the empty object in it make 3; the four brackets in the
  // string do not count. In the next line the escaped quote does not end the string, so the
  // brackets after it are still text and the depth is 1.
  EXPECT_EQ(JsonDepth(R"({"a":"[[[[","b":[{}]})", 10), 3);
  EXPECT_EQ(JsonDepth(R"(["\"[["])", 10), 1);
  EXPECT_EQ(JsonDepth("1", 10), 0);
}

// A whole record is stored as sent, so this check is all that stands before the store.
TEST(Tree, CheckJsonTextTellsWellFormedNullAndBadKeys) {
  struct Case {
    const char* name;
    std::string text;
    JsonCheck expect;
  };
  // A null on its own, even with spaces around it, is told apart because writing it removes the
  // record, while a null inside a larger value is ordinary data here. Keys are checked at every
  // depth, and a dot is forbidden in keys only, not in string values.
  const Case cases[] = {
      {"an object", R"({"a":[1,{"b":null}],"c":"x.y"})", JsonCheck::Ok},
      {"a scalar", "12", JsonCheck::Ok},
      {"null", " null ", JsonCheck::Null},
      {"null inside", "[null]", JsonCheck::Ok},
      {"a dot in a key", R"({"a.b":1})", JsonCheck::BadKey},
      {"a deep bad key", R"({"a":[{"$x":1}]})", JsonCheck::BadKey},
      {"an empty key", R"({"":1})", JsonCheck::BadKey},
      {"cut short", R"({"a":)", JsonCheck::NotJson},
      {"two values", "1 2", JsonCheck::NotJson},
      {"nothing", "", JsonCheck::NotJson},
      {"bad UTF-8", "\"\xff\"", JsonCheck::NotJson},
  };
  for (const Case& c : cases) EXPECT_EQ(CheckJsonText(c.text), c.expect) << c.name;
}

// The check takes a short way through plain texts; on every text made by cutting, dropping or
// changing one byte of a few records (most no longer JSON, some with a bad key), it must answer
// as the full parser and the key rules do.
TEST(Tree, CheckJsonTextAgreesWithTheParserOnMutatedRecords) {
  const std::string seeds[] = {
      R"({"playerkey":"k1","series":[{"key":"vlm","progress":2.4,"points":[{"key":0,"value":-3}],)"
      R"("done":false,"seen":true,"x":null}],"e":[],"o":{},"n":[0,-0.5,10,12345678901234567890]})",
      R"( [ 1 , "a b" , { "k" : [ null ] } ] )",
      "\"text\"",
      "-12.5e3",
      R"({"a\u0041":"\u00e9\n","b":"caf)"
      "\xc3\xa9"
      R"("})",
  };
  // The length is given because the last of the 30 bytes is a zero, at which a plain C string
  // would end. The set mixes JSON punctuation, digits, letters of the literals, characters that
  // matter in keys, control bytes and bytes that break UTF-8.
  const std::string bytes("{}[]\":,.-+0159eEtfn \\\x01\x7f\xc3\xff#$/x\0", 30);
  // Gives nothing when the parser rejects the text, because the check may then rightly answer in
  // two ways: in {"a.b":} it can meet the bad key before the broken syntax. For text that parses
  // there is one right answer, and the keys are looked at before null.
  auto expected = [](const std::string& t) -> std::optional<JsonCheck> {
    const Json v = Json::parse(t, nullptr, false);
    if (v.is_discarded()) return std::nullopt;  // NotJson, or BadKey when a bad key came first
    std::string bad;
    if (!CheckNodeKeys(v, bad)) return JsonCheck::BadKey;
    return v.is_null() ? JsonCheck::Null : JsonCheck::Ok;
  };
  int checked = 0;
  for (const std::string& seed : seeds) {
    std::vector<std::string> texts{seed};
    // A seed of n bytes gives itself and 32 texts for each position: one cut there, one without
    // that byte and 30 with the byte replaced. The six bytes of "text" with its quotes make 1 + 6
    // * 32 = 193. Some replacements equal the original byte, which only repeats the seed.
    for (size_t i = 0; i < seed.size(); ++i) {
      texts.push_back(seed.substr(0, i));
      texts.push_back(seed.substr(0, i) + seed.substr(i + 1));
      for (const char b : bytes) {
        std::string t = seed;
        t[i] = b;
        texts.push_back(t);
      }
    }
    for (const std::string& t : texts) {
      const JsonCheck got = CheckJsonText(t);
      if (const auto want = expected(t))
        EXPECT_EQ(got, *want) << t;
      else
        EXPECT_TRUE(got == JsonCheck::NotJson || got == JsonCheck::BadKey) << t;
      ++checked;
    }
  }
  // Guards the test itself: if a change to the seeds or loops left little to try, the comparisons
  // would all pass without having shown much.
  EXPECT_GT(checked, 5000);
}

}  // namespace
}  // namespace ink::server::test

namespace ink::server::test {
namespace {

TEST(Tls, TheServerSpeaksHttpsWithTheGivenCertificate) {
  const auto dir = TempFolder("tls");
  // The certificate is self-signed, so it can serve as its own authority for the client below, and
  // its name is the address the client connects to. The key is written without a passphrase, so
  // the server can load it unattended.
  const std::string cmd = "openssl req -x509 -newkey rsa:2048 -nodes -keyout " +
                          (dir / "key.pem").string() + " -out " + (dir / "cert.pem").string() +
                          " -days 1 -subj /CN=127.0.0.1 >/dev/null 2>&1";
  if (std::system(cmd.c_str()) != 0) GTEST_SKIP() << "no openssl program to make a certificate";
  ServerConfig config;
  config.tlsCert = (dir / "cert.pem").string();
  config.tlsKey = (dir / "key.pem").string();
  auto run = StartServer("sqlite", config);
  httplib::SSLClient tls("127.0.0.1", run->server->port());
  tls.set_ca_cert_path(config.tlsCert.c_str());
  // With verification on, a good answer shows that the server presented this very certificate, not
  // merely that it speaks TLS.
  tls.enable_server_certificate_verification(true);
  auto r = tls.Get("/healthz");
  ASSERT_TRUE(r) << httplib::to_string(r.error());
  EXPECT_EQ(r->status, 200);
  // Plain HTTP to it gets nowhere.
  EXPECT_FALSE(run->client->Get("/healthz"));
  ServerConfig broken;
  // The key is good and only the certificate file is missing. Making the server succeeds; Start
  // must be what fails, since falling back to plain HTTP would quietly drop the encryption that
  // was configured.
  broken.tlsCert = (dir / "missing.pem").string();
  broken.tlsKey = config.tlsKey;
  Server bad(broken, OpenSqliteStore((dir / "x.db").string()));
  std::string error;
  EXPECT_FALSE(bad.Start(error));
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace ink::server::test
