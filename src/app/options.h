#pragma once
// Command-line options of the game.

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
  int logLevel = 0;  // 0 log, 1 warning, 2 error, 3 none
  bool help = false;
};

// Parses argv; on a bad argument returns nullopt and sets error.
std::optional<AppOptions> ParseAppOptions(const std::vector<std::string>& args, std::string& error);

const char* AppUsage();

}  // namespace ink
