/*
 * Loads one episode from a bundle or from loose files, then plays it in the game's own scene, by
 * hand or with a bot. LoadEpisodeForOptions runs before a session exists and brings both sources
 * into the same EpisodeInfo. PlayEpisodeFromOptions then prepares the stored chapter, the episode
 * node, the start element and the bot, and calls Start after all of them. Frames run headless or
 * in a window until a limit, the bot's end or the window closing. Failures come back as a null
 * pointer with an error text, or as exit code 1.
 */
#include "app/play_episode.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <fmt/core.h>

#include "core/books.h"
#include "core/game_manager.h"
#include "economy/currency_management.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/render/headless.h"
#include "engine/window.h"
#include "platform/content_bundle.h"
#include "platform/settings_store.h"
#include "scene/game_session.h"
#include "story/debug_episode_input.h"
#include "story/episode_info_startup.h"
#include "story/episode_reader.h"
#include "story/reader_bot.h"
#include "story/save_manager.h"
#include "ui/custom_console.h"
#include "ui/ui_manager.h"

namespace ink {

namespace {

namespace fs = std::filesystem;

// Files given on the command line take the bundle's limits, refused from their size before a
// byte is read (a file that grows while read is cut at the limit and refused too).
bool ReadFile(const fs::path& path, std::string& out, std::string& error, std::uint64_t maxBytes) {
  std::error_code ec;
  // Pipes, devices and folders are turned away here, because the limit below needs a file size
  // that can be known before reading.
  const auto status = fs::status(path, ec);
  if (ec || !fs::is_regular_file(status)) {
    error = "cannot read " + path.string() + (ec ? "" : ": not a regular file");
    return false;
  }
  const std::uint64_t size = fs::file_size(path, ec);
  if (ec || size > maxBytes) {
    error = ec ? "cannot read " + path.string()
               : fmt::format("{} is {} bytes, more than the {} a content bundle may hold",
                             path.string(), size, maxBytes);
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read " + path.string();
    return false;
  }
  out.assign(static_cast<size_t>(size), '\0');
  in.read(out.data(), static_cast<std::streamsize>(size));
  // A file that shrank since its size was taken gives fewer bytes. Cutting to gcount drops the
  // zero bytes that assign put in the rest.
  out.resize(static_cast<size_t>(in.gcount()));
  // One byte beyond the expected size means the file grew: with size 100, finding a 101st byte
  // fails the read.
  if (in.peek() != std::char_traits<char>::eof()) {
    error = fmt::format("{} grew past {} bytes while it was read", path.string(), size);
    return false;
  }
  return true;
}

// Images named <id>.png in a folder, in name order so that runs are repeatable.
bool ReadImages(const fs::path& dir, EpisodeInfo& info, std::string& error) {
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) {
    error = "--images: " + dir.string() + " is not a folder";
    return false;
  }
  const BundleLimits limits;
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(dir, ec))
    if (entry.is_regular_file(ec) && entry.path().extension() == ".png")
      files.push_back(entry.path());
  // Counted before the first picture is opened, so an oversized folder costs no reading.
  if (files.size() > limits.maxEntries) {
    error = fmt::format("--images: {} holds {} pictures, more than the {} a bundle may hold",
                        dir.string(), files.size(), limits.maxEntries);
    return false;
  }
  std::sort(files.begin(), files.end());
  for (const auto& f : files) {
    auto image = std::make_shared<EpisodeImage>();
    // "12.png" gets the name "12", the same form the bundle path makes from its numeric ids.
    image->name = f.stem().string();
    std::string bytes;
    if (!ReadFile(f, bytes, error, limits.maxImageBytes)) return false;
    image->bytes.assign(bytes.begin(), bytes.end());
    info.spriteImport.push_back(std::move(image));
  }
  return true;
}

}  // namespace

// Returns null with error set on failure. --bundle is tried first, and the parser has already
// ruled out --episode beside it. The two sources treat pictures differently: one that fails to
// load from a bundle is logged and skipped, while one that cannot be read from the --images folder
// fails the whole load.
std::shared_ptr<EpisodeInfo> LoadEpisodeForOptions(const AppOptions& o, std::string& error) {
  auto info = std::make_shared<EpisodeInfo>();
  if (!o.bundle.empty()) {
    auto bundle = ContentBundle::OpenFile(o.bundle, &error);
    if (!bundle) return nullptr;
    if (bundle->Manifest().kind != kBundleKindEpisode) {
      error = o.bundle + " is a '" + bundle->Manifest().kind + "' bundle, not an episode";
      return nullptr;
    }
    std::string json;
    if (!bundle->LoadAsset(bundle->Manifest().asset, json, &error)) return nullptr;
    std::string why;
    if (!BookConstantsFromJsonText(json, *info, &why)) {
      error = o.bundle + ": the episode asset does not parse: " + why;
      return nullptr;
    }
    for (int id : bundle->Manifest().images) {
      std::string png;
      std::string imageError;
      if (!bundle->LoadImage(id, png, &imageError)) {
        LogError(o.bundle + ": " + imageError);
        continue;
      }
      auto image = std::make_shared<EpisodeImage>();
      image->name = std::to_string(id);
      image->bytes.assign(png.begin(), png.end());
      info->spriteImport.push_back(std::move(image));
    }
    return info;
  }
  const std::uint64_t maxAsset = BundleLimits{}.maxAssetBytes;
  // The texts go straight into info, where the constants step below has to preserve them.
  if (!ReadFile(o.episode, info->episode_json, error, maxAsset)) return nullptr;
  if (!ReadFile(o.characters, info->character_json, error, maxAsset)) return nullptr;
  if (!o.constants.empty()) {
    std::string text;
    if (!ReadFile(o.constants, text, error, maxAsset)) return nullptr;
    std::string why;
    // The constants are parsed into the same info that already holds both texts. Copies are kept
    // and put back afterwards, so a constants file with texts of its own cannot replace the files
    // named by --episode and --characters.
    const std::string episodeText = info->episode_json, characterText = info->character_json;
    if (!BookConstantsFromJsonText(text, *info, &why)) {
      error = o.constants + " does not parse as book constants: " + why;
      return nullptr;
    }
    info->episode_json = episodeText;
    info->character_json = characterText;
  } else {
    // Without constants the meters still need a range to divide by.
    for (Vector2IntRecord* r :
         {&info->plotPointsRange, &info->love1PointsRange, &info->love2PointsRange,
          &info->love3PointsRange, &info->ethos1PointsRange, &info->ethos2PointsRange})
      r->y = 10;
  }
  if (!o.images.empty() && !ReadImages(o.images, *info, error)) return nullptr;
  // Both texts must at least be JSON objects, or there is no episode to open.
  JSON_Episode probe;
  std::string why;
  if (!FromJsonText(info->episode_json, probe, &why)) {
    error = o.episode + " is not an episode file: " + why;
    return nullptr;
  }
  JSON_Characters chars;
  if (!FromJsonText(info->character_json, chars, &why)) {
    error = o.characters + " is not a character file: " + why;
    return nullptr;
  }
  return info;
}

void AddDebugControls(GameSession& game) {
  MainSceneRefs& refs = game.refs();
  // An existing instance ends the call, so calling this twice does not build a second panel. Both
  // callers do it before Start.
  if (DebugEpisodeInput::Instance || !refs.managers) return;
  auto& debug = refs.managers->AddBehaviour<DebugEpisodeInput>();
  if (refs.customConsole && refs.customConsole->consoleObject)
    debug.BuildPanel(*refs.customConsole->consoleObject);
}

// The order matters: everything the reader and the bot should find is put in place before Start,
// and the diamonds and the loading screen are dealt with after it.
int PlayEpisodeFromOptions(GameSession& game, const AppOptions& o,
                           std::shared_ptr<EpisodeInfo> info) {
  MainSceneRefs& refs = game.refs();
  GameManager& gm = *refs.gameManager;
  Node& managers = *refs.managers;
  // The scene's own reader, wired to its screens when the scene was built.
  if (!gm.episodeReader || !gm.saveManager) {
    std::fputs("inkvale: the scene has no episode reader\n", stderr);
    return 1;
  }
  EpisodeReader& reader = *gm.episodeReader;
  // A story the reader already has is kept. This comes before the chapter step, which asks the
  // reader which book it is on.
  if (!reader.CurrentStoryId)
    reader.CurrentStoryId =
        std::string(info->storyID == "ZQL" ? kSecondBookTitle : kFirstBookTitle);
  if (o.debug) AddDebugControls(game);

  // The chapter to play as goes in through the stored state, which the reader loads.
  if (o.chapter > 0) {
    // Read, changed and written back, so the other stored fields survive. "{}" stands in when
    // nothing is stored yet. The books have separate chapter fields, so "--chapter 3" for one
    // leaves the other's progress as it was.
    EpisodeReaderJsonSave s;
    FromJsonText(game.settings().GetString("gm.er.data", "{}"), s);
    if (reader.IsFirstBook())
      s.currentChapter = o.chapter;
    else
      s.currentChapterZql = o.chapter;
    game.settings().SetString("gm.er.data", ToJsonText(s));
  }

  Node& episodeNode = managers.AddChild("Episode");
  auto& object = episodeNode.AddBehaviour<EpisodeInfoObject>(info);
  // --node gives an id, but startAtElement wants a position in the list. With ids 10, 20 and 30,
  // "--node 20" gives index 1. If an id occurs twice the first one wins, and an unknown id ends
  // the run before Start.
  if (o.node) {
    JSON_Episode parsed;
    FromJsonText(info->episode_json, parsed);
    int index = -1;
    for (size_t k = 0; k < parsed.elements.size(); ++k)
      if (parsed.elements[k].nodeID == *o.node) {
        index = static_cast<int>(k);
        break;
      }
    if (index < 0) {
      std::fprintf(stderr, "inkvale: no element with node id %d\n", *o.node);
      return 1;
    }
    object.startAtElement = index;
  }

  // Null without --autoplay, so each use further down tests it first.
  ReaderBot* bot = nullptr;
  if (o.autoplay) {
    bot = &managers.AddBehaviour<ReaderBot>(reader, o.seed);
    bot->goOnToNextEpisode = o.nextEpisode;
    bot->output = [](const std::string& line) {
      std::fputs(line.c_str(), stdout);
      std::fputc('\n', stdout);
      std::fflush(stdout);
    };
  }

  game.Start();
  if (o.diamonds > 0) {
    // A failed grant is reported on stderr and the episode still plays.
    CurrencyManagement* cm = gm.currencyManager ? gm.currencyManager : CurrencyManagement::Instance;
    if (!cm || !cm->CompleteTransaction(Currency::diamond, o.diamonds, "Granted for this run"))
      std::fputs("inkvale: the diamonds could not be granted\n", stderr);
    else
      std::printf("(granted %d diamonds)\n", o.diamonds);
  }
  // No menu comes up in this mode to take the start-up loading screen away.
  if (refs.uiManager) refs.uiManager->HideScreen(Screens::Loading, 0);
  // An explicit --frames comes first. Otherwise a bot gets 5,000,000 frames, a bound that stops a
  // headless run whose episode never ends. This limit applies to the headless loop; the window
  // loop below takes --frames directly and otherwise runs until the bot finishes or the window
  // closes.
  const int frameLimit = o.frames > 0 ? o.frames : (o.autoplay ? 5'000'000 : 600);
  if (o.headless) {
    for (int i = 0; i < frameLimit; ++i) {
      game.scene().Frame();
      game.AfterFrame(nullptr);
      // Tested after AfterFrame, so the frame in which the bot finishes is still completed.
      if (bot && bot->finished()) break;
    }
    if (!o.screenshot.empty() && !RenderSceneToPng(game.scene(), o.screenshot)) return 1;
  } else {
    WindowOptions wo;
    wo.canvasSize = game.scene().canvasSize();
    Window window(wo);
    if (!window.ok()) {
      std::fputs("inkvale: no display to open a window on (try --headless)\n", stderr);
      return 1;
    }
    game.DecodePicturesAhead();
    window.renderer().SetWaitForPictures(false);
    WindowLoopOptions lo;
    if (o.frames > 0) lo.maxFrames = o.frames;
    if (bot) lo.shouldStop = [bot] { return bot->finished(); };
    lo.onFrame = [&](Scene&) { game.AfterFrame(&window); };
    RunWindowLoop(game.scene(), window, lo);
  }
  // Reaching the frame limit still returns 0, unlike PlayBookFromOptions, which returns 1 for an
  // unfinished book. A script has to read the "(stopped: ...)" line to tell the cases apart.
  if (bot) {
    if (!bot->finished())
      std::puts("(stopped: frame limit)");
    else
      std::printf("(stopped: %s)\n", bot->endReason().c_str());
    std::puts(bot->Summary().c_str());
  }
  return 0;
}

}  // namespace ink
