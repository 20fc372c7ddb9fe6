#pragma once
// What the menu and game-data bundles become once their asset is instantiated: a node under the
// scene root carrying the records of the asset and the bundle's images. The episode bundle
// becomes the reader's EpisodeInfo object instead.
//
// Main thread only. The builders check the asset against the records and every image reference
// against the bundle; a mismatch is a clear error and no node is made.

#include <map>
#include <memory>
#include <string>

#include "content/menu_records.h"
#include "engine/behaviour.h"
#include "engine/routine.h"
#include "engine/sprite.h"
#include "platform/cloud_storage.h"
#include "rewards/game_data_records.h"

namespace ink {

class ContentBundle;
class Node;
struct EpisodeInfo;

// The root of the "menuinfo" instance: the catalogue and its images by id. When first
// activated it waits half a second of game time and hands itself to the menu compilation.
class MainMenuInfoComponent : public Behaviour {
 public:
  MainMenuInfo info;
  std::map<int, Sprite> images;
  // The images named by story_graphics, in order (null where an id has no image).
  std::vector<Sprite> story_graphics;
  Sprite ImageById(int id) const;
  Routine StartMenuLoad();

 protected:
  void OnEnable() override;

 private:
  bool started_ = false;
};

// The root of the "gamedata" instance: the delivered achievements and the login calendar.
class GameDataInfoComponent : public Behaviour {
 public:
  AchievementsData achievementsData;
  SevenDayLoginData sevenDayLoginData;
  std::map<int, Sprite> images;
  Sprite ImageById(int id) const;
};

// The asset text of a bundle after the manifest was checked against what the caller asked for:
// its kind, its name (the last part of the storage path) and the asset name. False with error.
bool LoadCheckedAsset(const ContentBundle& bundle, std::string_view kind, std::string_view name,
                      std::string_view asset, std::string& json, std::string& error);

// An EpisodeInfo from an episode asset and the bundle's images in manifest order: the images the
// download already read and checked (taken), or, where they do not match the manifest, read from
// the bundle.
bool BuildEpisodeInfo(const ContentBundle& bundle, const std::string& json,
                      std::vector<CheckedImage> checked, EpisodeInfo& info, std::string& error);
// Nodes named after the asset under parent, or null with error.
MainMenuInfoComponent* CreateMenuInstance(Node& parent, const ContentBundle& bundle,
                                          const std::string& json, std::string& error);
GameDataInfoComponent* CreateGameDataInstance(Node& parent, const ContentBundle& bundle,
                                              const std::string& json, std::string& error);
// The reader's episode object ("story") under parent, which starts it up.
bool CreateEpisodeInstance(Node& parent, std::shared_ptr<EpisodeInfo> info, std::string& error);
// The first node under root (itself included) that carries an episode object; null when none.
Node* FindEpisodeInstance(Node& root);

}  // namespace ink
