/*
 * Carries out the pack command: it reads the arguments, has a bundle built in memory and writes it
 * to its place under the output folder. Run chooses the accepted options from the mode word,
 * checks them, collects the images, calls the packer for that kind and hands the bytes to
 * WriteOut, which opens them once more before storing them. Inspect takes a separate way and only
 * reads a bundle. A step that fails ends the run with its exit status, and PackCommand turns
 * standard exceptions into status 2.
 */
#include "authoring/pack_command.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <ostream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include <fmt/format.h>

#include "authoring/arguments.h"
#include "authoring/bundle_packer.h"
#include "engine/log.h"
#include "platform/content_bundle.h"
#include "platform/file_io.h"
#include "platform/process.h"

namespace ink::script {
namespace {

constexpr const char* kUsage = R"(usage:
  inkvale-story pack episode --book PREFIX --chapter N --episode FILE --characters FILE
                             --constants FILE [--images DIR] --out DIR
                             [--folder TESTING] [--platform android]
  inkvale-story pack menu --catalogue FILE [--images DIR] --out DIR
                          [--folder PUBLISHED] [--platform android]
  inkvale-story pack gamedata --source FILE [--images DIR] --out DIR
                              [--folder PUBLISHED] [--platform android]
  inkvale-story pack inspect BUNDLE

Packs content bundles in the storage layout the game downloads from:
  episode   DIR/<folder>/<platform>/<PREFIX><N>   (asset "story": the book constants plus
            "episode_json" and "character_json" from the compiled episode and character files)
  menu      DIR/<folder>/<platform>/menuinfo      (asset "menuinfo": the catalogue)
  gamedata  DIR/<folder>/<platform>/gamedata      (asset "gamedata": achievements and the
            seven-day login rewards)
  inspect   checks a bundle the way the game reads it and lists what it holds

--images DIR takes every "<id>.png" in DIR, and every "<id>.svg" rasterised with rsvg-convert;
an episode bundle keeps those its episode, characters and constants use, and refuses to pack
when one its elements or characters use is missing.
Sources are checked strictly; problems are printed as "file: place: message" and nothing is
written. The same sources always give the same bytes.
Exit status: 0 done, 1 content errors, 2 usage errors.
)";

// The two streams of the caller, passed down together: results and requested help go to out,
// problems to err.
struct Output {
  std::ostream& out;
  std::ostream& err;
};

// Prints the problem with the full usage text and gives status 2, so callers can return the result
// directly.
int Usage(const Output& o, std::string_view problem) {
  o.err << "inkvale-story pack: " << problem << "\n" << kUsage;
  return 2;
}

// Prints one line per error and gives status 1, the status for wrong content as opposed to wrong
// arguments.
int ReportErrors(const Output& o, const std::vector<std::string>& errors) {
  for (const auto& e : errors) o.err << "error: " << e << "\n";
  return 1;
}

// Rasterises through rsvg-convert into a temporary file.
bool RasterizeSvg(const std::filesystem::path& svg, std::string& png, std::string& error) {
  std::filesystem::path pattern;
  if (!MakeTemporaryFile("inkvale-svg-", pattern, &error)) return false;
  const ProgramRun run =
      RunProgram({"rsvg-convert", "--format=png", "--output", pattern.string(), svg.string()});
  bool ok = false;
  // The order matters: a program that was not found gets its own advice before the general failure
  // message, and the output is read only after a successful run. A failed read has already put its
  // reason in error, so that branch is empty.
  if (run.state == ProgramRun::State::notFound) {
    error = "rsvg-convert is not installed (Debian package librsvg2-bin); give a PNG instead";
  } else if (!run.Succeeded()) {
    error = "rsvg-convert could not rasterise the file: " + run.error;
  } else if (!ReadWholeFile(pattern, png, &error)) {
  } else if (png.empty()) {
    error = "rsvg-convert gave no image";
  } else {
    ok = true;
  }
  // The file is removed on success and failure alike. The error code form does not throw for a
  // failed removal, so that cannot change the result.
  std::error_code ec;
  std::filesystem::remove(pattern, ec);
  return ok;
}

int WriteOut(const Output& o, const Arguments& options, std::string_view defaultFolder,
             const std::string& name, const std::string& bundle, size_t imageCount) {
  std::filesystem::path path;
  std::string problem;
  // The path is worked out first, so a bad folder, platform or name is reported before the bundle
  // is checked or stored.
  if (!BundleStoragePath(options.Get("out"), options.ValueOr("folder", defaultFolder),
                         options.ValueOr("platform", kDefaultPlatform), name, path, problem)) {
    return ReportErrors(o, {problem});
  }
  // Read the bytes back as the game will before they replace anything on disk.
  std::string why;
  auto check = ContentBundle::OpenMemory(bundle, &why);
  if (!check) return ReportErrors(o, {why});
  // Writing atomically means a failure part way does not leave a half-written bundle in place of
  // an older one.
  if (!WriteFileAtomically(path, bundle, &why)) return ReportErrors(o, {why});
  const size_t packed = check->Manifest().images.size();
  o.out << fmt::format("{}: {} bytes, {} images", path.string(), bundle.size(), packed);
  // imageCount is what was collected, packed is what the bundle's manifest lists: 12 collected and
  // 9 packed prints "(3 not used, left out)".
  if (packed < imageCount) o.out << fmt::format(" ({} not used, left out)", imageCount - packed);
  o.out << "\n";
  return 0;
}

int Inspect(const Output& o, const Arguments& options) {
  if (options.positional.size() != 1) return Usage(o, "inspect takes one bundle file");
  std::string why;
  auto bundle = ContentBundle::OpenFile(options.positional[0], &why);
  if (!bundle) return ReportErrors(o, {why});
  const BundleManifest& m = bundle->Manifest();
  std::string asset;
  // The asset is loaded in full, not just named, so damage to its data shows up here as an error.
  if (!bundle->LoadAsset(m.asset, asset, &why)) return ReportErrors(o, {why});
  o.out << fmt::format("kind: {}\nname: {}\nasset: {} ({} bytes)\nimages: {}\n", m.kind, m.name,
                       m.asset, asset.size(), m.images.size());
  for (int id : m.images) {
    std::string png;
    // Every listed image is loaded as well. The first one that fails ends the listing with status
    // 1, after the lines already printed.
    if (!bundle->LoadImage(id, png, &why)) return ReportErrors(o, {why});
    o.out << fmt::format("  {}.png {} bytes\n", id, png.size());
  }
  return 0;
}

int Run(const Output& o, const std::vector<std::string>& args) {
  // args[0] is the command word itself, so the mode is args[1] and the options start at index 2.
  const std::string mode = args.size() > 1 ? args[1] : std::string();
  if (mode == "--help" || mode == "-h" || mode == "help") {
    o.out << kUsage;
    return 0;
  }
  KnownOptions known;
  std::vector<std::string_view> required = {"out"};
  // These options are shared by the packing modes; the branches below add each mode's own source
  // options, and those are required too.
  known.valued = {"out", "folder", "platform", "images"};
  if (mode == "episode") {
    for (auto n : {"book", "chapter", "episode", "characters", "constants"}) {
      known.valued.push_back(n);
      required.push_back(n);
    }
  } else if (mode == "menu") {
    known.valued.push_back("catalogue");
    required.push_back("catalogue");
  } else if (mode == "gamedata") {
    known.valued.push_back("source");
    required.push_back("source");
  } else if (mode == "inspect") {
    // inspect takes only a file name, so the shared options are removed again and count as unknown
    // to it.
    known.valued.clear();
    required.clear();
  } else if (!mode.empty()) {
    return Usage(o, fmt::format("unknown kind \"{}\"", mode));
  }
  Arguments options = ParseArguments(args, 2, known);
  // Help is answered before any problem is reported, so asking for it works even when required
  // options are missing.
  if (options.help) {
    o.out << kUsage;
    return 0;
  }
  if (mode.empty()) return Usage(o, "say what to pack");
  if (!options.problem.empty()) return Usage(o, options.problem);
  // Must come before the next test, since inspect is the one mode that takes a positional
  // argument.
  if (mode == "inspect") return Inspect(o, options);
  if (!options.positional.empty()) {
    return Usage(o, fmt::format("unexpected argument \"{}\"", options.positional[0]));
  }
  if (!options.Require(required)) return Usage(o, options.problem);

  std::vector<std::string> errors;
  std::vector<PackImage> images;
  if (options.Has("images") &&
      !CollectImages(options.Get("images"), RasterizeSvg, images, errors)) {
    return ReportErrors(o, errors);
  }
  std::string bundle;

  if (mode == "episode") {
    EpisodePackInput input;
    input.bookPrefix = options.Get("book");
    const std::string& chapter = options.Get("chapter");
    auto [ptr, ec] =
        std::from_chars(chapter.data(), chapter.data() + chapter.size(), input.chapter);
    // from_chars stops at the first character it cannot use, so the pointer test is what rejects
    // "3a". Empty text fails through ec, and 0 and negative numbers through the last test.
    if (ec != std::errc() || ptr != chapter.data() + chapter.size() || input.chapter < 1) {
      return Usage(o, fmt::format("--chapter \"{}\" is not a chapter number", chapter));
    }
    input.episodeFile = options.Get("episode");
    input.characterFile = options.Get("characters");
    input.constantsFile = options.Get("constants");
    input.images = std::move(images);
    if (!PackEpisodeBundle(input, bundle, errors)) return ReportErrors(o, errors);
    // The image count is read from input because images was moved into it. The bundle is named
    // after the prefix and number: prefix "ab" and chapter 3 give "ab3".
    return WriteOut(o, options, kDefaultTestFolder,
                    fmt::format("{}{}", input.bookPrefix, input.chapter), bundle,
                    input.images.size());
  }
  if (mode == "menu") {
    if (!PackMenuBundle(options.Get("catalogue"), images, bundle, errors)) {
      return ReportErrors(o, errors);
    }
    return WriteOut(o, options, kDefaultMainFolder, std::string(kMenuAssetName), bundle,
                    images.size());
  }
  // Only gamedata is left at this point, as the other modes have returned and unknown or empty
  // ones were refused.
  if (!PackGameDataBundle(options.Get("source"), images, bundle, errors)) {
    return ReportErrors(o, errors);
  }
  return WriteOut(o, options, kDefaultMainFolder, std::string(kGameDataAssetName), bundle,
                  images.size());
}

}  // namespace

int PackCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  // Errors are printed as tool diagnostics; the log's own copies would only repeat them.
  const int level = StderrLogLevel();
  SetStderrLogLevel(3);
  int status = 2;
  try {
    status = Run({out, err}, args);
  } catch (const std::exception& e) {
    err << "inkvale-story pack: " << e.what() << "\n";
    status = 2;
  }
  // Comes after the catch, so the caller's log level is restored when Run ends in a standard
  // exception too.
  SetStderrLogLevel(level);
  return status;
}

}  // namespace ink::script
