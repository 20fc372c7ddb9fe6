#pragma once
// Builds the main scene: the managers, every screen of core/screen_table.h by its builder in
// scene/screens/ (phone and tablet roots where it has two), and the log console overlay, and
// wires the references the game code holds.

#include <map>

#include "core/screens.h"
#include "core/services.h"
#include "engine/node.h"
#include "engine/scene.h"

namespace ink {

class GameManager;
class UIManager;
class CustomConsole;
class ScreenHandler;

struct MainSceneRefs {
  Node* managers = nullptr;
  Node* screens = nullptr;
  Node* console = nullptr;
  GameManager* gameManager = nullptr;
  UIManager* uiManager = nullptr;
  CustomConsole* customConsole = nullptr;
  // Screen roots by id; tablet variants separately.
  std::map<Screens, Node*> phoneRoots;
  std::map<Screens, Node*> tabletRoots;
  Node* loadingBarFill = nullptr;
  Node* loadingStatus = nullptr;
};

// The reference canvas for a layout (scene/layout_metrics.h).
Vec2 CanvasSizeFor(bool tablet);

// Builds under scene.root() (which must still be inactive) and returns the references.
// Call scene.Start() afterwards to wake everything.
MainSceneRefs BuildMainScene(Scene& scene, const Services& services, bool tablet);

// The name of a screen's root node ("Loading", "ConversationTablet", ...).
std::string ScreenRootName(Screens id, bool tabletVariant);

}  // namespace ink
