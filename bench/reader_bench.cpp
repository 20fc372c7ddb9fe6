// The story runtime's costs: loading a generated episode of 2,000 elements and 300 images into
// an EpisodeInfo next to a bare nlohmann parse of the same text, and playing a long generated
// episode headless on the virtual clock with the autoplay bot (CPU microseconds and frames per
// element, with and without drawing each frame).

#include <benchmark/benchmark.h>

#include <ctime>
#include <filesystem>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "core/game_manager.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/render/headless.h"
#include "platform/clock.h"
#include "scene/game_session.h"
#include "story/episode_info_startup.h"
#include "story/episode_reader.h"
#include "story/reader_bot.h"
#include "story/save_manager.h"

namespace {

// A realistic mix: lines to tap, lines with options (points, flags, emojis, a price), pans,
// pass-through elements and coin notices; targets run straight on; the last element ends it.
std::string GenerateEpisode(int n) {
  // Element k gets nodeID k + 1 and the same number as target, which is the zero-based position of
  // the next element: k = 0 has target 1, and elements[1] follows it.
  nlohmann::json elements = nlohmann::json::array();
  for (int k = 0; k < n; ++k) {
    nlohmann::json e = {{"nodeID", k + 1}, {"target", k + 1}};
    if (k == n - 1) {
      // The ender replaces whatever the mix would have put last, so n elements hold n - 1 ordinary
      // ones.
      e["type"] = 9;
    } else {
      switch (k % 10) {
        case 0:
          // Only multiples of 10 get here, so the ids step through 60001, 60011 up to 60291 and
          // start over at k = 300. They stay inside the 300 ids that MakeInfo creates for its
          // callers here.
          e.update({{"type", 0}, {"assets", {60001 + k % 300}}, {"valueint", {k % 7}}});
          break;
        case 1:
        case 2:
          e.update({{"type", 1},
                    {"subtype", 0},
                    {"content", "The rain keeps on. #SMPPlayer_name# listens to it."}});
          break;
        case 3:
        case 4:
          e.update({{"type", 1},
                    {"subtype", 2},
                    {"character", 1},
                    {"emotion", 1},
                    {"content", "Did you hear that, #SMPPlayer_name#? #he/she# is back."}});
          break;
        case 5:
          // Three choices but only two emojis, so the lists differ in length. The sets repeat
          // every 50 elements: k = 5 gives 105 and 205, k = 45 gives 145 and 245, k = 55 gives 105
          // and 205 again.
          e.update({{"type", 1},
                    {"subtype", 2},
                    {"character", 1},
                    {"content", "What now?"},
                    {"choices", {"Go", "Stay", "Run"}},
                    {"prices", {0, 0, 0}},
                    {"emojis", {1, 2}},
                    {"sets", {100 + k % 50, 200 + k % 50}},
                    {"varsID", {6, 3}},
                    {"varsChoice", {0, 1}},
                    {"varsValue", {1, 2}}});
          break;
        case 6:
          e.update({{"type", 8}});
          break;
        case 7:
          e.update({{"type", 5}, {"content", "Found a coin"}, {"valueint", {0}}});
          break;
        case 8:
          e.update({{"type", 1}, {"subtype", 1}, {"character", 0}, {"content", "Hm."}});
          break;
        default:
          e.update({{"type", 7}});
          break;
      }
    }
    elements.push_back(std::move(e));
  }
  return nlohmann::json{{"elements", elements}}.dump();
}

const char* kCharacters =
    R"({"characters":[{"key":"SMPPlayer","name":"Alex","gender":"female","face":35011,)"
    R"("body":45011},{"key":"SMPMaya","name":"Maya","gender":"male","face":35012,"body":45012}]})";

// Fills in the raw texts and images only. The parsed episode, the character list and the sprite
// index stay empty until the caller runs both FromJsonText calls and IndexSprites.
std::shared_ptr<ink::EpisodeInfo> MakeInfo(const std::string& episode, int images) {
  auto info = std::make_shared<ink::EpisodeInfo>();
  info->episode_json = episode;
  info->character_json = kCharacters;
  info->storyID = "SMP";
  info->pronouns = {"he/she"};
  info->multigenderChar = 1;
  info->episodebios = {"one", "two"};
  for (int k = 0; k < images; ++k) {
    auto image = std::make_shared<ink::EpisodeImage>();
    image->name = std::to_string(60001 + k);
    // Each image is 64 equal bytes, which keeps the load about bookkeeping and not image data. The
    // cast wraps at 256, so image 299 is filled with 43.
    image->bytes.assign(64, static_cast<unsigned char>(k));
    info->spriteImport.push_back(std::move(image));
  }
  return info;
}

void BM_BareNlohmannParse(benchmark::State& state) {
  const std::string text = GenerateEpisode(2000);
  for (auto _ : state) {
    // The parsed tree is also freed inside the timed iteration.
    auto j = nlohmann::json::parse(text);
    benchmark::DoNotOptimize(j);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_BareNlohmannParse)->Unit(benchmark::kMillisecond);

// The start-up's three steps without the frames between them.
void BM_EpisodeInfoLoad(benchmark::State& state) {
  const std::string text = GenerateEpisode(2000);
  for (auto _ : state) {
    // A fresh info each time, so parsing never starts from a filled object. Copying the text and
    // creating the 300 images therefore count in the measured time.
    auto info = MakeInfo(text, 300);
    ink::FromJsonText(info->episode_json, info->episode);
    ink::FromJsonText(info->character_json, info->characterList);
    ink::EpisodeInfoObject::IndexSprites(*info);
    benchmark::DoNotOptimize(info->sprites.size());
  }
  // Only the episode text is counted, so the throughput compares directly with the bare parse.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_EpisodeInfoLoad)->Unit(benchmark::kMillisecond);

void PlayElements(benchmark::State& state, bool draw) {
  const int elements = static_cast<int>(state.range(0));
  // One extra for the ender: with 40 requested, indices 0 to 39 are ordinary and index 40 ends the
  // episode.
  const std::string text = GenerateEpisode(elements + 1);
  ink::SetStderrLogLevel(3);
  for (auto _ : state) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / "inkvale-reader-bench";
    // The directory name is fixed, so it is emptied first; otherwise a save from an earlier run
    // could change where or how the story plays.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    ink::SessionOptions so;
    so.dataDir = dir;
    so.frameClock = std::make_unique<ink::VirtualFrameClock>();
    // A fixed wall time and seed, together with the virtual frame clock, take real time and chance
    // out of the run.
    so.wallClock = std::make_unique<ink::FakeClock>(1797897600000);
    so.randomSeed = 1;
    ink::GameSession game(std::move(so));
    ink::MainSceneRefs& refs = game.refs();
    auto& reader = refs.managers->AddBehaviour<ink::EpisodeReader>(game.services());
    // The game manager only gets pointers; the node that the behaviours were added to holds them.
    // They are set before Start so that start-up finds them in place.
    refs.gameManager->episodeReader = &reader;
    refs.gameManager->saveManager = &refs.managers->AddBehaviour<ink::SaveManager>(game.services());
    reader.CurrentStoryId = "Velmora";
    auto& bot = refs.managers->AddBehaviour<ink::ReaderBot>(reader, 1);
    bot.maxElements = elements;
    game.Start();
    // The same three steps that BM_EpisodeInfoLoad measures, done here directly because no
    // download feeds the reader. They must be finished before StartReadingStory gets the info.
    auto info = MakeInfo(text, 300);
    ink::FromJsonText(info->episode_json, info->episode);
    ink::FromJsonText(info->character_json, info->characterList);
    ink::EpisodeInfoObject::IndexSprites(*info);
    reader.StartReadingStory(info);
    reader.PlayFrom(0);
    std::unique_ptr<ink::HeadlessRenderer> renderer;
    if (draw) renderer = std::make_unique<ink::HeadlessRenderer>(1080, 1920);
    // CPU time of the process, started after setup, so the counters cover only the played frames.
    // The benchmark's own time covers the whole loop body, setup included.
    const std::clock_t start = std::clock();
    int64_t frames = 0;
    // The cap ends a run in which the bot gets stuck: 40 elements allow 16,000 frames, 10,000
    // allow 4 million. The product is formed in 64 bits.
    while (!bot.finished() && frames < int64_t{elements} * 400) {
      game.scene().Frame();
      if (renderer) renderer->Render(game.scene());
      ++frames;
    }
    const double cpu = static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
    // At least 1, so a run that played nothing does not divide by zero.
    const double played = std::max(1, bot.elementsPlayed());
    state.counters["elements"] = played;
    state.counters["cpu_us_per_element"] = cpu * 1e6 / played;
    state.counters["frames_per_element"] = static_cast<double>(frames) / played;
    state.counters["cpu_us_per_frame"] =
        cpu * 1e6 / static_cast<double>(std::max<int64_t>(1, frames));
  }
}

void BM_PlayHeadless(benchmark::State& state) {
  PlayElements(state, false);
}
// One iteration plays the whole episode, long enough to average over the element mix.
BENCHMARK(BM_PlayHeadless)->Arg(10000)->Iterations(1)->Unit(benchmark::kSecond);

void BM_PlayHeadlessDrawing(benchmark::State& state) {
  PlayElements(state, true);
}
// Far fewer elements, since every frame is also drawn in software at 1080 x 1920.
BENCHMARK(BM_PlayHeadlessDrawing)->Arg(40)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
