#include "platform/json_record.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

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
    s.alpha = "kept";
    std::string error;
    EXPECT_FALSE(ink::FromJsonText(c.text, s, &error)) << c.text;
    EXPECT_FALSE(error.empty()) << c.text;
    EXPECT_EQ(s.alpha, "kept") << c.text;
  }
}

}  // namespace
