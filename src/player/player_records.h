#pragma once
// The player record as it is stored locally and in the cloud database. Field names are the JSON
// keys and fields come out in declaration order, so the text matches what existing players hold.
// A sub-record or list that is absent is written as null and read back as absent.

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/json_record.h"
#include "story/story_records.h"

namespace ink {

// Bytes written as a Base64 string.
struct Base64Bytes {
  std::vector<uint8_t> bytes;
  bool operator==(const Base64Bytes&) const = default;
};
std::string EncodeBase64(const std::vector<uint8_t>& bytes);
// False for text that is not Base64 (the output is then left empty).
bool DecodeBase64(std::string_view text, std::vector<uint8_t>& out);
template <typename BasicJson>
void to_json(BasicJson& j, const Base64Bytes& b) {
  j = EncodeBase64(b.bytes);
}
template <typename BasicJson>
void from_json(const BasicJson& j, Base64Bytes& b) {
  if (!j.is_string()) throw nlohmann::detail::type_error::create(302, "expected a string", &j);
  if (!DecodeBase64(j.template get_ref<const std::string&>(), b.bytes))
    throw nlohmann::detail::other_error::create(501, "not Base64", &j);
}

struct JSON_Player_Serie_Point {
  int key = 0;
  int value = 0;
  bool operator==(const JSON_Player_Serie_Point&) const = default;
};
INK_JSON_RECORD(JSON_Player_Serie_Point, key, value)

struct JSON_Player_Serie_Asset {
  int key = 0;
  Base64Bytes value;
  bool operator==(const JSON_Player_Serie_Asset&) const = default;
};
INK_JSON_RECORD(JSON_Player_Serie_Asset, key, value)

// Progress of one book.
struct JSON_Player_SerieProgress {
  std::string key;
  // Chapter plus the fraction of the chapter's elements passed.
  float episodeprogress = 1;
  std::vector<CharacterJSON> characters;
  std::vector<JSON_Player_Serie_Asset> assets;
  std::vector<int> datasets;
  std::vector<JSON_Player_Serie_Point> points;
  int background = 0;
  int isFinished = 0;
  bool operator==(const JSON_Player_SerieProgress&) const = default;
};
// The value a float prints as in its shortest form, so 3.1f goes out as 3.1 and not as
// 3.0999999046325684.
double ShortestDecimal(float f);
template <typename BasicJson>
void to_json(BasicJson& j, const JSON_Player_SerieProgress& r) {
  j = BasicJson::object();
  j["key"] = r.key;
  j["episodeprogress"] = ShortestDecimal(r.episodeprogress);
  j["characters"] = r.characters;
  j["assets"] = r.assets;
  j["datasets"] = r.datasets;
  j["points"] = r.points;
  j["background"] = r.background;
  j["isFinished"] = r.isFinished;
}
template <typename BasicJson>
void from_json(const BasicJson& j, JSON_Player_SerieProgress& r) {
  if (!j.is_object()) throw nlohmann::detail::type_error::create(302, "expected an object", &j);
  using json_detail::ReadField;
  ReadField(j, "key", r.key);
  if (auto it = j.find("episodeprogress"); it != j.end() && !it->is_null()) {
    json_detail::AtPlace("episodeprogress", 0, [&] {
      if (!it->is_number())
        throw nlohmann::detail::type_error::create(302, "expected a number", &*it);
      const double d = it->template get<double>();
      // Out of float range (or not finite) is bad data, not a huge chapter number.
      if (!std::isfinite(d) || std::fabs(d) > 1e9)
        throw nlohmann::detail::out_of_range::create(406, "number does not fit its field", &*it);
      r.episodeprogress = static_cast<float>(d);
    });
  }
  ReadField(j, "characters", r.characters);
  ReadField(j, "assets", r.assets);
  ReadField(j, "datasets", r.datasets);
  ReadField(j, "points", r.points);
  ReadField(j, "background", r.background);
  ReadField(j, "isFinished", r.isFinished);
}

struct JSON_Player_SeriesProgress {
  std::vector<JSON_Player_SerieProgress> serieprogress;
  bool operator==(const JSON_Player_SeriesProgress&) const = default;
};
INK_JSON_RECORD(JSON_Player_SeriesProgress, serieprogress)

struct JSON_Player_Settings {
  int isSoundOn = 1;
  bool operator==(const JSON_Player_Settings&) const = default;
};
INK_JSON_RECORD(JSON_Player_Settings, isSoundOn)

struct JSON_Player_Profile {
  std::string playername;
  int playerage = 0;
  int playerregistertimestamp = 0;
  int playerlogtimetotal = 0;
  int playerlogtimelastsession = 0;
  bool operator==(const JSON_Player_Profile&) const = default;
};
INK_JSON_RECORD(JSON_Player_Profile, playername, playerage, playerregistertimestamp,
                playerlogtimetotal, playerlogtimelastsession)

struct JSON_Player_Currency {
  int currency_coins = 0;
  int currency_diamonds = 0;
  int currency_tickets = 0;
  // Ids of the latest grants and charges applied to these balances, oldest first. They travel
  // in the same write as the balances, so a repeated grant is known for what it is after any
  // restart.
  std::vector<std::string> applied;
  bool operator==(const JSON_Player_Currency&) const = default;
};
// By hand, so that "applied" is written only when it holds an id: a record without any is the
// three balances exactly as before.
template <typename BasicJson>
inline void to_json(BasicJson& j, const JSON_Player_Currency& r) {
  j = BasicJson::object();
  j["currency_coins"] = r.currency_coins;
  j["currency_diamonds"] = r.currency_diamonds;
  j["currency_tickets"] = r.currency_tickets;
  if (!r.applied.empty()) j["applied"] = r.applied;
}
template <typename BasicJson>
inline void from_json(const BasicJson& j, JSON_Player_Currency& r) {
  if (!j.is_object()) throw nlohmann::detail::type_error::create(302, "expected an object", &j);
  ::ink::json_detail::ReadField(j, "currency_coins", r.currency_coins);
  ::ink::json_detail::ReadField(j, "currency_diamonds", r.currency_diamonds);
  ::ink::json_detail::ReadField(j, "currency_tickets", r.currency_tickets);
  ::ink::json_detail::ReadField(j, "applied", r.applied);
}

// One player event: a game timestamp and its text.
struct PlayerLogEvent_KVP {
  int key = 0;
  std::string value;
  bool operator==(const PlayerLogEvent_KVP&) const = default;
};
INK_JSON_RECORD(PlayerLogEvent_KVP, key, value)

struct PlayerLogEvent_KVPList {
  std::vector<PlayerLogEvent_KVP> kvplist;
  bool operator==(const PlayerLogEvent_KVPList&) const = default;
};
INK_JSON_RECORD(PlayerLogEvent_KVPList, kvplist)

// The whole record. A record parsed from "{}" has every sub-record absent.
struct JSON_Player_Data {
  std::string playerkey;
  std::optional<JSON_Player_SeriesProgress> seriesprogress;
  std::optional<JSON_Player_Settings> settings;
  std::optional<JSON_Player_Profile> profile;
  std::optional<JSON_Player_Currency> currency;
  std::optional<PlayerLogEvent_KVPList> playerlogs;
  bool operator==(const JSON_Player_Data&) const = default;
};
INK_JSON_RECORD(JSON_Player_Data, playerkey, seriesprogress, settings, profile, currency,
                playerlogs)

// The recorded choices for the chapter statistics.
struct JSON_Player_Choice {
  int choiceChapter = 0;
  int choiceIndex = 0;
  std::string choiseText;
  std::string firstChoiceText;
  std::string secondChoiceText;
  std::string thirdChoiceText;
  int choiceIndexChosen = 0;
  bool operator==(const JSON_Player_Choice&) const = default;
};
INK_JSON_RECORD(JSON_Player_Choice, choiceChapter, choiceIndex, choiseText, firstChoiceText,
                secondChoiceText, thirdChoiceText, choiceIndexChosen)

struct JSON_Player_Choices {
  std::vector<JSON_Player_Choice> playerChoicesList;
  bool operator==(const JSON_Player_Choices&) const = default;
};
INK_JSON_RECORD(JSON_Player_Choices, playerChoicesList)

// The share of players shown for one answer, drawn once and kept so every view agrees. `key` is
// "book/episode/element/option".
struct JSON_Choice_Share {
  std::string key;
  int percent = 0;
  bool operator==(const JSON_Choice_Share&) const = default;
};
INK_JSON_RECORD(JSON_Choice_Share, key, percent)

struct JSON_Choice_Shares {
  std::vector<JSON_Choice_Share> shares;
  bool operator==(const JSON_Choice_Shares&) const = default;
};
INK_JSON_RECORD(JSON_Choice_Shares, shares)

}  // namespace ink
