/*
 * Runs an X server and a game process as children, follows the JSON lines the game writes to its
 * trace file, and sends clicks and screenshot requests through external command-line programs.
 * Long-lived children go through ChildProcess, while short commands go through RunAndRead, which
 * reports failure as an empty optional. The trace links the two directions: polling it yields
 * button rectangles to click, and polling it again shows whether a click had an effect. A
 * GameWindow holds a reference to its XServer, so the server has to outlive it. The screenshot
 * helpers at the end work on image files alone and need no running game.
 */
#include "window/first_run/x_session.h"

#include <SDL.h>
#include <SDL_image.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>
#include <unordered_set>

extern char** environ;

namespace ink::test {
namespace {

// Entries are matched by the name before '='. With DISPLAY=:0 in our environment and DISPLAY=:5 in
// `extra`, the result holds only DISPLAY=:5. Our own entry has to be dropped rather than merely
// followed by the new one, because a lookup in the child may stop at the first match.
std::vector<std::string> MergedEnvironment(const std::vector<std::string>& extra) {
  std::vector<std::string> out;
  for (char** e = environ; e && *e; ++e) {
    const std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('='));
    bool replaced = false;
    for (const std::string& x : extra)
      if (x.substr(0, x.find('=')) == name) replaced = true;
    if (!replaced) out.push_back(entry);
  }
  out.insert(out.end(), extra.begin(), extra.end());
  return out;
}

// The result points into `strings`, which must stay alive and unmodified while it is used. The
// closing null is the end marker the spawn call needs for both argv and the environment.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> p;
  for (std::string& s : strings) p.push_back(s.data());
  p.push_back(nullptr);
  return p;
}

void Sleep(double seconds) {
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

struct SurfaceDeleter {
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

Surface LoadArgb(const std::filesystem::path& png) {
  Surface loaded(IMG_Load(png.c_str()));
  if (!loaded) return nullptr;
  // Pixel reads four bytes per pixel, so whatever format the PNG had is converted here first. The
  // conversion makes a new surface, and the loaded one is freed on return.
  return Surface(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_ARGB8888, 0));
}

uint32_t Pixel(const SDL_Surface& s, int x, int y) {
  // Rows are stepped by pitch, not by width * 4, since SDL may pad the end of a row.
  const auto* row = static_cast<const uint8_t*>(s.pixels) + static_cast<ptrdiff_t>(y) * s.pitch;
  uint32_t p;
  std::memcpy(&p, row + static_cast<ptrdiff_t>(x) * 4, 4);
  // Drops the alpha byte, so 0xFF102030 and 0x00102030 both count as colour 0x102030.
  return p & 0xFFFFFFu;
}

}  // namespace

double MonotonicNow() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

ChildProcess::~ChildProcess() {
  Stop(5);
}

bool ChildProcess::Start(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                         const std::filesystem::path& output) {
  std::vector<std::string> args = argv;
  std::vector<std::string> envs = MergedEnvironment(env);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  // Without an output path the child keeps our stdout and stderr. With one, descriptor 1 must be
  // opened before it is duplicated onto 2, so that both streams share one file and one write
  // position.
  if (!output.empty()) {
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
  }
  pid_t pid = -1;
  // The pointer vectors are temporaries that live until the end of this full expression, which is
  // long enough because the spawn call has finished with them when it returns.
  const int rc = posix_spawnp(&pid, args[0].c_str(), &actions, nullptr, Pointers(args).data(),
                              Pointers(envs).data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return false;
  pid_ = pid;
  status_ = -1;
  return true;
}

// Also collects the exit status, which can be done only once per child. The call that sees the end
// stores the status and resets pid_, so later calls return false without waiting on a pid that may
// belong to another process by then.
bool ChildProcess::Running() {
  if (pid_ <= 0) return false;
  int status = 0;
  const pid_t r = waitpid(pid_, &status, WNOHANG);
  if (r == 0) return true;
  // A death by signal is mapped the way shells do it: SIGTERM (15) is stored as 143, a plain
  // exit(3) as 3.
  if (r == pid_) status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  pid_ = -1;
  return false;
}

int ChildProcess::Stop(double seconds) {
  if (!Running()) return status_;
  // Running() sets pid_ to -1 once the child is gone, so the signals use a copy.
  const int pid = pid_;
  kill(pid, SIGTERM);
  const double until = MonotonicNow() + seconds;
  while (MonotonicNow() < until) {
    if (!Running()) return status_;
    Sleep(0.05);
  }
  kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  pid_ = -1;
  status_ = -1;
  return status_;
}

std::optional<std::string> RunAndRead(const std::vector<std::string>& argv,
                                      const std::vector<std::string>& env, double seconds) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return std::nullopt;
  // The time limit is left to the `timeout` program, which exits with 124 when it runs out. The
  // check for a zero exit status below then turns a timeout into nullopt as well.
  std::vector<std::string> args = {"timeout", std::to_string(static_cast<int>(seconds))};
  args.insert(args.end(), argv.begin(), argv.end());
  std::vector<std::string> envs = MergedEnvironment(env);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  // Both pipe ends are close-on-exec, but the duplicate on descriptor 1 is not, so stdout is the
  // only way the child holds the pipe.
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  pid_t pid = -1;
  const int rc = posix_spawnp(&pid, args[0].c_str(), &actions, nullptr, Pointers(args).data(),
                              Pointers(envs).data());
  posix_spawn_file_actions_destroy(&actions);
  // Our copy of the write end must go before reading, or read() would never report the end of the
  // data.
  close(fds[1]);
  if (rc != 0) {
    close(fds[0]);
    return std::nullopt;
  }
  std::string out;
  char buffer[4096];
  ssize_t n;
  while ((n = read(fds[0], buffer, sizeof buffer)) > 0) out.append(buffer, static_cast<size_t>(n));
  close(fds[0]);
  int status = 0;
  // Waiting comes after the pipe is drained: a child with more output than the pipe can hold would
  // block on writing and never exit.
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return out;
}

bool OnPath(const std::string& program) {
  // The name is passed as $0 rather than pasted into the script, so spaces or quotes in it need no
  // escaping.
  return RunAndRead({"sh", "-c", "command -v \"$0\"", program}).has_value();
}

XServer::XServer(int width, int height) {
  int fds[2];
  // Plain pipe() rather than the close-on-exec kind, because the server has to inherit the write
  // end whose number it gets as an argument.
  if (pipe(fds) != 0) return;
  // -displayfd: the server picks a free display and writes its number once it takes clients.
  const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
  const bool started = server_.Start(
      {"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", screen, "-nolisten", "tcp"});
  // With our write end closed, a server that dies early shows up as end of file in the loop below
  // instead of using up the whole 15 seconds.
  close(fds[1]);
  if (!started) {
    close(fds[0]);
    return;
  }
  std::string number;
  pollfd p{fds[0], POLLIN, 0};
  const double until = MonotonicNow() + 15;
  while (MonotonicNow() < until && number.find('\n') == std::string::npos) {
    // The short poll timeout brings control back to the deadline check even when the server writes
    // nothing.
    if (poll(&p, 1, 200) <= 0) continue;
    char c[16];
    const ssize_t n = read(fds[0], c, sizeof c);
    if (n <= 0) break;
    number.append(c, static_cast<size_t>(n));
  }
  close(fds[0]);
  while (!number.empty() && (number.back() == '\n' || number.back() == ' ')) number.pop_back();
  // "99\n" becomes ":99". On failure display_ stays empty, which is what ok() tests.
  if (!number.empty()) display_ = ":" + number;
}

// Reads from offset_ to the current end of the file and handles whole lines only. If a read ends
// in the middle of a line, that piece stays in partial_ and is completed by the next call. A file
// that does not exist yet is simply no news.
void TraceFollower::Poll() {
  std::ifstream in(file_, std::ios::binary);
  if (!in) return;
  in.seekg(offset_);
  std::string chunk((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  offset_ += static_cast<std::streamoff>(chunk.size());
  partial_ += chunk;
  size_t start = 0;
  for (size_t nl; (nl = partial_.find('\n', start)) != std::string::npos; start = nl + 1) {
    // Exceptions are turned off, so a malformed line comes back as a discarded value and is
    // skipped.
    const auto line = nlohmann::json::parse(partial_.substr(start, nl - start), nullptr, false);
    if (line.is_discarded() || !line.is_object() || !line.contains("t")) continue;
    const double t = line["t"].get<double>();
    if (line.contains("ui")) {
      ui_ = line["ui"];
    } else if (line.contains("mark")) {
      marks_.emplace_back(line["mark"].get<std::string>(), t);
    } else if (line.contains("wait")) {
      const std::string name = line["wait"].get<std::string>();
      if (line.value("phase", "") == "begin") {
        waits_.push_back({name, line.value("seconds", 0.0), t, -1});
      } else {
        // Searches from the newest wait and closes one that is still open. If "tap" begins at 1.0
        // and again at 2.0, an end at 3.0 closes the second, and the next end closes the first.
        for (auto it = waits_.rbegin(); it != waits_.rend(); ++it)
          if (it->name == name && it->end < 0) {
            it->end = t;
            break;
          }
      }
    }
  }
  partial_.erase(0, start);
}

std::optional<double> TraceFollower::Mark(const std::string& name) const {
  for (const auto& [n, t] : marks_)
    if (n == name) return t;
  return std::nullopt;
}

bool TraceFollower::ScreenUp(const std::string& name) const {
  // Before the first "ui" line ui_ is an empty object. Indexing a const json with a missing key is
  // undefined, hence the contains() test here and in the lookups below.
  if (!ui_.contains("screens")) return false;
  for (const auto& s : ui_["screens"])
    if (s == name) return true;
  return false;
}

std::string TraceFollower::TopScreen() const {
  if (!ui_.contains("screens") || ui_["screens"].empty()) return "";
  return ui_["screens"].back().get<std::string>();
}

std::optional<nlohmann::json> TraceFollower::Button(const std::string& path) const {
  if (!ui_.contains("buttons")) return std::nullopt;
  for (const auto& b : ui_["buttons"])
    if (b.value("path", "") == path) return b;
  return std::nullopt;
}

std::optional<nlohmann::json> TraceFollower::ButtonUnder(const std::string& prefix) const {
  if (!ui_.contains("buttons")) return std::nullopt;
  // rfind with position 0 can match only at the start, so this is a prefix test. It works on
  // characters, not path parts: ".../Row1" also matches ".../Row10".
  for (const auto& b : ui_["buttons"])
    if (b.value("path", "").rfind(prefix, 0) == 0) return b;
  return std::nullopt;
}

bool TraceFollower::HasText(const std::string& screen, const std::string& text) const {
  if (!ui_.contains("texts") || !ui_["texts"].contains(screen)) return false;
  for (const auto& t : ui_["texts"][screen])
    if (t.get<std::string>().find(text) != std::string::npos) return true;
  return false;
}

std::string TraceFollower::Describe() const {
  std::string out = "screens:";
  if (ui_.contains("screens"))
    for (const auto& s : ui_["screens"]) out += " " + s.get<std::string>();
  out += "; buttons:";
  if (ui_.contains("buttons"))
    for (const auto& b : ui_["buttons"]) out += " " + b.value("path", "");
  return out;
}

GameWindow::GameWindow(XServer& x, const std::filesystem::path& game, std::vector<std::string> args,
                       const std::filesystem::path& trace, const std::filesystem::path& log)
    : x_(x), trace_(trace) {
  std::error_code ec;
  // The follower starts at offset 0, so a trace left from an earlier run would be read as this
  // run's marks and screens.
  std::filesystem::remove(trace, ec);
  args.insert(args.begin(), game.string());
  // Taken before the spawn, so a mark's time minus startedAt() includes the process launch.
  startedAt_ = MonotonicNow();
  started_ = process_.Start(
      args,
      {x.env(), "INKVALE_TRACE=" + trace.string(), "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy"},
      log);
}

bool GameWindow::WaitUntil(const std::function<bool(const TraceFollower&)>& done, double seconds) {
  const double until = MonotonicNow() + seconds;
  for (;;) {
    trace_.Poll();
    // The condition is tested before the process and the deadline, so it gets one check even with
    // zero seconds or after the game has ended.
    if (done(trace_)) return true;
    if (!process_.Running() || MonotonicNow() > until) return false;
    Sleep(0.05);
  }
}

const std::string& GameWindow::WindowId() {
  // Only a found id is kept; after a failed search the next call tries again.
  if (!window_.empty()) return window_;
  const auto out = RunAndRead(
      {"xdotool", "search", "--sync", "--onlyvisible", "--pid", std::to_string(process_.pid())},
      {x_.env()}, 20);
  if (out) window_ = out->substr(0, out->find('\n'));
  return window_;
}

bool GameWindow::Click(const nlohmann::json& button) {
  const std::string& id = WindowId();
  if (id.empty()) return false;
  // A button at x 100 with width 50 is clicked at 125, relative to the window. True means that
  // xdotool succeeded, not that the game reacted.
  const int x = button.value("x", 0) + button.value("w", 0) / 2;
  const int y = button.value("y", 0) + button.value("h", 0) / 2;
  return RunAndRead({"xdotool", "mousemove", "--window", id, std::to_string(x), std::to_string(y),
                     "click", "1"},
                    {x_.env()})
      .has_value();
}

bool GameWindow::Screenshot(const std::filesystem::path& png) {
  const std::string& id = WindowId();
  if (id.empty()) return false;
  return RunAndRead({"import", "-window", id, png.string()}, {x_.env()}, 30).has_value();
}

std::string CollectCalendarDay(GameWindow& game) {
  const std::string screen = "SevenDaysLoginAwardPopup";
  for (int row = 0; row < 7; ++row) {
    const std::string path = "Screens/" + screen + "/Card/Body/Row" + std::to_string(row);
    // Refreshes the button list before each row, since an earlier click may have changed the
    // screen. A row with no listed button is skipped without waiting; a clicked one gets 2.5
    // seconds to make the popup go.
    game.trace().Poll();
    const auto button = game.trace().Button(path);
    if (!button || !game.Click(*button)) continue;
    if (game.WaitUntil([&](const TraceFollower& t) { return !t.ScreenUp(screen); }, 2.5))
      return path;
  }
  return "";
}

ShotStats ReadShot(const std::filesystem::path& png) {
  ShotStats stats;
  const Surface s = LoadArgb(png);
  if (!s) return stats;
  stats.width = s->w;
  stats.height = s->h;
  std::unordered_set<uint32_t> colours;
  for (int y = 0; y < s->h; ++y)
    for (int x = 0; x < s->w; ++x) colours.insert(Pixel(*s, x, y));
  stats.colours = static_cast<int>(colours.size());
  stats.ok = true;
  return stats;
}

double ShotDifference(const std::filesystem::path& a, const std::filesystem::path& b) {
  const Surface sa = LoadArgb(a);
  const Surface sb = LoadArgb(b);
  // The zero-size test also keeps the division below from dividing by zero.
  if (!sa || !sb || sa->w != sb->w || sa->h != sb->h || sa->w == 0 || sa->h == 0) return 1;
  long differing = 0;
  for (int y = 0; y < sa->h; ++y)
    for (int x = 0; x < sa->w; ++x) differing += Pixel(*sa, x, y) != Pixel(*sb, x, y);
  return static_cast<double>(differing) / (static_cast<double>(sa->w) * sa->h);
}

int ColoursIn(const std::filesystem::path& png, int x, int y, int w, int h) {
  const Surface s = LoadArgb(png);
  if (!s) return 0;
  std::unordered_set<uint32_t> colours;
  // The rectangle is clipped to the image: x = -10 with w = 50 covers columns 0 to 39. One that
  // lies wholly outside gives 0, the same as an unreadable file.
  for (int yy = std::max(0, y); yy < std::min(s->h, y + h); ++yy)
    for (int xx = std::max(0, x); xx < std::min(s->w, x + w); ++xx)
      colours.insert(Pixel(*s, xx, yy));
  return static_cast<int>(colours.size());
}

}  // namespace ink::test
