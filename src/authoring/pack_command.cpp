#include "authoring/pack_command.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include <fmt/format.h>

#include "authoring/bundle_packer.h"
#include "engine/log.h"
#include "platform/content_bundle.h"
#include "platform/file_io.h"
#include "platform/process.h"

namespace ink {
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

--images DIR takes every "<id>.png" in DIR, and every "<id>.svg" rasterised with rsvg-convert.
Sources are checked strictly; problems are printed as "file: place: message" and nothing is
written. The same sources always give the same bytes.
Exit status: 0 done, 1 content errors, 2 usage errors.
)";

int Usage(std::string_view problem) {
  fmt::print(stderr, "inkvale-story pack: {}\n{}", problem, kUsage);
  return 2;
}

int ReportErrors(const std::vector<std::string>& errors) {
  for (const auto& e : errors) fmt::print(stderr, "error: {}\n", e);
  return 1;
}

// Rasterises through rsvg-convert into a temporary file.
bool RasterizeSvg(const std::filesystem::path& svg, std::string& png, std::string& error) {
  std::filesystem::path pattern;
  if (!MakeTemporaryFile("inkvale-svg-", pattern, &error)) return false;
  const ProgramRun run =
      RunProgram({"rsvg-convert", "--format=png", "--output", pattern.string(), svg.string()});
  bool ok = false;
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
  std::error_code ec;
  std::filesystem::remove(pattern, ec);
  return ok;
}

struct Options {
  std::string mode;
  std::map<std::string, std::string> values;
  std::vector<std::string> positional;
};

// Parses "--name VALUE" and "--name=VALUE" for the names given; false with a message otherwise.
bool ParseOptions(int argc, char** argv, const std::vector<std::string_view>& known,
                  Options& options, std::string& problem) {
  for (int i = 2; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg.substr(0, 2) != "--") {
      options.positional.emplace_back(arg);
      continue;
    }
    std::string name(arg.substr(2));
    std::string value;
    bool hasValue = false;
    if (auto eq = name.find('='); eq != std::string::npos) {
      value = name.substr(eq + 1);
      name.resize(eq);
      hasValue = true;
    }
    if (std::find(known.begin(), known.end(), name) == known.end()) {
      problem = fmt::format("unknown option --{}", name);
      return false;
    }
    if (!hasValue) {
      if (i + 1 >= argc) {
        problem = fmt::format("--{} needs a value", name);
        return false;
      }
      value = argv[++i];
    }
    if (options.values.count(name)) {
      problem = fmt::format("--{} is given twice", name);
      return false;
    }
    options.values[name] = value;
  }
  return true;
}

bool Require(const Options& options, const std::vector<std::string_view>& names,
             std::string& problem) {
  for (auto name : names) {
    if (!options.values.count(std::string(name))) {
      problem = fmt::format("--{} is required", name);
      return false;
    }
  }
  return true;
}

std::string ValueOr(const Options& options, const std::string& name, std::string_view fallback) {
  auto it = options.values.find(name);
  return it == options.values.end() ? std::string(fallback) : it->second;
}

int WriteOut(const Options& options, std::string_view defaultFolder, const std::string& name,
             const std::string& bundle, size_t imageCount) {
  std::filesystem::path path;
  std::string problem;
  if (!BundleStoragePath(options.values.at("out"), ValueOr(options, "folder", defaultFolder),
                         ValueOr(options, "platform", kDefaultPlatform), name, path, problem)) {
    return ReportErrors({problem});
  }
  // Read the bytes back as the game will before they replace anything on disk.
  std::string why;
  if (!ContentBundle::OpenMemory(bundle, &why)) return ReportErrors({why});
  if (!WriteFileAtomically(path, bundle, &why)) return ReportErrors({why});
  fmt::print("{}: {} bytes, {} images\n", path.string(), bundle.size(), imageCount);
  return 0;
}

int Inspect(const Options& options) {
  if (options.positional.size() != 1) return Usage("inspect takes one bundle file");
  std::string why;
  auto bundle = ContentBundle::OpenFile(options.positional[0], &why);
  if (!bundle) return ReportErrors({why});
  const BundleManifest& m = bundle->Manifest();
  std::string asset;
  if (!bundle->LoadAsset(m.asset, asset, &why)) return ReportErrors({why});
  fmt::print("kind: {}\nname: {}\nasset: {} ({} bytes)\nimages: {}\n", m.kind, m.name, m.asset,
             asset.size(), m.images.size());
  for (int id : m.images) {
    std::string png;
    if (!bundle->LoadImage(id, png, &why)) return ReportErrors({why});
    fmt::print("  {}.png {} bytes\n", id, png.size());
  }
  return 0;
}

bool LoadImages(const Options& options, std::vector<PackImage>& images,
                std::vector<std::string>& errors) {
  auto it = options.values.find("images");
  if (it == options.values.end()) return true;
  return CollectImages(it->second, RasterizeSvg, images, errors);
}

bool HasHelp(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h" || arg == "help") return true;
  }
  return false;
}

int Run(int argc, char** argv) {
  if (HasHelp(argc, argv)) {
    fmt::print("{}", kUsage);
    return 0;
  }
  if (argc < 2) return Usage("say what to pack");
  Options options;
  options.mode = argv[1];
  std::string problem;
  const std::vector<std::string_view> common = {"out", "folder", "platform", "images"};
  std::vector<std::string_view> known = common;
  std::vector<std::string_view> required = {"out"};
  if (options.mode == "episode") {
    for (auto n : {"book", "chapter", "episode", "characters", "constants"}) {
      known.push_back(n);
      required.push_back(n);
    }
  } else if (options.mode == "menu") {
    known.push_back("catalogue");
    required.push_back("catalogue");
  } else if (options.mode == "gamedata") {
    known.push_back("source");
    required.push_back("source");
  } else if (options.mode == "inspect") {
    known.clear();
    required.clear();
  } else {
    return Usage(fmt::format("unknown kind \"{}\"", options.mode));
  }
  if (!ParseOptions(argc, argv, known, options, problem)) return Usage(problem);
  if (options.mode == "inspect") return Inspect(options);
  if (!options.positional.empty()) {
    return Usage(fmt::format("unexpected argument \"{}\"", options.positional[0]));
  }
  if (!Require(options, required, problem)) return Usage(problem);

  std::vector<std::string> errors;
  std::vector<PackImage> images;
  if (!LoadImages(options, images, errors)) return ReportErrors(errors);
  std::string bundle;

  if (options.mode == "episode") {
    EpisodePackInput input;
    input.bookPrefix = options.values["book"];
    const std::string& chapter = options.values["chapter"];
    auto [ptr, ec] =
        std::from_chars(chapter.data(), chapter.data() + chapter.size(), input.chapter);
    if (ec != std::errc() || ptr != chapter.data() + chapter.size() || input.chapter < 1) {
      return Usage(fmt::format("--chapter \"{}\" is not a chapter number", chapter));
    }
    input.episodeFile = options.values["episode"];
    input.characterFile = options.values["characters"];
    input.constantsFile = options.values["constants"];
    input.images = std::move(images);
    if (!PackEpisodeBundle(input, bundle, errors)) return ReportErrors(errors);
    return WriteOut(options, kDefaultTestFolder,
                    fmt::format("{}{}", input.bookPrefix, input.chapter), bundle,
                    input.images.size());
  }
  if (options.mode == "menu") {
    if (!PackMenuBundle(options.values["catalogue"], images, bundle, errors)) {
      return ReportErrors(errors);
    }
    return WriteOut(options, kDefaultMainFolder, std::string(kMenuAssetName), bundle,
                    images.size());
  }
  if (!PackGameDataBundle(options.values["source"], images, bundle, errors)) {
    return ReportErrors(errors);
  }
  return WriteOut(options, kDefaultMainFolder, std::string(kGameDataAssetName), bundle,
                  images.size());
}

}  // namespace
}  // namespace ink

int RunPackCommand(int argc, char** argv) {
  // Errors are printed as tool diagnostics; the log's own copies would only repeat them.
  int level = ink::StderrLogLevel();
  ink::SetStderrLogLevel(3);
  int status = 2;
  try {
    status = ink::Run(argc, argv);
  } catch (const std::exception& e) {
    fmt::print(stderr, "inkvale-story pack: {}\n", e.what());
    status = 2;
  }
  ink::SetStderrLogLevel(level);
  return status;
}
