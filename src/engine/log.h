#pragma once
// Logging with three levels and hooks. Any thread may log; hooks are called on the logging
// thread, so a hook that touches main-thread state must hand the message over itself.

#include <functional>
#include <string>
#include <string_view>

namespace ink {

enum class LogType { Error, Assert, Warning, Log, Exception };

using LogHook =
    std::function<void(const std::string& text, const std::string& stackTrace, LogType)>;

void Log(std::string_view text);
void LogWarning(std::string_view text);
void LogError(std::string_view text);
void LogMessage(LogType type, std::string_view text, std::string_view stackTrace = {});

// Each line goes out at the level its meaning has: routine traces ("Setting Background to 12",
// "Saving Choice ...") are plain log lines, so the error level stays for faults.

// Returns an id for RemoveLogHook.
int AddLogHook(LogHook hook);
void RemoveLogHook(int id);

// Lines at or above this level also go to stderr: 0 log, 1 warning, 2 error, 3 none.
void SetStderrLogLevel(int level);
int StderrLogLevel();

}  // namespace ink
