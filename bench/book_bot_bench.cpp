// The whole-book bot, as `inkvale --headless --autoplay --book B` plays it: wall and process CPU
// time of one book, and the longest main-thread time of a frame, from its start (where input is
// delivered) to the frame handed to the renderer and to it drawn. Three ways:
//   mode 0: headless, no frame drawn (pictures are never decoded);
//   mode 1: every changed frame drawn into a small headless renderer that decodes a picture in
//           the frame that first shows it, on the main thread, as every picture was before;
//   mode 2: drawn the same, with pictures decoding on workers ahead of need, as in a window.
// bench/book_bot_compare.sh times the game itself against another build in the same run.

#include <sys/resource.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include <benchmark/benchmark.h>

#include "engine/log.h"
#include "engine/render/headless.h"
#include "engine/scene.h"
#include "engine/time.h"
#include "platform/clock.h"
#include "scene/book_bot.h"
#include "scene/game_session.h"

namespace {

using namespace ink;

double ProcessCpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec * 1e-6; };
  return seconds(u.ru_utime) + seconds(u.ru_stime);
}

struct Scratch {
  std::filesystem::path dir;
  Scratch() {
    std::random_device random;
    dir = std::filesystem::temp_directory_path() /
          ("inkvale-book-bot-bench-" + std::to_string(random()));
    std::filesystem::create_directories(dir);
  }
  ~Scratch() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

void BM_WholeBook(benchmark::State& state) {
  const std::string book = state.range(0) == 0 ? "Velmora" : "Zenquil";
  const int mode = static_cast<int>(state.range(1));
  BotFrameTimes frames;
  double cpu = 0;
  int elements = 0;
  for (auto _ : state) {
    const Scratch data;
    std::unique_ptr<HeadlessRenderer> out;
    BookBotOptions bo;
    bo.book = book;
    bo.seed = 1;
    bo.startMilliseconds = 1797897600000;  // 2026-12-22T00:00:00Z
    if (mode != 0) {
      bo.afterFrame = [&](GameSession& game) {
        if (!out) {
          out = std::make_unique<HeadlessRenderer>(270, 480);
          out->renderer().SetWaitForPictures(mode == 1);
        }
        if (game.scene().ConsumeRedraw()) out->Render(game.scene());
      };
    }
    auto make = [&](std::unique_ptr<Clock> wall) {
      SessionOptions so;
      so.dataDir = data.dir;
      so.frameClock = std::make_unique<VirtualFrameClock>();
      so.wallClock = std::move(wall);
      so.randomSeed = 2;
      auto game = std::make_unique<GameSession>(std::move(so));
      if (mode == 2) game->DecodePicturesAhead();
      return game;
    };
    BookBot bot(std::move(bo), make);
    const double cpuBefore = ProcessCpuSeconds();
    if (!bot.Run()) state.SkipWithError(("the bot stopped: " + bot.stopReason()).c_str());
    cpu = ProcessCpuSeconds() - cpuBefore;
    frames = bot.longestFrames();
    elements = bot.elementsPlayed();
  }
  state.SetLabel(book + (mode == 0   ? ", headless"
                         : mode == 1 ? ", drawn, pictures decoded in the frame"
                                     : ", drawn, pictures decoded ahead"));
  state.counters["cpu_s"] = cpu;
  state.counters["elements"] = elements;
  state.counters["frames"] = static_cast<double>(frames.frames);
  state.counters["to_renderer_ms"] = frames.handed * 1e3;
  state.counters["drawn_ms"] = frames.drawn * 1e3;
  state.counters["input_to_renderer_ms"] = frames.handedAfterInput * 1e3;
  state.counters["input_to_drawn_ms"] = frames.drawnAfterInput * 1e3;
}
BENCHMARK(BM_WholeBook)
    ->ArgsProduct({{0, 1}, {0, 1, 2}})
    ->ArgNames({"book", "mode"})
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  ink::SetStderrLogLevel(3);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
