// Compiling and checking long generated episode scripts, in memory and through the
// `inkvale-story` commands as a writer runs them (diagnostics printed with their lines), over
// 10k to 500k lines. `story_compile_bench --write-scripts DIR` writes the same scripts and the
// book, so bench/story_check_scaling.sh can time two builds of the tool on them in one run.
#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>
#include <string>

#include "authoring/book.h"
#include "authoring/checker.h"
#include "authoring/commands.h"
#include "authoring/compiler.h"

namespace {

using namespace ink::script;

const char* const kBook = R"(story: BEN
character PLAYER
  key: BENPlayer
  name: Alex
  look: fronthair 15033, backhair 25033, face 35011, body 45011, outfit 55003
character MAYA
  key: BENMaya
  name: Maya
character KAI
  key: BENKai
  name: Kai
multigender: KAI
love ids: KAI
emojis: heart, laugh, wow
flag a = 101
flag b = 102
flag c = 103
range plot: 0..10
range love1: 0..10
range love2: 0..10
range love3: 0..10
range ethos1: 0..10
range ethos2: 0..10
episode 1: One
episode 2: Two
episode 3: Three
episode 4: Four
episode 5: Five
episode 6: Six
art: 60001..60010, 15033, 25033, 35011, 45011, 55003, 55004
)";

// A script of `lines` lines in the mix an episode has, in blocks of 20 lines: lines, narration,
// options with points and jumps, conditions, backgrounds and phone texts. Clean, or with one
// warning in each block (a test of a flag nothing sets).
std::string Script(int lines, bool warnings) {
  std::string s = "episode 2\n";
  int produced = 1;
  int scene = 0;
  while (produced < lines - 1) {
    ++scene;
    const std::string n = std::to_string(scene);
    s += "== scene" + n + " ==\n";
    s += "background " + std::to_string(60001 + scene % 10) + " at 2\n";
    s += "The rain keeps falling on #BENPlayer_name#'s coat, scene " + n + ".\n";
    s += "MAYA (happy): Where do we go now?\n";
    // Routing flags must be ones the episode-end shift clears (9999 or less), below the book's
    // jump flags, and one per jump, or check warns; past 8000 scenes the option has no jump.
    if (scene <= 8000)
      s += "  * To the pier [set " + std::to_string(1000 + scene) +
           ", love1 +1, emoji heart] -> pier" + n + "\n";
    else
      s += "  * To the pier [love1 +1, emoji heart]\n";
    s += "  * Home [set b, plot +1]\n";
    s += "  * Nowhere [ethos1 -1, price 5]\n";
    s += "if b\n";
    s += "  KAI (flirty): I hoped you'd say that.\n  PLAYER (thinks): Did I?\nend\n";
    s += "MAYA (sms): See you there.\n";
    s += "phone hangup MAYA\n";
    s += "== pier" + n + " ==\n";
    s += "PLAYER: The pier, then.\n";
    s += "MAYA: Fine.\nKAI: Fine too.\nMAYA: Then go.\n";
    s += warnings ? "KAI: Going.\n  @if c\n" : "KAI: Going.\n  @if b\n";
    produced += 20;
  }
  s += "next episode\n";
  return s;
}

// Compiles and checks the generated script each iteration; with writeFile also writes the
// episode file text, as `inkvale-story compile` does.
void CompileLoop(benchmark::State& state, bool writeFile) {
  Book book;
  Diagnostics bookDiags;
  ParseBook(kBook, "bench.book", book, bookDiags);
  const std::string script = Script(static_cast<int>(state.range(0)), false);
  size_t elements = 0;
  for (auto _ : state) {
    CompiledEpisode ep;
    Diagnostics diags;
    CompileEpisode(script, "bench.story", book, ep, diags);
    CheckEpisode(ep, book, FlagsSetBy(ep.episode), diags);
    if (!diags.Items().empty()) {
      state.SkipWithError(
          ("the generated script is not clean: " + FormatDiagnostic(diags.Items()[0])).c_str());
      break;
    }
    if (writeFile) {
      std::string text = ink::EpisodeToJsonText(ep.episode);
      benchmark::DoNotOptimize(text);
    }
    elements = ep.episode.elements.size();
    benchmark::DoNotOptimize(ep);
  }
  state.counters["elements"] = static_cast<double>(elements);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(elements));
}

void Lines(benchmark::internal::Benchmark* b) {
  for (int lines : {10000, 50000, 100000, 500000}) b->Arg(lines);
}

void BM_CompileAndCheck(benchmark::State& state) {
  CompileLoop(state, false);
}
BENCHMARK(BM_CompileAndCheck)->Apply(Lines)->Unit(benchmark::kMillisecond);

void BM_CompileCheckAndWrite(benchmark::State& state) {
  CompileLoop(state, true);
}
BENCHMARK(BM_CompileCheckAndWrite)->Apply(Lines)->Unit(benchmark::kMillisecond);

namespace fs = std::filesystem;

// A folder of its own under the system's temporary folder, removed at exit.
struct Scratch {
  fs::path dir;
  Scratch() {
    std::random_device random;
    dir = fs::temp_directory_path() / ("inkvale-compile-bench-" + std::to_string(random()));
    fs::create_directories(dir);
  }
  ~Scratch() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

void WriteText(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

std::string ScriptName(int lines, bool warnings) {
  return (warnings ? "warned" : "clean") + std::to_string(lines) + ".story";
}

// `inkvale-story check` or `compile` on a script file, as a writer runs it; the diagnostics
// are printed into memory.
void CommandLoop(benchmark::State& state, const char* command) {
  const Scratch scratch;
  const int lines = static_cast<int>(state.range(0));
  const bool warnings = state.range(1) != 0;
  const fs::path book = scratch.dir / "bench.book";
  const fs::path script = scratch.dir / ScriptName(lines, warnings);
  WriteText(book, kBook);
  WriteText(script, Script(lines, warnings));
  std::vector<std::string> args = {command, "--book", book.string(), script.string()};
  if (std::strcmp(command, "compile") == 0) {
    args.push_back("-o");
    args.push_back(scratch.dir.string());
  }
  size_t printed = 0;
  for (auto _ : state) {
    std::ostringstream out, err;
    const int status = ink::script::RunStoryCommand(args, out, err);
    if (status != 0) {
      state.SkipWithError(("the command failed: " + err.str().substr(0, 300)).c_str());
      break;
    }
    printed = err.str().size();
  }
  state.counters["lines"] = lines;
  state.counters["diagnostic_bytes"] = static_cast<double>(printed);
}

void LinesAndWarnings(benchmark::internal::Benchmark* b) {
  for (int warned : {0, 1})
    for (int lines : {10000, 50000, 100000, 500000}) b->Args({lines, warned});
  b->ArgNames({"lines", "warned"});
}

void BM_CheckCommand(benchmark::State& state) {
  CommandLoop(state, "check");
}
BENCHMARK(BM_CheckCommand)->Apply(LinesAndWarnings)->Unit(benchmark::kMillisecond);

void BM_CompileCommand(benchmark::State& state) {
  CommandLoop(state, "compile");
}
BENCHMARK(BM_CompileCommand)->Apply(LinesAndWarnings)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--write-scripts") == 0) {
    const fs::path dir = argv[2];
    std::error_code ec;
    fs::create_directories(dir, ec);
    WriteText(dir / "bench.book", kBook);
    for (bool warnings : {false, true})
      for (int lines : {10000, 50000, 100000, 500000})
        WriteText(dir / ScriptName(lines, warnings), Script(lines, warnings));
    return 0;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
