#pragma once
// Running another program (the browser opener, Graphviz, an SVG rasteriser) without a shell:
// argv[0] is looked up on PATH and every argument reaches the program as it is, so no file
// name or link is ever read as a command. The program's stdin is /dev/null; its output goes
// where ours goes.
//
// Failure policy: nothing throws. A program that is not installed, cannot be started or ends
// badly is told apart in the result, with a line saying why, for the caller to report.

#include <string>
#include <vector>

namespace ink {

struct ProgramRun {
  enum class State {
    notFound,    // argv[0] is not on PATH (or exec said 127)
    notStarted,  // empty argv, or the system refused to start it
    exited,      // it ran and exited with exitCode
    killed,      // a signal ended it
  };
  State state = State::notStarted;
  int exitCode = -1;
  std::string error;  // why, when it did not exit with 0

  bool Succeeded() const { return state == State::exited && exitCode == 0; }
};

// Runs argv and waits until it ends.
ProgramRun RunProgram(const std::vector<std::string>& argv);

// Starts argv and returns at once: the process id, or -1 with why in error.
int StartProgram(const std::vector<std::string>& argv, std::string* error = nullptr);

// True when a program from StartProgram has ended (its process is then reaped) or is not ours;
// never blocks. Without the check, finished programs linger as zombies until we exit.
bool ProgramFinished(int pid);

}  // namespace ink
