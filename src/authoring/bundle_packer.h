#pragma once
// Builds the three kinds of content bundle from authored sources: episodes (compiled episode
// and character files, book constants, art), the home-screen catalogue and the game data.
// Sources are checked strictly (unknown keys, wrong types, values out of range) so that an
// authoring mistake fails the build with the file and the place, instead of reaching players.

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace ink {

inline constexpr std::string_view kEpisodeAssetName = "story";
inline constexpr std::string_view kMenuAssetName = "menuinfo";
inline constexpr std::string_view kGameDataAssetName = "gamedata";
inline constexpr std::string_view kDefaultTestFolder = "TESTING";
inline constexpr std::string_view kDefaultMainFolder = "PUBLISHED";
inline constexpr std::string_view kDefaultPlatform = "android";
// Rows of the login calendar in the UI design; the delivered rewards must cover them.
inline constexpr int kWeekRowCount = 7;

struct PackImage {
  int id = 0;
  std::string png;
};

// Turns one SVG file into PNG bytes. False with error when it cannot.
using SvgRasterizer =
    std::function<bool(const std::filesystem::path& svg, std::string& png, std::string& error)>;

// Reads an art folder: "<id>.png" files as they are and "<id>.svg" through rasterize (which may
// be empty: SVG files are then an error). Other files are skipped. Ids come out ascending.
bool CollectImages(const std::filesystem::path& dir, const SvgRasterizer& rasterize,
                   std::vector<PackImage>& images, std::vector<std::string>& errors);

// out/folder/platform/name. Every part must be a plain name, so the result stays inside out.
bool BundleStoragePath(const std::filesystem::path& out, std::string_view folder,
                       std::string_view platform, std::string_view name,
                       std::filesystem::path& path, std::string& error);

struct EpisodePackInput {
  std::string bookPrefix;  // "vlm"
  int chapter = 0;         // from 1
  std::filesystem::path episodeFile;
  std::filesystem::path characterFile;
  std::filesystem::path constantsFile;
  std::vector<PackImage> images;
};

// The PNG cut down to the part that is not transparent black, with its page (the size and
// place it had), so it is drawn exactly as before from a third of the memory. A picture with
// nothing to cut, or one placed on a page already, comes out as it went in.
bool TrimTransparentMargins(const std::string& png, std::string& out, std::string& error);

// Each returns the bundle bytes, or false with every problem found in errors
// ("file: place: message"). An episode bundle carries the images its elements show and its
// characters wear (each must be among the images: a missing one is an error naming the nodes
// that use it), and those of its creator and love-interest lists that are there; other images
// are left out.
bool PackEpisodeBundle(const EpisodePackInput& input, std::string& bundle,
                       std::vector<std::string>& errors);
bool PackMenuBundle(const std::filesystem::path& catalogueFile,
                    const std::vector<PackImage>& images, std::string& bundle,
                    std::vector<std::string>& errors);
bool PackGameDataBundle(const std::filesystem::path& gameDataFile,
                        const std::vector<PackImage>& images, std::string& bundle,
                        std::vector<std::string>& errors);

// The same checks on text, for callers that hold it already. source names it in messages.
bool CheckCatalogueText(std::string_view text, std::string_view source,
                        const std::vector<int>& imageIds, std::vector<std::string>& errors);
bool CheckGameDataText(std::string_view text, std::string_view source,
                       const std::vector<int>& imageIds, std::vector<std::string>& errors);

}  // namespace ink
