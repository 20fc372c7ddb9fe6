/*
 * Runs an EpisodeReader inside a full GameHarness scene and supplies builders for the elements and
 * characters it reads. A test chains E setters into an element list, passes it to ReaderRig::Load,
 * then moves the reader with PlayFrom or with direct calls on it. Log lines are collected through
 * a hook for as long as the rig lives, so a test can check the reader's state and its messages
 * together. Load comes before PlayFrom, because the index refers to the loaded elements.
 */
#pragma once
// The reader on the headless main scene with small hand-made episodes.

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/game_manager.h"
#include "economy/currency_management.h"
#include "engine/log.h"
#include "engine/node.h"
#include "player/player_manager.h"
#include "rewards/achievements_manager.h"
#include "story/episode_reader.h"
#include "story/save_manager.h"
#include "support/game_harness.h"
#include "ui/ui_manager.h"

namespace ink::test {

// Element builders: E(type) with chained setters keep the test tables short.
struct E {
  JSON_Episode_Element e;
  explicit E(int type, int node = 0) {
    e.type = type;
    e.nodeID = node;
  }
  E& sub(int s) { return e.subtype = s, *this; }
  E& chr(int c) { return e.character = c, *this; }
  E& emo(int m) { return e.emotion = m, *this; }
  E& text(std::string t) { return e.content = std::move(t), *this; }
  E& choices(std::vector<std::string> c) { return e.choices = std::move(c), *this; }
  E& prices(std::vector<int> p) { return e.prices = std::move(p), *this; }
  E& sets(std::vector<int> s) { return e.sets = std::move(s), *this; }
  E& cond(std::vector<int> c) { return e.conditions = std::move(c), *this; }
  E& target(int t) { return e.target = t, *this; }
  E& assets(std::vector<int> a) { return e.assets = std::move(a), *this; }
  E& valueint(std::vector<int> v) { return e.valueint = std::move(v), *this; }
  E& emojis(std::vector<int> v) { return e.emojis = std::move(v), *this; }
  // Three parallel arrays: entry k ties the change value[k] of meter id[k] to option choice[k].
  // With vars({6, 3}, {0, 1}, {1, 2}), option 0 changes meter 6 by 1 and option 1 changes meter 3
  // by 2. Keep the lengths equal, since BuildChoices reads only as far as all three go.
  E& vars(std::vector<int> id, std::vector<int> choice, std::vector<int> value) {
    e.varsID = std::move(id);
    e.varsChoice = std::move(choice);
    e.varsValue = std::move(value);
    return *this;
  }
  // Implicit, so a braced list of E values can fill a vector of elements. It copies e out before
  // the temporary E is gone.
  operator JSON_Episode_Element() const { return e; }
};

inline CharacterJSON Char(std::string key, std::string name, std::string gender = "female") {
  CharacterJSON c;
  c.key = std::move(key);
  c.name = std::move(name);
  c.gender = std::move(gender);
  return c;
}

class ReaderRig {
 public:
  explicit ReaderRig(HarnessOptions options = {}) : h(options) {
    MainSceneRefs& refs = h.refs();
    gm = refs.gameManager;
    Node& managers = *refs.managers;
    currency = &managers.AddBehaviour<CurrencyManagement>(h.session().services());
    gm->currencyManager = currency;
    achievements = &managers.AddBehaviour<AchievementsManager>(h.session().services());
    // The scene's own reader and save manager, as the game reads through them.
    reader = gm->episodeReader;
    save = gm->saveManager;
    // Selects the first book, whose cast and position live in characterList and the Vlm fields.
    // Tests of the second book overwrite it.
    reader->CurrentStoryId = "Velmora";
    hook = AddLogHook([this](const std::string& text, const std::string&, LogType type) {
      std::lock_guard lock(mu);
      lines.push_back(text);
      if (type == LogType::Error) errors.push_back(text);
    });
  }
  // The hook's lambda holds this, so it has to go before the members do. This body runs before h
  // is destroyed, so messages logged during scene teardown are not collected.
  ~ReaderRig() { RemoveLogHook(hook); }

  // A fresh episode with these elements and characters, handed to the reader.
  std::shared_ptr<EpisodeInfo> Load(std::vector<JSON_Episode_Element> elements,
                                    std::vector<CharacterJSON> characters = {
                                        Char("SMPPlayer", "Alex"), Char("SMPMaya", "Maya")}) {
    auto info = std::make_shared<EpisodeInfo>();
    info->storyID = "SMP";
    info->episode.elements = std::move(elements);
    info->characterList.characters = std::move(characters);
    info->episodebios = {"one", "two", "three", "four", "five"};
    for (Vector2IntRecord* r :
         {&info->plotPointsRange, &info->love1PointsRange, &info->love2PointsRange,
          &info->love3PointsRange, &info->ethos1PointsRange, &info->ethos2PointsRange})
      r->y = 10;
    reader->StartReadingStory(info);
    // The reader works on this same object, so a test can still set pronouns, creator options or
    // multigenderChar after Load.
    return info;
  }

  // Plays from index (as --node does) and lets a frame pass.
  void PlayFrom(int index) {
    reader->PlayFrom(index);
    h.RunFrames(1);
  }

  bool Visible(Screens s) {
    const auto& v = h.refs().uiManager->currentlyVisibleScreens;
    return std::find(v.begin(), v.end(), s) != v.end();
  }
  int Index() { return reader->currentElement(); }
  bool Logged(const std::string& text) {
    std::lock_guard lock(mu);
    return std::find(lines.begin(), lines.end(), text) != lines.end();
  }
  int CountLogged(const std::string& text) {
    std::lock_guard lock(mu);
    return static_cast<int>(std::count(lines.begin(), lines.end(), text));
  }

  GameHarness h;
  GameManager* gm = nullptr;
  EpisodeReader* reader = nullptr;
  SaveManager* save = nullptr;
  CurrencyManagement* currency = nullptr;
  AchievementsManager* achievements = nullptr;
  std::mutex mu;
  std::vector<std::string> lines;
  std::vector<std::string> errors;
  int hook = 0;
};

}  // namespace ink::test
