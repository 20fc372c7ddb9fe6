/*
 * Stamps event texts with the game time and passes them to the player manager, which stores or
 * queues them. Separately from that path it keeps a table of int keys and texts, which SetValue
 * changes and writes to the settings store as JSON. The two share no data.
 */
#include "player/player_log_event.h"

#include <algorithm>

#include "core/game_manager.h"
#include "core/settings_keys.h"
#include "engine/log.h"
#include "platform/clock.h"
#include "platform/settings_store.h"
#include "player/player_manager.h"
#include "player/player_records.h"

namespace ink {

PlayerLogEvent* PlayerLogEvent::Instance = nullptr;

PlayerLogEvent::PlayerLogEvent(const Services& services) : services_(services) {
  Instance = this;
  gm = GameManager::Instance;
}

PlayerLogEvent::~PlayerLogEvent() {
  if (Instance == this) Instance = nullptr;
}

void PlayerLogEvent::Awake() {
  if (!gm) gm = GameManager::Instance;
}

GameManager* PlayerLogEvent::Gm() {
  if (!gm) gm = GameManager::Instance;
  return gm;
}

void PlayerLogEvent::SetValueWithCurrentTimestamp(std::string_view value) {
  GameManager* g = Gm();
  PlayerManager* players = g ? g->playerManager : nullptr;
  int ts = 0;
  // The player manager's time is preferred. Without a manager the same formula is applied to this
  // object's own clock, and with neither the stamp stays 0.
  if (players) {
    ts = players->GetTimeStamp();
  } else if (services_.clock) {
    const CalendarTime t = services_.clock->UtcNow();
    ts = PlayerManager::TimeStampFor(t.year, t.dayOfYear, t.hour, t.minute, t.second);
  }
  Log("<color=red>**PLAYERLOG**</color> " + std::to_string(ts) + ": " + std::string(value));
  if (players)
    players->LogEvent({ts, std::string(value)});
  else
    LogError("PLAYERLOG: no player manager; the event is not kept");
}

void PlayerLogEvent::SetValue(int key, std::string_view value) {
  auto it = std::find_if(keyValuePairs.begin(), keyValuePairs.end(),
                         [key](const auto& kv) { return kv.first == key; });
  // An update in place keeps the key's position: setting 5, then 2, then 5 again leaves the order
  // 5, 2.
  if (it != keyValuePairs.end())
    it->second = std::string(value);
  else
    keyValuePairs.emplace_back(key, std::string(value));
  SaveToMemory();
}

// A missing key gives the text "NULL" and not an empty string, so a key set to an empty text can
// still be told apart from it.
std::string PlayerLogEvent::GetValue(int key) const {
  for (const auto& [k, v] : keyValuePairs)
    if (k == key) return v;
  return "NULL";
}

// Writes the full table, not just the last change. The player manager also calls this after a
// successful record upload.
void PlayerLogEvent::SaveToMemory() {
  if (!services_.settings) return;
  PlayerLogEvent_KVPList list;
  list.kvplist.reserve(keyValuePairs.size());
  for (const auto& [k, v] : keyValuePairs) list.kvplist.push_back({k, v});
  keys::Write(*services_.settings, keys::kPlayerLogEvents, ToJsonText(list));
}

void PlayerLogEvent::LoadFromMemory() {
  if (!services_.settings) return;
  // Read for its side of the contract only; the table is rebuilt by SetValue.
  (void)keys::Read(*services_.settings, keys::kPlayerLogEvents);
}

}  // namespace ink
