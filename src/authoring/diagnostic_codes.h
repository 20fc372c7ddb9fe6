#pragma once
// The stable codes of the story tools' diagnostics. A code names one kind of mistake and keeps
// its number from release to release; a retired code is never given to another mistake. Each
// has a line in kDiagnosticCodes and a section in docs/story-diagnostics.md (a test holds the
// two together).

#include <span>
#include <string>
#include <string_view>

namespace ink::script::code {

// 00xx: names and structure of a script.
inline constexpr int kUnknownCharacter = 1;
inline constexpr int kUnknownLabel = 2;
inline constexpr int kUnknownFlag = 3;
inline constexpr int kUnknownEmoji = 4;
inline constexpr int kUnknownMeter = 5;
inline constexpr int kUnknownTag = 6;
inline constexpr int kUnknownAttribute = 7;
inline constexpr int kLabelTwice = 8;
inline constexpr int kLabelMarksNothing = 9;
inline constexpr int kIfWithoutEnd = 10;
inline constexpr int kOptionWithoutLine = 11;
inline constexpr int kStatementForm = 12;
inline constexpr int kNotANumber = 13;
inline constexpr int kUnknownWord = 14;
inline constexpr int kAttributeMisplaced = 15;
inline constexpr int kBadLabelName = 16;
inline constexpr int kEpisodeNotAtTop = 17;
inline constexpr int kEpisodeLimit = 18;
inline constexpr int kOptionImages = 19;
inline constexpr int kElementWithoutText = 20;
inline constexpr int kCarriedFlagTooEarly = 21;

// 01xx: lines that look like syntax but would be story text.
inline constexpr int kAttributesInWrongBrackets = 101;
inline constexpr int kUnclosedBracket = 102;
inline constexpr int kJumpWithoutTarget = 103;
inline constexpr int kElse = 104;
inline constexpr int kCapitalisedKeyword = 105;
inline constexpr int kSpeakerOutsideAscii = 106;
inline constexpr int kSpeakerWithoutColon = 107;
inline constexpr int kFatArrow = 108;
inline constexpr int kIfNot = 109;

// 02xx: conflicts and impossible values.
inline constexpr int kTwoEmotions = 201;
inline constexpr int kTwoLineKinds = 202;
inline constexpr int kTagTwice = 203;
inline constexpr int kOptionAttributeTwice = 204;
inline constexpr int kNegativePrice = 205;
inline constexpr int kNegativeTimer = 206;
inline constexpr int kNegativeFlag = 207;
inline constexpr int kUnknownGender = 208;
inline constexpr int kCharacterKeyTwice = 209;
inline constexpr int kStoryIdWithBlanks = 210;
inline constexpr int kInvalidUtf8 = 211;
inline constexpr int kNulByte = 212;

// 03xx: what the episode does when it is read.
inline constexpr int kTargetOutside = 301;
inline constexpr int kUnreachable = 302;
inline constexpr int kImageNotInArt = 303;
inline constexpr int kTooManyOptions = 304;
inline constexpr int kEndsOnReadPastElement = 305;
inline constexpr int kFlagNeverSet = 306;
inline constexpr int kCharacterMissing = 307;
inline constexpr int kIdOutOfRange = 308;
inline constexpr int kSubtypeOutOfRange = 309;
inline constexpr int kFieldsDoNotFit = 310;
inline constexpr int kDoesNothing = 311;
inline constexpr int kMeetNotALoveInterest = 312;
inline constexpr int kOneOption = 313;
inline constexpr int kChoiceMissesItsPart = 314;
inline constexpr int kPlaceholderShowsNothing = 315;
inline constexpr int kGenderTestDecidesAlone = 316;
inline constexpr int kLoveNameNotShown = 317;

// 04xx: option jumps and their flags.
inline constexpr int kStaleJump = 401;
inline constexpr int kRoutingFlagNotShifted = 402;
inline constexpr int kBookFlagInJumpFlags = 403;
inline constexpr int kJumpFlagByHand = 404;
inline constexpr int kJumpFlagsNotNumbered = 405;

// 05xx: the book file.
inline constexpr int kBookLineForm = 501;
inline constexpr int kUnknownSetting = 502;
inline constexpr int kDeclaredTwice = 503;
inline constexpr int kGameFlagNumber = 504;
inline constexpr int kBookConstantMissing = 505;
inline constexpr int kPronounPair = 506;

}  // namespace ink::script::code

namespace ink::script {

struct DiagnosticCode {
  int code;
  std::string_view title;  // one line, for listings
};

// Every code in use, ascending.
std::span<const DiagnosticCode> DiagnosticCodes();

// "IVS0101" for 101.
std::string CodeName(int code);

}  // namespace ink::script
