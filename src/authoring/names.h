#pragma once
// The words of the story script language for the numbers of the episode file.

#include <optional>
#include <string_view>

namespace ink::script {

// Emotion words by CharacterEmotion value (0-11).
std::optional<int> EmotionByName(std::string_view word);
std::string_view EmotionName(int emotion);  // "" outside 0-11

// Conversation subtypes: narration, thinks, dialog, overheard, premium, challenge, timecave.
std::optional<int> ConversationSubtypeByName(std::string_view word);
std::string_view ConversationSubtypeName(int subtype);

// Phone subtypes: call, answer, text, hangup, chat.
std::optional<int> CallSubtypeByName(std::string_view word);
std::string_view CallSubtypeName(int subtype);

// Layers 5-15 (front3 ... back3; "hair" is front hair) and text fields 0-4 (key ... gender).
std::optional<int> LayerByName(std::string_view word);
std::string_view LayerName(int layer);
std::optional<int> TextFieldByName(std::string_view word);
std::string_view TextFieldName(int field);

// Meters: ethos1, ethos2, love1, love2, love3, plot, igc.
std::optional<int> MeterByName(std::string_view word);
std::string_view MeterName(int meter);

// Dream and flashback subtypes 0-3: "dream start", "dream end", "flashback start",
// "flashback end".
std::string_view DreamFlashbackName(int subtype);  // "" outside 0-3

// Flags the reader itself gives meaning to.
inline constexpr int kFlagMaleLoveInterest = 1;
inline constexpr int kFlagFemaleLoveInterest = 2;
inline constexpr int kFlagChallengeWon = 3;
inline constexpr int kFlagChallengePending = 4;
std::optional<int> BuiltInFlagByName(std::string_view word);
std::string_view BuiltInFlagName(int flag);

}  // namespace ink::script
