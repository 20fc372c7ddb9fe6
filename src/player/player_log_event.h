#pragma once
// The way features raise player events: each gets the game timestamp and goes into the player
// record's event list (queued until the record has been downloaded). Also a small scratch table
// of keyed texts kept in the settings store.
//
// Main thread only.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/services.h"
#include "engine/behaviour.h"

namespace ink {

class GameManager;

class PlayerLogEvent : public Behaviour {
 public:
  explicit PlayerLogEvent(const Services& services);
  ~PlayerLogEvent() override;

  static PlayerLogEvent* Instance;

  // Key to text, in the order keys were first set.
  std::vector<std::pair<int, std::string>> keyValuePairs;
  GameManager* gm = nullptr;

  void SetValueWithCurrentTimestamp(std::string_view value);
  void SetValue(int key, std::string_view value);
  // "NULL" for a key never set.
  std::string GetValue(int key) const;
  void SaveToMemory();
  void LoadFromMemory();

 protected:
  void Awake() override;

 private:
  GameManager* Gm();
  Services services_;
};

}  // namespace ink
