/*
 * Links screen ids to their build functions and gives those functions a common start. The builder
 * table is generated from INKVALE_SCREENS, so a new row there needs a matching Build function but
 * no edit here. MakeRoot creates the root, registers its handler with the UI manager and records
 * the root for the scene.
 */
#include "scene/screens/screen_builders.h"

#include <array>
#include <utility>

#include <fmt/core.h>

#include "engine/log.h"
#include "ui/screen_handler.h"
#include "ui/ui_manager.h"

namespace ink {
namespace {

constexpr std::array<std::pair<Screens, ScreenBuilder>, kScreenCount> kBuilders{{
#define INKVALE_BUILDER_ROW(Id, ...) {Screens::Id, &Build##Id##Screen},
    INKVALE_SCREENS(INKVALE_BUILDER_ROW, INKVALE_BUILDER_ROW)
#undef INKVALE_BUILDER_ROW
}};

}  // namespace

ScreenBuilder BuilderFor(Screens id) {
  for (const auto& [screen, builder] : kBuilders)
    if (screen == id) return builder;
  return nullptr;
}

Node& ScreenContext::MakeRoot() const {
  Node& root = screens.AddChild(ScreenRootName(row.id, tabletVariant));
  root.Stretch();
  // Backdrops keep the parent's layer: they draw first, in table order.
  if (row.layer != ScreenLayer::Backdrop) root.AddDrawLayer().order = static_cast<int>(row.layer);
  ScreenHandler& handler = root.AddBehaviour<ScreenHandler>(row.id);
  for (const UIManager::RegistryRow& reg : UIManager::Registry()) {
    if (reg.id != row.id) continue;
    // A missing tablet field is logged and left unwired, but the root is still made and recorded.
    if (tabletVariant && !reg.tablet)
      LogError(fmt::format("Scene: {} has no tablet variant", row.name));
    else
      refs.uiManager->*(tabletVariant ? reg.tablet : reg.phone) = &handler;
  }
  (tabletVariant ? refs.tabletRoots : refs.phoneRoots)[row.id] = &root;
  root.SetActive(false);
  return root;
}

}  // namespace ink
