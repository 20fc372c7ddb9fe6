// inkvale-story: the authoring tool. The commands live in the authoring library so that tests
// can run them.
#include <iostream>
#include <string>
#include <vector>

#include "authoring/commands.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  return ink::script::RunStoryCommand(args, std::cout, std::cerr);
}
