/*
 * Adds the modal queue and the story download to the managers node and publishes both through
 * GameManager, then lets AddHomeShell add the rest. The node, GameManager and UIManager in refs
 * must already be set, as they are used unchecked.
 */
#include "scene/content_managers.h"

#include "content/download_story.h"
#include "core/game_manager.h"
#include "scene/home_shell.h"
#include "scene/main_scene.h"
#include "scene/story_managers.h"
#include "ui/modal_manager.h"
#include "ui/ui_manager.h"

namespace ink {

void AddContentManagers(MainSceneRefs& refs, const Services& services, bool tablet) {
  Node& managers = *refs.managers;
  GameManager& gm = *refs.gameManager;
  // The screens exist now: the spam stop and the reader's screen references.
  WireStoryScreens(refs);
  gm.modalManager = &managers.AddBehaviour<ModalManager>(services);
  auto& download = managers.AddBehaviour<DownloadStory>(services);
  gm.downloadStory = &download;
  // The bar is chosen once, so a later change of layout would not move it.
  download.loadingbar = tablet ? refs.uiManager->episodeLoadingBarTabletHandler
                               : refs.uiManager->episodeLoadingBarPhoneHandler;
  AddHomeShell(refs, services);
}

}  // namespace ink
