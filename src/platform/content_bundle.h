#pragma once
// Content bundles: a zip archive holding manifest.json, one template asset as JSON
// ("<asset>.json") and images as PNG named by id ("60001.png"). The tool writes them and the
// game reads them; the format is described in docs/content-bundle.md.
//
// Bundles come from outside, so reading checks every entry before anything is used: unsafe
// names, links, sizes and entry counts are refused, the count and directory size straight from
// the archive's end record before the zip library reads the directory. Images are read only
// when asked for. Nothing here throws, an allocation failure included; failures return
// false / nullptr with a message (also logged).

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/json_record.h"

namespace ink {

inline constexpr std::string_view kBundleFormat = "inkvale-bundle";
inline constexpr int kBundleFormatVersion = 1;
inline constexpr std::string_view kBundleManifestEntry = "manifest.json";

// Bundle kinds as written in the manifest.
inline constexpr std::string_view kBundleKindEpisode = "episode";
inline constexpr std::string_view kBundleKindMenu = "menuinfo";
inline constexpr std::string_view kBundleKindGameData = "gamedata";

struct BundleManifest {
  std::string format;
  int formatVersion = 0;
  std::string kind;
  std::string name;
  // Name of the template asset; its entry is asset + ".json".
  std::string asset;
  // Image ids in the order the game imports them.
  std::vector<int> images;
};
INK_JSON_RECORD(BundleManifest, format, formatVersion, kind, name, asset, images)

// The asset each kind carries: "story", "menuinfo" or "gamedata"; empty for an unknown kind.
std::string_view BundleAssetForKind(std::string_view kind);

// Bounds applied while reading. Sizes are uncompressed bytes. Whatever arrives, reading a
// bundle within these bounds stays within a memory budget a phone has (about 200 MB at worst
// for the asset, one image's bytes at a time).
struct BundleLimits {
  std::uint64_t maxArchiveBytes = 1024ull * 1024 * 1024;
  std::uint64_t maxEntries = 4096;
  // Taken from the end record before the directory is read; 4096 entries take about 250 KB.
  std::uint64_t maxDirectoryBytes = 1024 * 1024;
  std::uint64_t maxEntryBytes = 64ull * 1024 * 1024;
  std::uint64_t maxTotalBytes = 1024ull * 1024 * 1024;
  std::uint64_t maxManifestBytes = 1024 * 1024;
  // The largest real asset, a story, is a few MB of JSON text with ~13 bytes per value.
  std::uint64_t maxAssetBytes = 16ull * 1024 * 1024;
  JsonLimits assetJson;
  // One image file, and the size it declares in its header: decoding takes 4 bytes a pixel,
  // so 4096 x 4096 is 64 MB, and a tablet background (2732 x 2048) fits.
  std::uint64_t maxImageBytes = 16ull * 1024 * 1024;
  std::uint32_t maxImageSide = 8192;
  std::uint64_t maxImagePixels = 4096ull * 4096;
};

// Entry name of an image id ("60001.png") and of an asset ("story.json").
std::string BundleImageEntryName(int id);
std::string BundleAssetEntryName(std::string_view asset);

// True for names made of letters, digits, '_' and '-' (1 to 64 characters). Bundle, asset,
// book and folder names must be plain so that they can never form a path of their own.
bool IsPlainBundleName(std::string_view name);

// A bundle opened for reading. Not thread-safe: use one bundle from one thread at a time.
class ContentBundle {
 public:
  ~ContentBundle();
  ContentBundle(const ContentBundle&) = delete;
  ContentBundle& operator=(const ContentBundle&) = delete;

  // Opens and checks the archive and reads its manifest; images are not read.
  static std::unique_ptr<ContentBundle> OpenFile(const std::filesystem::path& path,
                                                 std::string* error = nullptr,
                                                 const BundleLimits& limits = {});
  // Same from bytes held in memory (a finished download). The bundle keeps its own copy.
  static std::unique_ptr<ContentBundle> OpenMemory(std::string bytes, std::string* error = nullptr,
                                                   const BundleLimits& limits = {});

  const BundleManifest& Manifest() const;
  // Where the bundle came from, for messages.
  const std::string& Origin() const;

  // The JSON text of the named asset (it must be the manifest's asset). Checked to be a JSON
  // object within the limits' depth and value count, holding the content of the bundle's kind
  // (an episode asset has "episode_json" and "character_json" texts, a menu asset its four
  // lists, a game-data asset its two parts).
  bool LoadAsset(std::string_view name, std::string& json, std::string* error = nullptr) const;

  bool HasImage(int id) const;
  // The PNG bytes of one image; checked to start with the PNG signature and a header whose
  // width and height are within the limits, so nothing huge is ever decoded.
  bool LoadImage(int id, std::string& png, std::string* error = nullptr) const;
  // Same by entry stem ("60001").
  bool LoadImage(std::string_view name, std::string& png, std::string* error = nullptr) const;

 private:
  struct Impl;
  explicit ContentBundle(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// Builds a bundle. Output is deterministic: entries in a fixed order (manifest, asset, images
// in the order added), fixed timestamps and attributes, so the same input gives the same bytes.
class ContentBundleWriter {
 public:
  ContentBundleWriter(std::string kind, std::string name, std::string assetName);

  void SetAsset(std::string json);
  // Refuses a duplicate id, a negative id or bytes that are not a PNG.
  bool AddImage(int id, std::string png, std::string* error = nullptr);

  const std::vector<int>& ImageIds() const { return imageIds_; }

  bool WriteToMemory(std::string& out, std::string* error = nullptr) const;
  // Writes next to path and renames, so a failed write never leaves half a bundle.
  bool WriteToFile(const std::filesystem::path& path, std::string* error = nullptr) const;
  // The same for bytes made by WriteToMemory.
  static bool WriteBytesToFile(const std::filesystem::path& path, const std::string& bytes,
                               std::string* error = nullptr);

 private:
  std::string kind_;
  std::string name_;
  std::string assetName_;
  std::string asset_;
  std::vector<int> imageIds_;
  std::vector<std::string> images_;
};

}  // namespace ink
