// Compiling and checking a long generated episode script: elements per second.
#include <benchmark/benchmark.h>

#include <string>

#include "authoring/book.h"
#include "authoring/checker.h"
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

// A script of about `elements` elements in a mix an episode has: lines, narration, options
// with points and jumps, conditions, backgrounds and phone texts.
std::string Script(int elements, int& produced) {
  std::string s = "episode 2\n";
  produced = 0;
  int scene = 0;
  while (produced < elements - 1) {
    ++scene;
    s += "== scene" + std::to_string(scene) + " ==\n";
    s += "background " + std::to_string(60001 + scene % 10) + " at 2\n";
    s +=
        "The rain keeps falling on #BENPlayer_name#'s coat, scene " + std::to_string(scene) + ".\n";
    s += "MAYA (happy): Where do we go now, " + std::string("#he/she#") + "?\n";
    // Routing flags must be ones the episode-end shift clears (9999 or less), below the book's
    // jump flags; past 8000 scenes they repeat, which check only warns about.
    s += "  * To the pier [set " + std::to_string(1000 + scene % 8000) +
         ", love1 +1, emoji heart] -> pier" + std::to_string(scene) + "\n";
    s += "  * Home [set b, plot +1]\n";
    s += "  * Nowhere [ethos1 -1, price 5]\n";
    s += "if b\n  KAI (flirty): I hoped you'd say that.\n  PLAYER (thinks): Did I?\nend\n";
    s += "MAYA (sms): See you there.\n";
    s += "phone hangup MAYA\n";
    s += "== pier" + std::to_string(scene) + " ==\n";
    s += "PLAYER: The pier, then.\n";
    produced += 9;  // the goto the jump adds included
  }
  s += "next episode\n";
  ++produced;
  return s;
}

// Compiles and checks the generated script each iteration; with writeFile also writes the
// episode file text, as `inkvale-story compile` does.
void CompileLoop(benchmark::State& state, bool writeFile) {
  Book book;
  Diagnostics bookDiags;
  ParseBook(kBook, "bench.book", book, bookDiags);
  int produced = 0;
  const std::string script = Script(static_cast<int>(state.range(0)), produced);
  size_t elements = 0;
  for (auto _ : state) {
    CompiledEpisode ep;
    Diagnostics diags;
    CompileEpisode(script, "bench.story", book, ep, diags);
    CheckEpisode(ep, book, FlagsSetBy(ep.episode), diags);
    if (diags.HasErrors()) {
      for (const auto& d : diags.Items()) {
        if (d.severity == Severity::error) {
          state.SkipWithError(("the generated script has errors: " + FormatDiagnostic(d)).c_str());
          break;
        }
      }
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

void BM_CompileAndCheck(benchmark::State& state) {
  CompileLoop(state, false);
}
BENCHMARK(BM_CompileAndCheck)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_CompileCheckAndWrite(benchmark::State& state) {
  CompileLoop(state, true);
}
BENCHMARK(BM_CompileCheckAndWrite)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
