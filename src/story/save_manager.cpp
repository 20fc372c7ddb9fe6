/*
 * Turns the state of the episode reader into one JSON record and back. Saving goes from
 * SaveAllData through Capture to text in the settings store, next to the sound and ticket flags;
 * loading reads the flags, parses the text and lets Merge lay it over the reader. The reader and
 * the game manager are looked up at each use, so either can be wired late. Capture and Merge list
 * the fields by hand, so a new field has to go into both or it will not survive a restart.
 */
#include "story/save_manager.h"

#include <algorithm>

#include <fmt/core.h>

#include "core/game_manager.h"
#include "core/settings_keys.h"
#include "engine/log.h"
#include "platform/settings_store.h"
#include "story/episode_reader.h"

namespace ink {

SaveManager* SaveManager::Instance = nullptr;

SaveManager::SaveManager(const Services& services) : services_(services) {
  Instance = this;
}

SaveManager::~SaveManager() {
  // Only the object still registered clears the pointer, since a SaveManager built later takes it
  // over.
  if (Instance == this) Instance = nullptr;
}

void SaveManager::Awake() {
  gameManager = GameManager::Instance;
  if (gameManager && !gameManager->saveManager) gameManager->saveManager = this;
}

// The wired reader wins, then the one of the game manager, then the global one. The result can be
// null, so callers check it.
EpisodeReader* SaveManager::Reader() const {
  if (reader) return reader;
  if (gameManager && gameManager->episodeReader) return gameManager->episodeReader;
  return EpisodeReader::Instance;
}

GameManager* SaveManager::Manager() const {
  return gameManager ? gameManager : GameManager::Instance;
}

EpisodeReaderJsonSave SaveManager::Capture(const EpisodeReader& r) {
  EpisodeReaderJsonSave s;
  s.sets = r.sets;
  // Meters and totals go into two lists by position; Merge pairs them up again.
  for (const auto& [k, v] : r.points) {
    s.pointsK.push_back(k);
    s.pointsV.push_back(v);
  }
  s.characterList = r.characterList;
  s.characterListZql = r.characterListZql;
  s.unlockedgreenanswer = r.unlockedgreenanswer ? 1 : 0;
  // A reader without names is saved as an empty list and loaded as an empty list, not as none.
  // CalculateInfoScreen refills it when its length differs from loveIDs.
  if (r.lovename) s.lovename = *r.lovename;
  if (r.lovenameZql) s.lovenameZql = *r.lovenameZql;
  s.defaultoutfit = r.defaultoutfit;
  s.currentElement = r.currentElementVlm;
  s.currentElementZql = r.currentElementZql;
  s.currentChapter = r.currentChapterVlm;
  s.currentChapterZql = r.currentChapterZql;
  s.currentBCKG = r.currentBCKGVlm;
  s.currentBCKGZql = r.currentBCKGZql;
  s.currentBCKGpos = r.currentBCKGposVlm;
  s.currentBCKGposZql = r.currentBCKGposZql;
  s.lastRewardGathered = r.lastRewardGathered;
  // The loaded episode is the current book's: its element names the node; the other book keeps
  // what its last save said.
  auto node = [&r](int index) -> std::optional<int> {
    const JSON_Episode_Element* e = r.ElementAt(index);
    return e ? e->nodeID : -1;
  };
  const bool first = r.IsFirstBook();
  s.currentNode = first && r.episode ? node(r.currentElementVlm) : r.currentNodeVlm;
  s.currentNodeZql = !first && r.episode ? node(r.currentElementZql) : r.currentNodeZql;
  s.resolvedCount = r.resolvedCountVlm;
  s.resolvedCountZql = r.resolvedCountZql;
  return s;
}

// Lays the record over the reader instead of replacing its state: flags and meters found only in
// the reader stay, and 2 saved characters over a list of 3 replace the first two and keep the
// third.
void SaveManager::Merge(const EpisodeReaderJsonSave& s, EpisodeReader& r) {
  for (int f : s.sets)
    if (std::find(r.sets.begin(), r.sets.end(), f) == r.sets.end()) r.sets.push_back(f);
  if (s.pointsK.size() != s.pointsV.size())
    LogError(fmt::format("Saved points have {} meters and {} totals; loading the pairs only",
                         s.pointsK.size(), s.pointsV.size()));
  for (size_t k = 0; k < s.pointsK.size() && k < s.pointsV.size(); ++k)
    r.points[s.pointsK[k]] = s.pointsV[k];
  auto mergeList = [](const std::vector<CharacterJSON>& saved, std::vector<CharacterJSON>& list) {
    for (size_t k = 0; k < saved.size(); ++k) {
      if (k < list.size())
        list[k] = saved[k];
      else
        list.push_back(saved[k]);
    }
  };
  mergeList(s.characterList, r.characterList);
  mergeList(s.characterListZql, r.characterListZql);
  r.unlockedgreenanswer = s.unlockedgreenanswer == 1;
  r.lovename = s.lovename;
  r.lovenameZql = s.lovenameZql;
  r.defaultoutfit = s.defaultoutfit;
  r.currentElementVlm = s.currentElement;
  r.currentElementZql = s.currentElementZql;
  // Chapters count from 1, so a record holding 0, the default of the field, loads as 1.
  r.currentChapterVlm = s.currentChapter <= 0 ? 1 : s.currentChapter;
  r.currentChapterZql = s.currentChapterZql <= 0 ? 1 : s.currentChapterZql;
  r.currentBCKGVlm = s.currentBCKG;
  r.currentBCKGZql = s.currentBCKGZql;
  r.currentBCKGposVlm = s.currentBCKGpos;
  r.currentBCKGposZql = s.currentBCKGposZql;
  r.lastRewardGathered = s.lastRewardGathered;
  r.currentNodeVlm = s.currentNode;
  r.currentNodeZql = s.currentNodeZql;
  r.resolvedCountVlm = s.resolvedCount;
  r.resolvedCountZql = s.resolvedCountZql;
}

void SaveManager::SaveAllData() {
  EpisodeReader* r = Reader();
  if (!r) {
    LogError("SaveManager: no reader to save");
    return;
  }
  episodeReaderJsonSave = Capture(*r);
  const std::string text = ToJsonText(episodeReaderJsonSave);
  if (!services_.settings) {
    LogError("SaveManager: no settings store; the reader state is not saved");
    return;
  }
  GameManager* gm = Manager();
  keys::Write(*services_.settings, keys::kIsSoundOn, gm && gm->isSoundOn ? 1 : 0);
  keys::Write(*services_.settings, keys::kFreeTicket, gm && gm->freeTicket ? 1 : 0);
  keys::Write(*services_.settings, keys::kReaderState, text);
  // On disk before the next element shows; the store keeps it pending (and says so) if not.
  services_.settings->Save();
}

void SaveManager::LoadAllData() {
  if (!services_.settings) {
    LogError("SaveManager: no settings store; nothing to load");
    return;
  }
  SettingsStore& store = *services_.settings;
  if (GameManager* gm = Manager()) {
    gm->isSoundOn = keys::Read(store, keys::kIsSoundOn) == 1;
    gm->freeTicket = keys::Read(store, keys::kFreeTicket) == 1;
  }
  const std::string text = keys::Read(store, keys::kReaderState);
  // Parsed into a local first, so a failed parse leaves episodeReaderJsonSave and the reader
  // unchanged.
  EpisodeReaderJsonSave parsed;
  std::string error;
  if (!FromJsonText(text, parsed, &error)) {
    LogError("Stored reader state does not parse (" + error +
             "); it is kept under gm.er.data.damaged and the reader keeps its state");
    store.SetString(kDamagedKey, text);
    return;
  }
  episodeReaderJsonSave = parsed;
  if (EpisodeReader* r = Reader()) Merge(parsed, *r);
  Log("Loaded all locally saved data");
}

}  // namespace ink
