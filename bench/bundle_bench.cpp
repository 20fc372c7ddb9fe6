// Reading a large bundle: opening it and taking the manifest and the asset must not depend on
// how much image data it holds. The bundle is ~50 MB of incompressible, stored images.

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <random>
#include <span>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/log.h"
#include "engine/png_image.h"
#include "platform/cloud_storage.h"
#include "platform/content_bundle.h"

namespace {

// Times opening a content bundle, loading images from it and building it, then times PNG decoding.
// The bundle cases share one synthetic bundle, built on first use and held both on disk and in
// memory, so the same bytes serve the file and the memory path. The decode case instead collects
// real pictures from the packed books once and runs three decoders over that same set. Both
// fixtures are function-local statics that the benchmarks request before their timed loops, so
// building them stays out of the measurements.
constexpr int kImageCount = 200;
constexpr size_t kImageBytes = 256 * 1024;

// The seed fixes the noise, so image i has the same bytes in every run while different seeds give
// different images.
std::string RandomPng(int seed) {
  std::string png("\x89PNG\r\n\x1a\n", 8);
  // The header chunk the reader checks (512 x 512 RGBA), then noise.
  png += std::string("\0\0\0\x0dIHDR\0\0\x02\0\0\0\x02\0\x08\x06\0\0\0\0\0\0\0", 25);
  // 8 signature bytes plus the 25-byte chunk make 33, where the noise starts.
  const size_t header = png.size();
  png.resize(kImageBytes);
  std::mt19937_64 random(seed);
  // Whole 8-byte words only: from 33 the loop writes 32763 words and stops at 262137, so the last
  // 7 of the 262144 bytes keep the zeros from resize.
  for (size_t i = header; i + 8 <= png.size(); i += 8) {
    auto v = random();
    for (int b = 0; b < 8; ++b) png[i + b] = static_cast<char>(v >> (8 * b));
  }
  return png;
}

// Owns the temporary file and removes it on destruction. `bytes` stays alive beside it as the
// source for the in-memory case.
struct BigBundle {
  std::filesystem::path path;
  std::string bytes;

  BigBundle() {
    ink::ContentBundleWriter writer("episode", "vlm1", "story");
    std::string asset =
        R"({"episode_json":"{\"elements\":[]}","character_json":"{}","storyID":"VLM"})";
    writer.SetAsset(asset);
    for (int i = 0; i < kImageCount; ++i) writer.AddImage(60000 + i, RandomPng(i));
    writer.WriteToMemory(bytes);
    // The process id keeps two bench runs at the same time from sharing a file.
    path = std::filesystem::temp_directory_path() /
           ("inkvale-bundle-bench-" + std::to_string(getpid()));
    ink::ContentBundleWriter::WriteBytesToFile(path, bytes);
  }
  ~BigBundle() {
    // The error_code overload reports a failed removal without throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove(path, ec);
  }
};

BigBundle& Bundle() {
  static BigBundle bundle;
  return bundle;
}

void BM_OpenFileManifestAndAsset(benchmark::State& state) {
  auto& big = Bundle();
  for (auto _ : state) {
    auto bundle = ink::ContentBundle::OpenFile(big.path);
    std::string asset;
    bool ok = bundle && bundle->LoadAsset("story", asset);
    if (!ok) state.SkipWithError("cannot read the bundle");
    benchmark::DoNotOptimize(asset);
  }
  // 200 images of 0.25 MB give 50, plus whatever the archive itself adds.
  state.counters["bundleMB"] = static_cast<double>(big.bytes.size()) / (1024 * 1024);
}
BENCHMARK(BM_OpenFileManifestAndAsset)->Unit(benchmark::kMicrosecond);

void BM_OpenMemoryManifestAndAsset(benchmark::State& state) {
  auto& big = Bundle();
  for (auto _ : state) {
    state.PauseTiming();
    // OpenMemory is handed the string by move, so every iteration needs its own copy; the 50 MB
    // copy is made with the timer paused.
    std::string copy = big.bytes;  // the download buffer handed over
    state.ResumeTiming();
    auto bundle = ink::ContentBundle::OpenMemory(std::move(copy));
    std::string asset;
    bool ok = bundle && bundle->LoadAsset("story", asset);
    if (!ok) state.SkipWithError("cannot read the bundle");
    benchmark::DoNotOptimize(asset);
    // Without an explicit reset here, the bundle would be destroyed at the end of the loop body,
    // after the timer has resumed.
    state.PauseTiming();
    bundle.reset();  // freeing the buffer is not part of reading it
    state.ResumeTiming();
  }
}
BENCHMARK(BM_OpenMemoryManifestAndAsset)->Unit(benchmark::kMicrosecond);

void BM_LoadOneImage(benchmark::State& state) {
  // Opened once outside the loop, so the timing covers LoadImage alone; a failed open is reported
  // inside the loop.
  auto bundle = ink::ContentBundle::OpenFile(Bundle().path);
  for (auto _ : state) {
    std::string png;
    if (!bundle || !bundle->LoadImage(60000 + kImageCount / 2, png))
      state.SkipWithError("cannot read the image");
    benchmark::DoNotOptimize(png);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kImageBytes);
}
BENCHMARK(BM_LoadOneImage)->Unit(benchmark::kMicrosecond);

// For scale: what reading everything costs.
void BM_LoadAllImages(benchmark::State& state) {
  auto bundle = ink::ContentBundle::OpenFile(Bundle().path);
  for (auto _ : state) {
    for (int i = 0; i < kImageCount; ++i) {
      std::string png;
      if (!bundle || !bundle->LoadImage(60000 + i, png)) state.SkipWithError("cannot read");
      benchmark::DoNotOptimize(png);
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kImageBytes * kImageCount);
}
BENCHMARK(BM_LoadAllImages)->Unit(benchmark::kMillisecond);

void BM_WriteBundle(benchmark::State& state) {
  std::vector<std::string> images;
  // The noise is generated up front, and the loop passes images[i] without moving it, so the same
  // strings serve every iteration.
  for (int i = 0; i < kImageCount; ++i) images.push_back(RandomPng(i));
  for (auto _ : state) {
    ink::ContentBundleWriter writer("episode", "vlm1", "story");
    writer.SetAsset("{}");
    for (int i = 0; i < kImageCount; ++i) writer.AddImage(60000 + i, images[i]);
    std::string bytes;
    writer.WriteToMemory(bytes);
    benchmark::DoNotOptimize(bytes);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kImageBytes * kImageCount);
}
BENCHMARK(BM_WriteBundle)->Unit(benchmark::kMillisecond);

// The books' own pictures, as the build packs them: every image of every episode bundle.
struct BookPictures {
  // Totals and list cover the same pictures: one that fails to load or has an unreadable header is
  // left out of all three. A picture packed in two bundles counts twice.
  std::vector<std::string> pngs;
  size_t bytes = 0;
  size_t pixels = 0;
  BookPictures() {
    std::error_code ec;
    const std::filesystem::path folder = ink::DefaultContentFolder() / "TESTING" / "android";
    // With the error_code overload a missing folder yields an empty range, which leaves `pngs`
    // empty for the decode benchmark to report.
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
      auto bundle = ink::ContentBundle::OpenFile(entry.path());
      if (!bundle) continue;
      for (int id : bundle->Manifest().images) {
        std::string png;
        ink::PngInfo info;
        std::string why;
        // The order matters: LoadImage must fill `png` before Span takes a view of it.
        if (!bundle->LoadImage(id, png) || !ink::ReadPngInfo(Span(png), info, why)) continue;
        // The size has to be read before the string is moved into the list below.
        bytes += png.size();
        pixels += static_cast<size_t>(info.width) * static_cast<size_t>(info.height);
        pngs.push_back(std::move(png));
      }
    }
  }
  // A view that owns nothing: it is valid while the string lives unchanged.
  static std::span<const uint8_t> Span(const std::string& s) {
    return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
  }
};

BookPictures& Pictures() {
  static BookPictures pictures;
  return pictures;
}

// libpng, libspng and the fast path on the books' pictures, into the sprites' pixel format;
// the slowest single picture is what a frame decoding it on the main thread waited.
void BM_DecodeBookPictures(benchmark::State& state) {
  const auto decoder = static_cast<ink::PngDecoder>(state.range(0));
  const BookPictures& p = Pictures();
  if (p.pngs.empty()) {
    state.SkipWithError("no packed books next to the bench (build the content first)");
    return;
  }
  std::vector<uint32_t> pixels;
  double slowest = 0;
  for (auto _ : state) {
    for (const std::string& png : p.pngs) {
      const auto start = std::chrono::steady_clock::now();
      ink::PngInfo info;
      std::string why;
      if (!ink::DecodePngRgba(BookPictures::Span(png), size_t{4096} * 4096, info, pixels, why,
                              decoder))
        state.SkipWithError(("a picture does not decode: " + why).c_str());
      benchmark::DoNotOptimize(pixels.data());
      // A maximum over all pictures and iterations, not an average, so a single delayed decode
      // stays in the result.
      slowest = std::max(
          slowest, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
  }
  state.counters["slowest_picture_ms"] = slowest * 1e3;
  state.SetLabel(decoder == ink::PngDecoder::libpng    ? "libpng"
                 : decoder == ink::PngDecoder::libspng ? "libspng"
                                                       : "fast (libdeflate, libpng for the rest)");
  state.counters["pictures"] = static_cast<double>(p.pngs.size());
  state.counters["pngMB"] = static_cast<double>(p.bytes) / (1024 * 1024);
  // kIsRate divides by the measured time: 10 million pixels over 5 iterations in 2 seconds reports
  // 25.
  state.counters["Mpixels_per_s"] = benchmark::Counter(
      static_cast<double>(p.pixels) * 1e-6 * static_cast<double>(state.iterations()),
      benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DecodeBookPictures)
    ->Arg(static_cast<int>(ink::PngDecoder::libpng))
    ->Arg(static_cast<int>(ink::PngDecoder::libspng))
    ->Arg(static_cast<int>(ink::PngDecoder::fast))
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  ink::SetStderrLogLevel(2);
  // Must precede the run, since it reads the flags that choose which registered benchmarks
  // execute.
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
