#pragma once
// Keeps the episode reader's state across restarts: the whole state of both books as one JSON
// record under "gm.er.data", with the two app-wide flags of GameManager beside it.
//
// Failure policy: a stored record that does not parse leaves the reader as it is (apart from the
// two flags) and is copied aside under "gm.er.data.damaged" before anything can overwrite it, so
// a damaged save is never silently lost. Mismatched "pointsK"/"pointsV" lengths load the pairs
// both arrays have. Every save is made durable at once (SettingsStore::Save()): the reader saves
// after each element it resolves, and a kill must not take the answer back.

#include <optional>
#include <string>
#include <vector>

#include "core/services.h"
#include "engine/behaviour.h"
#include "platform/json_record.h"
#include "story/story_records.h"

namespace ink {

class GameManager;
class EpisodeReader;

// The stored format; every key is always written, in this order.
struct EpisodeReaderJsonSave {
  std::vector<int> sets;
  std::vector<int> pointsK;
  std::vector<int> pointsV;
  std::vector<CharacterJSON> characterList;
  std::vector<CharacterJSON> characterListZql;
  int unlockedgreenanswer = 0;
  std::vector<std::string> lovename;
  std::vector<std::string> lovenameZql;
  int defaultoutfit = 0;
  int currentElement = 0;
  int currentElementZql = 0;
  int currentChapter = 0;
  int currentChapterZql = 0;
  int currentBCKG = 0;
  int currentBCKGZql = 0;
  int currentBCKGpos = 0;
  int currentBCKGposZql = 0;
  int lastRewardGathered = 0;
  // Added later, so older saves load without them: the nodeID of the element each index names
  // (-1 for none; missing in a save whose index names the element last resolved), and the
  // elements resolved in each book.
  std::optional<int> currentNode;
  std::optional<int> currentNodeZql;
  int resolvedCount = 0;
  int resolvedCountZql = 0;

  bool operator==(const EpisodeReaderJsonSave&) const = default;
};
INK_JSON_RECORD(EpisodeReaderJsonSave, sets, pointsK, pointsV, characterList, characterListZql,
                unlockedgreenanswer, lovename, lovenameZql, defaultoutfit, currentElement,
                currentElementZql, currentChapter, currentChapterZql, currentBCKG, currentBCKGZql,
                currentBCKGpos, currentBCKGposZql, lastRewardGathered, currentNode, currentNodeZql,
                resolvedCount, resolvedCountZql)

class SaveManager : public Behaviour {
 public:
  static SaveManager* Instance;
  // Where a stored record that does not parse is kept.
  static constexpr const char* kDamagedKey = "gm.er.data.damaged";

  explicit SaveManager(const Services& services);
  ~SaveManager() override;

  EpisodeReaderJsonSave episodeReaderJsonSave;
  GameManager* gameManager = nullptr;
  // The reader whose state is saved; EpisodeReader::Instance when not wired.
  EpisodeReader* reader = nullptr;

  void SaveAllData();
  void LoadAllData();

  // The record of a reader's state, and the state merged from a record (the load rules).
  static EpisodeReaderJsonSave Capture(const EpisodeReader& r);
  static void Merge(const EpisodeReaderJsonSave& s, EpisodeReader& r);

 protected:
  void Awake() override;

 private:
  EpisodeReader* Reader() const;
  GameManager* Manager() const;
  Services services_;
};

}  // namespace ink
