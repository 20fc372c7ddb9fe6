#pragma once
// The inkvale-server program as its own process, for the tests that need several servers or a
// SIGKILL. It listens on a free port and says which on its first line.

#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

namespace ink::server::test {

class ServerProcess {
 public:
  explicit ServerProcess(std::vector<std::string> args) {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(fds[1], 1);
      close(fds[0]);
      close(fds[1]);
      std::vector<char*> argv;
      static std::string exe = INKVALE_SERVER_EXE;
      argv.push_back(exe.data());
      args.push_back("--quiet");
      for (auto& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(exe.c_str(), argv.data());
      _exit(127);
    }
    close(fds[1]);
    FILE* out = fdopen(fds[0], "r");
    char line[512] = {};
    if (out && fgets(line, sizeof line, out)) {
      const std::string s = line;
      const size_t colon = s.find(':', s.find("listening on"));
      if (colon != std::string::npos) port_ = std::atoi(s.c_str() + colon + 1);
    }
    if (out) fclose(out);
  }
  ~ServerProcess() { Stop(SIGTERM); }
  int port() const { return port_; }
  pid_t pid() const { return pid_; }
  void Stop(int signal) {
    if (pid_ <= 0) return;
    kill(pid_, signal);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  int port_ = 0;
};

}  // namespace ink::server::test
