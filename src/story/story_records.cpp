/*
 * Turns the story records into JSON text and back, and derives small values from them, such as a
 * figure's scale, a layer's field or the options of an element. Book constants go through the
 * generic record mapping. Episode elements are appended to a string by hand, with the mapping's
 * serializer as fallback for text that is not valid UTF-8. ParseEpisodeInfo goes the other way: it
 * takes the two file texts and the imported images held in an EpisodeInfo and fills that same
 * object's parsed records and sprite index.
 */
#include "story/story_records.h"

#include <algorithm>
#include <charconv>

namespace ink {

namespace {

// One switch serves both public overloads: C is deduced as CharacterJSON or const CharacterJSON,
// so the result is int* or const int* to match. The pointer aims into c and lives no longer than c
// does.
template <typename C>
auto* LayerField(C& c, int layer) {
  switch (layer) {
    case Layer::front3:
      return &c.front3;
    case Layer::front2:
      return &c.front2;
    case Layer::front1:
      return &c.front1;
    case Layer::fronthair:
      return &c.fronthair;
    case Layer::outfit:
      return &c.outfit;
    case Layer::face:
      return &c.face;
    case Layer::body:
      return &c.body;
    case Layer::backhair:
      return &c.backhair;
    case Layer::back1:
      return &c.back1;
    case Layer::back2:
      return &c.back2;
    case Layer::back3:
      return &c.back3;
    default:
      // The cast gives this return the same pointer type as the cases above; a bare nullptr would
      // not compile with the deduced auto* return type.
      return static_cast<decltype(&c.front3)>(nullptr);
  }
}

// Items go one to a line with the comma at the line's end; an empty list stays on a single line,
// as {"characters":[]}. The key is written without escaping, so it must hold no quote or
// backslash.
template <typename T>
std::string JoinLines(const char* key, const std::vector<T>& items) {
  std::string out = "{\"";
  out += key;
  out += "\":[";
  for (size_t i = 0; i < items.size(); ++i) {
    out += i == 0 ? "\n" : ",\n";
    out += ToJsonText(items[i]);
  }
  out += items.empty() ? "]}\n" : "\n]}\n";
  return out;
}

}  // namespace

// Each percentage is clamped to 85-115 before use, so a wild value in a record cannot distort the
// figure beyond that.
FigureScale FigureScaleOf(const CharacterJSON& c) {
  const auto percent = [](int v) {
    return static_cast<float>(std::clamp(v, kMinFigurePercent, kMaxFigurePercent)) / 100.0f;
  };
  const float h = percent(c.height);
  // Build is relative to height, so the width carries both factors. Height 120 and build 90 give h
  // = 1.15 and x = 1.15 * 0.9 = 1.035.
  return {h * percent(c.build), h};
}

int* CharacterLayerField(CharacterJSON& c, int layer) {
  return LayerField(c, layer);
}
const int* CharacterLayerField(const CharacterJSON& c, int layer) {
  return LayerField(c, layer);
}

// Short arrays and a k out of range fall back to defaults instead of failing, so an element need
// not carry sets, emojis or prices for each option.
Choice BuildChoice(const JSON_Episode_Element& e, int k) {
  const auto at = [k](const std::vector<int>& v, int fallback) {
    return k >= 0 && static_cast<size_t>(k) < v.size() ? v[k] : fallback;
  };
  std::vector<int> vars;
  std::vector<int> values;
  // The three vars arrays are parallel; entries past the shortest have no partner and are ignored.
  // With varsChoice {0,1,0}, varsID {3,4,6} and varsValue {1,2,5}, option 0 gets vars {3,6} and
  // values {1,5}.
  const size_t n = std::min({e.varsChoice.size(), e.varsID.size(), e.varsValue.size()});
  for (size_t j = 0; j < n; ++j) {
    if (e.varsChoice[j] == k) {
      vars.push_back(e.varsID[j]);
      values.push_back(e.varsValue[j]);
    }
  }
  std::string text;
  if (k >= 0 && static_cast<size_t>(k) < e.choices.size()) text = e.choices[k];
  return Choice(at(e.sets, 0), at(e.emojis, -1), at(e.prices, 0), std::move(vars),
                std::move(values), std::move(text));
}

std::vector<Choice> BuildChoices(const JSON_Episode_Element& e) {
  std::vector<Choice> out;
  out.reserve(e.choices.size());
  for (size_t k = 0; k < e.choices.size(); ++k) out.push_back(BuildChoice(e, static_cast<int>(k)));
  return out;
}

std::string BookConstantsToJsonText(const EpisodeInfo& info, int indent) {
  OrderedJson j = ToJsonValue(info);
  j.erase("episode_json");
  j.erase("character_json");
  // The replace handler swaps invalid UTF-8 for U+FFFD; the library's default handler would throw
  // here.
  return j.dump(indent, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

bool BookConstantsFromJsonText(std::string_view text, EpisodeInfo& info, std::string* error) {
  return FromJsonText(text, info, error);
}

bool ParseEpisodeInfo(EpisodeInfo& info, std::string* error) {
  // Old results are dropped before parsing, so a failed load cannot leave the previous episode's
  // records behind.
  info.episode = {};
  info.characterList = {};
  info.sprites.clear();
  JSON_Episode episode;
  JSON_Characters characters;
  std::string why;
  if (!FromJsonText(info.episode_json, episode, &why)) {
    if (error) *error = "episode file: " + why;
    return false;
  }
  if (!FromJsonText(info.character_json, characters, &why)) {
    if (error) *error = "character file: " + why;
    return false;
  }
  // Both texts have parsed by now. Moving the locals in only here keeps a good episode from being
  // stored next to a bad character file.
  info.episode = std::move(episode);
  info.characterList = std::move(characters);
  for (const auto& image : info.spriteImport) {
    if (!image) continue;
    int id = 0;
    const char* first = image->name.data();
    const char* last = first + image->name.size();
    auto [ptr, ec] = std::from_chars(first, last, id);
    // The whole name must be a number that fits an int: "12" is kept, while "12a", "" and an
    // overflowing number are skipped. "7" and "007" are the same id.
    if (ec != std::errc() || ptr != last || image->name.empty()) continue;
    // An id imported twice keeps its first image, as the game imports them in order.
    info.sprites.emplace(id, image);
  }
  return true;
}

namespace {

// Element lines are written by hand: the episode file is the tool's hot output and the generic
// mapping builds a whole JSON tree per element. The text is the same as ToJsonText's.
bool ValidUtf8(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    // The lead byte tells how many continuation bytes follow: 0xC3 >> 5 is 0x6, so one. A stray
    // continuation byte such as 0x80 matches no pattern and gives -1.
    int extra = c < 0x80           ? 0
                : (c >> 5) == 0x6  ? 1
                : (c >> 4) == 0xE  ? 2
                : (c >> 3) == 0x1E ? 3
                                   : -1;
    if (extra < 0) return false;
    for (int k = 1; k <= extra; ++k) {
      if (i + k >= s.size() || (static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    }
    if (extra > 0) {
      const unsigned char d = static_cast<unsigned char>(s[i + 1]);
      // The bit patterns alone let through overlong forms, surrogates (0xED followed by 0xA0 or
      // more) and values above U+10FFFF; these tests reject them. Reading s[i + 1] is in bounds
      // because the loop above has checked it.
      if ((c == 0xC0 || c == 0xC1) || (c == 0xE0 && d < 0xA0) || (c == 0xED && d > 0x9F) ||
          (c == 0xF0 && d < 0x90) || (c == 0xF4 && d > 0x8F) || c > 0xF4) {
        return false;
      }
    }
    i += extra + 1;
  }
  return true;
}

void AppendString(std::string& out, const std::string& s) {
  if (!ValidUtf8(s)) {
    out += OrderedJson(s).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return;
  }
  static const char kHex[] = "0123456789abcdef";
  out += '"';
  for (char ch : s) {
    const unsigned char c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (c < 0x20) {
          out += "\\u00";
          out += kHex[c >> 4];
          out += kHex[c & 15];
        } else {
          out += ch;
        }
    }
  }
  out += '"';
}

// Keys are not escaped, so pass plain literals only. The first member of an object must set first,
// or the object would open with a comma.
void AppendKey(std::string& out, const char* key, bool first = false) {
  if (!first) out += ',';
  out += '"';
  out += key;
  out += "\":";
}

void AppendInt(std::string& out, const char* key, int v, bool first = false) {
  AppendKey(out, key, first);
  out += std::to_string(v);
}

void AppendInts(std::string& out, const char* key, const std::vector<int>& v) {
  AppendKey(out, key);
  out += '[';
  for (size_t i = 0; i < v.size(); ++i) {
    if (i) out += ',';
    out += std::to_string(v[i]);
  }
  out += ']';
}

void AppendText(std::string& out, const char* key, const std::optional<std::string>& v) {
  AppendKey(out, key);
  if (v)
    AppendString(out, *v);
  else
    out += "null";
}

}  // namespace

// The members follow the order of the INK_JSON_RECORD list. A field added to the record must be
// added here at the same place, or the episode file will lack it.
std::string ElementToJsonText(const JSON_Episode_Element& e) {
  std::string out;
  out.reserve(320);
  out += '{';
  AppendInt(out, "nodeID", e.nodeID, true);
  AppendInt(out, "type", e.type);
  AppendInt(out, "subtype", e.subtype);
  AppendInt(out, "character", e.character);
  AppendInt(out, "emotion", e.emotion);
  AppendInt(out, "isshadow", e.isshadow);
  AppendInt(out, "isshake", e.isshake);
  AppendInt(out, "istimecave", e.istimecave);
  AppendInt(out, "enablegreen", e.enablegreen);
  AppendInt(out, "greenchoice", e.greenchoice);
  AppendInt(out, "timer", e.timer);
  AppendText(out, "content", e.content);
  AppendText(out, "salecopy", e.salecopy);
  AppendInts(out, "valueint", e.valueint);
  AppendInts(out, "assets", e.assets);
  AppendInts(out, "sets", e.sets);
  AppendInts(out, "emojis", e.emojis);
  AppendInts(out, "varsID", e.varsID);
  AppendInts(out, "varsChoice", e.varsChoice);
  AppendInts(out, "varsValue", e.varsValue);
  AppendKey(out, "choices");
  out += '[';
  for (size_t i = 0; i < e.choices.size(); ++i) {
    if (i) out += ',';
    AppendString(out, e.choices[i]);
  }
  out += ']';
  AppendInts(out, "prices", e.prices);
  AppendInts(out, "conditions", e.conditions);
  AppendInt(out, "target", e.target);
  out += '}';
  return out;
}

std::string EpisodeToJsonText(const JSON_Episode& episode) {
  std::string out = "{\"elements\":[";
  // Only a size estimate to spare reallocations; longer elements still grow the string.
  out.reserve(episode.elements.size() * 340 + 16);
  for (size_t i = 0; i < episode.elements.size(); ++i) {
    out += i == 0 ? "\n" : ",\n";
    out += ElementToJsonText(episode.elements[i]);
  }
  out += episode.elements.empty() ? "]}\n" : "\n]}\n";
  return out;
}

std::string CharactersToJsonText(const JSON_Characters& characters) {
  return JoinLines("characters", characters.characters);
}

}  // namespace ink
