#include "engine/trace.h"

#include <fmt/core.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace ink {
namespace {

double ClockSeconds(clockid_t id) {
  timespec ts{};
  clock_gettime(id, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// When the kernel started this process, on the monotonic clock; negative when unknown.
double ProcessStartMonotonic() {
  std::ifstream stat("/proc/self/stat");
  std::string line;
  if (!std::getline(stat, line)) return -1;
  // The program name is in parentheses and may hold spaces: count fields after the last ')'.
  const auto close = line.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream fields(line.substr(close + 1));
  std::string field;
  // Field 3 (state) comes first; the start time is field 22, in clock ticks since boot.
  for (int i = 3; i <= 22 && fields >> field; ++i) {
    if (i != 22) continue;
    const long ticks = sysconf(_SC_CLK_TCK);
    if (ticks <= 0) return -1;
    const double sinceBoot = std::strtod(field.c_str(), nullptr) / static_cast<double>(ticks);
    const double age = ClockSeconds(CLOCK_BOOTTIME) - sinceBoot;
    return ClockSeconds(CLOCK_MONOTONIC) - age;
  }
  return -1;
}

struct TraceFile {
  std::FILE* file = nullptr;
  std::vector<std::string> atNextPresent;
  std::string line;  // reused

  TraceFile() {
    const char* path = std::getenv("INKVALE_TRACE");
    if (!path || !*path) return;
    const double now = ClockSeconds(CLOCK_MONOTONIC);
    file = std::fopen(path, "w");
    if (!file) {
      // The log may not be set up yet: this runs before main.
      std::fprintf(stderr, "inkvale: trace: cannot write %s; no trace this run\n", path);
      return;
    }
    const double start = ProcessStartMonotonic();
    if (start >= 0) Write(start, R"("mark":"process start","resolution":0.01)");
    Write(now, R"("mark":"static init")");
  }
  ~TraceFile() {
    if (file) std::fclose(file);
  }

  void Write(double t, std::string_view body) {
    if (!file) return;
    line = fmt::format("{{\"t\":{:.6f},", t);
    line += body;
    line += "}\n";
    std::fputs(line.c_str(), file);
    // Readers follow the file while the game runs.
    std::fflush(file);
  }
};

// Made during static initialisation, so its first stamp is taken before main runs.
TraceFile& File() {
  static TraceFile trace;
  return trace;
}
[[maybe_unused]] const bool kOpenedEarly = (File(), true);

std::string Named(std::string_view key, std::string_view name) {
  std::string body = "\"" + std::string(key) + "\":";
  AppendJsonString(body, name);
  return body;
}

}  // namespace

bool TraceOn() {
  return File().file != nullptr;
}

double TraceNow() {
  return ClockSeconds(CLOCK_MONOTONIC);
}

void TraceMark(std::string_view name) {
  if (!TraceOn()) return;
  File().Write(TraceNow(), Named("mark", name));
}

void TraceWaitBegin(std::string_view name, double seconds) {
  if (!TraceOn()) return;
  File().Write(TraceNow(),
               Named("wait", name) + fmt::format(R"(,"phase":"begin","seconds":{})", seconds));
}

void TraceWaitEnd(std::string_view name) {
  if (!TraceOn()) return;
  File().Write(TraceNow(), Named("wait", name) + R"(,"phase":"end")");
}

void TraceMarkAtNextPresent(std::string_view name) {
  if (!TraceOn()) return;
  File().atNextPresent.emplace_back(name);
}

void TracePresented() {
  if (!TraceOn()) return;
  TraceFile& f = File();
  if (f.atNextPresent.empty()) return;
  const double now = TraceNow();
  for (const std::string& name : f.atNextPresent) f.Write(now, Named("mark", name));
  f.atNextPresent.clear();
}

void TraceObject(std::string_view jsonObject) {
  if (!TraceOn()) return;
  // Drop the object's braces: its members follow "t".
  const auto open = jsonObject.find('{');
  const auto close = jsonObject.rfind('}');
  if (open == std::string_view::npos || close == std::string_view::npos || close <= open) return;
  File().Write(TraceNow(), jsonObject.substr(open + 1, close - open - 1));
}

void AppendJsonString(std::string& out, std::string_view text) {
  out += '"';
  for (const char c : text) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          out += fmt::format("\\u{:04x}", static_cast<unsigned>(c));
        } else {
          out += c;
        }
    }
  }
  out += '"';
}

}  // namespace ink
