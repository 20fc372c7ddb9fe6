/*
 * Builds the settings keys that depend on a book, id, user or name, and routes typed reads and
 * writes so that a read falls back to the default held in its key.
 */
#include "core/settings_keys.h"

#include "platform/settings_store.h"

namespace ink::keys {

std::string CollectableKey(int templateId) {
  return std::to_string(templateId);
}

std::string CollectableKey(std::string_view book, int templateId) {
  // Any other book name falls through to the bare id, so a further book needs its own branch to
  // keep its collection apart.
  if (book == "Zenquil") return "Zenquil_" + std::to_string(templateId);
  return CollectableKey(templateId);
}

std::string MainSaveFileKey(std::string_view versionId) {
  std::string key(versionId);
  key += "_mainsavefile";
  return key;
}

std::string ProfilePhotoKey(std::string_view userId) {
  std::string key = "assets/";
  key += "profile_photo";
  key += userId;
  return key;
}

std::string CollectedDailyMissionKey(int missionId) {
  return std::string(kCollectedDailyMission.name) + std::to_string(missionId);
}

std::string AchievementPaidKey(std::string_view achievementName) {
  return "PaidAchievement_" + std::string(achievementName);
}

std::string_view FtueTypeKey(int type) {
  // The range is tested before the cast, since a negative type would turn into a huge index. With
  // 16 names, 15 gives "WatchAds" and 16 gives an empty view.
  if (type < 0 || type >= static_cast<int>(kFtueTypeNames.size())) return {};
  return kFtueTypeNames[static_cast<size_t>(type)];
}

int Read(const SettingsStore& store, const IntKey& key) {
  return store.GetInt(key.name, key.defaultValue);
}

std::string Read(const SettingsStore& store, const StringKey& key) {
  return store.GetString(key.name, key.defaultValue);
}

void Write(SettingsStore& store, const IntKey& key, int value) {
  store.SetInt(key.name, value);
}

void Write(SettingsStore& store, const StringKey& key, std::string_view value) {
  store.SetString(key.name, value);
}

}  // namespace ink::keys
