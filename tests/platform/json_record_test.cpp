/*
 * Exercises the conversion between JSON text and plain structs whose fields are listed in
 * INK_JSON_RECORD. Small records are read from literal texts, and the tests compare the fields,
 * the error text or the written JSON with what is expected. The later tests go through nested
 * records, lists and enums, then call ParseJson directly to check its limits on depth, value count
 * and repeated keys.
 */
#include "platform/json_record.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// The field names are not in alphabetical order, so a writer that sorted its keys would fail the
// order test. The non-empty defaults show whether reading left a field alone.
struct Sample {
  int zeta = 7;
  std::string alpha = "a";
  std::vector<int> middle;
  std::optional<std::string> maybe;
};
INK_JSON_RECORD(Sample, zeta, alpha, middle, maybe)

TEST(JsonRecord, MissingKeysKeepDefaultsAndUnknownKeysAreIgnored) {
  Sample s;
  ASSERT_TRUE(ink::FromJsonText(R"({"alpha":"b","unknown":{"x":1}})", s));
  EXPECT_EQ(s.zeta, 7);
  EXPECT_EQ(s.alpha, "b");
  EXPECT_TRUE(s.middle.empty());
  EXPECT_FALSE(s.maybe.has_value());
}

TEST(JsonRecord, WholeFloatsFitIntFields) {
  Sample s;
  ASSERT_TRUE(ink::FromJsonText(R"({"zeta":3.0,"middle":[-1,2.0]})", s));
  EXPECT_EQ(s.zeta, 3);
  EXPECT_EQ(s.middle, (std::vector<int>{-1, 2}));
}

TEST(JsonRecord, WritesFieldsInDeclarationOrder) {
  Sample s;
  s.middle = {1, 2};
  EXPECT_EQ(ink::ToJsonText(s), R"({"zeta":7,"alpha":"a","middle":[1,2],"maybe":null})");
}

TEST(JsonRecord, BadTextIsAReportedFailureAndLeavesTheRecordAlone) {
  struct Case {
    const char* text;
  };
  // Besides broken syntax and wrong types, these hold numbers an int cannot take: 2.5 would lose
  // its fraction, and 4294967296 is 2 to the 32nd, which would wrap to 0 in a 32-bit int.
  const Case cases[] = {{"{"},
                        {"not json"},
                        {R"({"zeta":"seven"})"},
                        {"[1,2]"},
                        {""},
                        {R"({"zeta":1e300})"},
                        {R"({"zeta":2.5})"},
                        {R"({"zeta":4294967296})"},
                        {R"({"middle":[1,1e20]})"},
                        {R"({"middle":7})"}};
  for (const Case& c : cases) {
    Sample s;
    // Differs from the default "a", so a reader that reset the record on failure would be caught
    // too.
    s.alpha = "kept";
    std::string error;
    EXPECT_FALSE(ink::FromJsonText(c.text, s, &error)) << c.text;
    EXPECT_FALSE(error.empty()) << c.text;
    EXPECT_EQ(s.alpha, "kept") << c.text;
  }
}

}  // namespace

namespace {

enum class Kind : int { zero = 0, one = 1, two = 2 };

struct Wallet {
  int diamonds = 0;
  int coins = 0;
  // Lets the tests compare whole wallets, also inside std::optional.
  bool operator==(const Wallet&) const = default;
};
INK_JSON_RECORD(Wallet, diamonds, coins)

struct Player {
  std::string name = "anon";
  std::optional<Wallet> currency;
  std::optional<int> level;
  Kind kind = Kind::one;
  float scale = 1.0f;
  std::vector<Kind> kinds;
  std::vector<float> scales;
  std::vector<Wallet> history;
};
INK_JSON_RECORD(Player, name, currency, level, kind, scale, kinds, scales, history)

TEST(JsonRecord, NullReadsAsAMissingKey) {
  Sample s;
  ASSERT_TRUE(ink::FromJsonText(R"({"zeta":null,"alpha":null,"middle":null,"maybe":null})", s));
  EXPECT_EQ(s.zeta, 7);
  EXPECT_EQ(s.alpha, "a");
  EXPECT_TRUE(s.middle.empty());
  EXPECT_FALSE(s.maybe.has_value());
  // Inside a list a null is no element to read.
  Player p;
  std::string error;
  EXPECT_FALSE(ink::FromJsonText(R"({"history":[null]})", p, &error));
}

TEST(JsonRecord, OptionalSubRecordsTellMissingFromEmpty) {
  struct Case {
    const char* text;
    std::optional<Wallet> currency;
  };
  // An empty object still makes a wallet, with its defaults. In the last case the null coins keep
  // 0 while diamonds become 3, giving Wallet{3, 0}.
  const Case cases[] = {{R"({})", std::nullopt},
                        {R"({"currency":null})", std::nullopt},
                        {R"({"currency":{}})", Wallet{}},
                        {R"({"currency":{"coins":null,"diamonds":3}})", Wallet{3, 0}}};
  for (const Case& c : cases) {
    Player p;
    ASSERT_TRUE(ink::FromJsonText(c.text, p)) << c.text;
    EXPECT_EQ(p.currency, c.currency) << c.text;
  }
  Player p;
  p.currency = Wallet{1, 2};
  Player back;
  // The unset level has to survive the round trip as well: an empty optional is written as null,
  // which reads back as missing.
  ASSERT_TRUE(ink::FromJsonText(ink::ToJsonText(p), back));
  EXPECT_EQ(back.currency, p.currency);
  EXPECT_FALSE(back.level.has_value());
  // A sub-record that is not an object is refused, not read as missing.
  EXPECT_FALSE(ink::FromJsonText(R"({"currency":5})", back));
}

TEST(JsonRecord, EnumAndFloatFieldsTakeOnlyNumbersThatFit) {
  Player p;
  // 3.4e38 lies just under the largest float, about 3.403e38, so it is accepted where 1e39 below
  // is refused.
  ASSERT_TRUE(ink::FromJsonText(
      R"({"kind":2.0,"scale":-2,"kinds":[0,1],"scales":[0.5,3.4e38],"level":4})", p));
  EXPECT_EQ(p.kind, Kind::two);
  EXPECT_EQ(p.scale, -2.0f);
  EXPECT_EQ(p.kinds, (std::vector<Kind>{Kind::zero, Kind::one}));
  EXPECT_EQ(p.scales[0], 0.5f);
  EXPECT_EQ(p.level, 4);

  // Each text has one bad number or type, at the top level, in a list or in a sub-record. 1e10 is
  // above the int maximum of 2147483647, and 1e400 is beyond even a double, so it already fails in
  // parsing.
  const char* const bad[] = {
      R"({"kind":1e30})",
      R"({"kind":1.5})",
      R"({"kind":4294967296})",
      R"({"kind":"two"})",
      R"({"kinds":[1,-1e300]})",
      R"({"scale":1e39})",
      R"({"scale":-1e39})",
      R"({"scale":"big"})",
      R"({"scales":[1,1e300]})",
      R"({"level":1.5})",
      R"({"level":1e30})",
      R"({"currency":{"coins":0.5}})",
      R"({"history":[{"diamonds":1e10}]})",
      R"({"scale":1e400})",
  };
  for (const char* text : bad) {
    Player q;
    std::string error;
    EXPECT_FALSE(ink::FromJsonText(text, q, &error)) << text;
    EXPECT_FALSE(error.empty()) << text;
    EXPECT_EQ(q.kind, Kind::one) << text;
  }
}

TEST(JsonRecord, ErrorsNameThePlaceOfTheBadField) {
  // The place is built from field names joined by dots and zero-based list indexes: the second
  // wallet in history gives history[1].coins. A fault in the outermost value has no place in
  // front. The texts are compared whole, so rewording a message breaks this test.
  const std::pair<const char*, const char*> cases[] = {
      {R"({"scale":1e39})", "scale: number does not fit its field"},
      {R"({"history":[{},{"coins":"x"}]})", "history[1].coins: expected a number"},
      {R"({"currency":{"diamonds":0.5}})", "currency.diamonds: number does not fit its field"},
      {R"({"kinds":[0,[1]]})", "kinds[1]: expected a number"},
      {R"([1])", "expected an object"},
  };
  for (const auto& [text, expected] : cases) {
    Player p;
    std::string error;
    EXPECT_FALSE(ink::FromJsonText(text, p, &error)) << text;
    EXPECT_EQ(error, expected) << text;
  }
}

TEST(JsonRecord, ParsingIsBoundedInDepthAndValues) {
  ink::JsonLimits limits;
  limits.maxDepth = 8;
  limits.maxValues = 100;
  ink::OrderedJson j;
  std::string error;
  // Eight nested lists meet the limit of 8 exactly and the ninth breaks it; the number inside adds
  // no level.
  EXPECT_TRUE(ink::ParseJson("[[[[[[[[1]]]]]]]]", j, &error, limits)) << error;
  EXPECT_FALSE(ink::ParseJson("[[[[[[[[[1]]]]]]]]]", j, &error, limits));
  EXPECT_NE(error.find("nested"), std::string::npos) << error;
  std::string many = "[";
  // The list counts as a value itself, so 99 zeros make exactly 100. The text is left unclosed so
  // that one more element, the 101st value, can be added below.
  for (int i = 0; i < 99; ++i) many += i ? ",0" : "0";
  EXPECT_TRUE(ink::ParseJson(many + "]", j, &error, limits)) << error;
  EXPECT_FALSE(ink::ParseJson(many + ",0]", j, &error, limits));
  EXPECT_NE(error.find("values"), std::string::npos) << error;

  // The default bound: far deeper than any record, far shallower than what exhausts memory.
  Sample s;
  EXPECT_FALSE(ink::FromJsonText(std::string(100000, '[') + std::string(100000, ']'), s, &error));
  EXPECT_FALSE(ink::ParseJson(R"({"a":1e400})", j, &error));
  EXPECT_NE(error.find("not valid JSON"), std::string::npos) << error;

  // Keys are compared within one object only: "a" may recur in a nested object or in sibling list
  // elements, but not twice in the same object, even with another key between.
  limits.refuseDuplicateKeys = true;
  EXPECT_TRUE(ink::ParseJson(R"({"a":{"a":1},"b":[{"a":2},{"a":3}]})", j, &error, limits)) << error;
  EXPECT_FALSE(ink::ParseJson(R"({"a":1,"b":{"c":2},"a":3})", j, &error, limits));
  EXPECT_NE(error.find("\"a\" appears twice"), std::string::npos) << error;
}

}  // namespace
