// Inkvale: the game. A window by default; --headless runs on a virtual clock with no display.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "app/options.h"
#include "app/play_book.h"
#include "app/play_episode.h"
#include "content/menu_downloader.h"
#include "core/game_manager.h"
#include "engine/log.h"
#include "engine/render/headless.h"
#include "engine/window.h"
#include "platform/clock.h"
#include "platform/data_folder.h"
#include "platform/device.h"
#include "platform/memory.h"
#include "scene/game_session.h"

namespace {

// A data folder for one run, removed at exit.
struct ScratchFolder {
  // Stays empty when no folder could be made. main then exits with 1, and the destructor has
  // nothing to remove.
  std::filesystem::path path;
  ScratchFolder() {
    std::error_code ec;
    auto base = std::filesystem::temp_directory_path(ec);
    if (ec) return;
    for (int i = 0; i < 100 && path.empty(); ++i) {
      // A name that is already taken makes create_directory return false without an error, and the
      // loop tries again with a new random number, up to 100 times. Only a folder created here is
      // kept in path, so the destructor cannot delete one that existed before.
      auto candidate = base / ("inkvale-episode-" + std::to_string(std::random_device{}()) + "-" +
                               std::to_string(i));
      if (std::filesystem::create_directory(candidate, ec)) path = candidate;
    }
  }
  ~ScratchFolder() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    if (!path.empty()) std::filesystem::remove_all(path, ec);
  }
};

// Relies on ParseAppOptions having filled in frames, 600 when --headless comes without --frames.
// The unset value of -1 would run no frame at all.
int RunHeadless(ink::GameSession& game, const ink::AppOptions& o) {
  for (int i = 0; i < o.frames; ++i) {
    game.scene().Frame();
    game.AfterFrame(nullptr);
  }
  if (!o.screenshot.empty()) {
    if (!ink::RenderSceneToPng(game.scene(), o.screenshot)) return 1;
    ink::Log("wrote " + o.screenshot);
  }
  return 0;
}

int RunWindowed(ink::GameSession& game, const ink::AppOptions& o) {
  ink::WindowOptions wo;
  wo.canvasSize = game.scene().canvasSize();
  ink::Window window(wo);
  if (!window.ok()) {
    std::fputs(
        "inkvale: no display to open a window on.\n"
        "  Run it under Xvfb:  xvfb-run -a scripts/play\n"
        "  or headless:        inkvale --headless --frames 900 --screenshot shot.png\n",
        stderr);
    return 1;
  }
  // Pictures decode on workers ahead of need, and a frame never waits for one.
  game.DecodePicturesAhead();
  window.renderer().SetWaitForPictures(false);
  ink::WindowLoopOptions lo;
  if (o.frames > 0) lo.maxFrames = o.frames;
  lo.onFrame = [&](ink::Scene&) { game.AfterFrame(&window); };
  ink::RunWindowLoop(game.scene(), window, lo);
  // Rendered from the scene once the loop has ended, so the picture shows the state the last frame
  // left. A picture that cannot be written turns the exit code into 1.
  if (!o.screenshot.empty() && !ink::RenderSceneToPng(game.scene(), o.screenshot)) return 1;
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  ink::MapLargeBlocksApart();
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string error;
  auto options = ink::ParseAppOptions(args, error);
  if (!options) {
    std::fprintf(stderr, "inkvale: %s\n%s", error.c_str(), ink::AppUsage());
    return 2;
  }
  // Help is looked at after the whole line has parsed, so --help next to a bad option still ends
  // with the error and exit code 2.
  if (options->help) {
    std::fputs(ink::AppUsage(), stdout);
    return 0;
  }
  ink::SetStderrLogLevel(options->logLevel);
  // --now wins over the environment variable, and an empty variable counts as unset.
  if (!options->now) {
    if (const char* now = std::getenv(ink::kNowVariable); now && *now) {
      options->now = ink::ParseInstant(now);
      if (!options->now) {
        std::fprintf(stderr, "inkvale: %s needs a date and time such as 2027-03-06T10:00\n",
                     ink::kNowVariable);
        return 2;
      }
    }
  }

  std::shared_ptr<ink::EpisodeInfo> episode;
  // Declared before the game so that it is destroyed after it: the folder outlives the session
  // that keeps its saves there.
  std::optional<ScratchFolder> scratch;
  if (options->PlaysEpisode()) {
    std::string error;
    episode = ink::LoadEpisodeForOptions(*options, error);
    if (!episode) {
      std::fprintf(stderr, "inkvale: %s\n", error.c_str());
      return 1;
    }
  }
  // An episode or a book the bot plays keeps its saves apart from the player's own books.
  if (options->PlaysEpisode() || options->PlaysBook()) {
    // A folder named with --data-dir is used as it stands and kept, which lets one run go on from
    // the saves of another.
    if (options->dataDir.empty()) {
      scratch.emplace();
      if (scratch->path.empty()) return 1;
      options->dataDir = scratch->path.string();
    }
  }
  auto dataDir = ink::PrepareDataFolder(options->dataDir);
  if (!dataDir) return 1;
  if (options->PlaysBook()) {
    // The last argument 0 leaves a driver already set in the environment alone.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    return ink::PlayBookFromOptions(*options, *dataDir);
  }

  ink::SessionOptions so;
  so.dataDir = *dataDir;
  if (options->now) so.wallClock = std::make_unique<ink::ShiftedClock>(*options->now);
  so.contentDir = options->contentDir;
  so.storageUrl = options->storageUrl;
  so.backendUrl = options->backendUrl;
  so.devIdentity = options->devIdentity;
  if (options->deviceGiven) {
    so.device = ink::DeviceFor(options->device);
  } else {
    so.device = options->headless ? ink::DesktopDefault() : ink::DetectDesktop();
  }
  if (options->headless) {
    so.frameClock = std::make_unique<ink::VirtualFrameClock>();
    setenv("SDL_AUDIODRIVER", "dummy", 0);  // no sound card to probe for a run nobody hears
  }

  ink::GameSession game(std::move(so));
  // An episode on its own skips the home start-up.
  if (episode && game.refs().gameManager->menuDownloader)
    game.refs().gameManager->menuDownloader->startUpOnActivation = false;
  // PlayEpisodeFromOptions adds the debug controls and calls Start itself, so this branch must
  // leave before both happen below.
  if (episode) return ink::PlayEpisodeFromOptions(game, *options, episode);
  if (options->debug) ink::AddDebugControls(game);
  game.Start();
  if (options->headless) return RunHeadless(game, *options);
  return RunWindowed(game, *options);
}
