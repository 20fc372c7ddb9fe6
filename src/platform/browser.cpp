#include "platform/browser.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <fmt/core.h>
#include <spawn.h>
#include <sys/wait.h>

#include "engine/log.h"

extern char** environ;

namespace ink {
namespace {

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    const char c =
        text[i] >= 'A' && text[i] <= 'Z' ? static_cast<char>(text[i] - 'A' + 'a') : text[i];
    if (c != prefix[i]) return false;
  }
  return true;
}

// Links come from settings and content; keep control characters out of the log line.
std::string Printable(std::string_view link) {
  std::string out;
  for (const char c : link.substr(0, 200)) {
    const auto u = static_cast<unsigned char>(c);
    out += u < 0x20 || u == 0x7f ? fmt::format("\\x{:02x}", u) : std::string(1, c);
  }
  if (link.size() > 200) out += "...";
  return out;
}

}  // namespace

bool IsOpenableLink(std::string_view link) {
  size_t schemeLength = 0;
  if (StartsWithNoCase(link, "https://")) {
    schemeLength = 8;
  } else if (StartsWithNoCase(link, "http://")) {
    schemeLength = 7;
  } else {
    return false;
  }
  const std::string_view rest = link.substr(schemeLength);
  if (rest.empty() || rest.front() == '/' || rest.front() == '?' || rest.front() == '#') {
    return false;
  }
  for (const char c : link) {
    const auto u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u == 0x7f) return false;
  }
  return true;
}

Browser::Browser()
    : launcher_([this](const std::vector<std::string>& argv) { return Spawn(argv); }) {}

Browser::Browser(ProcessLauncher launcher) : launcher_(std::move(launcher)) {}

Browser::~Browser() {
  ReapFinished();
}

bool Browser::OpenUrl(std::string_view link) {
  ReapFinished();
  if (!IsOpenableLink(link)) {
    LogError(fmt::format("Browser: refused to open \"{}\": only http and https links open",
                         Printable(link)));
    return false;
  }
  const std::vector<std::string> argv = {"xdg-open", std::string(link)};
  if (!launcher_ || !launcher_(argv)) {
    LogError(fmt::format("Browser: cannot open {}", Printable(link)));
    return false;
  }
  Log(fmt::format("Browser: opening {}", link));
  return true;
}

bool Browser::Spawn(const std::vector<std::string>& argv) {
  if (argv.empty()) return false;
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);

  // The helper must not read our stdin; its output still goes to our terminal.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    LogError(fmt::format("Browser: cannot start {}: {}", argv[0], std::strerror(rc)));
    return false;
  }
  children_.push_back(pid);
  return true;
}

void Browser::ReapFinished() {
  // Without a wait the finished helpers would linger as zombies until we exit.
  std::erase_if(children_, [](int pid) {
    int status = 0;
    const pid_t r = waitpid(pid, &status, WNOHANG);
    return r == pid || (r < 0 && errno == ECHILD);
  });
}

}  // namespace ink
