#pragma once
// Story records: the episode file, the character file, the option record the reader builds for
// the choice screens, and the constants an episode bundle carries. The game and the authoring
// tool share these; field names are the JSON keys, declared in file order.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/json_record.h"

namespace ink {

// Element kinds 0-15. Kinds 16-20 have no member; the reader dispatches on the number.
enum class ElementType : int {
  bckg = 0,
  conversation = 1,
  show = 2,
  visualchoice = 3,
  closet = 4,
  popup = 5,
  phone = 6,
  gotodir = 7,
  cont = 8,
  next = 9,
  change = 10,
  hopa = 11,
  rewards = 12,
  createli = 13,
  meetli = 14,
  createplayer = 15,
};

// The element numbers that ElementType does not name.
namespace ElementNumber {
inline constexpr int dreamflashback = 16;
inline constexpr int collect = 17;
inline constexpr int journal = 18;
inline constexpr int input = 19;
inline constexpr int computer = 20;
inline constexpr int kLast = 20;
}  // namespace ElementNumber

constexpr int ToInt(ElementType t) {
  return static_cast<int>(t);
}

// Subtype of conversation elements.
enum class ElementSubType_Conv : int {
  narration = 0,
  monolog = 1,
  dialog = 2,
  overhear = 3,
  premium = 4,
  truefalse = 5,
  timecave = 6,
};

// Subtype of phone elements.
enum class ElementSubType_Call : int {
  call = 0,
  answer = 1,
  texting = 2,
  hangup = 3,
  chat = 4,
};

enum class CharacterEmotion : int {
  neutral = 0,
  happy = 1,
  angry = 2,
  surprised = 3,
  sad = 4,
  flirty = 5,
  call = 6,
  sms = 7,
  comp = 8,
  shadow = 9,
  pet = 10,
  shy = 11,
};

// Meter ids of "varsID" and of the reader's points table.
namespace Meter {
inline constexpr int ethos1 = 1;
inline constexpr int ethos2 = 2;
inline constexpr int love1 = 3;
inline constexpr int love2 = 4;
inline constexpr int love3 = 5;
inline constexpr int plot = 6;
inline constexpr int igc = 7;  // in-game challenge won
inline constexpr int kFirst = 1;
inline constexpr int kLast = 7;
}  // namespace Meter

// Character layer numbers ("subtype" of closet and change elements), front to back.
namespace Layer {
inline constexpr int front3 = 5;
inline constexpr int front2 = 6;
inline constexpr int front1 = 7;
inline constexpr int fronthair = 8;
inline constexpr int outfit = 9;
inline constexpr int face = 10;
inline constexpr int body = 11;
inline constexpr int backhair = 12;
inline constexpr int back1 = 13;
inline constexpr int back2 = 14;
inline constexpr int back3 = 15;
inline constexpr int kFirst = 5;
inline constexpr int kLast = 15;
}  // namespace Layer

// Text fields that a change element can set (its "subtype" 0-4).
namespace CharacterTextField {
inline constexpr int key = 0;
inline constexpr int name = 1;
inline constexpr int surname = 2;
inline constexpr int nickname = 3;
inline constexpr int gender = 4;
}  // namespace CharacterTextField

// Hair and head images come in pairs this far apart (back hair = front hair + offset,
// body = face + offset).
inline constexpr int kImagePairOffset = 10000;
// A change element's layer value that stands for the player's default outfit.
inline constexpr int kDefaultOutfitValue = 99999;

struct JSON_Episode_Element {
  int nodeID = 0;
  int type = 0;
  int subtype = 0;
  int character = -1;
  int emotion = 0;
  int isshadow = 0;
  int isshake = 0;
  int istimecave = 0;
  int enablegreen = 0;
  int greenchoice = 0;
  int timer = 0;
  std::optional<std::string> content;
  std::optional<std::string> salecopy;
  std::vector<int> valueint;
  std::vector<int> assets;
  std::vector<int> sets;
  std::vector<int> emojis;
  std::vector<int> varsID;
  std::vector<int> varsChoice;
  std::vector<int> varsValue;
  std::vector<std::string> choices;
  std::vector<int> prices;
  std::vector<int> conditions;
  int target = 0;

  bool operator==(const JSON_Episode_Element&) const = default;
};
INK_JSON_RECORD(JSON_Episode_Element, nodeID, type, subtype, character, emotion, isshadow, isshake,
                istimecave, enablegreen, greenchoice, timer, content, salecopy, valueint, assets,
                sets, emojis, varsID, varsChoice, varsValue, choices, prices, conditions, target)

struct JSON_Episode {
  std::vector<JSON_Episode_Element> elements;

  bool operator==(const JSON_Episode&) const = default;
};
INK_JSON_RECORD(JSON_Episode, elements)

struct CharacterJSON {
  std::string key;
  std::string name;
  std::string surname;
  std::string nickname;
  std::string gender;
  int front3 = 0;
  int front2 = 0;
  int front1 = 0;
  int fronthair = 0;
  int outfit = 0;
  int face = 0;
  int body = 0;
  int backhair = 0;
  int back1 = 0;
  int back2 = 0;
  int back3 = 0;
  // The figure's proportions in percent of the paper doll's: its height, and its width against
  // its height (a stockier or a slighter build). Records without them stand at 100.
  int height = 100;
  int build = 100;

  bool operator==(const CharacterJSON&) const = default;
};
INK_JSON_RECORD(CharacterJSON, key, name, surname, nickname, gender, front3, front2, front1,
                fronthair, outfit, face, body, backhair, back1, back2, back3, height, build)

// The figure's scale on stage from its proportions, each kept within what the art bears.
inline constexpr int kMinFigurePercent = 85;
inline constexpr int kMaxFigurePercent = 115;
struct FigureScale {
  float x = 1;
  float y = 1;
};
FigureScale FigureScaleOf(const CharacterJSON& c);

struct JSON_Characters {
  std::vector<CharacterJSON> characters;

  bool operator==(const JSON_Characters&) const = default;
};
INK_JSON_RECORD(JSON_Characters, characters)

// The layer field of a character by layer number (5-15); nullptr for any other number.
int* CharacterLayerField(CharacterJSON& c, int layer);
const int* CharacterLayerField(const CharacterJSON& c, int layer);

// One option as the choice screens show it. Not stored in files.
struct Choice {
  int set = 0;
  int emoji = -1;
  int price = 0;
  std::vector<int> vars;
  std::vector<int> varsValue;
  std::string content;
  bool isHidden = false;

  Choice() = default;
  Choice(int set, int emoji, int price, std::vector<int> vars, std::vector<int> varsValue,
         std::string content)
      : set(set),
        emoji(emoji),
        price(price),
        vars(std::move(vars)),
        varsValue(std::move(varsValue)),
        content(std::move(content)) {}

  bool operator==(const Choice&) const = default;
};

// Option k of an element: its flag, emoji and price (0, -1, 0 when the arrays are short), the
// point changes whose "varsChoice" is k in file order, and its raw text (the caller substitutes
// placeholders). k must be below the number of "choices".
Choice BuildChoice(const JSON_Episode_Element& e, int k);
// Every option of the element, in order.
std::vector<Choice> BuildChoices(const JSON_Episode_Element& e);

struct Vector2Record {
  float x = 0;
  float y = 0;
  bool operator==(const Vector2Record&) const = default;
};
INK_JSON_RECORD(Vector2Record, x, y)

struct Vector2IntRecord {
  int x = 0;
  int y = 0;
  bool operator==(const Vector2IntRecord&) const = default;
};
INK_JSON_RECORD(Vector2IntRecord, x, y)

// An image of an episode bundle, named by its id in decimal; the bytes are the encoded file.
struct EpisodeImage {
  std::string name;
  std::vector<unsigned char> bytes;
};

// What an episode bundle brings. The authored fields (the two file texts and the constants)
// have a JSON mapping; `episode`, `spriteImport`, `characterList` and `sprites` are filled when
// the bundle is loaded.
struct EpisodeInfo {
  std::string episode_json;
  std::string character_json;
  JSON_Episode episode;
  std::vector<std::shared_ptr<const EpisodeImage>> spriteImport;
  JSON_Characters characterList;
  std::map<int, std::shared_ptr<const EpisodeImage>> sprites;
  std::vector<Vector2Record> hopaItemPos;
  int multigenderChar = 0;
  std::vector<CharacterJSON> maleLoveInfo;
  std::vector<CharacterJSON> femaleLoveInfo;
  std::vector<std::string> pronouns;
  std::string storyID;
  std::vector<std::string> episodebios;
  std::vector<int> characterCreatorHair;
  std::vector<int> characterCreatorBody;
  std::vector<int> characterCreatorOutfit;
  std::vector<int> loveIDs;
  Vector2IntRecord plotPointsRange;
  Vector2IntRecord love1PointsRange;
  Vector2IntRecord love2PointsRange;
  Vector2IntRecord love3PointsRange;
  Vector2IntRecord ethos1PointsRange;
  Vector2IntRecord ethos2PointsRange;
};
// The authored fields only, in declaration order. The book constants file of the authoring tool
// is this mapping without "episode_json" and "character_json".
INK_JSON_RECORD(EpisodeInfo, episode_json, character_json, hopaItemPos, multigenderChar,
                maleLoveInfo, femaleLoveInfo, pronouns, storyID, episodebios, characterCreatorHair,
                characterCreatorBody, characterCreatorOutfit, loveIDs, plotPointsRange,
                love1PointsRange, love2PointsRange, love3PointsRange, ethos1PointsRange,
                ethos2PointsRange)

// Book constants text: the authored EpisodeInfo fields without the two file texts.
std::string BookConstantsToJsonText(const EpisodeInfo& info, int indent = 2);
// Reads book constants (or a whole authored EpisodeInfo) into info; false with error on bad text.
bool BookConstantsFromJsonText(std::string_view text, EpisodeInfo& info,
                               std::string* error = nullptr);

// Parses episode_json and character_json into episode and characterList and indexes
// spriteImport by id into sprites (images whose name is not a decimal id are skipped; of two
// images with one id the first wins).
// False with error when either text does not parse; the records are then left empty.
bool ParseEpisodeInfo(EpisodeInfo& info, std::string* error = nullptr);

// One element as compact JSON, the same text as ToJsonText gives.
std::string ElementToJsonText(const JSON_Episode_Element& e);
// Element files as the tool writes them: compact, one element (or character) per line.
std::string EpisodeToJsonText(const JSON_Episode& episode);
std::string CharactersToJsonText(const JSON_Characters& characters);

}  // namespace ink
