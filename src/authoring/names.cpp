/*
 * Translates between the words of the script language and the numbers stored in an episode. Each
 * group of words is a small constant table; the ByName functions search it by word, ignoring case,
 * and the Name functions search it by number. An unknown word gives nullopt and an unknown number
 * an empty view, so callers decide what to report. Several words may share a number, which makes
 * the order of rows matter when going from number to word.
 */
#include "authoring/names.h"

#include <array>

#include "authoring/text.h"

namespace ink::script {

namespace {

// One row of a table. The word is a view of a string literal, so the views Name returns stay valid
// for the whole program.
struct Word {
  std::string_view word;
  int value;
};

template <size_t N>
std::optional<int> Lookup(const std::array<Word, N>& table, std::string_view word) {
  // A plain scan is enough for tables of at most twelve rows. Row order does not affect the result
  // as long as no word appears twice in a table.
  for (const Word& w : table) {
    if (EqualsIgnoreCase(w.word, word)) return w.value;
  }
  return std::nullopt;
}

// The first word for a value is the one the decompiler writes.
template <size_t N>
std::string_view Name(const std::array<Word, N>& table, int value) {
  for (const Word& w : table) {
    if (w.value == value) return w.word;
  }
  return {};
}

// The size must equal the number of rows: too many rows do not compile, while a spare slot would
// be filled with an empty word for value 0.
constexpr std::array<Word, 12> kEmotions{{{"neutral", 0},
                                          {"happy", 1},
                                          {"angry", 2},
                                          {"surprised", 3},
                                          {"sad", 4},
                                          {"flirty", 5},
                                          {"call", 6},
                                          {"sms", 7},
                                          {"comp", 8},
                                          {"shadow", 9},
                                          {"pet", 10},
                                          {"shy", 11}}};

// Synonyms must follow the word to be written back. "thinks", "thought" and "monolog" all read as
// 1, but 1 is written as "thinks"; moving a row changes what ConversationSubtypeName returns.
constexpr std::array<Word, 12> kConvSubtypes{{{"narration", 0},
                                              {"thinks", 1},
                                              {"thought", 1},
                                              {"monolog", 1},
                                              {"dialog", 2},
                                              {"says", 2},
                                              {"overheard", 3},
                                              {"overhear", 3},
                                              {"premium", 4},
                                              {"challenge", 5},
                                              {"truefalse", 5},
                                              {"timecave", 6}}};

// "text" and "texting" both read as 2, and 2 is written as "text".
constexpr std::array<Word, 6> kCallSubtypes{
    {{"call", 0}, {"answer", 1}, {"text", 2}, {"texting", 2}, {"hangup", 3}, {"chat", 4}}};

// "hair" is accepted for layer 8, which is written back as "fronthair". The numbers start above
// those of kTextFields, so a change element can hold either kind in its subtype.
constexpr std::array<Word, 12> kLayers{{{"front3", 5},
                                        {"front2", 6},
                                        {"front1", 7},
                                        {"fronthair", 8},
                                        {"hair", 8},
                                        {"outfit", 9},
                                        {"face", 10},
                                        {"body", 11},
                                        {"backhair", 12},
                                        {"back1", 13},
                                        {"back2", 14},
                                        {"back3", 15}}};

constexpr std::array<Word, 5> kTextFields{
    {{"key", 0}, {"name", 1}, {"surname", 2}, {"nickname", 3}, {"gender", 4}}};

// Numbering starts at 1, so MeterName(0) is empty.
constexpr std::array<Word, 7> kMeters{{{"ethos1", 1},
                                       {"ethos2", 2},
                                       {"love1", 3},
                                       {"love2", 4},
                                       {"love3", 5},
                                       {"plot", 6},
                                       {"igc", 7}}};

// Uses the constants from the header, so a word and the flag it stands for cannot drift apart.
constexpr std::array<Word, 4> kBuiltInFlags{{{"male_li", kFlagMaleLoveInterest},
                                             {"female_li", kFlagFemaleLoveInterest},
                                             {"challenge_won", kFlagChallengeWon},
                                             {"challenge_pending", kFlagChallengePending}}};

// Here the position is the subtype, so the order is fixed: 2 gives "flashback start". No function
// looks these up by word.
constexpr std::array<std::string_view, 4> kDreamFlashback{"dream start", "dream end",
                                                          "flashback start", "flashback end"};

}  // namespace

std::optional<int> EmotionByName(std::string_view w) {
  return Lookup(kEmotions, w);
}
std::string_view EmotionName(int v) {
  return Name(kEmotions, v);
}
std::optional<int> ConversationSubtypeByName(std::string_view w) {
  return Lookup(kConvSubtypes, w);
}
std::string_view ConversationSubtypeName(int v) {
  return Name(kConvSubtypes, v);
}
std::optional<int> CallSubtypeByName(std::string_view w) {
  return Lookup(kCallSubtypes, w);
}
std::string_view CallSubtypeName(int v) {
  return Name(kCallSubtypes, v);
}
std::optional<int> LayerByName(std::string_view w) {
  return Lookup(kLayers, w);
}
std::string_view LayerName(int v) {
  return Name(kLayers, v);
}
std::optional<int> TextFieldByName(std::string_view w) {
  return Lookup(kTextFields, w);
}
std::string_view TextFieldName(int v) {
  return Name(kTextFields, v);
}
std::optional<int> MeterByName(std::string_view w) {
  return Lookup(kMeters, w);
}
std::string_view MeterName(int v) {
  return Name(kMeters, v);
}
std::optional<int> BuiltInFlagByName(std::string_view w) {
  return Lookup(kBuiltInFlags, w);
}
std::string_view BuiltInFlagName(int v) {
  return Name(kBuiltInFlags, v);
}

std::string_view DreamFlashbackName(int subtype) {
  // The view is taken by index rather than by search, so the range must be tested before the cast;
  // a negative subtype would otherwise turn into a huge index.
  if (subtype < 0 || subtype >= static_cast<int>(kDreamFlashback.size())) return {};
  return kDreamFlashback[static_cast<size_t>(subtype)];
}

}  // namespace ink::script
