/*
 * Starts child processes and turns the way they end into a result. Both entry points go through
 * Spawn, which gives a pid or -1. RunProgram then blocks in waitpid and sorts the status into a
 * state and an error line, while a pid from StartProgram stays with the caller, who polls
 * ProgramFinished until it returns true.
 */
#include "platform/process.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace ink {
namespace {

// posix_spawnp reports a missing program as ENOENT; a shell-less exec failure after the fork
// shows as exit status 127.
constexpr int kExecFailedStatus = 127;

int Spawn(const std::vector<std::string>& argv, std::string* error, bool* notFound) {
  *notFound = false;
  if (argv.empty() || argv[0].empty()) {
    if (error) *error = "no program to run";
    return -1;
  }
  // The pointers refer to the strings inside argv, so argv must stay unchanged until posix_spawnp
  // returns. The closing nullptr marks the end of the list for the new program.
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawnp returns the error number itself, so rc and not errno is compared and turned into
  // text.
  if (rc != 0) {
    *notFound = rc == ENOENT;
    if (error) {
      *error = *notFound ? "'" + argv[0] + "' is not installed"
                         : "cannot start '" + argv[0] + "': " + std::strerror(rc);
    }
    return -1;
  }
  return pid;
}

}  // namespace

ProgramRun RunProgram(const std::vector<std::string>& argv) {
  ProgramRun run;
  bool notFound = false;
  const int pid = Spawn(argv, &run.error, &notFound);
  if (pid < 0) {
    run.state = notFound ? ProgramRun::State::notFound : ProgramRun::State::notStarted;
    return run;
  }
  int status = 0;
  // A signal handled in our own process can interrupt the wait with EINTR while the child still
  // runs, so only other errors give up.
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) {
      run.state = ProgramRun::State::notStarted;
      run.error = "lost track of '" + argv[0] + "'";
      return run;
    }
  }
  if (WIFSIGNALED(status)) {
    run.state = ProgramRun::State::killed;
    run.error = "'" + argv[0] + "' was ended by signal " + std::to_string(WTERMSIG(status));
    return run;
  }
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  if (run.exitCode == kExecFailedStatus) {
    run.state = ProgramRun::State::notFound;
    run.error = "'" + argv[0] + "' is not installed";
    return run;
  }
  run.state = ProgramRun::State::exited;
  if (run.exitCode != 0) {
    run.error = "'" + argv[0] + "' failed (exit status " + std::to_string(run.exitCode) + ")";
  }
  return run;
}

int StartProgram(const std::vector<std::string>& argv, std::string* error) {
  bool notFound = false;
  return Spawn(argv, error, &notFound);
}

bool ProgramFinished(int pid) {
  if (pid <= 0) return true;
  int status = 0;
  const pid_t r = waitpid(pid, &status, WNOHANG);
  // With WNOHANG a result of 0 means the child is still running. ECHILD means there is no such
  // child to wait for, for example because it was already reaped, and counts as finished.
  return r == pid || (r < 0 && errno == ECHILD);
}

}  // namespace ink
