#pragma once
// `inkvale-story pack`: compiled episodes, book constants, the catalogue and the game data into
// content bundles laid out as the game's storage paths.

#include <ostream>
#include <string>
#include <vector>

namespace ink::script {

// args[0] is "pack", args[1] what to pack (episode, menu, gamedata or inspect); the options
// follow. Returns the exit status: 0 done, 1 content errors, 2 usage errors.
int PackCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace ink::script
