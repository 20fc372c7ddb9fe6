/*
 * Refuses every call without reading its arguments, reporting failure through a nonzero status.
 */
#include "inkvale_story/pack_command.h"

#include <cstdio>

int RunPackCommand(int, char**) {
  std::fputs("inkvale-story pack: not available in this build\n", stderr);
  return 2;
}
