// The episode, character and book-constants parsers on any text. Whatever parses must write
// back to text that parses to the same records.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/log.h"
#include "story/story_records.h"

namespace {

// Prints the failed check and the text behind it, then aborts, which libFuzzer records as a crash
// and so keeps the input.
[[noreturn]] void Broken(const char* what, const std::string& text) {
  std::fprintf(stderr, "%s\n%s\n", what, text.c_str());
  std::abort();
}

// Text that does not parse is a normal outcome and ends the run for this parser; only parsed
// records have to survive being written and read again.
void Episode(std::string_view text) {
  ink::JSON_Episode episode;
  if (!ink::FromJsonText(text, episode)) return;
  for (const auto& e : episode.elements) {
    for (const auto& choice : ink::BuildChoices(e)) (void)choice;
    (void)ink::BuildChoice(e, -1);
    (void)ink::BuildChoice(e, static_cast<int>(e.choices.size()));
    // Two writers produce an element's text, and they have to agree on every parsed element.
    if (ink::ElementToJsonText(e) != ink::ToJsonText(e))
      Broken("element text differs", ink::ToJsonText(e));
  }
  const std::string written = ink::EpisodeToJsonText(episode);
  ink::JSON_Episode again;
  // Records are compared, not texts, so the input's own spacing or field order may differ from
  // what is written.
  if (!ink::FromJsonText(written, again) || !(again == episode))
    Broken("episode round trip", written);
}

void Characters(std::string_view text) {
  ink::JSON_Characters characters;
  if (!ink::FromJsonText(text, characters)) return;
  for (auto& c : characters.characters) {
    // The result is discarded: the call itself is what is exercised, for layers 0 to 19 of each
    // character.
    for (int layer = 0; layer < 20; ++layer) (void)ink::CharacterLayerField(c, layer);
  }
  const std::string written = ink::CharactersToJsonText(characters);
  ink::JSON_Characters again;
  if (!ink::FromJsonText(written, again) || !(again == characters)) {
    Broken("characters round trip", written);
  }
}

void Constants(std::string_view text) {
  ink::EpisodeInfo info;
  if (!ink::BookConstantsFromJsonText(text, info)) return;
  const std::string written = ink::BookConstantsToJsonText(info);
  ink::EpisodeInfo again;
  // Here the second written text is compared with the first, so the writer must give the same
  // output after one trip through the parser.
  if (!ink::BookConstantsFromJsonText(written, again) ||
      ink::BookConstantsToJsonText(again) != written) {
    Broken("constants round trip", written);
  }
  // A whole authored EpisodeInfo carries both file texts.
  (void)ink::ParseEpisodeInfo(info);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  ink::SetStderrLogLevel(3);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  // Each parser gets the same bytes and returns by itself when they are not its kind of record.
  Episode(text);
  Characters(text);
  Constants(text);
  return 0;
}
