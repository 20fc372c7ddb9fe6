/*
 * Checks the rich-text parser and the text layout that works on its runs. Parser cases mostly go
 * through Parse, which fixes one base style, and are compared field by field with the expected
 * runs. Layout cases go through Lay, which parses, lays out with made-up metrics and flattens the
 * pieces into strings and numbers. Those metrics give each code point a width of 10 at the base
 * size, so every expected position can be worked out by hand.
 */
#include "engine/rich_text.h"

#include <gtest/gtest.h>

#include <cctype>
#include <random>
#include <string>
#include <vector>

namespace ink {
namespace {

// Differs from every colour the tags below set, so a run that fell back to the base colour cannot
// pass for a tagged one.
constexpr Color kBase{10, 20, 30, 255};
// Percent sizes are taken from this value, and FixedMetrics divides by it, so untagged text has a
// scale of exactly 1.
constexpr float kBaseSize = 40;

// A compact way to write expected runs: text, colour, bold, italic, size.
struct Run {
  std::string text;
  // The defaults match the style Parse passes in, so an expected run spells out only what its tags
  // changed. Fields are filled by position: giving a size means giving colour, bold and italic
  // too.
  Color color = kBase;
  bool bold = false;
  bool italic = false;
  float size = kBaseSize;
};

struct ParseCase {
  std::string name;
  std::string input;
  std::vector<Run> expected;
};

std::vector<RichTextRun> Parse(const std::string& text, bool rich = true) {
  return ParseRichText(text, RichTextStyle{kBase, false, false, kBaseSize}, rich);
}

class RichTextParse : public testing::TestWithParam<ParseCase> {};

TEST_P(RichTextParse, GivesTheExpectedRuns) {
  const ParseCase& c = GetParam();
  const std::vector<RichTextRun> runs = Parse(c.input);
  // Must stop the test on a mismatch, because the loop uses one index for both lists.
  ASSERT_EQ(runs.size(), c.expected.size()) << c.input;
  for (size_t i = 0; i < runs.size(); ++i) {
    SCOPED_TRACE("run " + std::to_string(i) + " of " + c.input);
    EXPECT_EQ(runs[i].text, c.expected[i].text);
    EXPECT_EQ(runs[i].color, c.expected[i].color);
    EXPECT_EQ(runs[i].bold, c.expected[i].bold);
    EXPECT_EQ(runs[i].italic, c.expected[i].italic);
    EXPECT_FLOAT_EQ(runs[i].size, c.expected[i].size);
  }
}

constexpr Color kRed{255, 0, 0, 255};
constexpr Color kOrange{255, 165, 0, 255};

// Some values are worked out: alpha 80 in hex is 128, #abc doubles each digit to aa, bb, cc with
// alpha 255, and 150% of 40 is 60. A rejected tag stays in the text and does not split the run. In
// the UTF-8 case each bad byte becomes its own replacement character, so the cut-off pair E2 82
// gives two and the surrogate ED A0 80 gives three. Both \r\n and a lone \r turn into one \n, a
// tab into a space, and other control characters vanish.
INSTANTIATE_TEST_SUITE_P(
    Tags, RichTextParse,
    testing::Values(
        ParseCase{"plain", "hello", {{"hello"}}},
        ParseCase{"bold", "a <b>b</b> c", {{"a "}, {"b", kBase, true}, {" c"}}},
        ParseCase{"nested",
                  "<color=red>r<b>rb<i>rbi</i></b></color>.",
                  {{"r", kRed}, {"rb", kRed, true}, {"rbi", kRed, true, true}, {"."}}},
        ParseCase{"nested colours restore the outer one",
                  "<color=red>a<color=orange>b</color>c</color>",
                  {{"a", kRed}, {"b", kOrange}, {"c", kRed}}},
        ParseCase{"hex colours",
                  "<color=#00FF0080>g</color><color=#abc>s</color><color=#11223344>x</color>",
                  {{"g", {0, 255, 0, 128}},
                   {"s", {0xaa, 0xbb, 0xcc, 255}},
                   {"x", {0x11, 0x22, 0x33, 0x44}}}},
        ParseCase{"quoted and upper-case names", "<COLOR=\"Red\">x</COLOR>", {{"x", kRed}}},
        ParseCase{"size and percent",
                  "<size=20>s</size><size=150%>p</size>",
                  {{"s", kBase, false, false, 20}, {"p", kBase, false, false, 60}}},
        ParseCase{"unknown tags stay literal", "<u>x</u> <sprite=1>", {{"<u>x</u> <sprite=1>"}}},
        ParseCase{"bad values stay literal",
                  "<color=nope>x<color=#12345>y<size=abc>z<size=-3>",
                  {{"<color=nope>x<color=#12345>y<size=abc>z<size=-3>"}}},
        ParseCase{"closing tags with nothing open stay literal",
                  "a</b></color></size>",
                  {{"a</b></color></size>"}}},
        ParseCase{"unterminated tags stay literal", "a <b never closed", {{"a <b never closed"}}},
        ParseCase{
            "a stray bracket before a tag", "1 < 2 <b>yes</b>", {{"1 < 2 "}, {"yes", kBase, true}}},
        ParseCase{"an unclosed tag lasts to the end", "<i>lean", {{"lean", kBase, false, true}}},
        ParseCase{"crossed tags close by kind",
                  "<b><i>x</b>y</i>z",
                  {{"x", kBase, true, true}, {"y", kBase, false, true}, {"z"}}},
        ParseCase{"line breaks and control characters", "a\r\nb\rc\td\x01\x7f", {{"a\nb\nc d"}}},
        ParseCase{"invalid UTF-8 is replaced",
                  "\xC3\xA9 \xFF \xE2\x82 \xED\xA0\x80",
                  {{"\xC3\xA9 \xEF\xBF\xBD \xEF\xBF\xBD\xEF\xBF\xBD "
                    "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"}}}),
    [](const testing::TestParamInfo<ParseCase>& info) {
      // GoogleTest accepts only letters, digits and underscores here, so "size and percent"
      // becomes size_and_percent. Names must still differ from each other after this replacement.
      std::string name;
      for (char ch : info.param.name)
        name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
      return name;
    });

TEST(RichText, PlainTextKeepsTagsLiterally) {
  const auto runs = Parse("<b>x</b>", /*rich=*/false);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].text, "<b>x</b>");
  EXPECT_FALSE(runs[0].bold);
}

TEST(RichText, KnowsUnityColourNames) {
  // Values are packed as red, green, blue, alpha from the high byte down: orange 0xffa500ff is
  // 255, 165, 0, 255, the same as kOrange.
  const std::pair<const char*, uint32_t> names[] = {
      {"red", 0xff0000ff},   {"blue", 0x0000ffff},   {"orange", 0xffa500ff},
      {"grey", 0x808080ff},  {"gray", 0x808080ff},   {"purple", 0x800080ff},
      {"green", 0x008000ff}, {"yellow", 0xffff00ff}, {"white", 0xffffffff},
      {"black", 0x000000ff}, {"cyan", 0x00ffffff},   {"magenta", 0xff00ffff}};
  for (auto [name, rgba] : names) {
    // Stops before the next line dereferences an empty optional.
    ASSERT_TRUE(NamedColor(name).has_value()) << name;
    EXPECT_EQ(*NamedColor(name), Color::Rgba(rgba)) << name;
  }
  // Starts with a known name, so matching by prefix alone would fail here.
  EXPECT_FALSE(NamedColor("reddish").has_value());
}

// Random markup-heavy input must never crash, and what comes out is clean: cleaning it again
// changes nothing.
TEST(RichText, SurvivesRandomMarkup) {
  // The constant seed makes each run of the test produce the same strings, so a failure can be
  // repeated.
  std::mt19937 rng(7);
  // Made of the characters that tags are built from, plus loose UTF-8 bytes. Bytes are drawn one
  // at a time, so C3 and A9 sometimes form a valid pair and sometimes stand broken.
  const std::string alphabet = "<>/=#bicolrsize0123456789abcdefABCDEF%\"' \n\r\t\xC3\xA9\xFF\xE2";
  // Shared by all rounds, so from the second round on the parser is handed a vector that was
  // already used.
  std::vector<RichTextRun> runs;
  for (int i = 0; i < 3000; ++i) {
    std::string s;
    const int len = static_cast<int>(rng() % 40);
    for (int k = 0; k < len; ++k) s += alphabet[rng() % alphabet.size()];
    ParseRichText(s, RichTextStyle{}, true, runs);
    std::string joined;
    for (const RichTextRun& r : runs) {
      EXPECT_FALSE(r.text.empty());
      joined += r.text;
    }
    // Parsed as plain text, because dropping a tag can bring its neighbours together into
    // something that reads as a new tag.
    const auto again = ParseRichText(joined, RichTextStyle{}, false);
    // Empty text may give no run at all, so the first run is read only when there is one.
    EXPECT_EQ(again.empty() ? std::string() : again[0].text, joined) << s;
  }
}

// Every code point is 10 wide; lines are 20 high with the baseline at 15; bigger sizes scale.
class FixedMetrics : public TextMetrics {
 public:
  // "aaa" is 30 wide at size 40 and 60 wide at size 80.
  float Width(std::string_view s, const RichTextRun& style) override {
    return static_cast<float>(Utf8CodePointCount(s)) * 10 * style.size / kBaseSize;
  }
  float LineHeight(const RichTextRun& style) override { return 20 * style.size / kBaseSize; }
  float Ascent(const RichTextRun& style) override { return 15 * style.size / kBaseSize; }
};

struct Laid {
  std::vector<std::string> lines;  // the pieces of each line joined with '|'
  // The x of the first piece on each line, or -1 for a line without pieces.
  std::vector<float> firstX;
  TextLayout layout;
};

Laid Lay(const std::string& text, float width, TextAlign align = TextAlign::TopLeft,
         bool wrap = true, float lineSpacing = 1) {
  Laid out;
  FixedMetrics metrics;
  // The runs have to be in the layout before LayoutText is called, since that is where it gets its
  // text.
  ParseRichText(text, RichTextStyle{kBase, false, false, kBaseSize}, true, out.layout.runs);
  LayoutText(out.layout, {width, wrap, align, lineSpacing}, metrics);
  out.lines.resize(out.layout.lines.size());
  out.firstX.assign(out.layout.lines.size(), -1);
  for (const TextLayout::Piece& p : out.layout.pieces) {
    std::string& line = out.lines[p.line];
    // The separator goes only between pieces, so a line with one piece reads as plain text.
    if (!line.empty()) line += '|';
    line += out.layout.PieceText(p);
    // A negative value means no piece has been seen on this line, so later pieces leave the first
    // x alone.
    if (out.firstX[p.line] < 0) out.firstX[p.line] = p.x;
  }
  return out;
}

using Lines = std::vector<std::string>;

TEST(TextLayout, WrapsAtWordsAndBreaksLongWords) {
  // "aaa bbb" takes 70 of the 75, and adding " ccc" would need 110. The space at the break belongs
  // to no piece.
  EXPECT_EQ(Lay("aaa bbb ccc", 75).lines, (Lines{"aaa|bbb", "ccc"}));
  EXPECT_EQ(Lay("aaa bbb ccc", 70).lines, (Lines{"aaa|bbb", "ccc"}));  // exact fit stays
  EXPECT_EQ(Lay("abcdefghij", 35).lines, (Lines{"abc", "def", "ghi", "j"}));
  // The long word does not fill up the line after "ab": it starts on a new line and is then cut
  // every four code points.
  EXPECT_EQ(Lay("ab abcdefghij", 45).lines, (Lines{"ab", "abcd", "efgh", "ij"}));
  // Code points, not bytes: each "é" is two bytes and one slot.
  EXPECT_EQ(Lay("\xC3\xA9\xC3\xA9\xC3\xA9", 25).lines, (Lines{"\xC3\xA9\xC3\xA9", "\xC3\xA9"}));
  // A width too small for anything still places one code point per line.
  EXPECT_EQ(Lay("ab", 0).lines, (Lines{"a", "b"}));
  // Without wrapping the width of 10 causes no break.
  EXPECT_EQ(Lay("aaa bbb ccc", 10, TextAlign::TopLeft, /*wrap=*/false).lines,
            (Lines{"aaa|bbb|ccc"}));
}

TEST(TextLayout, WordsSpanStyleRuns) {
  const Laid l = Lay("he<b>llo</b> world", 55);
  // A change of style inside a word is no place to break: "hello" is 50 wide and stays whole,
  // though it comes as two pieces.
  EXPECT_EQ(l.lines, (Lines{"he|llo", "world"}));
  EXPECT_FLOAT_EQ(l.layout.pieces[1].x, 20);
}

TEST(TextLayout, HardBreaksAndEmptyLines) {
  const Laid l = Lay("a\r\n\nb\n", 100);
  // \r\n counts as one break, and the final \n opens one more, empty line.
  EXPECT_EQ(l.lines, (Lines{"a", "", "b", ""}));
  EXPECT_FLOAT_EQ(l.layout.height, 80);
  // Two lines of 20 lie above, and the baseline is 15 further down.
  EXPECT_FLOAT_EQ(l.layout.lines[2].baseline, 55);
}

TEST(TextLayout, AlignsEachLineInTheBox) {
  // "aa bb" is 50 wide, "c" 10; the box is 100.
  const Laid centre = Lay("aa bb c", 55, TextAlign::Center);
  EXPECT_EQ(centre.lines, (Lines{"aa|bb", "c"}));
  // Half of what the line leaves free in the width of 55: (55 - 50) / 2, and below (55 - 10) / 2.
  EXPECT_FLOAT_EQ(centre.firstX[0], 2.5f);
  EXPECT_FLOAT_EQ(centre.firstX[1], 22.5f);
  const Laid right = Lay("aa   \nb", 100, TextAlign::BottomRight);
  EXPECT_FLOAT_EQ(right.firstX[0], 80);  // trailing spaces do not count
  EXPECT_FLOAT_EQ(right.firstX[1], 90);
  EXPECT_FLOAT_EQ(Lay("  a", 100).firstX[0], 20);  // leading spaces do
}

TEST(TextLayout, LineSpacingAndMixedSizes) {
  const Laid spaced = Lay("a\nb", 100, TextAlign::TopLeft, true, 1.5f);
  // Spacing stretches the step between lines, 20 * 1.5, but not the last line itself, so the
  // height is 30 + 20.
  EXPECT_FLOAT_EQ(spaced.layout.lines[1].top, 30);
  EXPECT_FLOAT_EQ(spaced.layout.height, 50);
  const Laid mixed = Lay("a <size=80>B</size>\nc", 100);
  // The tallest run sets the line: size 80 doubles the height to 40 and the ascent to 30.
  EXPECT_FLOAT_EQ(mixed.layout.lines[0].height, 40);
  EXPECT_FLOAT_EQ(mixed.layout.lines[0].baseline, 30);
  EXPECT_FLOAT_EQ(mixed.layout.lines[1].top, 40);
  // "a" and the space take 10 each, and the double-size "B" takes 20.
  EXPECT_FLOAT_EQ(mixed.layout.width, 40);
}

TEST(TextLayout, EmptyTextHasNoLines) {
  const Laid l = Lay("", 100);
  // Unlike the text after a final line break, empty text does not even give one empty line.
  EXPECT_TRUE(l.layout.lines.empty());
  EXPECT_FLOAT_EQ(l.layout.height, 0);
}

}  // namespace
}  // namespace ink
