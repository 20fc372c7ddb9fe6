/*
 * Checks how story records are read from JSON, written back and turned into what the reader uses,
 * such as Choice lists and sprite indexes. Tests of reading parse short literals and look at
 * defaults, nulls and refusals; tests of writing compare exact text, where key order counts too.
 * Each test builds its own records, so they can run in any order.
 */
#include "story/story_records.h"

#include <gtest/gtest.h>

#include <memory>

namespace ink {
namespace {

// Unknown keys such as "future" are skipped along with whatever they contain, and an empty object
// gives an element made of defaults. A missing character is -1, because 0 is a real position in
// the cast. Missing content has no value at all, which is different from an empty string.
TEST(StoryRecords, MissingKeysTakeTheirDefaults) {
  JSON_Episode episode;
  ASSERT_TRUE(
      FromJsonText(R"({"elements":[{"type":1,"content":"Hi","future":{"x":1}},{}]})", episode));
  ASSERT_EQ(episode.elements.size(), 2u);
  const JSON_Episode_Element& e = episode.elements[0];
  EXPECT_EQ(e.character, -1);  // no "character" key
  EXPECT_TRUE(e.conditions.empty());
  EXPECT_EQ(e.content, "Hi");
  EXPECT_FALSE(e.salecopy.has_value());
  EXPECT_EQ(episode.elements[1].type, 0);
  EXPECT_FALSE(episode.elements[1].content.has_value());
  EXPECT_EQ(episode.elements[1].target, 0);
}

// Default values are written too, and an unset optional becomes null. The text is compared as a
// whole, so a new or moved field has to be changed here as well.
TEST(StoryRecords, ElementsAreWrittenWithEveryKeyInFileOrder) {
  JSON_Episode_Element e;
  e.nodeID = 3;
  e.content = "x";
  EXPECT_EQ(ToJsonText(e),
            R"({"nodeID":3,"type":0,"subtype":0,"character":-1,"emotion":0,"isshadow":0,)"
            R"("isshake":0,"istimecave":0,"enablegreen":0,"greenchoice":0,"timer":0,)"
            R"("content":"x","salecopy":null,"valueint":[],"assets":[],"sets":[],"emojis":[],)"
            R"("varsID":[],"varsChoice":[],"varsValue":[],"choices":[],"prices":[],)"
            R"("conditions":[],"target":0})");
  JSON_Episode episode;
  episode.elements = {e, e};
  JSON_Episode back;
  ASSERT_TRUE(FromJsonText(EpisodeToJsonText(episode), back));
  EXPECT_EQ(back, episode);
  // The episode writer ends its text with a newline, even when there are no elements.
  EXPECT_EQ(EpisodeToJsonText(JSON_Episode{}), "{\"elements\":[]}\n");
}

// The choices array alone decides how many options there are; shorter arrays are filled up with a
// price of 0, an emoji of -1 and a set of 0. Here option 2 has neither price, emoji nor flag of
// its own, yet it is still offered.
TEST(StoryRecords, ChoicesFallBackWhenArraysAreShort) {
  JSON_Episode_Element e;
  ASSERT_TRUE(FromJsonText(R"({"type":1,"choices":["a","b","c"],"prices":[0,25],"emojis":[4],)"
                           R"("sets":[57]})",
                           e));
  const std::vector<Choice> choices = BuildChoices(e);
  ASSERT_EQ(choices.size(), 3u);
  EXPECT_EQ(choices[1].price, 25);
  EXPECT_EQ(choices[2].price, 0);
  EXPECT_EQ(choices[0].emoji, 4);
  EXPECT_EQ(choices[1].emoji, -1);
  EXPECT_EQ(choices[2].emoji, -1);
  EXPECT_EQ(choices[0].set, 57);
  EXPECT_EQ(choices[1].set, 0);
  EXPECT_EQ(choices[2].content, "c");
  EXPECT_FALSE(choices[2].isHidden);
}

// varsChoice says which option an entry belongs to. Entry 0 goes to option 0, and entries 1 and 2
// both go to option 1, in their original order.
TEST(StoryRecords, PointChangesAttachToOptionsByVarsChoice) {
  JSON_Episode_Element e;
  ASSERT_TRUE(FromJsonText(R"({"choices":["a","b"],"varsID":[6,3,1],"varsChoice":[0,1,1],)"
                           R"("varsValue":[1,2,-1]})",
                           e));
  const auto choices = BuildChoices(e);
  EXPECT_EQ(choices[0].vars, std::vector<int>{Meter::plot});
  EXPECT_EQ(choices[0].varsValue, std::vector<int>{1});
  EXPECT_EQ(choices[1].vars, (std::vector<int>{Meter::love1, Meter::ethos1}));
  EXPECT_EQ(choices[1].varsValue, (std::vector<int>{2, -1}));
  // Ragged arrays are read only as far as all three go.
  e.varsValue = {1};
  // With a single value left, only entry 0 is read. It belongs to option 0, so option 1 has no
  // changes.
  EXPECT_TRUE(BuildChoices(e)[1].vars.empty());
}

TEST(StoryRecords, LayerFieldsFollowTheLayerNumbers) {
  CharacterJSON c;
  *CharacterLayerField(c, Layer::fronthair) = 15033;
  *CharacterLayerField(c, Layer::back3) = 7;
  EXPECT_EQ(c.fronthair, 15033);
  EXPECT_EQ(c.back3, 7);
  // Numbers that are not layers give a null pointer, so callers must check it before writing
  // through it.
  EXPECT_EQ(CharacterLayerField(c, 4), nullptr);
  EXPECT_EQ(CharacterLayerField(c, 16), nullptr);
}

TEST(StoryRecords, BookConstantsLeaveTheFileTextsOutAndReadBack) {
  EpisodeInfo info;
  info.episode_json = "{}";
  info.storyID = "VLM";
  // Both numbers can be held exactly as floats, so the comparison after the round trip can be
  // exact.
  info.hopaItemPos = {{1.5f, -2}};
  info.plotPointsRange = {0, 12};
  info.pronouns = {"he/she"};
  // With -1 the text comes out without spaces, which the search for plotPointsRange below depends
  // on.
  const std::string text = BookConstantsToJsonText(info, -1);
  EXPECT_EQ(text.find("episode_json"), std::string::npos);
  EXPECT_NE(text.find(R"("plotPointsRange":{"x":0,"y":12})"), std::string::npos);
  EXPECT_LT(text.find("hopaItemPos"), text.find("storyID"));
  EpisodeInfo back;
  ASSERT_TRUE(BookConstantsFromJsonText(text, back));
  EXPECT_EQ(back.storyID, "VLM");
  EXPECT_EQ(back.hopaItemPos, info.hopaItemPos);
  EXPECT_EQ(back.plotPointsRange, info.plotPointsRange);
  std::string error;
  EXPECT_FALSE(BookConstantsFromJsonText("[1]", back, &error));
  EXPECT_FALSE(error.empty());
}

TEST(StoryRecords, EpisodeInfoParsesItsTextsAndIndexesItsImages) {
  EpisodeInfo info;
  info.episode_json = R"({"elements":[{"type":9}]})";
  info.character_json = R"({"characters":[{"name":"Alex"}]})";
  // The null entry must be skipped without being read, and "cover" is not a number, so one image
  // of the three is indexed.
  info.spriteImport = {std::make_shared<EpisodeImage>(EpisodeImage{"60001", {}}),
                       std::make_shared<EpisodeImage>(EpisodeImage{"cover", {}}), nullptr};
  ASSERT_TRUE(ParseEpisodeInfo(info));
  EXPECT_EQ(info.episode.elements.size(), 1u);
  EXPECT_EQ(info.characterList.characters[0].name, "Alex");
  EXPECT_EQ(info.sprites.size(), 1u);
  EXPECT_EQ(info.sprites.count(60001), 1u);

  info.character_json = "{broken";
  std::string error;
  EXPECT_FALSE(ParseEpisodeInfo(info, &error));
  EXPECT_NE(error.find("character file"), std::string::npos);
  // The episode text is still valid, but a broken character text empties the parsed episode too,
  // so a failed call leaves no half-loaded episode behind.
  EXPECT_TRUE(info.episode.elements.empty());
}

}  // namespace
}  // namespace ink

namespace ink {
namespace {

// ElementToJsonText writes its text by hand and must agree byte for byte with the generic mapping.
// The strings cover what needs care: quotes, control characters, characters of two to four bytes,
// and broken UTF-8, including a sequence cut off at the end of the string.
TEST(StoryRecords, HandWrittenElementTextMatchesTheGenericMapping) {
  JSON_Episode_Element e;
  e.content = std::string("quote \" back \\ tab\t nl\n ctl\x01\x1f del\x7f slash / ") +
              "caf\xC3\xA9 \xE2\x9C\xA8 \xF0\x9F\x90\x88";
  e.salecopy = std::string("bad \xC3 utf8 \xFF \xE2\x9C");
  e.choices = {"", "a\"b", "\xED\xA0\x80"};
  // The smallest int is written as a subtraction because 2147483648 does not fit in an int
  // literal.
  e.valueint = {-1, 2147483647, -2147483647 - 1};
  e.prices = {5};
  e.target = -3;
  EXPECT_EQ(ElementToJsonText(e), ToJsonText(e));
  e.content.reset();
  e.salecopy = "";
  EXPECT_EQ(ElementToJsonText(e), ToJsonText(e));
}

}  // namespace
}  // namespace ink

namespace ink {
namespace {

// Content made elsewhere writes null for what it leaves out.
TEST(StoryRecords, NullFieldsReadAsMissing) {
  JSON_Characters characters;
  std::string error;
  ASSERT_TRUE(FromJsonText(
      R"({"characters":[{"key":"maya","name":"Maya","surname":null,"face":null,"body":35011}]})",
      characters, &error))
      << error;
  ASSERT_EQ(characters.characters.size(), 1u);
  EXPECT_EQ(characters.characters[0].surname, "");
  EXPECT_EQ(characters.characters[0].face, 0);
  EXPECT_EQ(characters.characters[0].body, 35011);

  JSON_Episode episode;
  ASSERT_TRUE(FromJsonText(
      R"({"elements":[{"type":1,"choices":null,"content":null,"character":null,"prices":null}]})",
      episode, &error))
      << error;
  ASSERT_EQ(episode.elements.size(), 1u);
  EXPECT_TRUE(episode.elements[0].choices.empty());
  EXPECT_FALSE(episode.elements[0].content.has_value());
  // A null gives the field's own default, which is -1 here and not zero.
  EXPECT_EQ(episode.elements[0].character, -1);
  JSON_Episode empty;
  EXPECT_TRUE(FromJsonText(R"({"elements":null})", empty));
  EXPECT_TRUE(empty.elements.empty());
}

// 1e39 is beyond the largest float, about 3.4e38, while 3e38 still fits. Text in place of a number
// is refused, and so is a fraction in the whole-number range field.
TEST(StoryRecords, FloatFieldsRefuseWhatAFloatCannotHold) {
  EpisodeInfo info;
  std::string error;
  for (const char* text :
       {R"({"hopaItemPos":[{"x":1e39,"y":0}]})", R"({"hopaItemPos":[{"x":"1","y":0}]})",
        R"({"plotPointsRange":{"x":0.5,"y":1}})"}) {
    EXPECT_FALSE(BookConstantsFromJsonText(text, info, &error)) << text;
  }
  ASSERT_TRUE(BookConstantsFromJsonText(R"({"hopaItemPos":[{"x":3e38,"y":-1.25}]})", info));
  EXPECT_EQ(info.hopaItemPos[0].y, -1.25f);
}

// Three images share two ids. The sprite for 60001 keeps the bytes of the first one, {1}, and the
// later {3} is ignored.
TEST(StoryRecords, FirstImageOfARepeatedIdWins) {
  EpisodeInfo info;
  info.episode_json = R"({"elements":[]})";
  info.character_json = R"({"characters":[]})";
  info.spriteImport = {std::make_shared<EpisodeImage>(EpisodeImage{"60001", {1}}),
                       std::make_shared<EpisodeImage>(EpisodeImage{"15033", {2}}),
                       std::make_shared<EpisodeImage>(EpisodeImage{"60001", {3}})};
  ASSERT_TRUE(ParseEpisodeInfo(info));
  ASSERT_EQ(info.sprites.size(), 2u);
  EXPECT_EQ(info.sprites.at(60001)->bytes, std::vector<unsigned char>{1});
  EXPECT_EQ(info.sprites.at(15033)->bytes, std::vector<unsigned char>{2});
}

// The brackets are balanced, so the text is refused for its depth alone. The limit also holds
// inside an unknown key, whose value would otherwise just be skipped, and the caller gets an error
// naming the episode file.
TEST(StoryRecords, DeeplyNestedFileTextIsRefused) {
  EpisodeInfo info;
  info.episode_json =
      R"({"elements":[{"future":)" + std::string(200000, '[') + std::string(200000, ']') + "}]}";
  info.character_json = R"({"characters":[]})";
  std::string error;
  EXPECT_FALSE(ParseEpisodeInfo(info, &error));
  EXPECT_NE(error.find("episode file"), std::string::npos) << error;
}

}  // namespace
}  // namespace ink
