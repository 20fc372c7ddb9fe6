/*
 * Counts commits from all threads in one process-wide counter and kills the process when the count
 * equals a limit read once from the environment.
 */
#include "platform/crash_point.h"

#include <atomic>
#include <csignal>
#include <cstdlib>

namespace ink {
namespace {

long KillAfter() {
  const char* text = std::getenv("INKVALE_TEST_KILL_AFTER_COMMITS");
  if (!text || !*text) return 0;
  char* end = nullptr;
  const long n = std::strtol(text, &end, 10);
  // Trailing characters, zero or negatives give 0, meaning off.
  return end && *end == '\0' && n > 0 ? n : 0;
}

}  // namespace

void NoteDurableCommit() {
  static const long killAfter = KillAfter();
  static std::atomic<long> commits{0};
  if (killAfter == 0) return;
  if (commits.fetch_add(1, std::memory_order_relaxed) + 1 == killAfter) std::raise(SIGKILL);
}

}  // namespace ink
