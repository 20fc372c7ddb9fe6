#pragma once
// The commands of inkvale-story: compile, check, graph, decompile, stats and pack.

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace ink::script {

// True for the commands RunStoryCommand runs.
bool IsStoryCommand(std::string_view name);

// Runs a command; args[0] is its name ("--help" or "help" gives the overview), the rest its
// arguments. Diagnostics and errors go to err, results that are not written to files go to
// out. Returns the exit status: 0 success, 1 the input has errors, 2 bad usage or a file that
// cannot be read or written.
int RunStoryCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// The tool's overview of all commands.
std::string StoryToolUsage();

}  // namespace ink::script
