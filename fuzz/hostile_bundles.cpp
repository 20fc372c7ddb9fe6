// Writes hostile bundles and opens each one in a fresh process, as the game would (open,
// manifest, asset, every image), reporting how it was refused and the process's peak memory.
//
//   inkvale-hostile-bundles [FOLDER]       writes the bundles to FOLDER (default: a temp folder)
//   inkvale-hostile-bundles --open FILE [--memory] [--roomy]   (what each child runs)

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/log.h"
#include "platform/content_bundle.h"
#include "support/raw_zip.h"

namespace {

using ink::test::ManyEmptyEntries;
using ink::test::Put;

// Writes the most significant byte first, the order PNG uses: 258 becomes the bytes 0, 0, 1, 2.
void PutBig(std::string& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>(v >> shift));
}

// Both fields are strings that themselves hold JSON text, hence the escaped quotes.
std::string EpisodeAsset() {
  return R"({"episode_json":"{\"elements\":[]}","character_json":"{\"characters\":[]}"})";
}

std::string Bundle(const std::string& asset, const std::vector<std::pair<int, std::string>>& images,
                   bool deflateImages = false) {
  // The writer stores images; a hostile one deflates them, so build that archive by hand.
  if (!deflateImages) {
    ink::ContentBundleWriter writer("episode", "vlm1", "story");
    writer.SetAsset(asset);
    for (const auto& [id, png] : images) writer.AddImage(id, png);
    std::string bytes;
    writer.WriteToMemory(bytes);
    return bytes;
  }
  std::string manifest = R"({"format":"inkvale-bundle","formatVersion":1,"kind":"episode",)"
                         R"("name":"vlm1","asset":"story","images":[)";
  for (size_t i = 0; i < images.size(); ++i) {
    manifest += (i ? "," : "") + std::to_string(images[i].first);
  }
  manifest += "]}";
  zip_source_t* target = zip_source_buffer_create(nullptr, 0, 0, nullptr);
  zip_t* archive = zip_open_from_source(target, ZIP_TRUNCATE, nullptr);
  // Keeps the source alive past zip_close, so that the finished archive can be read back from it.
  zip_source_keep(target);
  auto add = [&](const std::string& name, const std::string& data) {
    // The data is borrowed until zip_close, which is when it is read and compressed. The manifest,
    // the asset and the images all outlive that call.
    zip_source_t* s = zip_source_buffer(archive, data.data(), data.size(), 0);
    const zip_int64_t i = zip_file_add(archive, name.c_str(), s, 0);
    zip_set_file_compression(archive, static_cast<zip_uint64_t>(i), ZIP_CM_DEFLATE, 9);
  };
  add("manifest.json", manifest);
  add("story.json", asset);
  for (const auto& [id, png] : images) add(std::to_string(id) + ".png", png);
  zip_close(archive);
  zip_source_open(target);
  zip_source_seek(target, 0, SEEK_END);
  std::string bytes(static_cast<size_t>(zip_source_tell(target)), '\0');
  zip_source_seek(target, 0, SEEK_SET);
  zip_source_read(target, bytes.data(), bytes.size());
  zip_source_close(target);
  zip_source_free(target);
  return bytes;
}

// Repeats the unit as often as it fits whole: 3 * 999990 bytes of "{}," give 999990 copies. The
// result is never longer than totalBytes and never ends in a cut unit.
std::string Repeated(const std::string& unit, size_t totalBytes) {
  std::string out;
  out.reserve(totalBytes + unit.size());
  while (out.size() + unit.size() <= totalBytes) out += unit;
  return out;
}

// Builds one PNG chunk. The length counts the data alone, while the checksum covers the type and
// the data, so an empty IEND is 12 bytes with length 0.
std::string Chunk(const char* type, const std::string& data) {
  std::string out;
  PutBig(out, static_cast<uint32_t>(data.size()));
  std::string body = std::string(type, 4) + data;
  out += body;
  PutBig(out,
         static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()), body.size())));
  return out;
}

// A real PNG of width x height black RGBA pixels: ~1 MB of file for 960 MiB of pixels.
std::string HugeBlackPng(uint32_t width, uint32_t height) {
  std::string ihdr;
  PutBig(ihdr, width);
  PutBig(ihdr, height);
  // Eight bits per channel, RGBA, then the default compression, filter and interlace bytes. The
  // length is given because the literal contains NULs, which would otherwise end the string early.
  ihdr += std::string("\x08\x06\0\0\0", 5);
  z_stream z{};
  deflateInit(&z, 9);
  // One filter byte and four bytes per pixel, 65537 bytes at a width of 16384. The same row is fed
  // to deflate for every line, so the full picture is never held in memory.
  std::string row(1 + size_t{width} * 4, '\0');
  std::string idat;
  std::vector<unsigned char> out(1 << 20);
  for (uint32_t y = 0; y < height; ++y) {
    z.next_in = reinterpret_cast<Bytef*>(row.data());
    z.avail_in = static_cast<uInt>(row.size());
    const int flush = y + 1 == height ? Z_FINISH : Z_NO_FLUSH;
    // A completely filled output buffer may mean that more is pending, so deflate is called again
    // until it leaves room. Only the last row asks it to finish the stream.
    do {
      z.next_out = out.data();
      z.avail_out = static_cast<uInt>(out.size());
      deflate(&z, flush);
      idat.append(reinterpret_cast<char*>(out.data()), out.size() - z.avail_out);
    } while (z.avail_out == 0);
  }
  deflateEnd(&z);
  return std::string("\x89PNG\r\n\x1a\n", 8) + Chunk("IHDR", ihdr) + Chunk("IDAT", idat) +
         Chunk("IEND", "");
}

std::string SmallPng() {
  std::string ihdr;
  PutBig(ihdr, 2);
  PutBig(ihdr, 2);
  ihdr += std::string("\x08\x06\0\0\0", 5);
  const std::string pixels(2 * (1 + 2 * 4), '\0');
  // The buffer starts at the worst-case size; compress then sets size to the bytes really written
  // and the string is cut to that. The input is 18 bytes: two rows of a filter byte and two
  // pixels.
  uLongf size = compressBound(pixels.size());
  std::string idat(size, '\0');
  compress(reinterpret_cast<Bytef*>(idat.data()), &size,
           reinterpret_cast<const Bytef*>(pixels.data()), pixels.size());
  idat.resize(size);
  return std::string("\x89PNG\r\n\x1a\n", 8) + Chunk("IHDR", ihdr) + Chunk("IDAT", idat) +
         Chunk("IEND", "");
}

// The child's side of the run. It prints two lines, the peak memory and then the outcome, and main
// splits them at the first newline.
int OpenOne(const std::string& file, bool memory, bool roomy) {
  ink::SetStderrLogLevel(3);
  ink::BundleLimits limits;
  // Raises the asset limit to the limit for any entry, so that a large asset is no longer refused
  // by the smaller limit of its own.
  if (roomy) limits.maxAssetBytes = limits.maxEntryBytes;
  std::string error;
  std::unique_ptr<ink::ContentBundle> bundle;
  if (memory) {
    // The finished download, handed over as one buffer.
    std::string bytes(std::filesystem::file_size(file), '\0');
    std::ifstream(file, std::ios::binary)
        .read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bundle = ink::ContentBundle::OpenMemory(std::move(bytes), &error, limits);
  } else {
    bundle = ink::ContentBundle::OpenFile(file, &error, limits);
  }
  std::string outcome = "opened";
  if (bundle) {
    std::string data;
    if (!bundle->LoadAsset(bundle->Manifest().asset, data, &error)) {
      outcome = error;
    } else {
      outcome = "asset read";
    }
    // The images are tried even when the asset was refused, and each failure is added to the
    // outcome.
    for (int id : bundle->Manifest().images) {
      if (!bundle->LoadImage(id, data, &error)) outcome += "; " + error;
    }
  } else {
    outcome = error;
  }
  // The high-water mark of this process's own memory since exec (getrusage would also count
  // the pages of the process that started it).
  long peakKiB = -1;
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    // The line reads like "VmHWM:    5120 kB". Cutting the six-character label leaves a number
    // that stol reads up to the unit. Without such a line the peak stays -1.
    if (line.rfind("VmHWM:", 0) == 0) peakKiB = std::stol(line.substr(6));
  }
  std::printf("%ld\n%s\n", peakKiB, outcome.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // The program starts itself again with --open for each measurement, so this branch must come
  // before anything that writes bundles.
  if (argc >= 3 && std::strcmp(argv[1], "--open") == 0) {
    bool memory = false, roomy = false;
    for (int i = 3; i < argc; ++i) {
      memory = memory || std::strcmp(argv[i], "--memory") == 0;
      roomy = roomy || std::strcmp(argv[i], "--roomy") == 0;
    }
    return OpenOne(argv[2], memory, roomy);
  }
  const std::filesystem::path folder =
      argc >= 2 ? std::filesystem::path(argv[1])
                : std::filesystem::temp_directory_path() / "inkvale-hostile-bundles";
  std::filesystem::create_directories(folder);
  ink::SetStderrLogLevel(3);

  struct Case {
    const char* name;
    std::function<std::string()> make;
    bool roomy;
  };
  const uint64_t kMiB = 1 << 20;
  // Each case holds a function, not its bytes, so the big bundles are built one at a time as the
  // loop reaches them.
  const std::vector<Case> cases = {
      {"good-small",
       [] {
         return Bundle(EpisodeAsset(), {{1, SmallPng()}});
       },
       false},
      {"brackets-63MiB", [&] { return Bundle(std::string(63 * kMiB, '['), {}); }, false},
      {"brackets-63MiB-roomy", [&] { return Bundle(std::string(63 * kMiB, '['), {}); }, true},
      {"empty-lists-63MiB-roomy",
       [&] { return Bundle("[" + Repeated("[],", 63 * kMiB - 8) + "[]]", {}); }, true},
      {"empty-lists-16MiB",
       [&] { return Bundle("[" + Repeated("[],", 16 * kMiB - 8) + "[]]", {}); }, false},
      // The worst that is read in full: just under the value limit, in the costliest shape.
      {"empty-objects-under-value-limit",
       [&] { return Bundle("{\"a\":[" + Repeated("{},", 3 * 999990) + "{}]}", {}); }, false},
      {"empty-lists-under-value-limit",
       [&] { return Bundle("{\"a\":[" + Repeated("[],", 3 * 999990) + "[]]}", {}); }, false},
      {"entries-300000", [] { return ManyEmptyEntries(300000); }, false},
      {"png-16384x15360-deflated",
       [] {
         return Bundle(EpisodeAsset(), {{1, HugeBlackPng(16384, 15360)}}, true);
       },
       false},
  };
  std::printf("%-34s %10s %8s %12s %12s  %s\n", "bundle", "bytes", "mode", "peak KiB", "ms",
              "outcome");
  for (const auto& c : cases) {
    const std::filesystem::path path = folder / c.name;
    const std::string bytes = c.make();
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // a child opens it.
    std::ofstream(path, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Each bundle is opened twice, from the file and from memory, in separate processes, so that
    // neither peak affects the other.
    for (bool memory : {false, true}) {
      int pipeFds[2];
      if (pipe(pipeFds) != 0) return 1;
      timespec start{}, end{};
      clock_gettime(CLOCK_MONOTONIC, &start);
      // Spawned, not forked: a forked child would count this process's pages as its own.
      std::vector<const char*> args = {"/proc/self/exe", "--open", path.c_str()};
      if (memory) args.push_back("--memory");
      if (c.roomy) args.push_back("--roomy");
      // The argument list must end with a null pointer.
      args.push_back(nullptr);
      posix_spawn_file_actions_t actions;
      posix_spawn_file_actions_init(&actions);
      // The child's standard output becomes the pipe's write end, which is how its two lines get
      // back here.
      posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
      posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
      pid_t child = -1;
      const int spawned = posix_spawn(&child, "/proc/self/exe", &actions, nullptr,
                                      const_cast<char* const*>(args.data()), environ);
      posix_spawn_file_actions_destroy(&actions);
      // The parent's copy of the write end has to be closed, or the read loop below would never
      // see the end of the output.
      close(pipeFds[1]);
      if (spawned != 0) return 1;
      std::string outcome;
      char buffer[512];
      // The pipe is drained before waiting for the child: one blocked on a full pipe would never
      // exit.
      for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;) outcome.append(buffer, n);
      close(pipeFds[0]);
      int status = 0;
      waitpid(child, &status, 0);
      clock_gettime(CLOCK_MONOTONIC, &end);
      // Covers starting the process as well as opening the bundle.
      const double ms = (end.tv_sec - start.tv_sec) * 1e3 + (end.tv_nsec - start.tv_nsec) / 1e6;
      while (!outcome.empty() && outcome.back() == '\n') outcome.pop_back();
      long peakKiB = -1;
      // "5120\nasset read" is split into the peak 5120 and the outcome "asset read". A child that
      // died before printing leaves no newline, and the peak stays -1.
      if (const size_t newline = outcome.find('\n'); newline != std::string::npos) {
        peakKiB = std::atol(outcome.substr(0, newline).c_str());
        outcome.erase(0, newline + 1);
      }
      // Catches both a child ended by a signal and one that returned an error. The status shown is
      // the raw value from waitpid, not the exit code.
      if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        outcome = "DIED (status " + std::to_string(status) + ") " + outcome;
      }
      std::printf("%-34s %10zu %8s %12ld %12.1f  %s\n", c.name, bytes.size(),
                  memory ? "memory" : "file", peakKiB, ms, outcome.c_str());
      // Shows each row as soon as it is ready, even when the output goes to a file or a pipe.
      std::fflush(stdout);
    }
  }
  return 0;
}
