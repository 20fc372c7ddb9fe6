#pragma once
// Opens web links (privacy policy, terms) in the system browser through xdg-open. The link is
// handed over as one argument of a spawned process, never through a shell, and only http(s)
// links are accepted.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace ink {

// Starts argv[0] (searched on PATH) with the given arguments; true when it was started.
using ProcessLauncher = std::function<bool(const std::vector<std::string>& argv)>;

// Whether the link is one we hand to the browser: "http://" or "https://" (any case) followed
// by a host, with no spaces or control characters.
bool IsOpenableLink(std::string_view link);

class Browser {
 public:
  // Launches through StartProgram (platform/process.h).
  Browser();
  // Launches through the given function instead (tests watch the argv here).
  explicit Browser(ProcessLauncher launcher);
  ~Browser();
  Browser(const Browser&) = delete;
  Browser& operator=(const Browser&) = delete;

  // False, with an error line, when the link is refused or the browser cannot be started.
  bool OpenUrl(std::string_view link);

 private:
  bool Spawn(const std::vector<std::string>& argv);
  void ReapFinished();

  ProcessLauncher launcher_;
  std::vector<int> children_;  // started helpers not yet reaped
};

}  // namespace ink
