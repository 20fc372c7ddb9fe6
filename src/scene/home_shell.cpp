/*
 * Fills in the links between objects that other builders have made, so it runs after the screens
 * are built and needs refs.gameManager and refs.managers set. The remaining links are optional:
 * without a phone Home root, tile, tile handler or UIManager, that link is skipped or set to null.
 */
#include "scene/home_shell.h"

#include "content/menu_downloader.h"
#include "core/build_settings.h"
#include "core/game_manager.h"
#include "engine/node.h"
#include "scene/main_scene.h"
#include "stats/ftue_manager.h"
#include "ui/menu_widgets.h"
#include "ui/modal_manager.h"
#include "ui/ui_manager.h"

namespace ink {

void AddHomeShell(MainSceneRefs& refs, const Services& services) {
  GameManager& gm = *refs.gameManager;
  gm.menuDownloader = &refs.managers->AddBehaviour<MenuDownloader>(services);
  UIManager* ui = refs.uiManager;
  // The second book's tile reads its chapter descriptions from the phone overview panel.
  if (auto it = refs.phoneRoots.find(Screens::Home); it != refs.phoneRoots.end()) {
    if (auto* tile = it->second->Find("ZenquilTile"))
      if (auto* handler = tile->GetBehaviour<StoryTemplateHandler>())
        handler->serieOverview = ui ? ui->serieOverviewHandler : nullptr;
  }
  // Set only while the hook is empty, so a handler installed earlier stays. The lambda looks
  // ModalManager up on each call rather than capturing it, so the manager may be absent now.
  if (FTUEManager* ftue = FTUEManager::Instance; ftue && !ftue->addModalToPop) {
    ftue->addModalToPop = [](Screens s) {
      if (ModalManager* m = ModalManager::Instance) m->AddModalsToPop(s);
    };
  }
  ApplyHomeLinks(refs, LoadBuildSettings());
}

void ApplyHomeLinks(MainSceneRefs& refs, const BuildSettings& build) {
  if (!refs.uiManager) return;
  refs.uiManager->privacyPolicyLink = build.privacyPolicyLink;
  refs.uiManager->termsLink = build.termsLink;
}

}  // namespace ink
