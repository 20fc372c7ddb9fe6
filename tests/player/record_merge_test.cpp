// Changes laid over a record another device wrote: balances by their deltas with a floor at 0,
// the furthest progress unless a replay, flags united, ids counted once, unreadable fields held.

#include <gtest/gtest.h>

#include "player/player_records.h"
#include "player/record_merge.h"

namespace ink::test {
namespace {

// Lays short lists of changes over hand-written JSON records with MergeChanges and compares the
// merged record, the applied and held ids and the notes with values worked out by hand. Small
// builders make the change bodies, so a test states just the numbers it is about. The tests share
// no state; where order matters, one merge's result is edited and becomes the base of the next.
// The last test reads a damaged document into JSON_Player_Data instead and checks that the
// readable fields beside the damage survive.
PlayerChange Change(std::string id, OrderedJson body) {
  return {std::move(id), "inkvale_users/U", std::move(body)};
}

// The replay key is written only when it is true, so an ordinary change leaves it out instead of
// carrying false.
OrderedJson Progress(double at, std::vector<int> flags, bool replay = false) {
  OrderedJson body{{"kind", "progress"},
                   {"entry", {{"key", "vlm"}, {"episodeprogress", at}, {"datasets", flags}}}};
  if (replay) body["replay"] = true;
  return body;
}

// The amount is signed: a positive one is a grant, a negative one a charge.
OrderedJson Charge(const char* currency, int amount) {
  return {{"kind", "currency"}, {"currency", currency}, {"amount", amount}, {"desc", "test"}};
}

TEST(RecordMerge, ProgressTakesTheFurthestPointUnlessReplayedAndUnitesTheFlags) {
  const OrderedJson base = OrderedJson::parse(
      R"({"seriesprogress":{"serieprogress":[{"key":"vlm","episodeprogress":3.5,"datasets":[1,2],"background":7}]}})");
  struct Case {
    const char* name;
    double ours;
    bool replay;
    double expected;
  };
  // Against a stored 3.5, an ordinary 2.0 loses and 4.25 wins, while a replay at 2.0 takes the
  // point back. These values are exact in binary, so comparing doubles with EXPECT_EQ holds.
  for (const Case& c : {Case{"behind", 2.0, false, 3.5}, Case{"ahead", 4.25, false, 4.25},
                        Case{"replay", 2.0, true, 2.0}}) {
    SCOPED_TRACE(c.name);
    const MergeResult m =
        MergeChanges(std::make_optional(base), {Change("a-1", Progress(c.ours, {2, 5}, c.replay))});
    ASSERT_TRUE(m.record);
    const OrderedJson& e = (*m.record)["seriesprogress"]["serieprogress"][0];
    EXPECT_EQ(e["episodeprogress"].get<double>(), c.expected);
    // The stored 1 and 2 united with 2 and 5 keep the shared 2 once. JSON arrays compare in order,
    // so the stored flags must also come first.
    EXPECT_EQ(e["datasets"], OrderedJson({1, 2, 5}));
    // What the change does not name stays as the record has it.
    EXPECT_EQ(e.value("background", 0), 7);
    EXPECT_EQ(m.applied, std::vector<std::string>{"a-1"});
  }
}

TEST(RecordMerge, BalancesMoveByTheirDeltasAndAChargeNotCoveredStopsAtZero) {
  const OrderedJson base = OrderedJson::parse(
      R"({"currency":{"currency_coins":5,"currency_diamonds":1,"currency_tickets":0},"playerlogs":{"kvplist":[]}})");
  const MergeResult m =
      MergeChanges(std::make_optional(base),
                   {Change("a-1", Charge("coin", 20)), Change("a-2", Charge("diamond", -3)),
                    Change("a-3", Charge("coin", -30))});
  ASSERT_TRUE(m.record);
  // Changes apply in list order: coins go 5 + 20 = 25, then 25 - 30 stops at 0. With the charge
  // first, the floor would come before the grant and leave 20. Diamonds go 1 - 3 and stop at 0.
  EXPECT_EQ(
      (*m.record)["currency"],
      OrderedJson::parse(R"({"currency_coins":0,"currency_diamonds":0,"currency_tickets":0})"));
  // One note for each charge that hit the floor; the covered grant adds none.
  EXPECT_EQ(m.notes.size(), 2u);
  const auto& log = (*m.record)["playerlogs"]["kvplist"];
  ASSERT_EQ(log.size(), 2u);
  // FLOORED is the part the balance could not cover: 3 charged with 1 held leaves 2. For the coins
  // below it is 30 - 25 = 5.
  EXPECT_EQ(log[0]["value"],
            "Charge not covered by the merged balance #CURRENCY(diamond)##AMOUNT(-3)##FLOORED(2)#");
  EXPECT_EQ(log[1]["value"],
            "Charge not covered by the merged balance #CURRENCY(coin)##AMOUNT(-30)##FLOORED(5)#");
}

TEST(RecordMerge, AChangeTheRecordHoldsAlreadyIsNotCountedAgain) {
  // No base record at all: the merge starts a new one, which also remembers the id a-1.
  const MergeResult first = MergeChanges(std::nullopt, {Change("a-1", Charge("coin", 20))});
  ASSERT_TRUE(first.record);
  // The write landed, its answer was lost; another device added to it since.
  OrderedJson later = *first.record;
  later["currency"]["currency_coins"] = 25;
  const MergeResult again =
      MergeChanges(std::make_optional(later),
                   {Change("a-1", Charge("coin", 20)), Change("a-2", Charge("coin", 1))});
  // Only a-2 moves the balance, 25 + 1. Counting a-1 again would give 46.
  EXPECT_EQ((*again.record)["currency"]["currency_coins"], 26);
  // An id the record already holds is still reported as applied, though it changed nothing this
  // time.
  EXPECT_EQ(again.applied, (std::vector<std::string>{"a-1", "a-2"}));
  EXPECT_EQ((*again.record)[kAppliedChangesKey], OrderedJson({"a-1", "a-2"}));
}

TEST(RecordMerge, FieldsThatCannotBeReadAreHeldNotReplaced) {
  const OrderedJson base = OrderedJson::parse(
      R"({"playerkey":"U","currency":{"currency_coins":"500","currency_diamonds":50},"seriesprogress":{"serieprogress":[{"key":"vlm","episodeprogress":"far"}]}})");
  const MergeResult m = MergeChanges(
      std::make_optional(base),
      {Change("a-1", Charge("coin", 20)), Change("a-2", Charge("diamond", -5)),
       Change("a-3", Progress(2.0, {1})),
       Change("a-4", {{"kind", "create"},
                      {"record", {{"playerkey", "other"}, {"settings", {{"isSoundOn", 1}}}}}}),
       Change("a-5", {{"kind", "event"}, {"key", 3}, {"value", "hello"}})});
  // Holding is decided per change: a-1 and a-3 meet text where a number belongs, while the three
  // others in the same merge go through.
  EXPECT_EQ(m.held, (std::vector<std::string>{"a-1", "a-3"}));
  // The text is neither converted nor overwritten, so no 520 and no 20 appears here.
  EXPECT_EQ((*m.record)["currency"]["currency_coins"], "500");
  EXPECT_EQ((*m.record)["currency"]["currency_diamonds"], 45);
  EXPECT_EQ((*m.record)["seriesprogress"]["serieprogress"][0]["episodeprogress"], "far");
  // A new player's record only fills what is missing.
  EXPECT_EQ((*m.record)["playerkey"], "U");
  EXPECT_EQ((*m.record)["settings"]["isSoundOn"], 1);
  // The base has no playerlogs, so the event has to create the list before adding to it.
  EXPECT_EQ((*m.record)["playerlogs"]["kvplist"][0]["value"], "hello");
  // A stored value that is not an object takes nothing.
  const MergeResult text = MergeChanges(std::make_optional(OrderedJson("not a record")),
                                        {Change("b-1", Charge("coin", 1))});
  EXPECT_EQ(text.held, std::vector<std::string>{"b-1"});
  EXPECT_EQ(*text.record, OrderedJson("not a record"));
}

TEST(RecordMerge, ARecordIsReadFieldByFieldAndNamesWhatItCouldNotRead) {
  const OrderedJson doc = OrderedJson::parse(
      R"({"playerkey":"U","seriesprogress":{"serieprogress":[{"key":"vlm","episodeprogress":"x","datasets":[1,"2",3]}]},)"
      R"("profile":{"playername":"Mira","playerage":"old"},"currency":{"currency_coins":"500","currency_diamonds":50}})");
  JSON_Player_Data record;
  std::vector<std::string> bad;
  ASSERT_TRUE(FromJsonFieldByField(doc, record, bad));
  // The four are the episodeprogress "x", the dataset "2", the playerage "old" and the coins
  // "500".
  EXPECT_EQ(bad.size(), 4u);
  EXPECT_EQ(record.playerkey, "U");
  ASSERT_TRUE(record.currency);
  EXPECT_EQ(record.currency->currency_coins, 0);
  EXPECT_EQ(record.currency->currency_diamonds, 50);
  ASSERT_TRUE(record.profile);
  EXPECT_EQ(record.profile->playername, "Mira");
  const auto& e = record.seriesprogress->serieprogress.at(0);
  EXPECT_EQ(e.key, "vlm");
  // An unreadable progress leaves 1, not 0, in the entry, and the entry itself is kept.
  EXPECT_EQ(e.episodeprogress, 1.0f);
  // Only the bad element is dropped; the 3 after it moves up.
  EXPECT_EQ(e.datasets, (std::vector<int>{1, 3}));
  // A document that is not an object fails as a whole, whereas bad fields only add to the list and
  // still return true.
  EXPECT_FALSE(FromJsonFieldByField(OrderedJson::array(), record, bad));
}

}  // namespace
}  // namespace ink::test
