#pragma once
// One builder per row of core/screen_table.h, each in its own file under src/scene/screens/
// (conversation.cpp builds Conversation). BuildMainScene calls a screen's builder once per
// root: once for a one-root screen, laid out for the device; twice for a screen with a tablet
// variant, once with ctx.tabletVariant false and phone metrics, once true and tablet metrics.
// Builders draw with the style kit (scene/style_kit.h) and size things from ctx.layout.

#include "core/screens.h"
#include "core/services.h"
#include "engine/node.h"
#include "scene/layout_metrics.h"
#include "scene/main_scene.h"
#include "scene/style_kit.h"

namespace ink {

struct ScreenContext {
  const ScreenRow& row;
  bool tabletVariant;           // building the tablet root of a screen that has one
  const LayoutMetrics& layout;  // the measures to lay this root out with
  const Services& services;
  Node& screens;        // the parent of every screen root
  MainSceneRefs& refs;  // the managers to wire into, and what the scene hands back

  // Makes this screen's root under `screens`: named "<Id>" or "<Id>Tablet", stretched over the
  // canvas, on its drawing layer, inactive, with a ScreenHandler that is wired into UIManager's
  // registry field for it. Call it once, first.
  Node& MakeRoot() const;
};

using ScreenBuilder = void (*)(const ScreenContext&);

#define INKVALE_DECLARE_BUILDER(Id, ...) void Build##Id##Screen(const ScreenContext& ctx);
INKVALE_SCREENS(INKVALE_DECLARE_BUILDER, INKVALE_DECLARE_BUILDER)
#undef INKVALE_DECLARE_BUILDER

// The builder of a row of the table; null for None and values outside it.
ScreenBuilder BuilderFor(Screens id);

}  // namespace ink
