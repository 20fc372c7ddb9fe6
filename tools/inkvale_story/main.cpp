// inkvale-story: the authoring tool. The commands live in the authoring library so that tests
// can run them.
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "authoring/commands.h"
#include "authoring/pack_command.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << ink::script::StoryToolUsage();
    return 2;
  }
  const std::string_view command = argv[1];
  if (command == "--help" || command == "-h" || command == "help") {
    std::cout << ink::script::StoryToolUsage();
    return 0;
  }
  // The pack command sees its own name as argv[0].
  if (command == "pack") return RunPackCommand(argc - 1, argv + 1);
  std::vector<std::string> args(argv + 1, argv + argc);
  return ink::script::RunStoryCommand(args, std::cout, std::cerr);
}
