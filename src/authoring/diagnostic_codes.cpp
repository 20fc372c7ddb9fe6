#include "authoring/diagnostic_codes.h"

#include <array>
#include <cstdio>

namespace ink::script {

namespace {

constexpr std::array<DiagnosticCode, 43> kCodes{{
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
    {code::kStaleJump, "an option jump a stale flag can take"},
    {code::kRoutingFlagNotShifted, "an option jump routed by a flag the shift keeps"},
    {code::kBookFlagInJumpFlags, "a named flag among the book's jump flags"},
    {code::kJumpFlagByHand, "a jump flag granted or tested by hand"},
    {code::kJumpFlagsNotNumbered, "an option jump the compiler cannot give a flag"},
}};

}  // namespace

std::span<const DiagnosticCode> DiagnosticCodes() {
  return kCodes;
}

std::string CodeName(int code) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "IVS%04d", code);
  return buf;
}

}  // namespace ink::script
