// Lines that look like syntax, conflicts and impossible values: each has its diagnostic, with
// its stable code, at its place. The codes are listed in the docs.
#include <gtest/gtest.h>

#include <cctype>
#include <regex>
#include <set>

#include "authoring/diagnostic_codes.h"
#include "authoring/script_test_support.h"

namespace ink::script {
namespace {

// One script and the single diagnostic it must give. Line and column count from 1: in "  * Yes
// (price 5)" the bracket follows eight characters, so its column is 9.
struct Coded {
  // Also becomes the test's name, so two rows must still differ once their blanks and signs have
  // turned into underscores.
  const char* name;
  std::string script;
  Severity severity;
  int line;
  int col;
  int code;
};

const std::string kAsk = "MAYA: Go?\n";
// Gives the question a second option and the episode its end, so that neither is lacking in a row
// about something else.
const std::string kTail = "  * No\nnext episode\n";

// Some rows depend on how C++ reads strings. The speaker outside ASCII is split in two because the
// D and A after \x96 would be read as further hex digits. The NUL row passes a length, since a
// string built from a plain pointer would end at the NUL.
const Coded kCoded[] = {
    // Nearly statements.
    {"attributes in parentheses", kAsk + "  * Yes (price 5)\n" + kTail, Severity::error, 2, 9,
     code::kAttributesInWrongBrackets},
    {"attributes in braces", kAsk + "  * Yes {set took_key}\n" + kTail, Severity::error, 2, 9,
     code::kAttributesInWrongBrackets},
    {"unclosed bracket", kAsk + "  * Yes [price 5\n" + kTail, Severity::error, 2, 9,
     code::kUnclosedBracket},
    {"arrow without a label", kAsk + "  * Yes ->\n" + kTail, Severity::error, 2, 9,
     code::kJumpWithoutTarget},
    {"arrow before the attributes", kAsk + "  * Yes -> [price 5]\n" + kTail, Severity::error, 2, 9,
     code::kJumpWithoutTarget},
    {"else", "if took_key\n  MAYA: a\nelse\n  MAYA: b\nend\nnext episode\n", Severity::error, 3, 1,
     code::kElse},
    {"keyword with a capital", "Background 60002\nnext episode\n", Severity::warning, 1, 1,
     code::kCapitalisedKeyword},
    {"speaker outside ASCII",
     "\xC3\x96"
     "DA (surprised): Again?\nnext episode\n",
     Severity::error, 1, 1, code::kSpeakerOutsideAscii},
    {"speaker without colon", "MAYA (surprised) Again?\nnext episode\n", Severity::error, 1, 1,
     code::kSpeakerWithoutColon},
    {"unknown speaker without colon", "ODA (surprised) Again?\nnext episode\n", Severity::error, 1,
     1, code::kSpeakerWithoutColon},
    {"fat arrow in an option", kAsk + "  * Yes => there\n" + kTail + "== there ==\nnext episode\n",
     Severity::error, 2, 9, code::kFatArrow},
    {"fat arrow line", "=> there\n== there ==\nnext episode\n", Severity::error, 1, 1,
     code::kFatArrow},
    {"if not", "if not took_key: MAYA: hi\nnext episode\n", Severity::error, 1, 4, code::kIfNot},
    // Conflicts and impossible values.
    {"two emotions", "MAYA (happy, sad): hi\nnext episode\n", Severity::error, 1, 14,
     code::kTwoEmotions},
    {"two kinds of line", "MAYA (thinks, overheard): hi\nnext episode\n", Severity::error, 1, 15,
     code::kTwoLineKinds},
    {"a tag twice", "MAYA (shake, shake): hi\nnext episode\n", Severity::warning, 1, 14,
     code::kTagTwice},
    {"two sets", kAsk + "  * Yes [set took_key, set left_key]\n" + kTail, Severity::error, 2, 24,
     code::kOptionAttributeTwice},
    {"two prices", kAsk + "  * Yes [price 5, 3 diamonds]\n" + kTail, Severity::error, 2, 19,
     code::kOptionAttributeTwice},
    {"negative price", kAsk + "  * Yes [price -5]\n" + kTail, Severity::error, 2, 16,
     code::kNegativePrice},
    {"negative timer", "ROWAN (challenge, timer -5): Quick!\n  * A [plot +1]\n" + kTail,
     Severity::error, 1, 25, code::kNegativeTimer},
    {"negative flag", "if -3: MAYA: hi\nnext episode\n", Severity::warning, 1, 4,
     code::kNegativeFlag},
    {"negative price by field", kAsk + "  * Yes\n  * No\n  @prices -5\nnext episode\n",
     Severity::error, 2, 3, code::kNegativePrice},
    {"gender neither male nor female", "change MAYA gender: robot\nnext episode\n",
     Severity::warning, 1, 21, code::kUnknownGender},
    {"a love record's other name in a line", "KAI: Call me Kaia.\nnext episode\n",
     Severity::warning, 1, 1, code::kLoveNameNotShown},
    {"invalid UTF-8", "MAYA: caf\xE9!\nnext episode\n", Severity::error, 1, 10, code::kInvalidUtf8},
    {"NUL byte", std::string("MAYA: a\0b\nnext episode\n", 22), Severity::error, 1, 8,
     code::kNulByte},
};

// googletest finds this by the type's namespace and uses it to show the parameter; without it a
// failure would print the struct as raw bytes.
void PrintTo(const Coded& c, std::ostream* os) {
  *os << c.name;
}

// One formatted diagnostic per line for failure messages, so that a missing code shows what came
// instead.
std::string All(const Diagnostics& d) {
  std::string s;
  for (const auto& x : d.Items()) s += FormatDiagnostic(x) + "\n";
  return s;
}

class CodedScripts : public ::testing::TestWithParam<Coded> {};

TEST_P(CodedScripts, GiveTheirCodeAtTheirPlace) {
  const Coded& c = GetParam();
  // Built once and shared by all rows that run in the same process; being const, it carries
  // nothing from one row to the next.
  static const Book book = test::SampleBook();
  Diagnostics diags;
  test::CompileAndCheck(c.script, book, diags, "coded.story");
  int found = 0;
  for (const auto& d : diags.Items()) {
    // Other codes may turn up beside the expected one and are passed over; the count below judges
    // this code alone.
    if (d.code != c.code) continue;
    ++found;
    EXPECT_EQ(d.severity, c.severity) << FormatDiagnostic(d);
    EXPECT_EQ(d.loc.line, c.line) << FormatDiagnostic(d);
    EXPECT_EQ(d.loc.col, c.col) << FormatDiagnostic(d);
    // The code must also be visible in the printed line, in brackets and followed by a colon.
    EXPECT_NE(FormatDiagnostic(d).find("[" + CodeName(c.code) + "]: "), std::string::npos);
  }
  // Exactly one: zero means the mistake went unseen, two that it was reported twice.
  EXPECT_EQ(found, 1) << "expected " << CodeName(c.code) << ", got:\n" << All(diags);
}

// googletest takes only letters, digits and underscores in a parameter's name: "if not" becomes
// "if_not".
std::string CaseName(const ::testing::TestParamInfo<Coded>& info) {
  std::string n;
  for (const char* p = info.param.name; *p; ++p) {
    // The cast is needed because isalnum is undefined for negative values, which a plain char can
    // hold.
    n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
  }
  return n;
}

// Tests then have names such as Table/CodedScripts.GiveTheirCodeAtTheirPlace/if_not, which can be
// used in a filter.
INSTANTIATE_TEST_SUITE_P(Table, CodedScripts, ::testing::ValuesIn(kCoded), CaseName);

// The escapes the page gives say "this is text": none of these lines has a diagnostic, and the
// text keeps what the writer wrote.
TEST(CodedScripts, TheEscapesKeepTheText) {
  const Book book = test::SampleBook();
  Diagnostics diags;
  const auto ep = test::CompileAndCheck(
      "MAYA: Go?\n  * Yes \\(price 5\\)\n  * Sure \\{set x\\}\n  * Half \\[open\n"
      "> else\n> Background 60002\n> (surprised) Again?\nMAYA: See you => later\n"
      "MAYA: Stop.\n  * Left \\-> right\n  * Up \\=> there\n"
      "Show me the way.\nIf only it were so.\nnext episode\n",
      book, diags);
  // Warnings count here as well, not only errors.
  EXPECT_TRUE(diags.Items().empty()) << All(diags);
  const auto& els = ep.episode.elements;
  // Stops before the indexing below would run past the end. The script has nine elements, the
  // closing statement included.
  ASSERT_GE(els.size(), 9u);
  // The backslash goes and the sign after it stays; in the lines below, the leading > is dropped
  // in the same way.
  EXPECT_EQ(els[0].choices,
            (std::vector<std::string>{"Yes (price 5)", "Sure {set x}", "Half [open"}));
  EXPECT_EQ(els[1].content, "else");
  EXPECT_EQ(els[2].content, "Background 60002");
  EXPECT_EQ(els[3].content, "(surprised) Again?");
  EXPECT_EQ(els[5].choices, (std::vector<std::string>{"Left -> right", "Up => there"}));
  EXPECT_EQ(els[6].content, "Show me the way.");
}

// One mistake, one error: an unknown name is reported at its first use, a character the book
// refused not at all, and an unknown flag in an 'if' does not also leave the 'if' without one.
TEST(CodedScripts, AMistakeIsReportedOnce) {
  // The last field counts errors over the whole script, whatever their codes; warnings do not
  // matter.
  struct Case {
    const char* name;
    std::string book;  // appended to the sample book
    std::string script;
    int errors;
  };
  const Case cases[] = {
      {"unknown character used thrice", "", "BOB: a\nBOB: b\nmeet BOB\nnext episode\n", 1},
      {"unknown label used twice", "", "-> nowhere\n-> nowhere\nnext episode\n", 1},
      {"unknown flag in an if", "", "if nothing: MAYA: hi\nnext episode\n", 1},
      {"character the book refused", "character ZED!\n", "ZED: hi\nZED: again\nnext episode\n", 0},
  };
  const std::string sample = test::ReadText(test::SamplePath("sample.book"));
  for (const Case& c : cases) {
    // A new book for each row, since the rows add different text to it.
    Book book;
    // Kept apart from the script's diagnostics: the refused character is an error of the book, and
    // the script that uses it must add none, hence the 0 in its row.
    Diagnostics bookDiags;
    ParseBook(sample + c.book, "b.book", book, bookDiags);
    Diagnostics diags;
    test::CompileAndCheck(c.script, book, diags);
    EXPECT_EQ(diags.ErrorCount(), c.errors) << c.name << ":\n" << All(diags);
  }
}

// Books: conflicts and impossible values of the book file, by a change to the sample book.
TEST(CodedBooks, GiveTheirCodeAtTheirLine) {
  // The first occurrence of from in the sample book is replaced by to, so from has to be long
  // enough to hit the intended place. The gender row includes the following look line for that
  // reason.
  struct Case {
    const char* name;
    const char* from;
    const char* to;
    Severity severity;
    int code;
  };
  const Case cases[] = {
      {"gender neither", "  gender: female\n  look: fronthair 15033",
       "  gender: robot\n  look: "
       "fronthair 15033",
       Severity::warning, code::kUnknownGender},
      {"two characters with one key", "key: SMPMaya", "key: SMPPlayer", Severity::error,
       code::kCharacterKeyTwice},
      {"story id with blanks", "story: SMP", "story: S M P", Severity::error,
       code::kStoryIdWithBlanks},
      {"negative flag", "flag bought_map = 107", "flag bought_map = -107", Severity::error,
       code::kNegativeFlag},
      {"invalid UTF-8", "name: Maya", "name: Ma\xFFya", Severity::error, code::kInvalidUtf8},
  };
  const std::string sample = test::ReadText(test::SamplePath("sample.book"));
  for (const Case& c : cases) {
    std::string text = sample;
    const size_t at = text.find(c.from);
    // Fails with the row's name when the sample book no longer holds the text; otherwise the row
    // would test an unchanged book.
    ASSERT_NE(at, std::string::npos) << c.name;
    text.replace(at, std::string(c.from).size(), c.to);
    int line = 1 + static_cast<int>(std::count(text.begin(), text.begin() + at, '\n'));
    if (c.code == code::kCharacterKeyTwice) {
      // Reported at the second character's header, the line above its key.
      line -= 1;
    }
    Book book;
    Diagnostics diags;
    ParseBook(text, "b.book", book, diags);
    // Parsing and checking write to the same list, so a code may come from either step, but only
    // once from both together.
    CheckBook(book, diags);
    int found = 0;
    for (const auto& d : diags.Items()) {
      if (d.code != c.code) continue;
      ++found;
      EXPECT_EQ(d.severity, c.severity) << c.name;
      EXPECT_EQ(d.loc.line, line) << c.name << ": " << FormatDiagnostic(d);
    }
    EXPECT_EQ(found, 1) << c.name << ":\n" << All(diags);
  }
}

// Every code has its entry in the docs, and the docs name no code the tools do not have.
TEST(DiagnosticCodes, AreListedInTheDocs) {
  const std::string doc =
      test::ReadText(std::filesystem::path(INKVALE_SOURCE_DIR) / "docs" / "story-diagnostics.md");
  std::set<std::string> inDocs;
  // Takes headings of exactly this form, with a line break in front and four digits. It needs a
  // name of its own, because the iterators keep a pointer to it and to the text.
  const std::regex heading("\n### (IVS[0-9]{4})");
  for (std::sregex_iterator it(doc.begin(), doc.end(), heading), end; it != end; ++it) {
    inDocs.insert((*it)[1]);
  }
  std::set<std::string> inTools;
  int previous = 0;
  for (const DiagnosticCode& c : DiagnosticCodes()) {
    // Strictly greater, so a code given twice fails here; the set below would hide it. Starting
    // from 0 also requires the first code to be positive.
    EXPECT_GT(c.code, previous) << "codes ascend";
    previous = c.code;
    inTools.insert(CodeName(c.code));
  }
  // Equal sets cover both directions: a code without an entry and an entry without a code.
  EXPECT_EQ(inDocs, inTools);
  // Padding to four digits is what lets small codes match the heading pattern above.
  EXPECT_EQ(CodeName(7), "IVS0007");
}

}  // namespace
}  // namespace ink::script
