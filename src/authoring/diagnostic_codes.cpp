#include "authoring/diagnostic_codes.h"

#include <array>
#include <cstdio>

namespace ink::script {

namespace {

constexpr std::array<DiagnosticCode, 21> kCodes{{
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
