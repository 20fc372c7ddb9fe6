#pragma once
// A small scene for the screen manager: a GameManager, a UIManager and one inactive root per
// registry field, each with its ScreenHandler. Frames run on a virtual clock.

#include <memory>
#include <string>

#include "core/game_manager.h"
#include "core/services.h"
#include "engine/node.h"
#include "engine/scene.h"
#include "platform/clock.h"
#include "platform/device.h"
#include "platform/settings_store.h"
#include "ui/screen_handler.h"
#include "ui/ui_manager.h"

namespace ink::test {

struct ScreenRig {
  static constexpr double kStep = 0.05;

  std::unique_ptr<SettingsStore> settings = SettingsStore::InMemory();
  FakeClock clock;
  DeviceInfo device = DesktopDefault();
  Services services;
  Scene scene{std::make_unique<VirtualFrameClock>(kStep), Vec2{1080, 1920}};
  GameManager* gm = nullptr;
  UIManager* ui = nullptr;
  Node* uiNode = nullptr;

  ScreenRig() {
    clock.SetUtc(2026, 12, 18, 9, 0, 0);
    services.settings = settings.get();
    services.clock = &clock;
    services.device = &device;
  }

  // Builds the tree; call Start() after adjusting device, store or seams.
  void Build() {
    gm = &scene.root().AddChild("GameManager").AddBehaviour<GameManager>(services);
    uiNode = &scene.root().AddChild("UIManager");
    ui = &uiNode->AddBehaviour<UIManager>(services);
    gm->userInterfaceManager = ui;
    Node& screens = scene.root().AddChild("Screens");
    for (const auto& row : UIManager::Registry()) {
      AddScreen(screens, row.id, row.phone, std::string(ScreenName(row.id)));
      if (row.tablet)
        AddScreen(screens, row.id, row.tablet, std::string(ScreenName(row.id)) + "Tablet");
    }
  }

  void Start() { scene.Start(); }

  void RunFrames(int n) {
    for (int i = 0; i < n; ++i) scene.Frame();
  }
  // Frames until at least `seconds` of game time have passed.
  void RunFor(double seconds) {
    const double end = scene.time().time + seconds;
    while (scene.time().time < end) scene.Frame();
  }

  Node& ScreenNode(const std::string& name) { return *scene.root().Find("Screens/" + name); }
  bool Active(const std::string& name) { return ScreenNode(name).activeSelf(); }

 private:
  void AddScreen(Node& parent, Screens id, ScreenHandler* UIManager::*field, std::string name) {
    Node& node = parent.AddChild(std::move(name));
    node.SetActive(false);
    ui->*field = &node.AddBehaviour<ScreenHandler>(id);
  }
};

}  // namespace ink::test
