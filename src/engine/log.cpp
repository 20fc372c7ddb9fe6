/*
 * Keeps one process-wide table of hooks and the stderr threshold behind a mutex, and sends each
 * message to stderr, then to the hooks. LogMessage copies the hooks under the lock and calls them
 * after releasing it, so a hook may log or add and remove hooks without deadlock; one removed
 * meanwhile can still receive the message in progress.
 */
#include "engine/log.h"

#include <cstdio>
#include <mutex>
#include <utility>
#include <vector>

namespace ink {
namespace {

struct HookTable {
  std::mutex mutex;
  std::vector<std::pair<int, LogHook>> hooks;
  int nextId = 1;
  int stderrLevel = 0;
};

HookTable& Table() {
  // Built on first use, so logging also works during static initialisation.
  static HookTable table;
  return table;
}

int Severity(LogType type) {
  switch (type) {
    case LogType::Log:
      return 0;
    case LogType::Warning:
      return 1;
    // Error, Assert and Exception all rank 2, so a threshold of 3 silences stderr completely.
    default:
      return 2;
  }
}

const char* LevelName(LogType type) {
  switch (type) {
    case LogType::Error:
      return "error";
    case LogType::Assert:
      return "assert";
    case LogType::Warning:
      return "warning";
    case LogType::Log:
      return "log";
    case LogType::Exception:
      return "exception";
  }
  return "log";
}

}  // namespace

void LogMessage(LogType type, std::string_view text, std::string_view stackTrace) {
  HookTable& t = Table();
  std::vector<std::pair<int, LogHook>> hooks;
  int level;
  {
    std::lock_guard lock(t.mutex);
    hooks = t.hooks;
    level = t.stderrLevel;
  }
  if (Severity(type) >= level) {
    // The length is passed because a string_view need not end in NUL.
    std::fprintf(stderr, "[%s] %.*s\n", LevelName(type), static_cast<int>(text.size()),
                 text.data());
  }
  // The threshold does not filter hooks.
  if (hooks.empty()) return;
  const std::string textCopy(text);
  const std::string stackCopy(stackTrace);
  for (auto& [id, hook] : hooks) hook(textCopy, stackCopy, type);
}

void Log(std::string_view text) {
  LogMessage(LogType::Log, text);
}
void LogWarning(std::string_view text) {
  LogMessage(LogType::Warning, text);
}
void LogError(std::string_view text) {
  LogMessage(LogType::Error, text);
}

int AddLogHook(LogHook hook) {
  HookTable& t = Table();
  std::lock_guard lock(t.mutex);
  const int id = t.nextId++;
  t.hooks.emplace_back(id, std::move(hook));
  return id;
}

void RemoveLogHook(int id) {
  HookTable& t = Table();
  std::lock_guard lock(t.mutex);
  std::erase_if(t.hooks, [id](const auto& entry) { return entry.first == id; });
}

void SetStderrLogLevel(int level) {
  HookTable& t = Table();
  std::lock_guard lock(t.mutex);
  t.stderrLevel = level;
}

int StderrLogLevel() {
  HookTable& t = Table();
  std::lock_guard lock(t.mutex);
  return t.stderrLevel;
}

}  // namespace ink
