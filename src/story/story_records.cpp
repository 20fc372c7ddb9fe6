#include "story/story_records.h"

#include <algorithm>
#include <charconv>

namespace ink {

namespace {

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
      return static_cast<decltype(&c.front3)>(nullptr);
  }
}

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

int* CharacterLayerField(CharacterJSON& c, int layer) {
  return LayerField(c, layer);
}
const int* CharacterLayerField(const CharacterJSON& c, int layer) {
  return LayerField(c, layer);
}

Choice BuildChoice(const JSON_Episode_Element& e, int k) {
  const auto at = [k](const std::vector<int>& v, int fallback) {
    return k >= 0 && static_cast<size_t>(k) < v.size() ? v[k] : fallback;
  };
  std::vector<int> vars;
  std::vector<int> values;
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
  return j.dump(indent, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

bool BookConstantsFromJsonText(std::string_view text, EpisodeInfo& info, std::string* error) {
  return FromJsonText(text, info, error);
}

bool ParseEpisodeInfo(EpisodeInfo& info, std::string* error) {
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
  info.episode = std::move(episode);
  info.characterList = std::move(characters);
  for (const auto& image : info.spriteImport) {
    if (!image) continue;
    int id = 0;
    const char* first = image->name.data();
    const char* last = first + image->name.size();
    auto [ptr, ec] = std::from_chars(first, last, id);
    if (ec != std::errc() || ptr != last || image->name.empty()) continue;
    info.sprites[id] = image;
  }
  return true;
}

std::string EpisodeToJsonText(const JSON_Episode& episode) {
  return JoinLines("elements", episode.elements);
}

std::string CharactersToJsonText(const JSON_Characters& characters) {
  return JoinLines("characters", characters.characters);
}

}  // namespace ink
