#pragma once
// `inkvale-story pack`: compiled episodes, book constants, the catalogue and the game data into
// content bundles laid out as the game's storage paths.
//
// argv[0] is the command's own name ("pack"); argv[1] is what to pack (episode, menu, gamedata
// or inspect) and the options follow. `--help` anywhere prints the usage and returns 0.
// Returns the exit status: 0 done, 1 content errors, 2 usage errors.
int RunPackCommand(int argc, char** argv);
