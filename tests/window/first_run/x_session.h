#pragma once
// Driving the real game in a window the way a player would: a private Xvfb server, the game
// process with its trace (INKVALE_TRACE, see src/engine/trace.h) followed as it is written,
// clicks through xdotool on the real window and screenshots of it through ImageMagick.

#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace ink::test {

// Seconds on the monotonic clock the game's trace stamps with.
double MonotonicNow();

// A program we started; stopped (SIGTERM, then SIGKILL) when destroyed.
class ChildProcess {
 public:
  ChildProcess() = default;
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // argv[0] is looked up on PATH; `env` entries ("NAME=value") replace or add to ours.
  bool Start(const std::vector<std::string>& argv, const std::vector<std::string>& env = {},
             const std::filesystem::path& output = {});
  bool Running();
  // Asks it to end (SIGTERM) and waits up to `seconds`; then kills it. The exit status, or -1.
  int Stop(double seconds = 10);
  int pid() const { return pid_; }

 private:
  int pid_ = -1;
  int status_ = -1;
};

// Runs argv to its end (at most `seconds`) and returns what it wrote to stdout; nullopt when it
// could not run or did not exit with 0.
std::optional<std::string> RunAndRead(const std::vector<std::string>& argv,
                                      const std::vector<std::string>& env = {},
                                      double seconds = 20);
bool OnPath(const std::string& program);

class XServer {
 public:
  // A display of its own, so no other window can take the clicks.
  explicit XServer(int width = 1280, int height = 1024);
  bool ok() const { return !display_.empty(); }
  const std::string& display() const { return display_; }
  std::string env() const { return "DISPLAY=" + display_; }

 private:
  ChildProcess server_;
  std::string display_;
};

// The game's trace as it grows: the marks, the waits and the last "ui" line.
class TraceFollower {
 public:
  explicit TraceFollower(std::filesystem::path file) : file_(std::move(file)) {}
  // Reads the lines written since the last call.
  void Poll();
  const nlohmann::json& ui() const { return ui_; }
  // When the mark was written, if it was.
  std::optional<double> Mark(const std::string& name) const;
  struct Wait {
    std::string name;
    double seconds = 0;
    double begin = 0;
    double end = -1;  // -1 while it runs
  };
  const std::vector<Wait>& waits() const { return waits_; }
  const std::vector<std::pair<std::string, double>>& marks() const { return marks_; }

  bool ScreenUp(const std::string& name) const;
  // The top screen's name: the last of "screens" (they are listed back to front).
  std::string TopScreen() const;
  // A reachable button, by exact path; or the first whose path starts with `prefix`.
  std::optional<nlohmann::json> Button(const std::string& path) const;
  std::optional<nlohmann::json> ButtonUnder(const std::string& prefix) const;
  bool HasText(const std::string& screen, const std::string& text) const;
  std::string Describe() const;

 private:
  std::filesystem::path file_;
  std::streamoff offset_ = 0;
  std::string partial_;
  nlohmann::json ui_ = nlohmann::json::object();
  std::vector<std::pair<std::string, double>> marks_;
  std::vector<Wait> waits_;
};

// The game in a window on `x`, with a trace.
class GameWindow {
 public:
  GameWindow(XServer& x, const std::filesystem::path& game, std::vector<std::string> args,
             const std::filesystem::path& trace, const std::filesystem::path& log);
  bool started() const { return started_; }
  double startedAt() const { return startedAt_; }
  TraceFollower& trace() { return trace_; }
  ChildProcess& process() { return process_; }
  // Polls the trace until `done` holds (true), the game ends or `seconds` pass (false).
  bool WaitUntil(const std::function<bool(const TraceFollower&)>& done, double seconds);
  // The window's X id, once it is mapped.
  const std::string& WindowId();
  // Clicks the centre of a button rectangle from the trace.
  bool Click(const nlohmann::json& button);
  bool Screenshot(const std::filesystem::path& png);

 private:
  XServer& x_;
  ChildProcess process_;
  TraceFollower trace_;
  std::string window_;
  bool started_ = false;
  double startedAt_ = 0;
};

// Clicks the seven-day calendar's rows from the first until one takes the click (only the day's
// row reacts) and the calendar goes; that row's path, or empty when none did.
std::string CollectCalendarDay(GameWindow& game);

// What a screenshot shows, roughly: its size, how many colours, and how far it is from another.
struct ShotStats {
  int width = 0;
  int height = 0;
  int colours = 0;  // distinct colours
  bool ok = false;
};
ShotStats ReadShot(const std::filesystem::path& png);
// The share of pixels that differ between two shots of the same size (1 when they cannot be
// compared).
double ShotDifference(const std::filesystem::path& a, const std::filesystem::path& b);
// Distinct colours inside a rectangle of the shot.
int ColoursIn(const std::filesystem::path& png, int x, int y, int w, int h);

}  // namespace ink::test
