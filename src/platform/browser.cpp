/*
 * Hands web links to the desktop through xdg-open after checking their form. OpenUrl filters the
 * link with IsOpenableLink and calls launcher_, which is Spawn unless the constructor was given
 * another. Spawn records each pid in children_, and ReapFinished removes the finished ones at the
 * next OpenUrl or on destruction.
 */
#include "platform/browser.h"

#include <utility>

#include <fmt/core.h>

#include "engine/log.h"
#include "platform/process.h"

namespace ink {
namespace {

// Only `text` is folded to lower case, so `prefix` must already be lower case.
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
  // Looks at the first 200 bytes only; a newline comes out as the four characters \x0a.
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
    // Refuses spaces, control characters and DEL anywhere in the link; bytes from 0x80 up, as in
    // UTF-8, pass.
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
  // An empty launcher counts as a failed launch, since calling an empty std::function would throw.
  if (!launcher_ || !launcher_(argv)) {
    LogError(fmt::format("Browser: cannot open {}", Printable(link)));
    return false;
  }
  Log(fmt::format("Browser: opening {}", link));
  return true;
}

bool Browser::Spawn(const std::vector<std::string>& argv) {
  std::string why;
  const int pid = StartProgram(argv, &why);
  if (pid < 0) {
    LogError(fmt::format("Browser: {}", why));
    return false;
  }
  children_.push_back(pid);
  return true;
}

void Browser::ReapFinished() {
  std::erase_if(children_, [](int pid) { return ProgramFinished(pid); });
}

}  // namespace ink
