#pragma once
// Helpers shared by the engine tests.

#include <atomic>
#include <string>

#include "engine/log.h"

namespace ink::test {

// Counts error lines while alive.
class ErrorLines {
 public:
  ErrorLines() {
    id_ = AddLogHook([this](const std::string&, const std::string&, LogType type) {
      if (type == LogType::Error) ++count_;
    });
  }
  ~ErrorLines() { RemoveLogHook(id_); }
  ErrorLines(const ErrorLines&) = delete;
  ErrorLines& operator=(const ErrorLines&) = delete;
  int count() const { return count_; }

 private:
  int id_;
  std::atomic<int> count_{0};
};

}  // namespace ink::test
