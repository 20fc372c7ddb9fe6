#pragma once
// The whole main scene with a reader wired to the device, puzzle, collectable, reward and
// notification screens, a two-character cast, and a check that a rendered screen is a real
// picture: not blank, no text spilling out of its box, nothing interactive off the canvas.

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/game_manager.h"
#include "economy/currency_management.h"
#include "engine/log.h"
#include "engine/render/headless.h"
#include "engine/scene.h"
#include "scene/screens/scene_screen_kit.h"
#include "story/episode_reader.h"
#include "story/save_manager.h"
#include "support/game_harness.h"
#include "ui/screen_handler.h"
#include "ui/ui_manager.h"

namespace ink::test {

inline CharacterJSON Person(std::string key, std::string name, std::string surname) {
  CharacterJSON c;
  c.key = std::move(key);
  c.name = std::move(name);
  c.surname = std::move(surname);
  c.gender = "female";
  return c;
}

struct SceneRig {
  explicit SceneRig(bool tablet = false)
      : game([&] {
          HarnessOptions o;
          o.start = false;
          o.device = tablet ? TabletPreset() : PhonePreset();
          return o;
        }()) {
    Node& managers = *game.refs().managers;
    gm = game.refs().gameManager;
    ui = game.refs().uiManager;
    reader = gm->episodeReader ? gm->episodeReader
                               : &managers.AddBehaviour<EpisodeReader>(game.session().services());
    gm->episodeReader = reader;
    if (!gm->saveManager)
      gm->saveManager = &managers.AddBehaviour<SaveManager>(game.session().services());
    currency = gm->currencyManager;
    if (!currency) {
      currency = &managers.AddBehaviour<CurrencyManagement>(game.session().services());
      gm->currencyManager = currency;
    }
    WireSceneScreens(*reader);
    // These tests tap a screen the moment it is up; the reader's one-second tap blocker is the
    // reader tests' business.
    reader->spamstop = nullptr;
    reader->CurrentStoryId = "Velmora";
    reader->characterList = {Person("P", "Alex", "Rowan"), Person("M", "Maya", "Quill"),
                             Person("T", "Theo", "Marsh")};
    reader->characterListZql = {Person("P", "Sam", "Vey"), Person("Z", "Ilsa", "Dorne")};
    hook = AddLogHook([this](const std::string& text, const std::string&, LogType type) {
      std::lock_guard lock(mu);
      lines.push_back(text);
      if (type == LogType::Error) errors.push_back(text);
    });
    game.scene().Start();
    game.RunFrames(1);
  }
  ~SceneRig() {
    reader->onElementPlayed = nullptr;
    reader->onChoiceResolved = nullptr;
    RemoveLogHook(hook);
  }

  // An episode of these elements for the reader, played from `start` so the element on screen
  // is the one a screen answers; records what the reader plays and resolves next.
  void Load(std::vector<JSON_Episode_Element> elements, int start = 0) {
    auto info = std::make_shared<EpisodeInfo>();
    info->storyID = "vlm";
    info->episode.elements = std::move(elements);
    info->characterList.characters = reader->characterList;
    info->episodebios = {"one", "two", "three", "four", "five", "six"};
    auto characters = reader->characterList;
    reader->StartReadingStory(info);
    reader->characterList = characters;
    reader->onElementPlayed = [this](int index, const JSON_Episode_Element&) {
      played.push_back(index);
    };
    reader->onChoiceResolved = [this](int, int option) { resolved.push_back(option); };
    reader->PlayFrom(start);
    game.RunFrames(1);
    played.clear();
  }
  static JSON_Episode_Element Element(int type, int target, std::vector<std::string> choices = {}) {
    JSON_Episode_Element e;
    e.type = type;
    e.target = target;
    e.nodeID = 100 + target;
    e.choices = std::move(choices);
    return e;
  }

  void ShowNow(Screens s) {
    ui->ToggleScreenHandler(s, true);
    ui->ShowScreen(s, 0);
    game.RunFrames(1);
  }
  void HideEverything() {
    for (const auto& row : UIManager::Registry()) ui->ToggleScreenHandler(row.id, false);
    ui->currentlyVisibleScreens.clear();
    game.RunFrames(1);
  }
  bool Visible(Screens s) {
    ScreenHandler* h = ui->HandlerFor(s);
    return h && h->node().activeInHierarchy();
  }
  bool Logged(const std::string& text) {
    std::lock_guard lock(mu);
    return std::find(lines.begin(), lines.end(), text) != lines.end();
  }
  void ClearLog() {
    std::lock_guard lock(mu);
    lines.clear();
    errors.clear();
  }
  Node& Root(Screens s) { return ui->HandlerFor(s)->node(); }

  GameHarness game;
  GameManager* gm = nullptr;
  UIManager* ui = nullptr;
  EpisodeReader* reader = nullptr;
  CurrencyManagement* currency = nullptr;
  std::vector<int> played;    // element indexes the reader played after Load
  std::vector<int> resolved;  // options the reader resolved
  std::mutex mu;
  std::vector<std::string> lines;
  std::vector<std::string> errors;
  int hook = 0;
};

// Where the pictures go, to be looked at.
inline std::filesystem::path ShotDir() {
  std::filesystem::path d = std::filesystem::path(INKVALE_BINARY_DIR) / "shots" / "scene_screens";
  std::filesystem::create_directories(d);
  return d;
}

// Renders the scene and checks the picture under `screenRoot`: enough different colours to be a
// picture, every visible text fits its box and lies on the canvas, every active button is on the
// canvas. Saves it as ShotDir()/name.png.
inline void ExpectRealPicture(Scene& scene, Node& screenRoot, const std::string& name) {
  SCOPED_TRACE(name);
  scene.Layout();
  const Vec2 canvas = scene.canvasSize();
  HeadlessRenderer r(static_cast<int>(canvas.x), static_cast<int>(canvas.y));
  ASSERT_TRUE(r.ok());
  r.Render(scene);
  ASSERT_TRUE(r.SaveFramePng((ShotDir() / (name + ".png")).string()));
  std::set<uint32_t> colours;
  const auto px = r.pixels();
  for (size_t i = 0; i < px.size(); i += 97) colours.insert(px[i] & 0xF0F0F0F0u);
  EXPECT_GE(colours.size(), 12u) << "the frame is nearly blank";

  const float slack = 2;
  auto onCanvas = [&](const Rect& b) {
    return b.x >= -slack && b.y >= -slack && b.x + b.w <= canvas.x + slack &&
           b.y + b.h <= canvas.y + slack;
  };
  std::vector<Node*> stack{&screenRoot};
  while (!stack.empty()) {
    Node* n = stack.back();
    stack.pop_back();
    if (!n->activeInHierarchy() || n->EffectiveAlpha() <= 0.01f) continue;
    for (auto& c : n->children()) stack.push_back(c.get());
    const Rect b = n->WorldBounds();
    if (Text* t = n->text(); t && !t->text.empty() && t->color.a > 0) {
      EXPECT_TRUE(onCanvas(b)) << n->Path() << " lies off the canvas";
      if (TextMeasurer* m = scene.textMeasurer()) {
        const float h = m->MeasureHeight(*t, n->localRect().w);
        EXPECT_LE(h, n->localRect().h + 4)
            << n->Path() << " spills out of its box: \"" << t->text << "\"";
      }
    }
    if (Button* btn = n->button(); btn && btn->interactable) {
      EXPECT_TRUE(onCanvas(b)) << n->Path() << " (a button) lies off the canvas";
    }
  }
}

}  // namespace ink::test
