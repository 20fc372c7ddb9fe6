// The player record: registration, books, the capture of the reader, timestamps, the download
// with its retry and the event queue.

#include <gtest/gtest.h>

#include "core/settings_keys.h"
#include "player/economy_rig.h"

namespace ink::test {
namespace {

TEST(PlayerRecord, RegistrationWithHyphenatedKeyUploadsTheExactShapeUnderTheSignedInKey) {
  EconomyRig rig;
  // The first second of 2021 makes every stamp in the expected text 86400, since days are counted
  // from 1.
  rig.clock.SetUtc(2021, 1, 1);
  rig.Start();
  rig.auth->FirstTimeLogin("ab-cd-ef");
  rig.Settle();
  // Register stored the key with underscores; the upload right after put the signed-in key back.
  EXPECT_EQ(rig.pm->player_key, "ab-cd-ef");
  EXPECT_EQ(rig.settings->GetString("inkvale_player_key2", ""), "ab-cd-ef");
  // The new record goes out once the download has confirmed none is stored, with the two events
  // of the sign-in in its log and the ids of the three changes it holds.
  const auto stored = rig.Cloud("inkvale_users/ab-cd-ef");
  ASSERT_TRUE(stored);
  OrderedJson doc = OrderedJson::parse(*stored);
  // The change ids are checked by number alone and then taken out, so that the rest can be
  // compared as exact text. The ordered JSON type keeps the members in their stored order, which
  // makes that order part of the check.
  ASSERT_EQ(doc["appliedchanges"].size(), 3u);
  doc.erase("appliedchanges");
  EXPECT_EQ(
      doc.dump(),
      R"({"playerkey":"ab-cd-ef","seriesprogress":{"serieprogress":[]},"settings":{"isSoundOn":1},)"
      R"("profile":{"playername":"Unkown","playerage":18,"playerregistertimestamp":86400,)"
      R"("playerlogtimetotal":0,"playerlogtimelastsession":86400},)"
      R"("currency":{"currency_coins":0,"currency_diamonds":0,"currency_tickets":0},)"
      R"("playerlogs":{"kvplist":[{"key":86400,"value":"User has registered with key 'ab-cd-ef'"},)"
      R"({"key":86400,"value":"Player with key 'ab-cd-ef' has just logged in!"}]}})");
  // The form with underscores must not leave a second record behind.
  EXPECT_FALSE(rig.Cloud("inkvale_users/ab_cd_ef"));
}

TEST(PlayerRecord, SetPlayerKeyOutsideAFirstLoginIsRefused) {
  EconomyRig rig;
  rig.Start();
  LogCapture log;
  // A refusal has to leave both places untouched: the key in memory and the one in the settings.
  rig.pm->SetPlayerKey("other");
  EXPECT_EQ(log.Count("Can't change key when ever you want!"), 1);
  EXPECT_EQ(rig.pm->player_key, "");
  EXPECT_FALSE(rig.settings->HasKey("inkvale_player_key2"));
}

TEST(PlayerRecord, FirstLoginEventsQueueAndArriveOneSecondApartInOrder) {
  EconomyRig rig;
  rig.Start();
  rig.auth->FirstTimeLogin("U1");
  // Nothing may enter the log before the download has settled the record, so the registration and
  // the login both wait here.
  EXPECT_EQ(rig.pm->tempkvps.size(), 2u);
  rig.Settle();  // the download finds the registered record
  ASSERT_TRUE(rig.pm->isReadyToUpload);
  EXPECT_EQ(rig.EventTexts(), std::vector<std::string>{"User has registered with key 'U1'"});
  // Settling took 0.2 seconds, so at most 0.7 have passed since the first event arrived and the
  // second is still due. The 0.6 seconds after that bring the total above one second.
  rig.RunFor(0.5);
  EXPECT_EQ(rig.EventTexts().size(), 1u);
  rig.RunFor(0.6);
  EXPECT_EQ(rig.EventTexts(),
            (std::vector<std::string>{"User has registered with key 'U1'",
                                      "Player with key 'U1' has just logged in!"}));
  // Later events go straight into the record.
  rig.events->SetValueWithCurrentTimestamp("late");
  EXPECT_EQ(rig.EventTexts().back(), "late");
}

TEST(PlayerRecord, SecondStartOfABookCreatesNothingAndUploadsAgain) {
  EconomyRig rig;
  rig.Start();
  rig.auth->FirstTimeLogin("U1");
  // Gives the two queued sign-in events time to arrive; one landing later would spoil the event
  // count compared below.
  rig.RunFor(3);
  rig.pm->StartNewSeries("VLM");
  rig.Settle();
  const int writes = rig.net->writes;
  const size_t events = rig.EventTexts().size();
  rig.pm->StartNewSeries("VLM");
  rig.Settle();
  EXPECT_EQ(rig.pm->currentPlayerData->seriesprogress->serieprogress.size(), 1u);
  EXPECT_EQ(rig.EventTexts().size(), events);
  // The second call adds no entry and no event, but it still sends the record once.
  EXPECT_EQ(rig.net->writes, writes + 1);
  const auto texts = rig.EventTexts();
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "User started story VLM"), 1);
}

TEST(PlayerRecord, CaptureOfTheReaderGivesChapterPlusFraction) {
  EconomyRig rig;
  rig.Start();
  rig.SignIn("U1");
  rig.pm->StartNewSeries("VLM");
  // Chapter 3 at element 5 of 50 gives 3 + 5 / 50 = 3.1.
  rig.reader.chapterVlm = 3;
  rig.reader.elementVlm = 5;
  rig.reader.elementCount = 50;
  rig.reader.sets = {4, 9};
  rig.reader.points = {{6, 2}, {1, 5}};
  rig.reader.bckgVlm = 70001;
  rig.pm->UploadSaveGame();
  rig.Settle();
  const JSON_Player_SerieProgress& e = rig.pm->currentPlayerData->seriesprogress->serieprogress[0];
  EXPECT_FLOAT_EQ(e.episodeprogress, 3.1f);
  EXPECT_EQ(e.datasets, (std::vector<int>{4, 9}));
  ASSERT_EQ(e.points.size(), 2u);
  EXPECT_EQ(e.points[0].key, 6);
  EXPECT_EQ(e.background, 70001);
  // The path leads through the record down to a single number. 3.1 has no exact float value, so
  // the text must be written with float precision; widened to a double it would read 3.0999999 and
  // more digits.
  const auto stored = rig.Cloud("inkvale_users/U1/seriesprogress/serieprogress/0/episodeprogress");
  EXPECT_EQ(stored, "3.1");
  // No episode loaded: the chapter alone, not a division by zero.
  rig.reader.elementCount = 0;
  rig.pm->UploadSaveGame();
  EXPECT_FLOAT_EQ(rig.pm->serieProgress->episodeprogress, 3.0f);
}

TEST(PlayerRecord, SaveSerieReplacesEveryEntryWithTheCurrentKey) {
  EconomyRig rig;
  rig.Start();
  // A reference to the record's own list, so the checks below see what SaveSerie does to it. The
  // record already exists after Start, without a sign-in.
  auto& list = rig.pm->currentPlayerData->seriesprogress->serieprogress;
  auto entry = [](const char* key) {
    JSON_Player_SerieProgress e;
    e.key = key;
    return e;
  };
  // The key VLM is there twice on purpose: saving must overwrite both entries, not stop at the
  // first, and leave ZQL at 0.
  list = {entry("VLM"), entry("ZQL"), entry("VLM")};
  ASSERT_TRUE(rig.pm->LoadSerie("VLM"));
  rig.pm->serieProgress->background = 7;
  rig.pm->SaveSerie();
  EXPECT_EQ(list[0].background, 7);
  EXPECT_EQ(list[1].background, 0);
  EXPECT_EQ(list[2].background, 7);
}

// A year counts as 366 days whatever its real length, plus the day of the year starting at 1. The
// stamps therefore jump after an ordinary year: from 366 * 86400 - 1 in the last second of 2021 to
// 367 * 86400 one second later. They still rise with time, and differences across such a new year
// are a day too large.
TEST(PlayerRecord, GameTimestampAtTheYearBoundaries) {
  struct Case {
    int y, mo, d, h, mi, s;
    int expected;
  };
  const Case cases[] = {
      {2021, 1, 1, 0, 0, 0, 86400},
      {2021, 12, 31, 23, 59, 59, 366 * 86400 - 1},
      {2022, 1, 1, 0, 0, 0, 31622400 + 86400},
      {2024, 12, 31, 0, 0, 0, 3 * 31622400 + 366 * 86400},  // leap year: day 366
  };
  // One rig serves all cases, and the scene is not started: the stamp needs nothing but the clock.
  EconomyRig rig;
  for (const Case& c : cases) {
    rig.clock.SetUtc(c.y, c.mo, c.d, c.h, c.mi, c.s);
    EXPECT_EQ(rig.pm->GetTimeStamp(), c.expected) << c.y << "-" << c.mo << "-" << c.d;
  }
  // Far in the future the stamp wraps like 32-bit arithmetic instead of being undefined.
  EXPECT_EQ(PlayerManager::TimeStampFor(2100, 1, 0, 0, 0),
            static_cast<int>(static_cast<uint32_t>(uint64_t{79} * 31622400 + 86400)));
}

TEST(PlayerRecord, DownloadWithNothingStoredChangesNothing) {
  EconomyRig rig;
  rig.Start();
  // A balance other than zero shows whether the empty answer overwrites it.
  rig.cm->currency_coins = 4;
  LogCapture log;
  rig.SignIn("U1");
  EXPECT_GE(log.Count("SyncDataDownload()"), 1);
  EXPECT_EQ(log.Count("FB:DWN:SUCCESS"), 0);
  // The upload stays closed here. A first login differs: it has a freshly registered record to
  // send when the cloud holds none.
  EXPECT_FALSE(rig.pm->isReadyToUpload);
  EXPECT_EQ(rig.cm->currency_coins, 4);
}

TEST(PlayerRecord, DownloadOfOneCharacterIsAnEmptyRecordThatKeepsTheBalances) {
  EconomyRig rig;
  rig.Start();
  // Valid JSON, but a bare number and not an object. It still counts as a found record, which
  // opens the upload, and as it has no currency part the coins stay at 4.
  rig.PutCloud("inkvale_users/U1", "7");
  rig.cm->currency_coins = 4;
  rig.SignIn("U1");
  EXPECT_TRUE(rig.pm->isReadyToUpload);
  EXPECT_EQ(rig.cm->currency_coins, 4);
  EXPECT_FALSE(rig.pm->currentPlayerData->currency);
}

TEST(PlayerRecord, DownloadCopiesBalancesAndReconcilesTheFirstSlot) {
  EconomyRig rig;
  rig.Start();
  rig.PutCloud(
      "inkvale_users/U1",
      R"({"playerkey":"U1","seriesprogress":{"serieprogress":[{"key":"VLM","episodeprogress":2.5}]},)"
      R"("currency":{"currency_coins":40,"currency_diamonds":3,"currency_tickets":2}})");
  rig.SignIn("U1");
  EXPECT_EQ(rig.cm->currency_coins, 40);
  EXPECT_EQ(rig.cm->currency_diamonds, 3);
  EXPECT_EQ(rig.cm->currency_tickets, 2);
  // No LoadSerie was called, so the download itself must have filled this. The fake reader stands
  // at chapter 1, element 0, which would give 1.0; the 2.5 can come only from the stored entry.
  ASSERT_TRUE(rig.pm->serieProgress);
  EXPECT_FLOAT_EQ(rig.pm->serieProgress->episodeprogress, 2.5f);
}

TEST(PlayerRecord, FailedDownloadsRetryEverySecondAndWarnOnEveryFourth) {
  struct Case {
    int failures;
    int messages;
  };
  // The number of messages is failures / 4 in whole numbers: 3 gives 0, 4 and 7 give 1, 8 gives 2.
  for (const Case c : {Case{3, 0}, Case{4, 1}, Case{7, 1}, Case{8, 2}}) {
    SCOPED_TRACE(c.failures);
    EconomyRig rig;
    rig.Start();
    rig.PutCloud("inkvale_users/U1", R"({"playerkey":"U1"})");
    // Set before the sign-in, whose first read is the first to fail. PutCloud above does not go
    // through this layer and uses up none of the failures.
    rig.net->failNextReads = c.failures;
    LogCapture log;
    rig.SignIn("U1");
    // One second per retry, plus 1.5 for the last read to come back.
    rig.RunFor(c.failures + 1.5);
    EXPECT_TRUE(rig.pm->isReadyToUpload);
    EXPECT_EQ(rig.net->reads, c.failures + 1);
    EXPECT_EQ(log.CountContaining("Inkvale app was unable to connect to the server!"), c.messages);
  }
}

TEST(PlayerRecord, ASecondSignInWhileTheDownloadIsUnderWayStartsNoSecondRetryChain) {
  EconomyRig rig;
  rig.Start();
  rig.PutCloud("inkvale_users/U1", R"({"playerkey":"U1"})");
  rig.net->failNextReads = 3;
  LogCapture log;
  // Called twice directly because SignIn would run frames in between. This way the second call
  // comes before the first read has been answered.
  rig.auth->OnAuthenticateCompleted("U1");
  rig.auth->OnAuthenticateCompleted("U1");
  // Three failures take about three seconds; the rest of the time would expose a second chain
  // through extra reads.
  rig.RunFor(5.5);
  EXPECT_TRUE(rig.pm->isReadyToUpload);
  // One chain: three failures, one read that worked, nothing more.
  EXPECT_EQ(rig.net->reads, 4);
  EXPECT_EQ(log.Count("PM: the record's download is already under way"), 1);
}

TEST(PlayerRecord, LocalSavesUseTheirKeys) {
  EconomyRig rig;
  rig.Start();
  rig.pm->SaveGame();
  // The key starts with the version_id that the rig set to "test1".
  EXPECT_TRUE(rig.settings->HasKey("test1_mainsavefile"));
  rig.reader.chapterVlm = 2;
  rig.reader.elementVlm = 5;
  rig.pm->SaveProgressLocaly();
  const std::string saved = rig.settings->GetString("ikv_story_vlm", "");
  EXPECT_NE(saved.find(R"("key":"VLM","episodeprogress":2.5)"), std::string::npos) << saved;
  // Clears the progress in memory, so the 2.5 checked below has to come back from the settings.
  rig.pm->serieProgress.reset();
  rig.pm->LoadGame();
  rig.Settle();
  ASSERT_TRUE(rig.pm->serieProgress);
  EXPECT_FLOAT_EQ(rig.pm->serieProgress->episodeprogress, 2.5f);
}

TEST(PlayerLog, ScratchTableAndSameSecondEvents) {
  EconomyRig rig;
  rig.Start();
  // An unknown key gives the text "NULL", not an empty string.
  EXPECT_EQ(rig.events->GetValue(5), "NULL");
  rig.events->SetValue(5, "a");
  // The scratch table keeps one value per key: the second call replaces "a", and the stored JSON
  // holds a single pair.
  rig.events->SetValue(5, "b");
  EXPECT_EQ(rig.events->GetValue(5), "b");
  EXPECT_EQ(rig.settings->GetString("inkvale_player_log_events", ""),
            R"({"kvplist":[{"key":5,"value":"b"}]})");
  // Set by hand in place of a download, so that events go into the record and not into the waiting
  // queue.
  rig.pm->isReadyToUpload = true;
  rig.events->SetValueWithCurrentTimestamp("one");
  rig.events->SetValueWithCurrentTimestamp("two");
  const auto& list = rig.pm->currentPlayerData->playerlogs->kvplist;
  ASSERT_EQ(list.size(), 2u);
  // Two events in the same second share a key and both remain, unlike in the scratch table. The
  // record's log is a list in order of arrival, so its keys are not unique.
  EXPECT_EQ(list[0].key, list[1].key);
  EXPECT_EQ(list[1].value, "two");
}

TEST(PlayerRecordJson, DamagedRecordsAreRefusedWithoutThrowing) {
  // One kind of damage each: text for a number, a number too large for a float, a fraction for
  // whole coins, a value that is not Base64, and an array where the record should be an object.
  const char* bad[] = {
      R"({"seriesprogress":{"serieprogress":[{"episodeprogress":"x"}]}})",
      R"({"seriesprogress":{"serieprogress":[{"episodeprogress":1e300}]}})",
      R"({"currency":{"currency_coins":1.5}})",
      R"({"seriesprogress":{"serieprogress":[{"assets":[{"key":1,"value":"%%%"}]}]}})",
      R"([1,2])",
  };
  for (const char* text : bad) {
    // A new record for each text, so nothing read from one can affect the next.
    JSON_Player_Data r;
    EXPECT_FALSE(FromJsonText(text, r)) << text;
  }
  JSON_Player_SerieProgress e;
  // Three bytes fill exactly four Base64 characters with no padding: 1, 2, 250 split into the
  // six-bit values 0, 16, 11, 58, which are written A, Q, L, 6.
  e.assets.push_back({3, {{1, 2, 250}}});
  JSON_Player_SerieProgress back;
  ASSERT_TRUE(FromJsonText(ToJsonText(e), back));
  EXPECT_EQ(back, e);
  EXPECT_NE(ToJsonText(e).find(R"("value":"AQL6")"), std::string::npos);
}

}  // namespace
}  // namespace ink::test
