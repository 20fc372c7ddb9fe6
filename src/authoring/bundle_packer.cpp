/*
 * Turns source files into content bundles held in memory: an episode with its characters and book
 * constants, a menu catalogue, or game data, together with numbered images. Source text is read
 * with a size limit, compared with an example record, then checked for ranges and image ids before
 * a bundle is written. Episodes take a longer path: their JSON is parsed to find which images they
 * use, and figure parts lose their clear margins before packing. The packers and source checks
 * append messages to the caller's error list and return false on failure, so one run can report
 * several problems.
 */
#include "authoring/bundle_packer.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <system_error>

#include <fmt/format.h>

#include "authoring/element_kinds.h"
#include "content/menu_records.h"
#include "engine/png_image.h"
#include "platform/content_bundle.h"
#include "platform/file_io.h"
#include "platform/json_record.h"
#include "rewards/game_data_records.h"
#include "story/story_records.h"

namespace ink {
namespace {

// 67,108,864 bytes for one file. The limit covers JSON sources and PNG files, which are read
// through ReadSourceFile; SVG files go to the rasterizer instead.
constexpr std::uintmax_t kMaxSourceBytes = 64ull * 1024 * 1024;
// Keeps a file of entirely the wrong form from flooding the error list with shape problems.
constexpr size_t kMaxProblems = 50;

bool ReadSourceFile(const std::filesystem::path& path, std::string& text,
                    std::vector<std::string>& errors) {
  std::string why;
  if (ReadWholeFile(path, text, &why, kMaxSourceBytes)) return true;
  errors.push_back(why);
  return false;
}

// The top level has an empty place, so no leading dot appears: "" and "ads" give "ads", then
// "ads[0]" and "image" give "ads[0].image".
std::string JoinPlace(const std::string& place, std::string_view key) {
  return place.empty() ? std::string(key) : fmt::format("{}.{}", place, key);
}

std::string Where(std::string_view source, const std::string& place) {
  return place.empty() ? std::string(source) : fmt::format("{}: {}", source, place);
}

// Compares a source value with an example of the record it must map to (every list in the
// example holds one sample element). Catches unknown keys and wrong types, which the reader
// would ignore or refuse without saying where.
void CheckShape(const OrderedJson& value, const OrderedJson& example, const std::string& place,
                std::string_view source, std::vector<std::string>& problems) {
  // Once the list is full, the remaining recursive calls return here at once.
  if (problems.size() >= kMaxProblems) return;
  auto problem = [&](std::string_view what) {
    problems.push_back(fmt::format("{}: {}", Where(source, place), what));
  };
  if (example.is_object()) {
    // A value of the wrong kind ends the descent, so it gives one message and not one more for
    // everything inside it.
    if (!value.is_object()) return problem("expected an object");
    // Only keys present in the value are walked. A key that the example has and the value lacks is
    // therefore not reported here.
    for (const auto& [key, item] : value.items()) {
      auto it = example.find(key);
      if (it == example.end()) {
        problems.push_back(fmt::format("{}: unknown key \"{}\"", Where(source, place), key));
        if (problems.size() >= kMaxProblems) return;
        continue;
      }
      CheckShape(item, *it, JoinPlace(place, key), source, problems);
    }
  } else if (example.is_array()) {
    if (!value.is_array()) return problem("expected a list");
    // With no sample element there is nothing to compare with, and any elements pass. Callers must
    // put one sample in each list they want checked.
    if (example.empty()) return;
    for (size_t i = 0; i < value.size(); ++i) {
      CheckShape(value[i], example[0], fmt::format("{}[{}]", place, i), source, problems);
    }
  } else if (example.is_string()) {
    if (!value.is_string()) problem("expected a text");
  } else if (example.is_number_integer()) {
    bool fits = false;
    // The library stores parsed non-negative integers as unsigned, so they need their own branch.
    // Read as int64, 18446744073709551615 would become -1 and pass; compared as unsigned it is
    // refused, as is 3000000000. Negative numbers such as -5 take the second branch.
    if (value.is_number_unsigned()) {
      fits =
          value.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<int>::max());
    } else if (value.is_number_integer()) {
      auto v = value.get<std::int64_t>();
      fits = v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max();
    }
    if (!fits) problem("expected a whole number that fits an int");
  } else if (example.is_number_float()) {
    // Whole numbers are accepted too, so both 1 and 1.0 pass for a float field.
    if (!value.is_number()) problem("expected a number");
  } else if (example.is_boolean()) {
    if (!value.is_boolean()) problem("expected true or false");
  }
}

// Parses text into record after the shape check; record is untouched on failure.
template <typename T>
bool ParseStrict(std::string_view text, std::string_view source, const T& example, T& record,
                 std::vector<std::string>& errors) {
  OrderedJson j;
  try {
    j = OrderedJson::parse(text.begin(), text.end());
  } catch (const nlohmann::json::exception& e) {
    // Also a number no double holds (1e400), which the library reports as out of range.
    errors.push_back(fmt::format("{}: not valid JSON: {}", source, e.what()));
    return false;
  }
  // A separate list, so that the problem limit counts this document alone and not errors the
  // caller collected earlier.
  std::vector<std::string> problems;
  CheckShape(j, ToJsonValue(example), "", source, problems);
  if (!problems.empty()) {
    errors.insert(errors.end(), problems.begin(), problems.end());
    return false;
  }
  std::string why;
  // The record reader parses the text again on its own. It may still refuse a document whose keys
  // and types passed, so its reason is reported as well.
  if (!FromJsonText(text, record, &why)) {
    errors.push_back(fmt::format("{}: {}", source, why));
    return false;
  }
  return true;
}

// Collects value errors for one document. It holds a view of the source name and a reference to
// the error list, so both must outlive it. The image ids are copied into a set for lookup.
class Checker {
 public:
  Checker(std::string_view source, const std::vector<int>& imageIds,
          std::vector<std::string>& errors)
      : source_(source), images_(imageIds.begin(), imageIds.end()), errors_(errors) {}

  // Clears ok_ for good. The result depends on this flag and not on the list being empty, since
  // the list may already hold errors of other documents.
  void Error(const std::string& place, std::string_view what) {
    errors_.push_back(fmt::format("{}: {}", Where(source_, place), what));
    ok_ = false;
  }
  // Both bounds are allowed values.
  void Range(const std::string& place, int value, int low, int high) {
    if (value < low || value > high)
      Error(place, fmt::format("{} is not in {}..{}", value, low, high));
  }
  // kNoImage means the field shows nothing, so it passes even when no images were given.
  void Image(const std::string& place, int id) {
    if (id == kNoImage) return;
    if (!images_.count(id)) Error(place, fmt::format("image {} is not among the images", id));
  }
  bool ok() const { return ok_; }

 private:
  std::string_view source_;
  std::set<int> images_;
  std::vector<std::string>& errors_;
  bool ok_ = true;
};

// Enum fields are checked as plain ints, because the shape check proves only that a number fits an
// int. A type of 5 in the second reward of the first ad gives "ads[0].rewards[1].rewardType: 5 is
// not in 0..2". The list argument serves only to name the place.
void CheckMenuItems(Checker& c, const std::vector<JSON_MenuItem>& items, const std::string& list,
                    bool needsReward) {
  for (size_t i = 0; i < items.size(); ++i) {
    const auto& item = items[i];
    std::string place = fmt::format("{}[{}]", list, i);
    if (needsReward && item.rewards.empty()) c.Error(place, "has no rewards");
    for (size_t r = 0; r < item.rewards.size(); ++r) {
      std::string at = fmt::format("{}.rewards[{}]", place, r);
      c.Range(at + ".rewardType", static_cast<int>(item.rewards[r].rewardType), 0, 2);
      if (item.rewards[r].rewardValue < 0) c.Error(at + ".rewardValue", "is negative");
    }
    for (size_t q = 0; q < item.requirements.size(); ++q) {
      c.Range(fmt::format("{}.requirements[{}].reqKW", place, q),
              static_cast<int>(item.requirements[q].reqKW), 0, 3);
    }
    c.Image(place + ".image", item.image);
  }
}

std::vector<int> IdsOf(const std::vector<PackImage>& images) {
  std::vector<int> ids;
  ids.reserve(images.size());
  for (const auto& image : images) ids.push_back(image.id);
  return ids;
}

// The asset name and the bundle name are separate: an episode bundle is named by book and chapter,
// while its asset keeps a fixed name.
bool WriteBundle(std::string_view kind, const std::string& name, std::string_view asset,
                 std::string assetJson, const std::vector<PackImage>& images, std::string& bundle,
                 std::vector<std::string>& errors) {
  ContentBundleWriter writer{std::string(kind), name, std::string(asset)};
  writer.SetAsset(std::move(assetJson));
  // Sorting pointers avoids copying the PNG data and leaves the caller's list alone. Images are
  // added in id order whatever order they came in, so the input order does not affect the bundle.
  std::vector<const PackImage*> ordered;
  for (const auto& image : images) ordered.push_back(&image);
  std::sort(ordered.begin(), ordered.end(),
            [](const PackImage* a, const PackImage* b) { return a->id < b->id; });
  std::string why;
  for (const PackImage* image : ordered) {
    if (!writer.AddImage(image->id, image->png, &why)) {
      errors.push_back(fmt::format("{}: {}", name, why));
      return false;
    }
  }
  if (!writer.WriteToMemory(bundle, &why)) {
    errors.push_back(why);
    return false;
  }
  return true;
}

bool ParseImageFileStem(std::string_view stem, int& id) {
  // Each id has one spelling: "0" and "7" pass, "007" does not, so two PNG names cannot mean the
  // same image. Ten characters is the length of the largest int, 2147483647.
  if (stem.empty() || stem.size() > 10 || (stem.size() > 1 && stem[0] == '0')) return false;
  if (!std::all_of(stem.begin(), stem.end(), [](char ch) { return ch >= '0' && ch <= '9'; }))
    return false;
  // Ten digits can still be too large: 3000000000 passes the length test, and from_chars reports
  // it as out of range.
  auto [ptr, ec] = std::from_chars(stem.data(), stem.data() + stem.size(), id);
  return ec == std::errc() && ptr == stem.data() + stem.size();
}

// The images an episode bundle carries: what its elements show and its characters wear, which
// must all be there, and what its creator and love-interest lists offer, when there. Hair and
// head images come with their pair, since the reader sets both when one changes. `partsOnly`
// gets the ids used only as a figure's layers other than the face (a face's picture is read
// for its colours, so it stays whole).
bool EpisodeArt(const EpisodeInfo& info, const std::vector<PackImage>& images,
                std::vector<PackImage>& used, std::set<int>& partsOnly,
                std::vector<std::string>& errors) {
  constexpr size_t kPlacesShown = 5;
  std::map<int, std::vector<std::string>> required;  // id -> where it is used
  std::set<int> wanted;
  // Front hair and face find their pair by adding the offset, back hair and body by subtracting
  // it; other layers have none. The sum is made in long long, so an id near the limits of int
  // gives no pair instead of overflowing.
  const auto pairOf = [](int layer, int id) -> std::optional<int> {
    const long long off = layer == Layer::fronthair || layer == Layer::face  ? kImagePairOffset
                          : layer == Layer::backhair || layer == Layer::body ? -kImagePairOffset
                                                                             : 0;
    const long long pair = static_cast<long long>(id) + off;
    if (off == 0 || pair < std::numeric_limits<int>::min() ||
        pair > std::numeric_limits<int>::max()) {
      return std::nullopt;
    }
    return static_cast<int>(pair);
  };
  // How each id is used: a figure's layer, or 0 for anything else.
  std::map<int, std::set<int>> roles;
  // The pair dresses the opposite layer, so an image used as a body records its pair as a face.
  // That matters for partsOnly, which leaves faces out. Role 0 stays 0.
  const auto pairRole = [](int layer) {
    return layer == Layer::fronthair  ? Layer::backhair
           : layer == Layer::backhair ? Layer::fronthair
           : layer == Layer::face     ? Layer::body
           : layer == Layer::body     ? Layer::face
                                      : 0;
  };
  // `layer` pairs the image; `role` is the layer it dresses (0 for a plain image).
  const auto use = [&](int id, int layer, const std::string* place, int role) {
    // 0 is an empty layer, as kNoImage is no image.
    if (id == 0 || id == kNoImage || id == kDefaultOutfitValue) return;
    std::vector<int> ids{id};
    // Roles are recorded for optional images as well, so one use as a face or plain image in a
    // creator list is enough to keep the image whole.
    roles[id].insert(role);
    if (auto pair = pairOf(layer, id)) {
      ids.push_back(*pair);
      roles[*pair].insert(pairRole(role));
    }
    for (int i : ids) {
      wanted.insert(i);
      // Without a place the image is optional: it is packed when given, and its absence is no
      // error.
      if (!place) continue;
      auto& places = required[i];
      // One node can show the same image several times, so a place is listed once, and the list
      // stops at kPlacesShown.
      if (places.size() < kPlacesShown &&
          std::find(places.begin(), places.end(), *place) == places.end()) {
        places.push_back(*place);
      }
    }
  };
  for (const auto& e : info.episode.elements) {
    const std::string place = fmt::format("node {}", e.nodeID);
    for (const script::ArtRef& r : script::ImagesOf(e)) use(r.id, r.layer, &place, r.layer);
  }
  for (const auto& c : info.characterList.characters) {
    const std::string place = fmt::format("character {}", c.key);
    // Every layer field of the character is walked here, so layer 0 is passed and no pair is
    // worked out from the id. The role still names the real layer.
    for (int layer = Layer::kFirst; layer <= Layer::kLast; ++layer) {
      use(*CharacterLayerField(c, layer), 0, &place, layer);
    }
  }
  // The creator lists name one half of each pair, front hair or body, and the pair step adds the
  // back hair or face. The null place makes both halves optional.
  for (int id : info.characterCreatorHair) use(id, Layer::fronthair, nullptr, Layer::fronthair);
  for (int id : info.characterCreatorBody) use(id, Layer::body, nullptr, Layer::body);
  for (int id : info.characterCreatorOutfit) use(id, Layer::outfit, nullptr, Layer::outfit);
  for (const auto* list : {&info.maleLoveInfo, &info.femaleLoveInfo}) {
    for (const auto& c : *list) {
      for (int layer = Layer::kFirst; layer <= Layer::kLast; ++layer) {
        use(*CharacterLayerField(c, layer), 0, nullptr, layer);
      }
    }
  }
  // A single other use is enough to leave an id out. An image worn as an outfit by one character
  // and shown plain in a node has role 0 among its roles, so it keeps its full size.
  partsOnly.clear();
  for (const auto& [id, r] : roles)
    if (!r.count(0) && !r.count(Layer::face)) partsOnly.insert(id);
  std::set<int> given;
  for (const auto& image : images) given.insert(image.id);
  bool ok = true;
  // All missing images are reported before the function gives up.
  for (const auto& [id, places] : required) {
    if (given.count(id)) continue;
    std::string where;
    for (const auto& p : places) where += (where.empty() ? "" : ", ") + p;
    errors.push_back(fmt::format("image {} is used by {}{} but is not among the images", id, where,
                                 places.size() == kPlacesShown ? ", ..." : ""));
    ok = false;
  }
  if (!ok) return false;
  used.clear();
  // These are copies, PNG data included, so the caller can trim them without changing its input.
  // Optional images that were not given are simply left out.
  for (const auto& image : images) {
    if (wanted.count(image.id)) used.push_back(image);
  }
  return true;
}

}  // namespace

// Goes through all files even after an error, so one run names every bad file it finds. The images
// list is replaced only when all of them passed. Subfolders are not searched, and files with other
// extensions are skipped.
bool CollectImages(const std::filesystem::path& dir, const SvgRasterizer& rasterize,
                   std::vector<PackImage>& images, std::vector<std::string>& errors) {
  std::error_code ec;
  if (!std::filesystem::is_directory(dir, ec)) {
    errors.push_back(fmt::format("{}: not a folder", dir.string()));
    return false;
  }
  std::vector<std::filesystem::path> files;
  // The error_code forms keep a failed listing from throwing; it ends the loop and is reported
  // below.
  for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->is_regular_file(ec)) files.push_back(it->path());
  }
  if (ec) {
    errors.push_back(fmt::format("{}: cannot list: {}", dir.string(), ec.message()));
    return false;
  }
  // Directory order is unspecified. Sorting fixes the order of messages and which of two files
  // counts as the first: with 5.png and 5.svg, the SVG is the one reported as a duplicate.
  std::sort(files.begin(), files.end());
  std::map<int, std::filesystem::path> seen;
  std::vector<PackImage> found;
  bool ok = true;
  for (const auto& file : files) {
    std::string ext = file.extension().string();
    if (ext != ".png" && ext != ".svg") continue;
    int id = 0;
    if (!ParseImageFileStem(file.stem().string(), id)) {
      errors.push_back(
          fmt::format("{}: an image file is named by its id, like 60001{}", file.string(), ext));
      ok = false;
      continue;
    }
    auto [at, fresh] = seen.emplace(id, file);
    if (!fresh) {
      errors.push_back(fmt::format("{}: image {} is also given as {}", file.string(), id,
                                   at->second.filename().string()));
      ok = false;
      continue;
    }
    PackImage image{id, {}};
    if (ext == ".png") {
      if (!ReadSourceFile(file, image.png, errors)) {
        ok = false;
        continue;
      }
    } else {
      // This message stands when no rasterizer was passed in. A rasterizer that fails can replace
      // it with its own reason.
      std::string why = "SVG art needs rsvg-convert, which is not available";
      if (!rasterize || !rasterize(file, image.png, why)) {
        errors.push_back(fmt::format("{}: {}", file.string(), why));
        ok = false;
        continue;
      }
    }
    // The eight signature bytes that start a PNG. Rasterizer output is tested too, and a shorter
    // file or another format renamed to .png fails here. The rest of the file is not decoded at
    // this point.
    if (image.png.compare(0, 8, std::string_view("\x89PNG\r\n\x1a\n", 8)) != 0) {
      errors.push_back(fmt::format("{}: not a PNG file", file.string()));
      ok = false;
      continue;
    }
    found.push_back(std::move(image));
  }
  if (!ok) return false;
  // The files were sorted as text, which puts "10.png" before "9.png", so the images are sorted
  // again by number.
  std::sort(found.begin(), found.end(),
            [](const PackImage& a, const PackImage& b) { return a.id < b.id; });
  images = std::move(found);
  return true;
}

bool BundleStoragePath(const std::filesystem::path& out, std::string_view folder,
                       std::string_view platform, std::string_view name,
                       std::filesystem::path& path, std::string& error) {
  // Parts are checked before joining because a separator or ".." in one could lead outside the
  // output folder, and an absolute part would replace it altogether. The path is not set on
  // failure.
  for (std::string_view part : {folder, platform, name}) {
    if (!IsPlainBundleName(part)) {
      error = fmt::format("\"{}\" is not a plain name (letters, digits, '_' and '-' only)", part);
      return false;
    }
  }
  path = out / std::string(folder) / std::string(platform) / std::string(name);
  return true;
}

bool CheckCatalogueText(std::string_view text, std::string_view source,
                        const std::vector<int>& imageIds, std::vector<std::string>& errors) {
  // The example needs one item in each list, with one reward and one requirement inside, or the
  // shape check would accept anything there.
  MainMenuInfo example;
  JSON_MenuItem item;
  item.rewards.emplace_back();
  item.requirements.emplace_back();
  example.ads = {item};
  example.challenges = {item};
  example.achievements = {item};
  example.story_graphics = {0};
  MainMenuInfo menu;
  if (!ParseStrict(text, source, example, menu, errors)) return false;
  Checker c(source, imageIds, errors);
  // Ad tiles show the first reward, so every ad item needs one.
  CheckMenuItems(c, menu.ads, "ads", true);
  CheckMenuItems(c, menu.challenges, "challenges", false);
  CheckMenuItems(c, menu.achievements, "achievements", false);
  for (size_t i = 0; i < menu.story_graphics.size(); ++i) {
    c.Image(fmt::format("story_graphics[{}]", i), menu.story_graphics[i]);
  }
  return c.ok();
}

bool CheckGameDataText(std::string_view text, std::string_view source,
                       const std::vector<int>& imageIds, std::vector<std::string>& errors) {
  // As with the catalogue, each list gets one sample element so that its entries are compared too.
  GameDataInfo example;
  example.achievementsData.achievementsList.emplace_back();
  example.sevenDayLoginData.WeekRowRewards.emplace_back();
  GameDataInfo data;
  if (!ParseStrict(text, source, example, data, errors)) return false;
  Checker c(source, imageIds, errors);
  const auto& list = data.achievementsData.achievementsList;
  for (size_t i = 0; i < list.size(); ++i) {
    const Achievement& a = list[i];
    std::string place = fmt::format("achievementsData.achievementsList[{}]", i);
    if (a.AchievementName.empty()) c.Error(place + ".AchievementName", "is empty");
    c.Range(place + ".AchievementType", static_cast<int>(a.AchievementType), 0, 8);
    c.Range(place + ".AchievementCondition", static_cast<int>(a.AchievementCondition), 0, 4);
    c.Range(place + ".AchievementReward", static_cast<int>(a.AchievementReward), 0, 2);
    if (a.RewardAmount < 0) c.Error(place + ".RewardAmount", "is negative");
    if (a.ConditionGoalValue < 0) c.Error(place + ".ConditionGoalValue", "is negative");
    c.Image(place + ".AchievementSprite", a.AchievementSprite);
  }
  const auto& rows = data.sevenDayLoginData.WeekRowRewards;
  // Too few rows is an error, but extra rows are allowed and are checked like the others.
  if (static_cast<int>(rows.size()) < kWeekRowCount) {
    c.Error("sevenDayLoginData.WeekRowRewards",
            fmt::format("has {} rows; the login calendar needs {}", rows.size(), kWeekRowCount));
  }
  for (size_t i = 0; i < rows.size(); ++i) {
    std::string place = fmt::format("sevenDayLoginData.WeekRowRewards[{}]", i);
    c.Range(place + ".WeekRewardType", static_cast<int>(rows[i].WeekRewardType), 0, 2);
    if (rows[i].RewardAmount < 0) c.Error(place + ".RewardAmount", "is negative");
  }
  return c.ok();
}

// Cuts a picture down to the box where something shows, and stores the full size and the box's
// offset as a page so it can be placed as before. A 1000×1000 picture with a 50×80 box at (300,
// 200) becomes 4,000 pixels with page {1000, 1000, 300, 200}.
bool TrimTransparentMargins(const std::string& png, std::string& out, std::string& error) {
  const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(png.data()), png.size());
  PngInfo info;
  std::vector<uint32_t> pixels;
  // 67,108,864 pixels, which take 256 MiB once decoded at four bytes each.
  constexpr size_t kMaxPixels = size_t{8192} * 8192;
  if (!DecodePngRgba(bytes, kMaxPixels, info, pixels, error)) return false;
  const PixelBox box = CoverageBox(pixels.data(), info.width, info.height);
  const bool whole = box.x == 0 && box.y == 0 && box.w == info.width && box.h == info.height;
  if (!info.page.empty() || whole) {  // placed already, or nothing to cut
    out = png;
    return true;
  }
  // Nothing at all shows: one clear pixel on the page.
  const int w = std::max(box.w, 1), h = std::max(box.h, 1);
  // Filled with clear pixels. When the box is empty the loop copies nothing, and the single pixel
  // stays clear.
  std::vector<uint32_t> cut(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
  for (int y = 0; y < box.h; ++y)
    std::copy_n(pixels.begin() + static_cast<std::ptrdiff_t>(
                                     static_cast<size_t>(box.y + y) * info.width + box.x),
                box.w, cut.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(y) * w));
  // An empty box has no meaningful position, so the clear pixel is placed at the page's corner.
  const PngPage page{info.width, info.height, box.w > 0 ? box.x : 0, box.h > 0 ? box.y : 0};
  return EncodePngRgba(cut.data(), w, h, page, out, error);
}

bool PackEpisodeBundle(const EpisodePackInput& input, std::string& bundle,
                       std::vector<std::string>& errors) {
  // The list may already hold errors from the caller, so failure is judged by whether it has
  // grown. The checks run in stages, and each stage reports all it can before the function
  // returns.
  size_t before = errors.size();
  if (!IsPlainBundleName(input.bookPrefix)) {
    errors.push_back(fmt::format("book prefix \"{}\" is not a plain name", input.bookPrefix));
  }
  if (input.chapter < 1)
    errors.push_back(fmt::format("chapter {} is not 1 or more", input.chapter));
  std::string episodeText, characterText, constantsText;
  // The results are not tested one by one: all three files are tried, and the count below shows
  // whether any failed.
  ReadSourceFile(input.episodeFile, episodeText, errors);
  ReadSourceFile(input.characterFile, characterText, errors);
  ReadSourceFile(input.constantsFile, constantsText, errors);
  if (errors.size() != before) return false;

  const std::string constantsSource = input.constantsFile.string();
  // This parse does not throw. Broken JSON gives a value that is not an object, skips the key
  // check and is reported by ParseStrict below.
  auto constantsJson = OrderedJson::parse(constantsText, nullptr, false);
  if (constantsJson.is_object()) {
    // Both keys are real fields of the record, so the shape check would let them through. They
    // have to be refused by hand, since the packer fills them in itself.
    for (const char* key : {"episode_json", "character_json"}) {
      if (constantsJson.contains(key)) {
        errors.push_back(
            fmt::format("{}: \"{}\" does not belong in the book constants; it comes "
                        "from the compiled files",
                        constantsSource, key));
      }
    }
  }
  // One sample in each list lets the shape check look inside the hand-written constants.
  EpisodeInfo example;
  example.hopaItemPos.emplace_back();
  example.maleLoveInfo.emplace_back();
  example.femaleLoveInfo.emplace_back();
  example.pronouns = {""};
  example.episodebios = {""};
  example.characterCreatorHair = {0};
  example.characterCreatorBody = {0};
  example.characterCreatorOutfit = {0};
  example.loveIDs = {0};
  EpisodeInfo info;
  if (!ParseStrict(constantsText, constantsSource, example, info, errors)) return false;
  // Stops for the two refused keys, which ParseStrict does not know about. Waiting until here lets
  // them be reported along with any shape problems.
  if (errors.size() != before) return false;
  for (size_t i = 0; i < info.pronouns.size(); ++i) {
    // Exactly one slash is needed: "he/she" passes, while "he" and "he/she/they" are refused.
    if (std::count(info.pronouns[i].begin(), info.pronouns[i].end(), '/') != 1) {
      errors.push_back(fmt::format("{}: pronouns[{}]: \"{}\" is not a male/female pair",
                                   constantsSource, i, info.pronouns[i]));
    }
  }

  for (const auto& [path, text] : {std::pair{&input.episodeFile, &episodeText},
                                   std::pair{&input.characterFile, &characterText}}) {
    // Only the outer form is tested here, so that a message can name the one file at fault.
    // ParseEpisodeInfo below reads both together, and its errors name both.
    auto j = OrderedJson::parse(*text, nullptr, false);
    if (!j.is_object()) errors.push_back(fmt::format("{}: not a JSON object", path->string()));
  }
  if (errors.size() != before) return false;
  info.episode_json = episodeText;
  info.character_json = characterText;
  // Parsing works on a copy. The copy supplies the elements and characters for the image search,
  // while info, with both texts as they were read, is what gets written.
  EpisodeInfo parsed = info;
  std::string why;
  if (!ParseEpisodeInfo(parsed, &why)) {
    errors.push_back(
        fmt::format("{} / {}: {}", input.episodeFile.string(), input.characterFile.string(), why));
    return false;
  }
  std::vector<PackImage> used;
  std::set<int> partsOnly;
  if (!EpisodeArt(parsed, input.images, used, partsOnly, errors)) return false;
  // Prefix "abc" and chapter 3 give the bundle name "abc3".
  std::string name = fmt::format("{}{}", input.bookPrefix, input.chapter);
  // A figure's parts are mostly air: stored without it they take a third of the memory.
  for (PackImage& image : used) {
    if (!partsOnly.count(image.id)) continue;
    std::string trimmed;
    // Trimming decodes the picture, so a damaged figure part that passed the signature test fails
    // the whole bundle here.
    if (!TrimTransparentMargins(image.png, trimmed, why)) {
      errors.push_back(fmt::format("{}: image {}: {}", name, image.id, why));
      return false;
    }
    image.png = std::move(trimmed);
  }
  return WriteBundle(kBundleKindEpisode, name, kEpisodeAssetName, ToJsonText(info, 2) + "\n", used,
                     bundle, errors);
}

namespace {

// The menu and game-data bundles: one checked source file becomes the bundle's one asset,
// named like the bundle.
template <typename Record, typename CheckText>
bool PackSourceBundle(std::string_view kind, std::string_view assetName, CheckText check,
                      const std::filesystem::path& sourceFile, const std::vector<PackImage>& images,
                      std::string& bundle, std::vector<std::string>& errors) {
  std::string text;
  if (!ReadSourceFile(sourceFile, text, errors)) return false;
  // Unlike an episode, these bundles carry all the images they are given; the ids serve only to
  // check references.
  if (!check(text, sourceFile.string(), IdsOf(images), errors)) return false;
  Record record;
  // The result can be ignored because the check has just read the same text into the same record
  // type. The check passed in must therefore match Record.
  FromJsonText(text, record);
  // The asset is written from the record and not copied from the source text, so the source's own
  // spacing does not reach the bundle.
  return WriteBundle(kind, std::string(assetName), assetName, ToJsonText(record, 2) + "\n", images,
                     bundle, errors);
}

}  // namespace

bool PackMenuBundle(const std::filesystem::path& catalogueFile,
                    const std::vector<PackImage>& images, std::string& bundle,
                    std::vector<std::string>& errors) {
  return PackSourceBundle<MainMenuInfo>(kBundleKindMenu, kMenuAssetName, CheckCatalogueText,
                                        catalogueFile, images, bundle, errors);
}

bool PackGameDataBundle(const std::filesystem::path& gameDataFile,
                        const std::vector<PackImage>& images, std::string& bundle,
                        std::vector<std::string>& errors) {
  return PackSourceBundle<GameDataInfo>(kBundleKindGameData, kGameDataAssetName, CheckGameDataText,
                                        gameDataFile, images, bundle, errors);
}

}  // namespace ink
