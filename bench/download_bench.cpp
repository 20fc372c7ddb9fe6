// Bundle download over loopback: a 20 MB episode bundle served by a local HTTP server, fetched by
// our storage client and, in the same run, by the curl program. Then the time from the end of a
// download to the reader holding the episode (asset, instance, start-up, hand-over).
//
// The summary after the table gives our throughput next to curl's. "transfer" is the bytes
// moving (what curl does); "with checks" adds opening the archive and decoding every image, which
// the game does before it hands a bundle over.

#include <httplib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

#include "content/bundle_instances.h"
#include "content/download_story.h"
#include "engine/log.h"
#include "engine/main_thread_queue.h"
#include "engine/worker_executor.h"
#include "platform/cloud_storage.h"
#include "platform/content_bundle.h"
#include "scene/game_session.h"
#include "story/episode_info_startup.h"
#include "story/episode_reader.h"
#include "story/story_records.h"

namespace {

constexpr int kImages = 20;
constexpr int kSide = 512;  // 512x512 RGBA noise: about 1 MB of PNG each

std::string ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void AppendBytes(void* context, void* data, int size) {
  static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                             static_cast<size_t>(size));
}

struct Fixture {
  std::filesystem::path root;
  std::string bundle;
  httplib::Server server;
  std::thread thread;
  int port = 0;

  Fixture() {
    const std::filesystem::path fixtures =
        std::filesystem::path(INKVALE_SOURCE_DIR) / "tests/fixtures/bundles";
    ink::EpisodeInfo info;
    ink::BookConstantsFromJsonText(ReadFile(fixtures / "constants.json"), info);
    info.episode_json = ReadFile(fixtures / "episode.json");
    info.character_json = ReadFile(fixtures / "characters.json");
    ink::ContentBundleWriter writer("episode", "vlm1", "story");
    writer.SetAsset(ink::ToJsonText(info));
    std::mt19937 random(7);
    std::vector<unsigned char> pixels(size_t{kSide} * kSide * 4);
    for (int i = 0; i < kImages; ++i) {
      for (auto& p : pixels) p = static_cast<unsigned char>(random());
      std::string png;
      stbi_write_png_to_func(AppendBytes, &png, kSide, kSide, 4, pixels.data(), kSide * 4);
      writer.AddImage(60001 + i, std::move(png));
    }
    writer.WriteToMemory(bundle);
    root = std::filesystem::temp_directory_path() /
           ("inkvale-download-bench-" + std::to_string(getpid()));
    ink::ContentBundleWriter::WriteBytesToFile(root / "content/TESTING/android/vlm1", bundle);

    server.set_tcp_nodelay(true);
    server.Get("/TESTING/android/vlm1", [this](const httplib::Request&, httplib::Response& res) {
      res.set_content_provider(bundle.size(), "application/octet-stream",
                               [this](size_t offset, size_t length, httplib::DataSink& sink) {
                                 sink.write(bundle.data() + offset,
                                            std::min<size_t>(length, 1 << 20));
                                 return true;
                               });
    });
    port = server.bind_to_any_port("127.0.0.1");
    thread = std::thread([this] { server.listen_after_bind(); });
    while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~Fixture() {
    server.stop();
    thread.join();
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }
  std::string Url() const { return fmt::format("http://127.0.0.1:{}/TESTING/android/vlm1", port); }
};

Fixture& Shared() {
  static Fixture f;
  return f;
}

struct Totals {
  double seconds = 0;
  double bytes = 0;
  double MBps() const { return seconds > 0 ? bytes / seconds / 1e6 : 0; }
};
Totals oursTransfer, oursWithChecks, curlTransfer, curlProcess, curlToFile;
std::vector<double> ratios;  // ours (transfer) / curl, per pair

// One curl run; false when curl is missing or failed. curl -w reports its own transfer time,
// without the cost of starting the program.
bool RunCurl(const Fixture& f, const std::string& out, double& seconds, double& process) {
  const std::string command =
      "curl -s -o '" + out + "' -w '%{time_total} %{size_download}' " + f.Url();
  const auto start = std::chrono::steady_clock::now();
  FILE* p = popen(command.c_str(), "r");
  if (!p) return false;
  double bytes = 0;
  const int read = std::fscanf(p, "%lf %lf", &seconds, &bytes);
  const int status = pclose(p);
  process = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return read == 2 && status == 0 && bytes == static_cast<double>(f.bundle.size());
}

// Ours and curl take turns, so both see the same machine load.
void BM_LoopbackOursThenCurl(benchmark::State& state) {
  Fixture& f = Shared();
  ink::MainThreadQueue queue;
  ink::WorkerExecutor workers(queue, 2);
  ink::CloudStorageConfig config;
  config.remoteBaseUrl = fmt::format("http://127.0.0.1:{}", f.port);
  config.cacheDir = f.root / "cache";
  ink::CloudStorage storage(config, workers, false);
  for (auto _ : state) {
    storage.ClearCache();
    const auto start = std::chrono::steady_clock::now();
    auto d = storage.DownloadBundle(f.Url());
    while (!d->isDone()) {
      queue.Drain();
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    const double total =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    workers.WaitIdle();  // the cache entry, outside the timing of both
    if (d->result() != ink::TransferResult::Success) {
      state.SkipWithError(d->error().c_str());
      break;
    }
    double curlSeconds = 0, curlWithProgram = 0, fileSeconds = 0, unused = 0;
    if (!RunCurl(f, "/dev/null", curlSeconds, curlWithProgram) ||
        !RunCurl(f, (f.root / "curl.out").string(), fileSeconds, unused)) {
      state.SkipWithError("curl is missing or failed");
      break;
    }
    curlToFile.seconds += fileSeconds;
    curlToFile.bytes += static_cast<double>(f.bundle.size());
    state.SetIterationTime(total);
    const double bytes = static_cast<double>(d->bytesReceived());
    oursTransfer.seconds += d->transferSeconds();
    oursTransfer.bytes += bytes;
    oursWithChecks.seconds += total;
    oursWithChecks.bytes += bytes;
    curlTransfer.seconds += curlSeconds;
    curlTransfer.bytes += bytes;
    curlProcess.seconds += curlWithProgram;
    curlProcess.bytes += bytes;
    ratios.push_back(curlSeconds / d->transferSeconds());
    state.counters["transfer_ms"] = d->transferSeconds() * 1e3;
    state.counters["check_ms"] = d->checkSeconds() * 1e3;
    state.counters["curl_ms"] = curlSeconds * 1e3;
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.bundle.size()));
}
BENCHMARK(BM_LoopbackOursThenCurl)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// From the frame the transfer ends to the reader holding the episode: one frame to take the
// asset, one to make the instance, the three start-up steps and the hand-over. Frames run back
// to back, so the time is the work of those frames.
void BM_DownloadEndToReader(benchmark::State& state) {
  Fixture& f = Shared();
  const std::filesystem::path data = f.root / "data";
  std::filesystem::create_directories(data);
  ink::SessionOptions so;
  so.dataDir = data;
  so.frameClock = std::make_unique<ink::VirtualFrameClock>();
  auto game = std::make_unique<ink::GameSession>(std::move(so));
  ink::Scene& scene = game->scene();
  auto workers = std::make_unique<ink::WorkerExecutor>(scene.mainThread(), 2);
  ink::CloudStorageConfig config;
  config.contentDir = f.root / "content";
  auto storage = std::make_unique<ink::CloudStorage>(config, *workers);
  ink::Node& managers = *game->refs().managers;
  managers.AddBehaviour<ink::EpisodeReader>(game->services());
  auto& download = managers.AddBehaviour<ink::DownloadStory>(game->services());
  game->Start();

  int frames = 0;
  for (auto _ : state) {
    state.PauseTiming();
    download.DestroyBundle();
    scene.Frame();
    download.StartEpisodeDownload(1);
    while (!download.currentAssets) {
      scene.Frame();
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    state.ResumeTiming();
    int n = 0;
    ink::EpisodeInfoObject* object = nullptr;
    while (!object || !object->handedOver()) {
      scene.Frame();
      ++n;
      if (!object) {
        if (ink::Node* node = ink::FindEpisodeInstance(scene.root()))
          object = node->GetBehaviour<ink::EpisodeInfoObject>();
      }
      if (n > 1000) {
        state.SkipWithError("the episode never reached the reader");
        break;
      }
    }
    frames = n;
  }
  state.counters["frames"] = frames;
  storage.reset();
  workers.reset();
  game.reset();
}
BENCHMARK(BM_DownloadEndToReader)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

double MedianRatio() {
  if (ratios.empty()) return 0;
  std::sort(ratios.begin(), ratios.end());
  return ratios[ratios.size() / 2];
}

int main(int argc, char** argv) {
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  ink::SetStderrLogLevel(2);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (curlTransfer.MBps() > 0) {
    std::printf(
        "\n%.1f MB bundle over loopback\n"
        "  curl -o /dev/null         %8.1f MB/s (program and all: %.1f MB/s)\n"
        "  curl -o file              %8.1f MB/s\n"
        "  ours, transfer            %8.1f MB/s  = %.2fx curl\n"
        "  ours, with bundle checks  %8.1f MB/s  = %.2fx curl\n"
        "  median of the paired ratios (ours transfer / curl): %.2fx\n",
        Shared().bundle.size() / 1e6, curlTransfer.MBps(), curlProcess.MBps(), curlToFile.MBps(),
        oursTransfer.MBps(), oursTransfer.MBps() / curlTransfer.MBps(), oursWithChecks.MBps(),
        oursWithChecks.MBps() / curlTransfer.MBps(), MedianRatio());
  }
  return 0;
}
