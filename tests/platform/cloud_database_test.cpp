// The embedded cloud database (paths and subtrees on SQLite) and the durable outbox in front of
// it (writes survive an offline database and a restart; newer writes win).

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>

#include "engine/main_thread_queue.h"
#include "player/economy_rig.h"
#include "support/test_paths.h"

namespace ink::test {
namespace {

// Runs operations to completion on a bare queue.
struct Db {
  // Declared before the database, which is given a reference to it, so the queue is destroyed
  // last.
  MainThreadQueue queue;
  std::unique_ptr<EmbeddedCloudDatabase> db;

  // An empty path selects a database in memory; with a path, the values outlive this object.
  explicit Db(const std::filesystem::path& file = {})
      : db(file.empty() ? EmbeddedCloudDatabase::InMemory(queue)
                        : EmbeddedCloudDatabase::Open(file, queue)) {}
  ~Db() { db->Close(); }

  // Waits for the database's work and then runs the callbacks queued for this thread. Five rounds
  // leave room for callbacks that start further operations. The argument plays no part: even for
  // an outbox, the wait is on the database underneath.
  void Drain(CloudDatabase& d) {
    (void)d;
    for (int i = 0; i < 5; ++i) {
      db->WaitIdle();
      queue.Drain();
    }
  }
  CloudReadResult Read(CloudDatabase& d, const std::string& path) {
    // The callback fills this by reference, so Drain has to run before the return. If no callback
    // came, the caller would get a default result.
    CloudReadResult out;
    d.GetValue(path, [&](CloudReadResult r) { out = std::move(r); });
    Drain(d);
    return out;
  }
  CloudReadResult Read(const std::string& path) { return Read(*db, path); }
  CloudWriteResult Write(CloudDatabase& d, const std::string& path, const std::string& json) {
    CloudWriteResult out;
    d.SetRawJsonValue(path, json, [&](CloudWriteResult r) { out = std::move(r); });
    Drain(d);
    return out;
  }
  CloudWriteResult Write(const std::string& path, const std::string& json) {
    return Write(*db, path, json);
  }
};

TEST(CloudDatabase, WriteReplacesTheSubtreeAndReadsSeeParts) {
  Db d;
  ASSERT_TRUE(d.Write("inkvale_users/K", R"({"playerkey":"K","currency":{"currency_coins":1,)"
                                         R"("currency_diamonds":2},"list":[1,"two",null,{}]})")
                  .ok);
  ASSERT_TRUE(d.Write("inkvale_users/K/currency", R"({"currency_coins":9})").ok);
  // The second write replaced all of currency, so currency_diamonds is gone while its siblings
  // stay. The null and the empty object inside the list survive as well.
  EXPECT_EQ(d.Read("inkvale_users/K").rawJson,
            R"({"playerkey":"K","currency":{"currency_coins":9},"list":[1,"two",null,{}]})");
  EXPECT_EQ(d.Read("inkvale_users/K/currency/currency_coins").rawJson, "9");
  // A number as a path step picks a list element, counted from zero.
  EXPECT_EQ(d.Read("inkvale_users/K/list/1").rawJson, R"("two")");
  // A write under a scalar turns it into an object.
  ASSERT_TRUE(d.Write("inkvale_users/K/playerkey/x", "1").ok);
  EXPECT_EQ(d.Read("inkvale_users/K/playerkey").rawJson, R"({"x":1})");
  // Null removes.
  ASSERT_TRUE(d.Write("inkvale_users/K/currency", "null").ok);
  // A removed value reads as no JSON at all, not as the text null.
  EXPECT_FALSE(d.Read("inkvale_users/K/currency").rawJson);
}

TEST(CloudDatabase, NothingStoredIsNotAnError) {
  Db d;
  for (const char* path : {"inkvale_users/none", "a", "inkvale_users"}) {
    const CloudReadResult r = d.Read(path);
    EXPECT_TRUE(r.ok) << path;
    EXPECT_FALSE(r.rawJson) << path;
  }
  // A sibling whose name starts like ours is not part of our subtree.
  ASSERT_TRUE(d.Write("u/K1", "1").ok);
  ASSERT_TRUE(d.Write("u/K", "2").ok);
  // Removing u/K by a bare text prefix would take u/K1 with it.
  ASSERT_TRUE(d.Write("u/K", "null").ok);
  EXPECT_EQ(d.Read("u/K1").rawJson, "1");
}

TEST(CloudDatabase, BadPathsAndValuesAreRefused) {
  Db d;
  // Covers the empty path, empty steps at the start, middle and end, the characters . # $ [ ], and
  // a control character.
  const char* paths[] = {"", "a//b", "/a", "a/", "a.b", "a#b", "$a", "a[0]", "a\nb"};
  for (const char* p : paths) {
    EXPECT_FALSE(d.Write(p, "1").ok) << p;
    EXPECT_FALSE(d.Read(p).ok) << p;
  }
  const CloudWriteResult notJson = d.Write("a", "{nope");
  EXPECT_FALSE(notJson.ok);
  // Marks the failure as permanent: sending the same text again cannot succeed. The outbox test
  // with malformed JSON below shows such a write being dropped.
  EXPECT_FALSE(notJson.retryable);
  // A key holding a slash would read as two path steps, so the whole value is refused and nothing
  // is stored under a.
  EXPECT_FALSE(d.Write("a", R"({"x/y":1})").ok);
  EXPECT_FALSE(d.Read("a").rawJson);
}

TEST(CloudDatabase, KeepsItsValuesAcrossAReopenAndSetsADamagedFileAside) {
  TempDir dir;
  const auto file = dir.path() / EmbeddedCloudDatabase::kFileName;
  {
    // The inner scope closes the database before the next one opens the same file.
    Db d(file);
    ASSERT_TRUE(d.Write("inkvale_users/K/currency", R"({"currency_coins":3})").ok);
  }
  {
    Db d(file);
    EXPECT_EQ(d.Read("inkvale_users/K").rawJson, R"({"currency":{"currency_coins":3}})");
  }
  // Without its write-ahead log and shared-memory file, SQLite has nothing to recover from, and
  // the junk written below is all that the next open finds.
  std::filesystem::remove(dir.path() / "cloud_database.db-wal");
  std::filesystem::remove(dir.path() / "cloud_database.db-shm");
  { std::ofstream(file, std::ios::trunc) << "this is not a database at all, not even close......"; }
  Db d(file);
  // Opening over the junk must still give a database that takes writes and reads them back.
  EXPECT_TRUE(d.Write("a", "1").ok);
  EXPECT_EQ(d.Read("a").rawJson, "1");
}

// ---- the outbox

struct OutboxRig {
  // The outbox is declared last and so destroyed first, because it is given references to the
  // switchable database, the queue and the timer. Reads through d go straight to the stored data,
  // past both the switch and the outbox.
  Db d;
  std::unique_ptr<SwitchableDatabase> net;
  ManualTimer timer;
  std::unique_ptr<CloudOutbox> box;

  explicit OutboxRig(const std::filesystem::path& dir = {})
      : d(dir.empty() ? std::filesystem::path() : dir / "db.db") {
    net = std::make_unique<SwitchableDatabase>(*d.db, d.queue);
    Reopen(dir);
  }
  void Reopen(const std::filesystem::path& dir) {
    // The old outbox must be gone before another opens the same file.
    box.reset();
    box = CloudOutbox::Open(
        *net, dir.empty() ? std::filesystem::path() : dir / CloudOutbox::kFileName, d.queue, timer);
    d.Drain(*box);
  }
  // Adds to done only when the write is reported as successful. The callback may come much later,
  // in BackOnline, so the counter has to outlive the pending write.
  void Write(const std::string& path, const std::string& json, int* done = nullptr) {
    box->SetRawJsonValue(path, json, [done](CloudWriteResult r) {
      if (done && r.ok) ++*done;
    });
    d.Drain(*box);
  }
  void BackOnline() {
    net->down = false;
    // Each firing retries and may arm the timer again, so this runs until nothing is waiting. It
    // ends only because the database was switched on first.
    while (timer.Armed()) {
      timer.Fire();
      d.Drain(*box);
    }
  }
};

TEST(CloudOutbox, AWriteMadeOfflineArrivesWhenTheDatabaseReturns) {
  OutboxRig r;
  r.net->down = true;
  int done = 0;
  r.Write("inkvale_users/K/currency", R"({"currency_coins":5})", &done);
  EXPECT_EQ(r.box->PendingCount(), 1u);
  // The caller hears nothing yet: success is reported when the write reaches the database, not
  // when it is queued.
  EXPECT_EQ(done, 0);
  ASSERT_TRUE(r.timer.Armed());
  EXPECT_DOUBLE_EQ(r.timer.delay, CloudOutbox::kFirstBackoffSeconds);
  // Still down: the back-off doubles.
  r.timer.Fire();
  r.d.Drain(*r.box);
  EXPECT_DOUBLE_EQ(r.timer.delay, 2 * CloudOutbox::kFirstBackoffSeconds);
  r.BackOnline();
  EXPECT_EQ(r.box->PendingCount(), 0u);
  EXPECT_EQ(done, 1);
  EXPECT_EQ(r.d.Read("inkvale_users/K/currency").rawJson, R"({"currency_coins":5})");
}

TEST(CloudOutbox, PendingWritesSurviveARestart) {
  TempDir dir;
  {
    OutboxRig r(dir.path());
    r.net->down = true;
    r.Write("inkvale_users/K", R"({"playerkey":"K"})");
    // The part is written after the whole record, so the restarted outbox has to replay both in
    // that order for the expected result.
    r.Write("inkvale_users/K/currency", R"({"currency_coins":5})");
  }
  OutboxRig r(dir.path());  // the game starts again, online
  r.d.Drain(*r.box);
  // The manual timer was never fired here, so the reopened outbox must send its stored writes
  // without waiting for a back-off.
  EXPECT_EQ(r.box->PendingCount(), 0u);
  EXPECT_EQ(r.d.Read("inkvale_users/K").rawJson,
            R"({"playerkey":"K","currency":{"currency_coins":5}})");
}

TEST(CloudOutbox, TheNewestWriteWinsWhateverTheOrderOfRecordAndPart) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> writes;
    std::string expected;
  };
  const std::string whole = "inkvale_users/K", part = "inkvale_users/K/currency";
  const Case cases[] = {
      {"same path", {{part, R"({"c":1})"}, {part, R"({"c":2})"}}, R"({"currency":{"c":2}})"},
      {"record after part",
       {{part, R"({"c":1})"}, {whole, R"({"currency":{"c":3},"k":1})"}},
       R"({"currency":{"c":3},"k":1})"},
      // The old whole record is retried first, so it cannot undo the newer part.
      {"part after record",
       {{whole, R"({"currency":{"c":1},"k":1})"}, {part, R"({"c":4})"}},
       R"({"currency":{"c":4},"k":1})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OutboxRig r;
    r.net->down = true;
    int done = 0;
    for (const auto& [path, json] : c.writes) r.Write(path, json, &done);
    r.BackOnline();
    // A write overtaken by a newer one also counts as done, so the same-path case expects two
    // successes although only the second value remains.
    EXPECT_EQ(done, static_cast<int>(c.writes.size()));
    EXPECT_EQ(r.d.Read(whole).rawJson, c.expected);
  }
}

TEST(CloudOutbox, AWriteInFlightWhenANewerOneComesIsNotRetried) {
  OutboxRig r;
  r.net->down = true;
  r.box->SetRawJsonValue("a", "1", {});  // sent at once; its failure comes back later
  r.box->SetRawJsonValue("a", "2", {});
  r.d.Drain(*r.box);
  r.BackOnline();
  // The failure of the first write arrives after the second was queued; retrying the first then
  // could put 1 back over 2.
  EXPECT_EQ(r.d.Read("a").rawJson, "2");
  EXPECT_EQ(r.box->PendingCount(), 0u);
}

TEST(CloudOutbox, ReadsSeePendingWritesLaidOverTheDatabase) {
  OutboxRig r;
  ASSERT_TRUE(r.d.Write("inkvale_users/K", R"({"playerkey":"K","currency":{"c":1}})").ok);
  r.net->down = true;
  r.Write("inkvale_users/K/currency", R"({"c":9})");
  r.net->down = false;  // back, but the retry has not come yet
  ASSERT_EQ(r.box->PendingCount(), 1u);
  // The stored record gives playerkey and the pending write gives currency, so c reads as 9
  // although the database still holds 1.
  EXPECT_EQ(r.d.Read(*r.box, "inkvale_users/K").rawJson, R"({"playerkey":"K","currency":{"c":9}})");
  // A pending write of the whole path answers without the database (which may be down).
  r.net->down = true;
  r.Write("inkvale_users/K", R"({"playerkey":"K2"})");
  const CloudReadResult local = r.d.Read(*r.box, "inkvale_users/K/playerkey");
  EXPECT_TRUE(local.ok);
  EXPECT_EQ(local.rawJson, R"("K2")");
}

TEST(CloudOutbox, RefusedForGoodIsDroppedNotRetriedForever) {
  OutboxRig r;
  CloudWriteResult got;
  r.box->SetRawJsonValue("a", "{bad", [&](CloudWriteResult w) { got = w; });
  r.d.Drain(*r.box);
  EXPECT_FALSE(got.ok);
  EXPECT_EQ(r.box->PendingCount(), 0u);
  // The dropped write must not hold up later ones.
  r.Write("b", "1");
  EXPECT_EQ(r.d.Read("b").rawJson, "1");
}

// The game: balances spent offline reach the cloud when it returns, also after a restart, and
// the download at the next sign-in does not bring back the older balance.
TEST(CloudOutboxInTheGame, OfflineTransactionsArriveAndTheDownloadKeepsThem) {
  TempDir dir;
  {
    RigOptions o;
    o.outbox = true;
    o.dataDir = dir.path();
    EconomyRig rig(o);
    rig.Start();
    rig.PutCloud("inkvale_users/U1", R"({"playerkey":"U1","currency":{"currency_coins":50,)"
                                     R"("currency_diamonds":0,"currency_tickets":0}})");
    rig.SignIn("U1");
    ASSERT_EQ(rig.cm->currency_coins, 50);
    rig.net->down = true;
    EXPECT_TRUE(rig.cm->CompleteTransaction(Currency::coin, -40, "Exchanging coins for diamonds"));
    EXPECT_TRUE(rig.cm->CompleteTransaction(Currency::diamond, 1, "Exchanging coins for diamonds"));
    rig.Settle();
    // Two changes of the balances and their two events wait, none in the cloud yet.
    EXPECT_EQ(rig.pm->PendingChangeCount(), 4u);
    EXPECT_EQ(rig.Cloud("inkvale_users/U1/currency/currency_coins"), "50");
  }
  RigOptions o;
  o.outbox = true;
  o.dataDir = dir.path();
  EconomyRig rig(o);
  rig.net->writesDown = true;  // the next start: reads work, writes still fail
  rig.Start();
  rig.SignIn("U1");
  // The download lays the pending write over the stored record.
  EXPECT_EQ(rig.cm->currency_coins, 10);
  EXPECT_EQ(rig.cm->currency_diamonds, 1);
  rig.net->writesDown = false;
  rig.RunFor(5);  // the next try after the back-off
  EXPECT_EQ(rig.pm->PendingChangeCount(), 0u);
  EXPECT_EQ(rig.Cloud("inkvale_users/U1/currency"),
            R"({"currency_coins":10,"currency_diamonds":1,"currency_tickets":0})");
}

}  // namespace
}  // namespace ink::test

namespace ink::test {
namespace {

// The game's retry timer wakes the main thread after the delay, and a cancelled one never does.
TEST(CloudOutboxTimer, FiresOnTheMainThreadQueueAndCancels) {
  MainThreadQueue queue;
  // Atomic because the waker may run on the timer's thread; fired can be a plain int because its
  // callbacks run inside Drain on this thread.
  std::atomic<int> posted{0};
  queue.SetWaker([&] { ++posted; });
  ThreadRetryTimer timer(queue);
  int fired = 0;
  timer.After(0.02, [&] { ++fired; });
  // Waits at most 400 times 5 ms, two seconds, for something to be queued.
  for (int i = 0; i < 400 && posted == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  queue.Drain();
  EXPECT_EQ(fired, 1);
  timer.After(0.05, [&] { ++fired; });
  timer.Cancel();
  // More than twice the cancelled delay of 50 ms, so a callback that was still coming would be
  // queued by now.
  std::this_thread::sleep_for(std::chrono::milliseconds(120));
  queue.Drain();
  EXPECT_EQ(fired, 1);
}

}  // namespace
}  // namespace ink::test
