#include "scene/story_managers.h"

#include "core/game_manager.h"
#include "engine/log.h"
#include "engine/node.h"
#include "scene/main_scene.h"
#include "scene/screens/scene_screen_kit.h"
#include "scene/screens/story_look.h"
#include "story/episode_reader.h"
#include "story/save_manager.h"

namespace ink {

void AddStoryManagers(Node& managers, GameManager& gm, const Services& services) {
  if (!gm.episodeReader) gm.episodeReader = &managers.AddBehaviour<EpisodeReader>(services);
  if (!gm.saveManager) gm.saveManager = &managers.AddBehaviour<SaveManager>(services);
}

void WireStoryScreens(MainSceneRefs& refs) {
  EpisodeReader* reader = refs.gameManager ? refs.gameManager->episodeReader : nullptr;
  if (!reader) {
    LogError("Scene: no episode reader to wire the story screens to");
    return;
  }
  // Over the story screens, under the popups: swallows the taps of an element's first second.
  // Beside the screens rather than among them, which hold only the screen roots.
  Node* root = refs.screens ? refs.screens->parent() : nullptr;
  if (!reader->spamstop && root) {
    Node& stop = root->AddChild("SpamStop");
    stop.Stretch();
    stop.AddInputBlocker();
    stop.AddDrawLayer().order = 45;
    stop.SetActive(false);
    reader->spamstop = &stop;
  }
  WireReadingScreens(*reader, refs);
  WireSceneScreens(*reader);
}

}  // namespace ink
