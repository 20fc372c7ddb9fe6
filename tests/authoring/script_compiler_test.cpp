/*
 * Exercises the path from book and script text to compiled episode elements and the diagnostics
 * found on the way. A Book, parsed from text or taken from the sample, is what scripts are
 * compiled against: names in a script turn into the character indices, flag numbers and image ids
 * that the elements carry. Parsing, compiling and checking append to one Diagnostics object, so a
 * test reads the outcome of all stages from it at the end. Order matters where stages are called
 * by hand: a book is parsed before it is checked, and the flags of all episodes are gathered
 * before any episode is checked. Tests with exact element expectations sit beside two tables of
 * broken scripts and broken books, which pair an input with the message and place it must give.
 */
#include <gtest/gtest.h>

#include <set>

#include "authoring/names.h"
#include "authoring/script_test_support.h"

namespace ink::script {
namespace {

using test::CompileAndCheck;
using test::SampleBook;

// Joins the diagnostics one per line for use as failure text. With no diagnostics it returns an
// empty string, so a failed "has a warning" expectation prints nothing after its own message.
std::string AllDiagnostics(const Diagnostics& d) {
  std::string s;
  for (const auto& x : d.Items()) s += FormatDiagnostic(x) + "\n";
  return s;
}

// Holds the sample files to full coverage of the format. One Diagnostics runs through the book
// check, both compiles and both episode checks, so the counts asserted at the end are totals over
// all of them.
TEST(ScriptCompiler, SampleBookUsesEveryKindAndSubtypeWithoutErrors) {
  const Book book = SampleBook();
  Diagnostics diags;
  CheckBook(book, diags);
  std::set<int> kinds;
  std::set<int> conv, call, dream, createli;
  std::vector<CompiledEpisode> episodes;
  for (const char* name : {"episode1.story", "episode2.story"}) {
    // The slot is added first so that the compiler fills the element in place through back(). A
    // failed compile leaves the test at once, as the checks below would otherwise run on a
    // half-filled episode.
    episodes.emplace_back();
    ASSERT_TRUE(
        CompileEpisode(test::ReadText(test::SamplePath(name)), name, book, episodes.back(), diags))
        << AllDiagnostics(diags);
  }
  // Needs both episodes compiled, hence the separate loop: a flag tested in one episode may be
  // granted only in the other, and checking inside the loop above would report it as never set.
  const std::set<int> flags = FlagsSetByEpisodes(episodes);
  for (const auto& ep : episodes) {
    CheckEpisode(ep, book, flags, diags);
    for (const auto& e : ep.episode.elements) {
      kinds.insert(e.type);
      // Subtype numbers start again at 0 for each kind, so each kind collects into its own set; a
      // shared set would let a phone subtype 2 stand in for a missing conversation subtype 2.
      if (e.type == ToInt(ElementType::conversation)) conv.insert(e.subtype);
      if (e.type == ToInt(ElementType::phone)) call.insert(e.subtype);
      if (e.type == ElementNumber::dreamflashback) dream.insert(e.subtype);
      if (e.type == ToInt(ElementType::createli)) createli.insert(e.subtype);
    }
  }
  EXPECT_FALSE(diags.HasErrors()) << AllDiagnostics(diags);
  EXPECT_EQ(diags.WarningCount(), 1) << AllDiagnostics(diags);  // only "create player"
  // Walks all type numbers from 0 to kLast inclusive. Raising kLast for a new kind makes this fail
  // until a sample episode uses that kind.
  for (int t = 0; t <= ElementNumber::kLast; ++t) EXPECT_TRUE(kinds.count(t)) << "type " << t;
  for (int s = 0; s <= 6; ++s) EXPECT_TRUE(conv.count(s)) << "conversation subtype " << s;
  for (int s = 0; s <= 4; ++s) EXPECT_TRUE(call.count(s)) << "phone subtype " << s;
  for (int s = 0; s <= 3; ++s) EXPECT_TRUE(dream.count(s)) << "dream subtype " << s;
  // An exact comparison, unlike the loops above: those accept further subtypes beyond their range,
  // while a createli subtype other than 0 or 1 fails here.
  EXPECT_EQ(createli, (std::set<int>{0, 1}));
}

// Runs one line with three options through every field it can fill. The doubled backslashes are
// C++ escapes: the script itself reads \[no\], which keeps the brackets as text, while plain
// brackets after an option hold its attributes.
TEST(ScriptCompiler, DialogueOptionsAndAttributesBecomeTheElementFields) {
  const Book book = SampleBook();
  Diagnostics diags;
  const auto ep = CompileAndCheck(
      "MAYA (angry, shake, timer 8): #SMPPlayer_name#, #he/she# said \\[no\\]!\n"
      "  * Stay [set hugged_maya, love1 +2, plot -1, emoji heart]\n"
      "  * Leave \\[now\\] [price 25, ethos2+1]\n"
      "  * Shrug\n"
      "  @node 40\n"
      "next episode\n",
      book, diags);
  // Stops here on a failed compile, and below on a wrong element count, because the following
  // lines index into the vectors without a bounds check.
  ASSERT_FALSE(diags.HasErrors()) << AllDiagnostics(diags);
  ASSERT_EQ(ep.episode.elements.size(), 2u);
  const auto& e = ep.episode.elements[0];
  EXPECT_EQ(e.type, 1);
  EXPECT_EQ(e.subtype, 2);
  EXPECT_EQ(e.character, 1);
  EXPECT_EQ(e.emotion, 2);
  EXPECT_EQ(e.isshake, 1);
  EXPECT_EQ(e.timer, 8);
  EXPECT_EQ(e.content, "#SMPPlayer_name#, #he/she# said [no]!");
  // The second option shows both uses of brackets: the escaped pair stays in the text as "[now]",
  // the plain pair with price and meter is cut off and the blank before it trimmed.
  EXPECT_EQ(e.choices, (std::vector<std::string>{"Stay", "Leave [now]", "Shrug"}));
  EXPECT_EQ(e.sets, std::vector<int>{101});
  // "heart" has id 0, so a 0 in this list is a real emoji, whereas a 0 in prices below stands for
  // an option without a price.
  EXPECT_EQ(e.emojis, std::vector<int>{0});
  // Prices are placed by option index and stop after the last option that has one: "Stay" has none
  // and gets 0, "Leave" gets 25, and "Shrug" adds no entry.
  EXPECT_EQ(e.prices, (std::vector<int>{0, 25}));
  // varsID, varsChoice and varsValue are parallel: entry i says which meter changes, for which
  // option, by how much. Entry 2 is ethos2, option 1, +1, from "ethos2+1" written without a blank;
  // the first two entries both belong to option 0.
  EXPECT_EQ(e.varsID, (std::vector<int>{Meter::love1, Meter::plot, Meter::ethos2}));
  EXPECT_EQ(e.varsChoice, (std::vector<int>{0, 0, 1}));
  EXPECT_EQ(e.varsValue, (std::vector<int>{2, -1, 1}));
  EXPECT_EQ(e.nodeID, 40);
  // Targets are zero-based element indices, not node ids: with no target written, element 0 leads
  // to element 1, although their nodes are 40 and 41.
  EXPECT_EQ(e.target, 1);
  EXPECT_EQ(ep.episode.elements[1].nodeID, 41);  // numbering goes on from a given id
  EXPECT_EQ(ep.sources[0].options.size(), 3u);
  EXPECT_EQ(ep.sources[0].options[1].line, 3);
}

// An option's jump has no field of its own in the element. It is expressed as a flag granted by
// the option and a generated goto behind the element that tests this flag, so inserted gotos shift
// the index of everything after them.
TEST(ScriptCompiler, OptionJumpsBecomeGuardedGotosAfterTheirElement) {
  const Book book = SampleBook();
  Diagnostics diags;
  const auto ep = CompileAndCheck(
      "episode 3\n"
      "if took_key\n"
      "  MAYA: Which way?\n"
      "    * Left [set hugged_maya] -> left\n"
      "    * Right -> right\n"
      "    * Back\n"
      "end\n"
      "PLAYER: Back it is.\n"
      "== left ==\n"
      "PLAYER: Left.\n"
      "== right ==\n"
      "PLAYER: Right.\n"
      "visual choice\n"
      "  * Key [image 62001, set took_key]\n"
      "  * No key [image 62002]\n"
      "next episode\n",
      book, diags);
  ASSERT_FALSE(diags.HasErrors()) << AllDiagnostics(diags);
  const auto& els = ep.episode.elements;
  ASSERT_EQ(els.size(), 8u);
  // The sample book keeps the default jump flags 9000..9999: episode 3 has the third fifth.
  const int firstOfEpisode3 = 9000 + 2 * 200;
  // "Left" already grants hugged_maya (101), and its jump reuses that flag. "Right" grants
  // nothing, so it takes the first jump flag of episode 3, 9400. "Back" does not jump and needs
  // none.
  EXPECT_EQ(els[0].sets, (std::vector<int>{101, firstOfEpisode3}));
  EXPECT_EQ(els[0].target, 1);
  EXPECT_EQ(els[1].type, ToInt(ElementType::gotodir));
  // The goto repeats the flag of the enclosing "if" (103) before the option's own. Tested on 101
  // alone, it would also fire for a reader who skipped the question but had received 101
  // elsewhere.
  EXPECT_EQ(els[1].conditions, (std::vector<int>{103, 101}));
  // Counted with the generated elements: question 0, gotos 1 and 2, "Back it is." 3, so "left" is
  // element 4 and "right" element 5.
  EXPECT_EQ(els[1].target, 4);
  EXPECT_EQ(els[2].conditions, (std::vector<int>{103, firstOfEpisode3}));
  EXPECT_EQ(els[2].target, 5);
  // Where reading arrives after "Back": neither goto finds its flag, so control falls through both
  // to the next written line.
  EXPECT_EQ(els[3].content, "Back it is.");
  EXPECT_EQ(ep.labels.at("left"), 4);
  EXPECT_TRUE(ep.sources[1].generated);
  // Generated gotos take node numbers like written elements, so without an @node line the id is
  // the index plus 1 throughout.
  for (int i = 0; i < 8; ++i) EXPECT_EQ(els[i].nodeID, i + 1);
}

// Covers an element that has both an option that jumps and a target of its own. The target cannot
// stay on the element, or reading would leave before the option's goto is reached; it becomes a
// second goto behind the first.
TEST(ScriptCompiler, AJumpingElementsOwnTargetIsSkippedWithIt) {
  const Book book = SampleBook();
  Diagnostics diags;
  const auto ep = CompileAndCheck(
      "episode 3\n"
      "if took_key\n"
      "  MAYA: Which way?\n"
      "    * Left -> left\n"
      "    * Right\n"
      "    @target right\n"
      "end\n"
      "== left ==\n"
      "PLAYER: Left.\n"
      "== right ==\n"
      "visual choice\n"
      "  * Key [image 62001, set took_key]\n"
      "  * No key [image 62002]\n"
      "next episode\n",
      book, diags);
  ASSERT_FALSE(diags.HasErrors()) << AllDiagnostics(diags);
  const auto& els = ep.episode.elements;
  ASSERT_EQ(els.size(), 6u);
  // A skipped element skips its jumps: the option's goto tests its flag, the element's own
  // target its condition.
  EXPECT_EQ(els[1].conditions, (std::vector<int>{103, 9000 + 2 * 200}));
  // Index 3 is "Left.", after the question and its two gotos. The option's goto has to come first,
  // because the one after it asks only for the condition of the "if" and would catch "Left" as
  // well.
  EXPECT_EQ(els[1].target, 3);
  EXPECT_EQ(els[2].type, ToInt(ElementType::gotodir));
  // Without took_key the question is skipped, and both gotos with it, so reading goes on at
  // element 3. With took_key and the answer "Right", the first goto fails and this one leads to
  // element 4.
  EXPECT_EQ(els[2].conditions, std::vector<int>{103});
  EXPECT_EQ(els[2].target, 4);
}

// Each script line gives one element here, so els[n] belongs to statement n counted from 0. Adding
// a line in the middle shifts every index below.
TEST(ScriptCompiler, EveryKindHasItsStatement) {
  const Book book = SampleBook();
  Diagnostics diags;
  const auto ep = CompileAndCheck(
      "background 60002\n"
      "background at 3\n"
      "notify: Saved!\n"
      "change MAYA gender: male\n"
      "change PLAYER outfit 55004\n"
      "meet KAI, ROWAN\n"
      "flashback start\n"
      "flashback end\n"
      "computer MAYA hangup\n"
      "phone answer\n"
      "PLAYER (sms): ok\n"
      "element 8\n"
      "  @content carried\n"
      "  @valueint 1, 2\n"
      "next episode\n",
      book, diags);
  ASSERT_FALSE(diags.HasErrors()) << AllDiagnostics(diags);
  const auto& els = ep.episode.elements;
  // The two forms of "background" fill different fields: a bare number is an image and goes to
  // assets, while "at 3" goes to valueint and leaves assets empty.
  EXPECT_EQ(els[0].assets, std::vector<int>{60002});
  EXPECT_TRUE(els[0].valueint.empty());
  EXPECT_TRUE(els[1].assets.empty());
  EXPECT_EQ(els[1].valueint, std::vector<int>{3});
  EXPECT_TRUE(els[2].valueint.empty());
  EXPECT_EQ(els[3].subtype, 4);
  EXPECT_EQ(els[3].content, "male");
  EXPECT_EQ(els[4].subtype, Layer::outfit);
  EXPECT_EQ(els[4].assets, std::vector<int>{55004});
  // Characters are stored by their index in the book: KAI is 2 and ROWAN is 3, the same numbers
  // the book's loveIDs hold.
  EXPECT_EQ(els[5].valueint, (std::vector<int>{2, 3}));
  EXPECT_EQ(els[7].subtype, 3);
  EXPECT_EQ(els[8].type, 20);
  EXPECT_EQ(els[8].subtype, 3);
  // "phone answer" names nobody, and -1 marks an element without a character, since 0 is a valid
  // index.
  EXPECT_EQ(els[9].character, -1);
  EXPECT_EQ(els[10].emotion, 7);
  // "element N" gives the type by number and takes its fields from the @ lines, so an element can
  // be written without a statement of its own.
  EXPECT_EQ(els[11].type, 8);
  EXPECT_EQ(els[11].content, "carried");
  EXPECT_EQ(els[11].valueint, (std::vector<int>{1, 2}));
}

// The script sees \s and \n after C++ has read the doubled backslashes. Ends of a text are
// trimmed, so \s is the way to keep a blank there.
TEST(ScriptCompiler, TextEscapesAndEmptyTexts) {
  const Book book = SampleBook();
  Diagnostics diags;
  const auto ep = CompileAndCheck(
      "> show me: the line starts with a keyword\n"
      "(She smiles.)\n"
      "MAYA: \\sTwo\\nlines\\s\n"
      "MAYA: \"\"\n"
      "MAYA:\n"
      "   Later: the rain.   \n"
      "next episode\n",
      book, diags);
  ASSERT_FALSE(diags.HasErrors()) << AllDiagnostics(diags);
  const auto& els = ep.episode.elements;
  EXPECT_EQ(els[0].content, "show me: the line starts with a keyword");
  EXPECT_EQ(els[1].content, "(She smiles.)");
  EXPECT_EQ(els[2].content, " Two\nlines ");
  // Quotes give a text that is present but empty, while nothing after the colon gives no content
  // at all. The two are distinct states of the optional and must not be merged.
  EXPECT_EQ(els[3].content, "");
  EXPECT_FALSE(els[4].content.has_value());
  // The colon does not turn "Later" into a speaker, and both margins are trimmed. Contrast "BOB:
  // hi" in the table below, which is an unknown character.
  EXPECT_EQ(els[5].content, "Later: the rain.");
  EXPECT_EQ(els[5].subtype, 0);
}

// A keyword in lower case is always its statement, even when a character has that name; the
// character speaks under its handle in capitals, and "> " makes narration of the word.
TEST(ScriptCompiler, AKeywordNamedCharacterSpeaksInCapitals) {
  Book book;
  Diagnostics diags;
  ParseBook("story: KW\ncharacter PLAYER\n  key: KWPlayer\ncharacter NEXT\n  key: KWNext\n",
            "kw.book", book, diags);
  ASSERT_FALSE(diags.HasErrors()) << AllDiagnostics(diags);
  const auto ep = CompileAndCheck("NEXT: I speak.\n> next to nothing\nnext episode\n", book, diags);
  ASSERT_FALSE(diags.HasErrors()) << AllDiagnostics(diags);
  const auto& els = ep.episode.elements;
  ASSERT_EQ(els.size(), 3u);
  EXPECT_EQ(els[0].character, 1);
  EXPECT_EQ(els[0].content, "I speak.");
  EXPECT_EQ(els[1].character, -1);
  EXPECT_EQ(els[1].content, "next to nothing");
  EXPECT_EQ(els[2].type, ToInt(ElementType::next));
  // The lower-case line gets its own Diagnostics, since only its element matters here: what the
  // compiler reports about the text after "next" is not asserted.
  Diagnostics lower;
  const auto statement = CompileAndCheck("next: I speak.\n", book, lower);
  ASSERT_EQ(statement.episode.elements.size(), 1u);
  EXPECT_EQ(statement.episode.elements[0].type, ToInt(ElementType::next));
  EXPECT_EQ(statement.episode.elements[0].character, -1);
}

// The reader takes a time cave's flags back each time it sets it up: "try each door, come
// back" routes by this visit's answer and checks clean.
TEST(ScriptCompiler, ATimeCaveOnALoopJumpsCleanly) {
  const Book book = SampleBook();
  Diagnostics diags;
  CompileAndCheck(
      "episode 2\n== doors ==\nPLAYER (timecave): Which door?\n  * The red one -> red\n"
      "  * The blue one -> blue\n  * Leave -> out\n== red ==\nMAYA: Red.\n-> doors\n"
      "== blue ==\nMAYA: Blue.\n-> doors\n== out ==\nnext episode\n",
      book, diags);
  // Asks for no diagnostics of any severity. The same loop built on a plain conversation choice
  // gives a warning, as the table row "jump from a choice reading comes back to" shows, so
  // checking for errors alone would miss a regression.
  EXPECT_TRUE(diags.Items().empty()) << AllDiagnostics(diags);
}

// A layer changed to 0 is taken off (the stage shows its blank image), not a missing picture.
TEST(ScriptCompiler, ALayerChangedToZeroIsTakenOff) {
  const Book book = SampleBook();
  Diagnostics diags;
  const auto out = CompileAndCheck("change MAYA front1 0\nnext episode\n", book, diags);
  // A missing picture would be reported as an error, as with "background 69999" in the table, so
  // an empty list shows that 0 was not looked up as an image.
  EXPECT_TRUE(diags.Items().empty()) << AllDiagnostics(diags);
  ASSERT_FALSE(out.episode.elements.empty());
}

// A table of broken scripts, each with the diagnostic it must give and where.
struct Broken {
  const char* name;
  // A whole script, compiled on its own against the sample book, so flags, labels and images it
  // uses must exist there or in the script itself.
  const char* script;
  Severity severity;
  // Line and column count from 1 within the script. For "-> nowhere" on the second line the place
  // is 2:4, the first letter of the label and not the arrow.
  int line;
  int col;  // 0: any column
  // A part of the expected message, found by substring search; it should be specific enough not to
  // match some other diagnostic of the same script.
  const char* message;
};

const Broken kBroken[] = {
    {"unknown label", "MAYA: hi\n-> nowhere\nnext episode\n", Severity::error, 2, 4,
     "unknown label 'nowhere'"},
    {"target outside", "MAYA: hi\n  @target 99\nnext episode\n", Severity::error, 2, 11,
     "target 99 is outside the episode"},
    {"unreachable", "-> end\nMAYA: lost\n== end ==\nnext episode\n", Severity::warning, 2, 1,
     "no path from the start reaches"},
    {"visual choice short of texts",
     "visual choice\n  * A [image 62001]\n  @assets 62001, 62002\nnext episode\n", Severity::error,
     1, 1, "2 images, 1 choices"},
    {"collect without two choices", "collect 3 piece 1\n  * Keep\nnext episode\n", Severity::error,
     1, 1, "needs two values"},
    {"collect without two values",
     "collect 3 piece 1\n  * Keep\n  * Drop\n  @valueint 3\nnext episode\n", Severity::error, 1, 1,
     "1 values and 2 choices"},
    {"show without one image", "show 61001\n  @assets\nnext episode\n", Severity::error, 1, 1,
     "exactly one image"},
    {"ends on a text message", "MAYA: hi\nMAYA (sms): see you\n", Severity::error, 2, 1,
     "cannot end with a line of emotion sms"},
    {"ends on a phone element", "MAYA: hi\nphone hangup MAYA\n", Severity::error, 2, 1,
     "cannot end with a phone element"},
    {"line with one option", "MAYA: Well?\n  * Yes\nnext episode\n", Severity::error, 2, 3,
     "at least two options"},
    {"more options than buttons", "MAYA: Pick\n  * a\n  * b\n  * c\n  * d\nnext episode\n",
     Severity::error, 5, 3, "4 options, but the conversation screen has 3"},
    {"options on narration", "It rains.\n  * a\n  * b\nnext episode\n", Severity::error, 2, 3,
     "narration screen has no choice buttons"},
    {"too many phone replies", "MAYA (sms): ?\n  * a\n  * b\n  * c\n  * d\nnext episode\n",
     Severity::error, 5, 3, "the phone has 3"},
    {"timer without points", "ROWAN (challenge, timer 5): Quick!\n  * A\n  * B\nnext episode\n",
     Severity::error, 1, 19, "timed choice needs an option with point changes"},
    {"premium without sales text",
     "KAI (premium): Tour?\n  * Yes [price 5]\n  * No\nnext episode\n", Severity::error, 1, 1,
     "needs a sales text"},
    {"image not in the art", "background 69999\nnext episode\n", Severity::error, 1, 12,
     "background image 69999 is not in the book's art"},
    {"unknown character", "BOB: hi\nnext episode\n", Severity::error, 1, 1,
     "unknown character 'BOB'"},
    {"character index out of range", "MAYA: hi\n  @character 9\nnext episode\n", Severity::error, 2,
     3, "character 9 does not exist"},
    {"unknown emoji", "MAYA: hi\n  * a [emoji grin]\n  * b\nnext episode\n", Severity::error, 2, 14,
     "unknown emoji 'grin'"},
    {"emoji id out of range", "MAYA: hi\n  * a [emoji 9]\n  * b\nnext episode\n", Severity::error,
     2, 3, "emoji 9 does not exist"},
    {"meter id out of range", "MAYA: hi\n  * a [plot +1]\n  * b\n  @varsID 9\nnext episode\n",
     Severity::error, 2, 3, "meter 9 does not exist"},
    {"unknown meter", "MAYA: hi\n  * a [charm +1]\n  * b\nnext episode\n", Severity::error, 2, 8,
     "unknown option attribute 'charm +1'"},
    {"meet someone not a love interest", "meet MAYA\nnext episode\n", Severity::error, 1, 6,
     "not one of the book's love interests"},
    {"flag tested but never set", "if bought_map: MAYA: hi\nnext episode\n", Severity::warning, 1,
     1, "flag bought_map is tested here but no element sets it"},
    {"hair without its pair", "change MAYA fronthair 61001\nnext episode\n", Severity::error, 1, 23,
     "image 71001 is not in the book's art"},
    {"body without its face",
     "wardrobe MAYA body\n  * A [look 45011]\n  * B [look 61002]\nnext episode\n", Severity::error,
     3, 3, "has no face pair"},
    {"unknown flag", "if nothing: MAYA: hi\nnext episode\n", Severity::error, 1, 4,
     "unknown flag 'nothing'"},
    {"unknown tag", "MAYA (hapy): hi\nnext episode\n", Severity::error, 1, 7, "unknown tag 'hapy'"},
    {"unknown attribute", "MAYA: hi\n  @colour red\nnext episode\n", Severity::error, 2, 3,
     "unknown attribute '@colour'"},
    {"option without a line", "* Lost option\nnext episode\n", Severity::error, 1, 1,
     "an option belongs under the line it answers"},
    {"options on a background", "background 60001\n  * a\nnext episode\n", Severity::error, 2, 3,
     "background elements have no options"},
    {"end without if", "MAYA: hi\nend\nnext episode\n", Severity::error, 2, 1,
     "'end' without an 'if'"},
    {"if without end", "if took_key\nMAYA: hi\nnext episode\n", Severity::error, 1, 1,
     "this 'if' has no 'end'"},
    {"label twice", "== a ==\nMAYA: hi\n== a ==\nnext episode\n", Severity::error, 3, 1,
     "label 'a' is defined twice"},
    {"label at the end", "-> tail\nMAYA: hi\n== tail ==\n", Severity::error, 1, 4,
     "marks no element"},
    {"bad keyword line", "show the way\nnext episode\n", Severity::error, 1, 1,
     "expected 'show IMAGE: caption'"},
    {"keyword with a bad number", "show way\nnext episode\n", Severity::error, 1, 6,
     "the image must be a number, not 'way'"},
    {"wardrobe with a bad layer", "wardrobe MAYA sleeves\n  * a [look 55003]\nnext episode\n",
     Severity::error, 1, 15, "unknown layer 'sleeves'"},
    {"jump without a flag or episode number",
     "MAYA: Go?\n  * Yes -> there\n  * No\n== there ==\nnext episode\n", Severity::error, 2, 3,
     "an option that jumps needs a flag"},
    {"image per option missing", "visual choice\n  * A [image 62001]\n  * B\nnext episode\n",
     Severity::error, 3, 3, "every option of a visual choice needs an image"},
    {"typo in a character", "MAYAA: hi\nnext episode\n", Severity::error, 1, 1,
     "unknown character 'MAYAA'; did you mean 'MAYA'?"},
    {"typo in a label", "-> harbor\n== harbour ==\nnext episode\n", Severity::error, 1, 4,
     "unknown label 'harbor'; did you mean 'harbour'?"},
    {"typo in a flag", "if took_kye: MAYA: hi\nnext episode\n", Severity::error, 1, 4,
     "did you mean 'took_key'?"},
    {"typo in a tag", "MAYA (hapy): hi\nnext episode\n", Severity::error, 1, 7,
     "did you mean 'happy'?"},
    {"unknown placeholder", "MAYA: Hi #hi/there#!\nnext episode\n", Severity::warning, 1, 1,
     "placeholder #hi/there# is neither"},
    {"placeholder of nobody", "MAYA: Hi #SMPNobody_name#!\nnext episode\n", Severity::warning, 1, 1,
     "matches no character key"},
    {"placeholder with a bad field", "MAYA: Hi #SMPMaya_age#!\nnext episode\n", Severity::warning,
     1, 1, "the field must be name"},
    {"node numbers past the largest int", "MAYA: a\n  @node 2147483647\nnext episode\n",
     Severity::error, 3, 1, "node numbers run past 2147483647"},
    {"jump from a choice reading comes back to",
     "episode 2\n== top ==\nMAYA: Again?\n  * Yes -> top\n  * No\nnext episode\n",
     Severity::warning, 4, 3, "a jump from a choice that reading comes back to"},
    {"jump flag granted elsewhere too",
     "episode 2\nvisual choice\n  * a [image 62001, set took_key]\n  * b [image 62002]\n"
     "MAYA: Go?\n  * Yes [set took_key] -> there\n  * No\n== there ==\nnext episode\n",
     Severity::warning, 6, 3, "flag took_key of this jump is also granted elsewhere"},
    {"jump routed by a flag the shift never clears",
     "episode 2\nMAYA: Go?\n  * Yes [set 20999] -> there\n  * No\n== there ==\nnext episode\n",
     Severity::error, 3, 3, "flag 20999 routes this jump but is above 9999"},
    {"jump routed by a flag of the game's own",
     "episode 2\nMAYA: Go?\n  * Yes [set challenge_won] -> there\n  * No\n== there ==\nnext "
     "episode\n",
     Severity::error, 3, 3, "flag challenge_won (3) routes this jump but is one of the game's own"},
    {"jump flag granted by hand", "MAYA: Go?\n  * Yes [set 9001]\n  * No\nnext episode\n",
     Severity::warning, 2, 3, "flag 9001 is granted here but is one of the book's jump flags"},
    {"jump flag tested by hand", "if 9001: MAYA: Go?\nnext episode\n", Severity::warning, 1, 1,
     "flag 9001 is tested here but is one of the book's jump flags"},
    {"flag of an outer if never set",
     "if bought_map\n  if took_key\n    MAYA: a\n    MAYA: b\n  end\nend\nvisual choice\n"
     "  * a [image 62001, set took_key]\nnext episode\n",
     Severity::warning, 1, 1, "flag bought_map is tested here but no element sets it"},
    {"gender test of an outer if",
     "if male_li\n  if took_key\n    MAYA: a\n  end\nend\nvisual choice\n"
     "  * a [image 62001, set took_key]\nnext episode\n",
     Severity::warning, 1, 1, "decides alone"},
    {"gender test overrides flags",
     "if took_key, male_li: MAYA: hi\nvisual choice\n  * a [image 62001, set took_key]\nnext "
     "episode\n",
     Severity::warning, 1, 1, "decides alone"},
};

// Test listings and CI logs name a case by its name rather than by its bytes.
void PrintTo(const Broken& c, std::ostream* os) {
  *os << c.name;
}

// Carries no state beyond the parameter. The rows are copied into the test generator, which is
// fine because their pointers lead to string literals that live as long as the program.
class BrokenScripts : public ::testing::TestWithParam<Broken> {};

TEST_P(BrokenScripts, GiveTheirDiagnosticAtTheirLine) {
  const Broken& c = GetParam();
  // Built once and shared by all rows; being const, it cannot carry changes from one row into the
  // next.
  static const Book book = SampleBook();
  Diagnostics diags;
  // The row "jump without a flag or episode number" relies on the script having no episode number,
  // so this name should stay free of digits.
  CompileAndCheck(c.script, book, diags, "broken.story");
  bool found = false;
  for (const auto& d : diags.Items()) {
    // Diagnostics with other messages are passed over, but the loop does not stop at the first
    // match: if the message appears twice, both must have the expected severity and place.
    if (d.message.find(c.message) == std::string::npos) continue;
    found = true;
    EXPECT_EQ(d.severity, c.severity) << FormatDiagnostic(d);
    EXPECT_EQ(d.loc.line, c.line) << FormatDiagnostic(d);
    if (c.col) {
      EXPECT_EQ(d.loc.col, c.col) << FormatDiagnostic(d);
    }
    EXPECT_EQ(d.file, "broken.story");
  }
  EXPECT_TRUE(found) << "expected \"" << c.message << "\", got:\n" << AllDiagnostics(diags);
}

INSTANTIATE_TEST_SUITE_P(Table, BrokenScripts, ::testing::ValuesIn(kBroken),
                         [](const ::testing::TestParamInfo<Broken>& info) {
                           std::string n;
                           for (const char* p = info.param.name; *p; ++p) {
                             // Test names may hold only letters, digits and underscores, so
                             // "unknown label" becomes "unknown_label". Names must also be unique,
                             // so two rows differing only in punctuation would collide. The cast
                             // is needed because isalnum is undefined for negative char values.
                             n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           }
                           return n;
                         });

TEST(ScriptCompiler, DiagnosticsPrintAsFileLineColumn) {
  // The braces fill the fields in order: file, place as line then column, severity, message.
  Diagnostic d{"ep.story", {3, 7}, Severity::warning, "careful"};
  EXPECT_EQ(FormatDiagnostic(d), "ep.story:3:7: warning: careful");
  d.severity = Severity::error;
  EXPECT_EQ(FormatDiagnostic(d), "ep.story:3:7: error: careful");
}

// The number may follow the word directly or after an underscore and may have several digits. A
// name without digits gives 0, which therefore means "no number" and not an episode.
TEST(ScriptCompiler, FileNamesGiveEpisodeNumbers) {
  EXPECT_EQ(EpisodeNumberFromFileName("books/x/episode3.story"), 3);
  EXPECT_EQ(EpisodeNumberFromFileName("ep_12.story"), 12);
  EXPECT_EQ(EpisodeNumberFromFileName("prologue.story"), 0);
}

// Book files: the book's own checks.
struct BrokenBook {
  const char* name;
  // Must occur in the sample book exactly as written. Only the first occurrence is replaced, so a
  // text that appears more than once changes the earliest place.
  const char* from;  // replaced in the sample book ...
  const char* to;    // ... by this
  // Counted in the changed text; 0 leaves the place unchecked.
  int line;
  const char* message;
};

const BrokenBook kBrokenBooks[] = {
    {"range max not above 0", "range love2: 0..8", "range love2: 0..0", 59,
     "range love2: the maximum must be above 0"},
    {"range missing", "range ethos2: 0..6\n", "", 0, "range ethos2: the maximum must be above 0"},
    {"five blurbs", "episode 6: Coming soon.\n", "", 0, "it needs six"},
    {"creator image missing", "creator outfit: 55003, 55004", "creator outfit: 55003, 59999", 55,
     "creator outfit image 59999 is not in the book's art"},
    {"creator hair without pair", "creator hair: 15033, 15007", "creator hair: 15033, 61001", 53,
     "has no back hair pair"},
    {"character layer missing", "look: face 35011, body 45011, outfit 55004",
     "look: face 35011, body 45011, outfit 55005", 34, "outfit image 55005"},
    {"unknown setting", "pronouns:", "pronoun:", 51, "unknown book setting 'pronoun'"},
    {"named flag among the jump flags", "flag bought_map = 107", "flag bought_map = 9107", 83,
     "flag bought_map = 9107 is one of the book's jump flags"},
    {"jump flags beyond the shift", "flag hugged_maya = 101",
     "flag hugged_maya = 101\njump flags: "
     "90000..90999",
     78, "write the book's jump flags as 'jump flags: FIRST..LAST' within 5..9999"},
    {"unknown love id", "love ids: KAI, ROWAN", "love ids: KAI, ROWEN", 37,
     "love ids: unknown character 'ROWEN'"},
    {"no story id", "story: SMP", "story:", 1, "no story id"},
    {"figure word unknown", "look: face 35011, body 45011, outfit 55004",
     "look: face 35011, body 45011, outfit 55004\n  figure: tall", 35,
     "'tall' is not a proportion in percent"},
};

TEST(BookFile, SampleBookIsClean) {
  Book book;
  Diagnostics diags;
  ParseBook(test::ReadText(test::SamplePath("sample.book")), "sample.book", book, diags);
  CheckBook(book, diags);
  // Warnings count too: the table rows start from this text, so anything it reported by itself
  // would show up in each of them.
  EXPECT_TRUE(diags.Items().empty()) << AllDiagnostics(diags);
  EXPECT_EQ(book.constants.storyID, "SMP");
  // Index 2 is KAI, the love interest with separate male and female details, which is why the
  // female entry below carries a name of its own.
  EXPECT_EQ(book.constants.multigenderChar, 2);
  EXPECT_EQ(book.constants.loveIDs, (std::vector<int>{2, 3}));
  EXPECT_EQ(book.constants.episodebios.size(), 6u);
  EXPECT_EQ(book.constants.plotPointsRange, (Vector2IntRecord{0, 12}));
  EXPECT_EQ(book.constants.characterCreatorBody, (std::vector<int>{45011, 45012}));
  EXPECT_EQ(book.constants.maleLoveInfo.size(), 1u);
  EXPECT_EQ(book.constants.femaleLoveInfo[0].name, "Kaia");
  EXPECT_EQ(book.characters[0].record.fronthair, 15033);
  EXPECT_EQ(book.emojis.size(), 5u);
  EXPECT_EQ(book.FindFlag("took_key"), 103);
  EXPECT_EQ(book.FindFlag("male_li"), 1);
  EXPECT_TRUE(book.HasImage(60004));
  EXPECT_EQ(book.constants.hopaItemPos.size(), 2u);
}

// A figure taller than the art bears is kept as written (content made elsewhere comes back
// whole), with a warning; the stage holds it within 85..115.
TEST(BookFile, AFigurePastWhatTheArtBearsIsKeptWithAWarning) {
  std::string text = test::ReadText(test::SamplePath("sample.book"));
  const std::string look = "look: face 35011, body 45011, outfit 55004";
  // Guards the replace below: std::string::replace throws out_of_range when given npos as its
  // position.
  ASSERT_NE(text.find(look), std::string::npos);
  text.replace(text.find(look), look.size(), look + "\n  figure: height 140, build 90");
  Book book;
  Diagnostics diags;
  ParseBook(text, "b.book", book, diags);
  EXPECT_FALSE(diags.HasErrors()) << AllDiagnostics(diags);
  // Only ParseBook has run, so the warning about the figure comes from parsing and not from
  // CheckBook.
  EXPECT_EQ(diags.WarningCount(), 1) << AllDiagnostics(diags);
  bool found = false;
  for (const BookCharacter& ch : book.characters) {
    // Finds the changed character by the height just written, so the test does not depend on its
    // index; found makes sure the loop did not pass over everyone.
    if (ch.record.height != 140) continue;
    found = true;
    EXPECT_EQ(ch.record.build, 90);
    const FigureScale f = FigureScaleOf(ch.record);
    // Height 140 is held at 115 percent, giving 1.15. The width follows the held height and then
    // the build: 1.15 * 0.90 = 1.035, not 1.40 * 0.90 = 1.26. The record itself still says 140.
    EXPECT_FLOAT_EQ(f.y, 1.15f);
    EXPECT_FLOAT_EQ(f.x, 1.15f * 0.9f);
  }
  EXPECT_TRUE(found);
}

// Each row starts from a fresh copy of the sample text with its own Book and Diagnostics, so one
// broken setting cannot hide or cause another row's message.
TEST(BookFile, BrokenBooksGiveTheirDiagnostic) {
  const std::string sample = test::ReadText(test::SamplePath("sample.book"));
  for (const BrokenBook& c : kBrokenBooks) {
    std::string text = sample;
    const size_t at = text.find(c.from);
    // Leaves the whole test, not just this row: after an edit to the sample book, one outdated
    // search text keeps the rows after it from running.
    ASSERT_NE(at, std::string::npos) << c.name;
    text.replace(at, std::string(c.from).size(), c.to);
    Book book;
    Diagnostics diags;
    ParseBook(text, "b.book", book, diags);
    // Runs even when parsing has reported errors, because the table mixes messages about single
    // lines with messages about the book as a whole, such as too few blurbs.
    CheckBook(book, diags);
    bool found = false;
    for (const auto& d : diags.Items()) {
      if (d.message.find(c.message) == std::string::npos) continue;
      found = true;
      // The table has no severity column: each row is expected to be an error.
      EXPECT_EQ(d.severity, Severity::error) << c.name;
      if (c.line) {
        EXPECT_EQ(d.loc.line, c.line) << c.name << ": " << FormatDiagnostic(d);
      }
    }
    EXPECT_TRUE(found) << c.name << ": expected \"" << c.message << "\", got:\n"
                       << AllDiagnostics(diags);
  }
}

}  // namespace
}  // namespace ink::script
