// Placeholders in story text and the character records they read.

#include <algorithm>
#include <cctype>
#include <string>

#include <fmt/core.h>

#include "engine/log.h"
#include "story/episode_reader.h"

namespace ink {

namespace {

// Lowercases byte by byte. The cast to unsigned char is needed because std::tolower is undefined
// for negative values, which bytes above 0x7F become where char is signed.
std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

void ReplaceAll(std::string& text, std::string_view what, std::string_view with) {
  // An empty search string matches at every position, so the loop below would never end.
  if (what.empty()) return;
  size_t pos = 0;
  while ((pos = text.find(what, pos)) != std::string::npos) {
    text.replace(pos, what.size(), with);
    // Continues after the inserted text, so a replacement that itself contains the searched string
    // is not expanded again.
    pos += with.size();
  }
}

}  // namespace

size_t Utf8Length(std::string_view s) {
  size_t n = 0;
  // UTF-8 continuation bytes have the form 10xxxxxx, so counting the other bytes counts code
  // points: the bytes C3 A9 give 1, not 2.
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

// Collects the markers from the original string, then replaces them one after another in a copy. A
// marker that fits neither branch below, or whose character is not found, is replaced by an empty
// string and so disappears from the text.
std::string EpisodeReader::FormatText(std::string_view s) const {
  std::string text(s);
  if (text.find('#') == std::string::npos) return text;
  // "#(.*?)#": shortest runs between two '#', not overlapping, scanned over the original.
  std::vector<std::pair<std::string, std::string>> matches;  // whole, inner
  size_t pos = 0;
  while (true) {
    const size_t a = s.find('#', pos);
    if (a == std::string_view::npos) break;
    const size_t b = s.find('#', a + 1);
    if (b == std::string_view::npos) break;
    matches.emplace_back(std::string(s.substr(a, b - a + 1)),
                         std::string(s.substr(a + 1, b - a - 1)));
    // A closing '#' cannot open the next marker. In "#a#b#c" the only match is "#a#"; the '#'
    // before "c" has no partner and stays in the text.
    pos = b + 1;
  }
  const std::string storyId = episode ? episode->storyID : std::string();
  const auto& list = currentCharacters();
  for (const auto& [whole, inner] : matches) {
    std::string replacement;
    // The story id is matched with its case, while the character key and the field name are
    // compared in lower case.
    if (!storyId.empty() && inner.find(storyId) != std::string::npos) {
      const size_t us = inner.find('_');
      const std::string first = Lower(inner.substr(0, us));
      std::string second;
      if (us != std::string::npos) {
        const size_t us2 = inner.find('_', us + 1);
        // The field name ends at a second underscore: "Anna_name_x" has underscores at 4 and 9, so
        // substr(5, 4) gives "name". With no underscore at all it stays empty, and
        // GetInfoFromCharacter then returns an empty string.
        second = inner.substr(us + 1, us2 == std::string::npos ? std::string::npos : us2 - us - 1);
      }
      for (size_t c = 0; c < list.size(); ++c) {
        // A partial key is enough, and the first character in list order wins, so keys that
        // contain one another depend on their order.
        if (Lower(list[c].key).find(first) != std::string::npos) {
          replacement = GetInfoFromCharacter(static_cast<int>(c), second);
          break;
        }
      }
    } else if (episode && std::find(episode->pronouns.begin(), episode->pronouns.end(),
                                    Lower(inner)) != episode->pronouns.end()) {
      const int mg = episode->multigenderChar;
      bool male = false;
      if (mg >= 0 && mg < static_cast<int>(list.size())) {
        male = Lower(list[static_cast<size_t>(mg)].gender) == "male";
      } else {
        // A bad index is only logged; male stays false, so the part after the slash is used.
        LogError(fmt::format("multigenderChar {} is not in the character list", mg));
      }
      // Without a slash the male form is the whole marker text and the other form is empty.
      const size_t slash = inner.find('/');
      if (male)
        replacement = inner.substr(0, slash);
      else
        replacement = slash == std::string::npos ? std::string() : inner.substr(slash + 1);
    }
    // Replaces every copy of the marker at once, so a repeated marker finds nothing left on its
    // later passes.
    ReplaceAll(text, whole, replacement);
    Log("Replacing (" + whole + ") for (" + replacement + ")");
  }
  return text;
}

std::string EpisodeReader::GetInfoFromCharacter(int i, std::string_view s) const {
  const auto& list = currentCharacters();
  if (list.empty()) return {};
  // An index outside the list, negative ones included, falls back to the last character: with
  // three entries, both -1 and 7 read entry 2.
  if (i < 0 || i >= static_cast<int>(list.size())) i = static_cast<int>(list.size()) - 1;
  const CharacterJSON& c = list[static_cast<size_t>(i)];
  const std::string f = Lower(s);
  if (f == "name") return c.name;
  if (f == "nickname") return c.nickname;
  if (f == "surname") return c.surname;
  if (f == "gender") return c.gender;
  return {};
}

// Sets just the one layer; a paired hair or head image is not moved along, unlike in
// GetChangedCharacterInfo. A bad character index or layer number is ignored.
void EpisodeReader::ChangeCharacterInfo(int character, int changetype, int value) {
  auto& list = currentCharacters();
  if (character < 0 || character >= static_cast<int>(list.size())) return;
  if (int* field = CharacterLayerField(list[static_cast<size_t>(character)], changetype))
    *field = value;
}

void EpisodeReader::ChangeCharacterInfo(int character, int changetype, const std::string& value) {
  auto& list = currentCharacters();
  if (character < 0 || character >= static_cast<int>(list.size())) return;
  CharacterJSON& c = list[static_cast<size_t>(character)];
  switch (changetype) {
    case CharacterTextField::key:
      c.key = value;
      break;
    case CharacterTextField::name:
      c.name = value;
      break;
    case CharacterTextField::surname:
      c.surname = value;
      break;
    case CharacterTextField::nickname:
      c.nickname = value;
      break;
    case CharacterTextField::gender:
      c.gender = value;
      break;
    default:
      break;
  }
}

// Works on a copy, so the reader's list stays as it is. A character index outside the list starts
// from a default record with empty texts and zero layers.
CharacterJSON EpisodeReader::GetChangedCharacterInfo(int character, int changetype,
                                                     int value) const {
  const auto& list = currentCharacters();
  CharacterJSON c;
  if (character >= 0 && character < static_cast<int>(list.size()))
    c = list[static_cast<size_t>(character)];
  switch (changetype) {
    case Layer::front3:
      c.front3 = value;
      break;
    case Layer::front2:
      c.front2 = value;
      break;
    case Layer::front1:
      c.front1 = value;
      break;
    // Paired images change together, whichever half is given: front hair 12 sets back hair 10012,
    // and back hair 10012 sets front hair 12. Face and body follow the same rule.
    case Layer::fronthair:
      c.fronthair = value;
      c.backhair = SatAdd(value, kImagePairOffset);
      break;
    case Layer::outfit:
      c.outfit = value;
      break;
    case Layer::face:
      c.face = value;
      c.body = SatAdd(value, kImagePairOffset);
      break;
    case Layer::body:
      c.body = value;
      c.face = SatAdd(value, -kImagePairOffset);
      break;
    case Layer::backhair:
      c.backhair = value;
      c.fronthair = SatAdd(value, -kImagePairOffset);
      break;
    case Layer::back1:
      c.back1 = value;
      break;
    case Layer::back2:
      c.back2 = value;
      break;
    case Layer::back3:
      c.back3 = value;
      break;
    default:
      break;
  }
  return c;
}

// Stores the edited character only for the first book and only while applycharacterrightaway is
// set. The return value is started in every case, even after a bad index was logged.
void EpisodeReader::ReturnCharacter(int i, const CharacterJSON& modifiedChar) {
  if (IsFirstBook() && applycharacterrightaway) {
    // The slot written is characterToModify; i is not a list index here and is only passed on to
    // StartReturnValue.
    if (characterToModify >= 0 && characterToModify < static_cast<int>(characterList.size()))
      characterList[static_cast<size_t>(characterToModify)] = modifiedChar;
    else
      LogError(fmt::format("characterToModify {} is not in the character list", characterToModify));
  }
  StartReturnValue(i, false);
}

}  // namespace ink
