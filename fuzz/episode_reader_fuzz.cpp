// The reader on any episode and character file: parse both, then let the autoplay bot play up
// to 200 elements headless. Input: the episode text, a NUL byte, the character text (without a
// NUL the whole input is the episode and the characters are two plain records).
//
// Link with inkvale_game (the reader, screens and managers); the seed corpus is
// corpus/episode_reader (the sample book's episodes and the hand-written fixture).

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "core/game_manager.h"
#include "engine/log.h"
#include "engine/node.h"
#include "platform/clock.h"
#include "scene/game_session.h"
#include "story/episode_reader.h"
#include "story/reader_bot.h"
#include "story/save_manager.h"
#include "ui/ui_manager.h"

namespace {

namespace fs = std::filesystem;

const fs::path& DataDir() {
  static const fs::path dir = [] {
    fs::path d = fs::temp_directory_path() / "inkvale-fuzz-reader";
    fs::create_directories(d);
    return d;
  }();
  return dir;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  ink::SetStderrLogLevel(3);
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  return 0;
}

namespace {

// One game for the whole run: building a session per input (scene, services, stores) costs
// far more than most inputs take to play. Each input gets a clean reader and store instead.
struct Session {
  std::unique_ptr<ink::GameSession> game;
  ink::EpisodeReader* reader = nullptr;
  ink::Node* botHolder = nullptr;
};

Session& TheSession() {
  static Session s = [] {
    Session out;
    ink::SessionOptions so;
    so.dataDir = DataDir();
    so.frameClock = std::make_unique<ink::VirtualFrameClock>();
    so.wallClock = std::make_unique<ink::FakeClock>(1797897600000);
    so.randomSeed = 1;
    out.game = std::make_unique<ink::GameSession>(std::move(so));
    out.game->settings().DeleteAll();
    ink::MainSceneRefs& refs = out.game->refs();
    out.reader = &refs.managers->AddBehaviour<ink::EpisodeReader>(out.game->services());
    refs.gameManager->episodeReader = out.reader;
    refs.gameManager->saveManager =
        &refs.managers->AddBehaviour<ink::SaveManager>(out.game->services());
    out.reader->CurrentStoryId = "Velmora";
    out.game->Start();
    return out;
  }();
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t nul = input.find('\0');
  auto info = std::make_shared<ink::EpisodeInfo>();
  info->episode_json = std::string(input.substr(0, nul));
  info->character_json = nul == std::string_view::npos
                             ? R"({"characters":[{"key":"SMPPlayer","name":"Alex"},)"
                               R"({"key":"SMPMaya","name":"Maya","gender":"male"}]})"
                             : std::string(input.substr(nul + 1));
  info->storyID = "SMP";
  info->pronouns = {"he/she"};
  info->loveIDs = {1, 2};
  info->episodebios = {"one", "two"};
  info->characterCreatorBody = {45011};
  info->characterCreatorHair = {15033};
  info->characterCreatorOutfit = {55003};
  ink::FromJsonText(info->episode_json, info->episode);
  ink::FromJsonText(info->character_json, info->characterList);

  Session& s = TheSession();
  ink::GameSession& game = *s.game;
  ink::MainSceneRefs& refs = game.refs();
  // What the input before left behind: its bot, its screens, its stored state.
  if (s.botHolder) refs.managers->DestroyChild(*s.botHolder);
  if (refs.uiManager) refs.uiManager->HideAllScreens(0);
  game.scene().Frame();
  game.settings().DeleteAll();
  ink::EpisodeReader& reader = *s.reader;
  reader.sets.clear();
  reader.points.clear();
  reader.tempSets.clear();
  reader.prices.clear();
  reader.screensToTurnOffAfterNext.clear();
  reader.timecaveChoices.clear();
  reader.currentElementVlm = 0;
  reader.currentChapterVlm = 0;
  reader.isPhoneActive = false;
  reader.isConfirmationRequired = false;

  s.botHolder = &refs.managers->AddChild("FuzzBot");
  auto& bot = s.botHolder->AddBehaviour<ink::ReaderBot>(reader, 1);
  bot.maxElements = 200;
  bot.stuckSeconds = 5;
  reader.StartReadingStory(info);
  reader.PlayEpisode();
  for (int frame = 0; frame < 200 * 120 && !bot.finished(); ++frame) game.scene().Frame();
  return 0;
}
