#pragma once
// Command-line options of the game.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/device.h"

namespace ink {

struct AppOptions {
  bool headless = false;
  int frames = -1;  // stop after this many frames; -1: until closed (headless: 600)
  std::string screenshot;
  DeviceKind device = DeviceKind::Desktop;
  bool deviceGiven = false;
  std::string dataDir;
  // Cloud storage: a content folder (default: the content the build packed) or a static host.
  std::string contentDir;
  std::string storageUrl;
  // The game server for the cloud database, storage and sign-in (empty: the embedded ones).
  std::string backendUrl;
  bool allowInsecureBackend = false;  // plain HTTP to a host other than this machine
  int logLevel = 0;                   // 0 log, 1 warning, 2 error, 3 none
  std::string devIdentity;  // Google and Facebook sign-ins complete as this local identity
  bool help = false;
  // Playing one episode directly (authors, content made elsewhere).
  std::string bundle;       // a packed episode bundle
  std::string episode;      // an episode file ...
  std::string characters;   // ... with its character file
  std::string constants;    // book constants (optional)
  std::string images;       // a folder of <id>.png images (optional)
  int chapter = 0;          // 0: as stored (1 on a fresh run)
  std::optional<int> node;  // start at the element with this nodeID
  bool autoplay = false;
  // At the end of the episode the bot goes on as a player would (next chapter, flags shifted,
  // saved), so the next episode's run in the same data folder starts where this one left.
  bool nextEpisode = false;
  int diamonds = 0;  // granted at the start of the run, logged as a transaction
  uint64_t seed = 1;
  bool debug = false;  // the debug episode panel on the console
  // The game clock starts at this instant (milliseconds since the epoch, UTC) and runs on.
  std::optional<int64_t> now;
  // The whole-book bot plays this book ("Velmora" or "Zenquil") through the game's own flow.
  std::string book;
  bool PlaysEpisode() const { return !bundle.empty() || !episode.empty(); }
  bool PlaysBook() const { return !book.empty(); }
};

// The environment variable that sets the game clock when --now is not given.
inline constexpr const char* kNowVariable = "INKVALE_NOW";

// Parses argv; on a bad argument returns nullopt and sets error.
std::optional<AppOptions> ParseAppOptions(const std::vector<std::string>& args, std::string& error);

const char* AppUsage();

}  // namespace ink
