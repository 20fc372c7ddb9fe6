/*
 * Builds the main scene on a simulated phone or tablet and gives tests direct access to the reader
 * and its screens. Construction order matters: the harness is made without starting, then tutorial
 * flags, episode and characters are filled in, and only then does the scene start and run a frame.
 * After that the rig fetches the screen pointers from the reader. Tests usually call Show, fill
 * the screen through its SetElement, and drive time or taps through `game`. LogLines stands apart
 * and gathers log text for as long as it exists.
 */
#pragma once
// The whole main scene with a reader wired to the reading screens, an episode whose images are
// the small fixture pictures, and helpers to put screens up the way the reader does.

#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>

#include "core/game_manager.h"
#include "engine/log.h"
#include "scene/screens/story_look.h"
#include "stats/ftue_manager.h"
#include "story/episode_reader.h"
#include "story_screens/ui_story_background.h"
#include "story_screens/ui_story_character.h"
#include "story_screens/ui_story_conversation.h"
#include "story_screens/ui_story_info_screen.h"
#include "story_screens/ui_story_minor_screens.h"
#include "support/game_harness.h"
#include "ui/screen_handler.h"
#include "ui/ui_manager.h"

namespace ink::test {

inline std::filesystem::path StoryArtDir() {
  return std::filesystem::path(INKVALE_FIXTURES_DIR) / "story_screens" / "art";
}

inline std::shared_ptr<EpisodeInfo> FixtureEpisode() {
  auto info = std::make_shared<EpisodeInfo>();
  info->storyID = "vlm";
  // Each file name without its extension becomes the picture's id, so 70002 is found by
  // GetSprite(70002). The names have to start with a number, because std::stoi throws otherwise.
  for (const auto& entry : std::filesystem::directory_iterator(StoryArtDir())) {
    std::ifstream in(entry.path(), std::ios::binary);
    auto img = std::make_shared<EpisodeImage>();
    img->name = entry.path().stem().string();
    img->bytes.assign(std::istreambuf_iterator<char>(in), {});
    info->sprites[std::stoi(img->name)] = img;
  }
  return info;
}

// Index 0 in the rig's character list; elements name their speaker by that index.
inline CharacterJSON Alex() {
  CharacterJSON c;
  c.key = "SMPPlayer";
  c.name = "Alex";
  c.gender = "female";
  c.fronthair = 15033;
  c.backhair = 25033;
  c.face = 35011;
  c.body = 45011;
  c.outfit = 55003;
  return c;
}

// Index 1 in the character list, and the last valid one.
inline CharacterJSON Maya() {
  CharacterJSON c;
  c.key = "SMPMaya";
  c.name = "Maya";
  c.gender = "female";
  c.fronthair = 15007;
  c.backhair = 25007;
  c.face = 35012;
  c.body = 45012;
  c.outfit = 55043;
  return c;
}

struct ReadingRig {
  explicit ReadingRig(bool tablet = false, double step = 1.0 / 60.0)
      : game([&] {
          HarnessOptions o;
          // The scene must not start yet, since the constructor body still has to hand the reader
          // its episode and characters.
          o.start = false;
          o.frameStep = step;
          o.device = tablet ? TabletPreset() : PhonePreset();
          return o;
        }()) {
    // Every tutorial panel counts as seen, so the panels stay out of the way; a test that wants
    // one clears its flag.
    for (int t = 0; t < 16; ++t)
      game.settings().SetInt(FTUEManager::FlagKey(static_cast<FTUEType>(t)), 1);
    reader = game.refs().gameManager->episodeReader;
    reader->episode = FixtureEpisode();
    reader->CurrentStoryId = "Velmora";
    reader->characterList = {Alex(), Maya()};
    game.scene().Start();
    game.RunFrames(1);
    conv = reader->uistoryconversation;
    narration = reader->uistorynarration;
    stage = reader->uistorycharacter;
    background = reader->uistorybackground;
  }

  UIManager& ui() { return *game.refs().uiManager; }
  // A screen without a handler counts as not up, whereas Root needs the handler to exist.
  bool Up(Screens id) {
    ScreenHandler* h = ui().HandlerFor(id);
    return h && h->node().activeSelf();
  }
  void Show(Screens id) {
    ui().ShowScreen(id, 0);
    // These frames move the clock too: 0.2 s at a step of 0.1. Tests with tight times have to
    // allow for it.
    game.RunFrames(2);
  }
  Node& Root(Screens id) { return ui().HandlerFor(id)->node(); }

  // Owns the scene the raw pointers below lead into, so none of them may be used after the rig is
  // gone.
  GameHarness game;
  EpisodeReader* reader = nullptr;
  UIStoryConversation* conv = nullptr;
  UIStoryNarration* narration = nullptr;
  UIStoryCharacter* stage = nullptr;
  UIStoryBackground* background = nullptr;
};

// Collects log lines while alive.
struct LogLines {
  std::vector<std::string> lines;
  // Mutable so that the const Has can lock it as well.
  mutable std::mutex mutex;  // workers log too
  int id;
  LogLines() {
    id = AddLogHook([this](const std::string& t, const std::string&, LogType) {
      std::lock_guard lock(mutex);
      lines.push_back(t);
    });
  }
  // The hook holds `this`, so it has to be removed before the object goes away.
  ~LogLines() { RemoveLogHook(id); }
  bool Has(const std::string& s) const {
    std::lock_guard lock(mutex);
    for (const auto& l : lines)
      if (l.find(s) != std::string::npos) return true;
    return false;
  }
};

}  // namespace ink::test
