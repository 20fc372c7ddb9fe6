#pragma once
// --book: the whole-book bot in a headless game, printing its transcript and summary.

#include <filesystem>

#include "app/options.h"

namespace ink {

// Plays options.book in dataDir (fresh unless the player gave one); 0 when the end of episode 5
// was reached, 1 otherwise.
int PlayBookFromOptions(const AppOptions& options, const std::filesystem::path& dataDir);

}  // namespace ink
