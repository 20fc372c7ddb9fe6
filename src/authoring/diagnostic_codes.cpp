/*
 * Pairs the number of each diagnostic code with a one-line title for listings, and turns a number
 * into its printed form. The titles sit in one constant table that callers see only through a
 * read-only view, while the printed form is computed from the number alone and never consults the
 * table. So the two functions can be called in any order, share no changing state, and a number
 * without a row still gets a name.
 */
#include "authoring/diagnostic_codes.h"

#include <cstdio>

namespace ink::script {

namespace {

// Rows stand in ascending order of their numbers, which the header promises to callers: 1 to 21,
// then 101 to 109, 201 to 212, 301 to 317, 401 to 405 and 501 to 506. Nothing here sorts or looks
// for duplicates, so the place of a new row matters: a code 110 would go after kIfNot and before
// kTwoEmotions. The array takes its length from the rows, so there is no count to update.
constexpr DiagnosticCode kCodes[] = {
    {code::kUnknownCharacter, "an unknown character"},
    {code::kUnknownLabel, "an unknown label"},
    {code::kUnknownFlag, "an unknown flag"},
    {code::kUnknownEmoji, "an unknown emoji"},
    {code::kUnknownMeter, "an unknown meter"},
    {code::kUnknownTag, "an unknown tag"},
    {code::kUnknownAttribute, "an unknown attribute"},
    {code::kLabelTwice, "a label defined twice"},
    {code::kLabelMarksNothing, "a label on the last line"},
    {code::kIfWithoutEnd, "an 'if' without 'end', or an 'end' without 'if'"},
    {code::kOptionWithoutLine, "an option with no line to answer"},
    {code::kStatementForm, "a statement not in its form"},
    {code::kNotANumber, "a word where a number belongs"},
    {code::kUnknownWord, "an unknown layer or phone action"},
    {code::kAttributeMisplaced, "an attribute with no element or no name"},
    {code::kBadLabelName, "a label that is no label name"},
    {code::kEpisodeNotAtTop, "'episode N' below the first element"},
    {code::kEpisodeLimit, "an episode beyond the file's limits"},
    {code::kOptionImages, "option images and green answers that do not fit"},
    {code::kElementWithoutText, "an element without its text"},
    {code::kCarriedFlagTooEarly, "a flag of an episode written in that episode"},
    {code::kAttributesInWrongBrackets, "option attributes in ( ) or { }"},
    {code::kUnclosedBracket, "an option's '[' without its ']'"},
    {code::kJumpWithoutTarget, "'->' without a label"},
    {code::kElse, "'else', which the language does not have"},
    {code::kCapitalisedKeyword, "a statement keyword with a capital letter"},
    {code::kSpeakerOutsideAscii, "a speaker with a letter outside ASCII"},
    {code::kSpeakerWithoutColon, "a speaker line without its colon"},
    {code::kFatArrow, "'=>' for '->'"},
    {code::kIfNot, "'if not', which the language does not have"},
    {code::kTwoEmotions, "two emotions on one line"},
    {code::kTwoLineKinds, "two kinds of line on one line"},
    {code::kTagTwice, "a tag given twice"},
    {code::kOptionAttributeTwice, "an option attribute given twice"},
    {code::kNegativePrice, "a negative price"},
    {code::kNegativeTimer, "a negative timer"},
    {code::kNegativeFlag, "a negative flag number"},
    {code::kUnknownGender, "a gender that is neither male nor female"},
    {code::kCharacterKeyTwice, "two characters with one key"},
    {code::kStoryIdWithBlanks, "a story id with blanks"},
    {code::kInvalidUtf8, "text that is not valid UTF-8"},
    {code::kNulByte, "a NUL byte"},
    {code::kTargetOutside, "a target outside the episode"},
    {code::kUnreachable, "an element no path reaches"},
    {code::kImageNotInArt, "an image the book's art does not have"},
    {code::kTooManyOptions, "more options than the screen has buttons"},
    {code::kEndsOnReadPastElement, "an episode that ends where the reader reads on"},
    {code::kFlagNeverSet, "a flag tested but never granted"},
    {code::kCharacterMissing, "a character missing or out of range"},
    {code::kIdOutOfRange, "an emoji, meter, emotion or type out of range"},
    {code::kSubtypeOutOfRange, "a subtype out of range"},
    {code::kFieldsDoNotFit, "fields of an element that do not fit together"},
    {code::kDoesNothing, "an element that does nothing"},
    {code::kMeetNotALoveInterest, "a meeting with someone not a love interest"},
    {code::kOneOption, "a line with one option"},
    {code::kChoiceMissesItsPart, "a timed or premium choice without what it needs"},
    {code::kPlaceholderShowsNothing, "a placeholder that shows as nothing"},
    {code::kGenderTestDecidesAlone, "a gender test mixed with flags"},
    {code::kLoveNameNotShown, "a line names the love interest otherwise than the name tag"},
    {code::kStaleJump, "an option jump a stale flag can take"},
    {code::kRoutingFlagNotShifted, "an option jump routed by a flag the shift keeps"},
    {code::kBookFlagInJumpFlags, "a named flag among the book's jump flags"},
    {code::kJumpFlagByHand, "a jump flag granted or tested by hand"},
    {code::kJumpFlagsNotNumbered, "an option jump the compiler cannot give a flag"},
    {code::kBookLineForm, "a book line not in its form"},
    {code::kUnknownSetting, "an unknown book setting or character field"},
    {code::kDeclaredTwice, "a book entry declared twice"},
    {code::kGameFlagNumber, "a book flag numbered 1-4"},
    {code::kBookConstantMissing, "a book constant missing or out of range"},
    {code::kPronounPair, "a pronoun pair not in its form"},
};

}  // namespace

// The span takes its length from the array and copies nothing. The table has static storage and
// its titles view string literals, so the span and the titles stay valid for the whole run of the
// program.
std::span<const DiagnosticCode> DiagnosticCodes() {
  return kCodes;
}

// Four digits is a minimum width, filled with zeros: 7 gives "IVS0007", 506 gives "IVS0506", and
// 12345 would keep all its digits. With a 32-bit int the longest result is "IVS-2147483648", 14
// characters and the terminator, which fits the 16 bytes. Zero gives "IVS0000", although a
// Diagnostic uses 0 to mean no code, so that case has to be told apart before calling.
std::string CodeName(int code) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "IVS%04d", code);
  return buf;
}

}  // namespace ink::script
