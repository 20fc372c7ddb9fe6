/*
 * Works out one folder for the game's files and makes sure it exists. PrepareDataFolder takes the
 * caller's folder or asks DefaultDataFolder, which gathers the environment and the password entry
 * and leaves the choice of path to DataFolderFor. Folders are created only in PrepareDataFolder.
 */
#include "platform/data_folder.h"

#include <cstdlib>
#include <system_error>
#include <vector>

#include <fmt/core.h>
#include <pwd.h>
#include <unistd.h>

#include "engine/log.h"

namespace ink {

std::filesystem::path DataFolderFor(const char* xdgDataHome, const char* home) {
  if (xdgDataHome && *xdgDataHome) {
    std::filesystem::path xdg(xdgDataHome);
    if (xdg.is_absolute()) return xdg / "inkvale";
  }
  // With no home either, the result is relative to the working directory: ./.local/share/inkvale.
  std::filesystem::path base = home && *home ? std::filesystem::path(home) : ".";
  return base / ".local" / "share" / "inkvale";
}

std::filesystem::path DefaultDataFolder() {
  const char* home = std::getenv("HOME");
  // Declared out here because home may point into it until the return.
  std::string fromPasswd;
  if (!home || !*home) {
    passwd entry{};
    passwd* found = nullptr;
    std::vector<char> buffer(16384);
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_dir) {
      fromPasswd = found->pw_dir;
      home = fromPasswd.c_str();
    }
  }
  return DataFolderFor(std::getenv("XDG_DATA_HOME"), home);
}

std::optional<std::filesystem::path> PrepareDataFolder(
    const std::filesystem::path& explicitFolder) {
  const std::filesystem::path folder =
      explicitFolder.empty() ? DefaultDataFolder() : explicitFolder;
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec || !std::filesystem::is_directory(folder, ec)) {
    // ec is clear when the path was found but is no folder, so it decides the text.
    LogError(fmt::format("Data folder {} cannot be created: {}", folder.string(),
                         ec ? ec.message() : std::string("not a folder")));
    return std::nullopt;
  }
  return folder;
}

}  // namespace ink
