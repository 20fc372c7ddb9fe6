/*
 * Turns a bundle's asset text and images into live scene objects. LoadCheckedAsset compares the
 * manifest with what the caller asked for and only then extracts the JSON, which the build and
 * create functions parse. For the menu and the game data, image references are checked and images
 * decoded before a node is added, so a null result leaves the scene as it was. An episode takes
 * two steps, BuildEpisodeInfo filling the record and CreateEpisodeInstance attaching it to a node,
 * where FindEpisodeInstance can locate it later. Errors travel back as text in the error argument.
 */
#include "content/bundle_instances.h"

#include <fmt/format.h>

#include <span>

#include "content/menu_downloader.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/trace.h"
#include "platform/content_bundle.h"
#include "story/episode_info_startup.h"
#include "story/story_records.h"

namespace ink {
namespace {

Sprite Lookup(const std::map<int, Sprite>& images, int id) {
  auto it = images.find(id);
  return it == images.end() ? nullptr : it->second;
}

// Every image of the bundle, decoded. Menu and game-data bundles hold a handful of small icons.
bool DecodeImages(const ContentBundle& bundle, std::map<int, Sprite>& images, std::string& error) {
  // The span given to the decoder points into this buffer, which the next round loads into again.
  std::string png;
  for (int id : bundle.Manifest().images) {
    if (!bundle.LoadImage(id, png, &error)) return false;
    const auto* data = reinterpret_cast<const uint8_t*>(png.data());
    Sprite sprite =
        LoadSpriteFromMemory(std::span<const uint8_t>(data, png.size()), std::to_string(id));
    if (!sprite) {
      error = fmt::format("Bundle {}: image {} does not decode", bundle.Manifest().name, id);
      return false;
    }
    // An id listed twice in the manifest is decoded twice and the later sprite replaces the
    // earlier, so the map keeps one entry per id.
    images[id] = std::move(sprite);
  }
  return true;
}

bool CheckImageRef(const ContentBundle& bundle, int id, std::string_view where,
                   std::string& error) {
  // kNoImage stands for a record without a picture and passes; another id must be one the bundle
  // holds.
  if (id == kNoImage || bundle.HasImage(id)) return true;
  error = fmt::format("Bundle {}: {} names image {}, which the bundle does not hold",
                      bundle.Manifest().name, where, id);
  return false;
}

// Stops at the first bad reference and names its place, so a wrong image in the third ad is
// reported as ads[2].image.
bool CheckItems(const ContentBundle& bundle, const std::vector<JSON_MenuItem>& items,
                std::string_view list, std::string& error) {
  for (size_t i = 0; i < items.size(); ++i) {
    if (!CheckImageRef(bundle, items[i].image, fmt::format("{}[{}].image", list, i), error))
      return false;
  }
  return true;
}

}  // namespace

Sprite MainMenuInfoComponent::ImageById(int id) const {
  return Lookup(images, id);
}

Sprite GameDataInfoComponent::ImageById(int id) const {
  return Lookup(images, id);
}

bool LoadCheckedAsset(const ContentBundle& bundle, std::string_view kind, std::string_view name,
                      std::string_view asset, std::string& json, std::string& error) {
  const BundleManifest& m = bundle.Manifest();
  // The manifest is compared before the asset is read, so a mismatch leaves json untouched. The
  // name test catches a well-formed bundle that belongs to another path, such as vlm13 where vlm12
  // was asked for.
  if (m.kind != kind) {
    error = fmt::format("Bundle {}: is a \"{}\" bundle where a \"{}\" bundle was asked for", m.name,
                        m.kind, kind);
    return false;
  }
  if (m.name != name) {
    error = fmt::format("Bundle {}: came for the storage path ending in \"{}\"", m.name, name);
    return false;
  }
  if (m.asset != asset) {
    error = fmt::format("Bundle {}: holds the asset \"{}\", not \"{}\"", m.name, m.asset, asset);
    return false;
  }
  return bundle.LoadAsset(asset, json, &error);
}

// Parses the JSON first, then rebuilds spriteImport with one entry per manifest id, named by the
// id as text. The image bytes are passed on still encoded. On false, info may be partly filled, so
// the caller has to drop it.
bool BuildEpisodeInfo(const ContentBundle& bundle, const std::string& json,
                      std::vector<CheckedImage> checked, EpisodeInfo& info, std::string& error) {
  std::string why;
  if (!BookConstantsFromJsonText(json, info, &why)) {
    error =
        fmt::format("Bundle {}: the story asset does not parse: {}", bundle.Manifest().name, why);
    return false;
  }
  const std::vector<int>& ids = bundle.Manifest().images;
  // The size test keeps checked[i] in range below. One mismatch rejects the whole set: with
  // manifest ids 3, 7 and checked ids 7, 3 the first comparison fails and both images are read
  // from the bundle.
  bool preread = checked.size() == ids.size();
  for (size_t i = 0; preread && i < ids.size(); ++i) preread = checked[i].id == ids[i];
  info.spriteImport.clear();
  info.spriteImport.reserve(ids.size());
  std::string png;
  for (size_t i = 0; i < ids.size(); ++i) {
    auto image = std::make_shared<EpisodeImage>();
    image->name = std::to_string(ids[i]);
    if (preread) {
      // checked was taken by value and each entry is visited once, so its bytes can be moved out
      // instead of copied.
      image->bytes = std::move(checked[i].png);
    } else {
      if (!bundle.LoadImage(ids[i], png, &error)) return false;
      image->bytes.assign(png.begin(), png.end());
    }
    info.spriteImport.push_back(std::move(image));
  }
  return true;
}

void MainMenuInfoComponent::OnEnable() {
  // Only the first activation starts the load; enabling the node again must not hand the catalogue
  // over a second time.
  if (started_) return;
  started_ = true;
  StartRoutine(StartMenuLoad());
}

Routine MainMenuInfoComponent::StartMenuLoad() {
  TraceWaitBegin("menu instance before compiling", 0.5);
  co_await WaitSeconds(0.5);
  TraceWaitEnd("menu instance before compiling");
  // Instance is read after the wait, so a downloader that appears during it is still found. The
  // wait also lets CreateMenuInstance finish filling the component, which it does after attaching
  // it.
  if (MenuDownloader* md = MenuDownloader::Instance)
    md->StartLoading(*this);
  else
    LogError("menuinfo: no menu downloader in the scene to compile the catalogue");
}

MainMenuInfoComponent* CreateMenuInstance(Node& parent, const ContentBundle& bundle,
                                          const std::string& json, std::string& error) {
  MainMenuInfo info;
  std::string why;
  if (!FromJsonText(json, info, &why)) {
    error = fmt::format("Bundle {}: the menuinfo asset does not parse: {}", bundle.Manifest().name,
                        why);
    return nullptr;
  }
  if (!CheckItems(bundle, info.ads, "ads", error) ||
      !CheckItems(bundle, info.challenges, "challenges", error) ||
      !CheckItems(bundle, info.achievements, "achievements", error))
    return nullptr;
  for (size_t i = 0; i < info.story_graphics.size(); ++i) {
    if (!CheckImageRef(bundle, info.story_graphics[i], fmt::format("story_graphics[{}]", i), error))
      return nullptr;
  }
  std::map<int, Sprite> images;
  if (!DecodeImages(bundle, images, error)) return nullptr;

  Node& node = parent.AddChild("menuinfo");
  auto& c = node.AddBehaviour<MainMenuInfoComponent>();
  c.images = std::move(images);
  // ImageById reads c.images, so the images are moved in before this loop, and info is moved after
  // it because the loop still reads its story_graphics.
  for (int id : info.story_graphics) c.story_graphics.push_back(c.ImageById(id));
  c.info = std::move(info);
  return &c;
}

GameDataInfoComponent* CreateGameDataInstance(Node& parent, const ContentBundle& bundle,
                                              const std::string& json, std::string& error) {
  GameDataInfo info;
  std::string why;
  if (!FromJsonText(json, info, &why)) {
    error = fmt::format("Bundle {}: the gamedata asset does not parse: {}", bundle.Manifest().name,
                        why);
    return nullptr;
  }
  // list refers into info, so achievementsData may be moved out only after this loop.
  const auto& list = info.achievementsData.achievementsList;
  for (size_t i = 0; i < list.size(); ++i) {
    if (!CheckImageRef(bundle, list[i].AchievementSprite,
                       fmt::format("achievementsList[{}].AchievementSprite", i), error))
      return nullptr;
  }
  std::map<int, Sprite> images;
  if (!DecodeImages(bundle, images, error)) return nullptr;

  Node& node = parent.AddChild("gamedata");
  auto& c = node.AddBehaviour<GameDataInfoComponent>();
  c.achievementsData = std::move(info.achievementsData);
  c.sevenDayLoginData = std::move(info.sevenDayLoginData);
  c.images = std::move(images);
  return &c;
}

bool CreateEpisodeInstance(Node& parent, std::shared_ptr<EpisodeInfo> info, std::string& error) {
  if (!info) {
    error = "DownloadStory: no episode to create";
    return false;
  }
  Node& node = parent.AddChild("story");
  node.AddBehaviour<EpisodeInfoObject>(std::move(info));
  return true;
}

// Searches depth first, a node before its children, so an episode deep under the first child is
// found before one on the second child.
Node* FindEpisodeInstance(Node& root) {
  if (root.GetBehaviour<EpisodeInfoObject>()) return &root;
  for (const auto& child : root.children()) {
    if (Node* found = FindEpisodeInstance(*child)) return found;
  }
  return nullptr;
}

}  // namespace ink
