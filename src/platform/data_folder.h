#pragma once
// Where the game keeps its files: --data-dir when given, else $XDG_DATA_HOME/inkvale, else
// ~/.local/share/inkvale.

#include <filesystem>
#include <optional>

namespace ink {

// The folder the environment points at; pure, so tests can pass their own values. A relative
// or empty XDG_DATA_HOME is ignored, as the XDG rules ask.
std::filesystem::path DataFolderFor(const char* xdgDataHome, const char* home);

// The same for this process's environment (falls back to the password database for the home).
std::filesystem::path DefaultDataFolder();

// The folder to use, created with its parents if missing. Empty explicitFolder means the
// default. Nullopt, with one error line, when it cannot be created.
std::optional<std::filesystem::path> PrepareDataFolder(
    const std::filesystem::path& explicitFolder = {});

}  // namespace ink
