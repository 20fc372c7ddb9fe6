/*
 * Plays an episode by walking its list of elements and setting up the screen each one asks for.
 * StartReadingStory takes the episode and loads the saved state; then PlayEpisode resumes or
 * starts it, or PlayFrom enters at a given element. Every advance goes through
 * LoadNextElementAsync, which checks the target, and on to DeserializeElement, which tests the
 * element's conditions and dispatches on its type. A set-up either leaves a wait for the player or
 * hands over to the next element at once, so these calls can nest; a depth limit and a count of
 * unanswered elements keep that bounded. Pictures come from a cache by image id, and those of the
 * next few elements are fetched early.
 */
#include "story/episode_reader.h"

#include <algorithm>
#include <string>

#include <fmt/core.h>

#include "core/books.h"
#include "core/game_manager.h"
#include "core/settings_keys.h"
#include "core/sound_cues.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/png_image.h"
#include "engine/worker_executor.h"
#include "platform/settings_store.h"
#include "player/reader_progress.h"
#include "stats/chapter_stats_manager.h"
#include "story/save_manager.h"
#include "ui/ui_manager.h"

namespace ink {

EpisodeReader* EpisodeReader::Instance = nullptr;

namespace {

// Elements played one after another without the player answering: more than this many, and
// the episode's targets go round in a circle no tap can break.
int AutoRunLimit(int elementCount) {
  // An episode of 100 elements may run through 264 of them without an answer; the 265th stops it.
  // The fixed 64 gives very short episodes some room.
  return 2 * elementCount + 64;
}
// Automatic hand-overs nest inside each other (set-up, ReturnValue, next set-up); past this
// depth the next element waits one frame so a long run of pass-through elements cannot
// exhaust the stack.
constexpr int kMaxDispatchDepth = 48;

}  // namespace

std::string_view ReaderWaitName(ReaderWait w) {
  switch (w) {
    case ReaderWait::None:
      return "none";
    case ReaderWait::Options:
      return "options";
    case ReaderWait::SaleCopy:
      return "salecopy";
    case ReaderWait::Show:
      return "show";
    case ReaderWait::VisualChoice:
      return "visualchoice";
    case ReaderWait::Wardrobe:
      return "wardrobe";
    case ReaderWait::Creator:
      return "creator";
    case ReaderWait::CreatorConfirm:
      return "creator-confirm";
    case ReaderWait::NameInput:
      return "name-input";
    case ReaderWait::Input:
      return "input";
    case ReaderWait::Gender:
      return "gender";
    case ReaderWait::LoveChooser:
      return "love-chooser";
    case ReaderWait::Background:
      return "background";
    case ReaderWait::Phone:
      return "phone";
    case ReaderWait::Hopa:
      return "hopa";
    case ReaderWait::Collect:
      return "collect";
    case ReaderWait::Journal:
      return "journal";
    case ReaderWait::NextStory:
      return "next-story";
    case ReaderWait::Rewards:
      return "rewards";
  }
  return "unknown";
}

// Both helpers are made before the constructor body runs, so Instance does not yet point to this
// reader while they are being built.
EpisodeReader::EpisodeReader(const Services& services)
    : services_(services),
      progress_(MakeReaderProgress(*this)),
      statsControl_(MakeStatsControl(*this)) {
  Instance = this;
}

EpisodeReader::~EpisodeReader() {
  // A newer reader may have taken over Instance; it must not be cleared by the older one going
  // away.
  if (Instance == this) Instance = nullptr;
  UnwireManagers();
}

void EpisodeReader::Awake() {
  gameManager = GameManager::Instance;
  // One fully transparent pixel that GetSprite returns for any image it cannot supply, so it has
  // to exist before the first element is shown.
  if (!blank_char) blank_char = MakeSolidSprite(1, 1, 0x00000000u, "blank_char");
}

// Fills only links that are still empty, so a reader or chapter state registered earlier stays in
// place. It relies on gameManager, which Awake sets.
void EpisodeReader::OnEnable() {
  if (gameManager && !gameManager->episodeReader) gameManager->episodeReader = this;
  if (UIManager* m = ui()) {
    isDeviceTablet = m->isDeviceTablet;
    if (!m->readerChapterState) m->readerChapterState = progress_.get();
    // The statistics' buttons go on through the reader whichever way the screen was opened
    // (the reward screen opens it without the reader).
    if (m->chapterStatsManager && !m->chapterStatsManager->reader)
      m->chapterStatsManager->reader = statsControl_.get();
  }
  WireManagers();
}

// Prefers the reader's own game manager and falls back to the global one. It can return null, in
// which case ShowScreen and HideScreen do nothing and the rest of the reader carries on.
UIManager* EpisodeReader::ui() const {
  if (gameManager && gameManager->userInterfaceManager) return gameManager->userInterfaceManager;
  if (GameManager::Instance) return GameManager::Instance->userInterfaceManager;
  return nullptr;
}

void EpisodeReader::ShowScreen(Screens s, float delay) {
  if (UIManager* m = ui()) m->ShowScreen(s, delay);
}

void EpisodeReader::HideScreen(Screens s, float delay) {
  if (UIManager* m = ui()) m->HideScreen(s, delay);
}

// Without a settings store, reads give the default and writes are dropped.
int EpisodeReader::StoreInt(std::string_view key, int def) const {
  return services_.settings ? services_.settings->GetInt(key, def) : def;
}

void EpisodeReader::StoreSetInt(std::string_view key, int value) {
  if (services_.settings) services_.settings->SetInt(key, value);
}

void EpisodeReader::ContentError(const JSON_Episode_Element& e, std::string_view what) {
  ++contentErrors_;
  LogError(fmt::format("E[{}]: {}", e.nodeID, what));
}

// Records what the reader is now waiting for and how many options are on offer.
// LoadNextElementAsync counts an element before its set-up runs, so a set-up that ends in a wait
// such as Options puts the count back to 0, while None leaves it growing.
void EpisodeReader::SetWait(ReaderWait w, int count) {
  wait_ = w;
  offeredCount_ = count;
  // Only a wait for the player breaks a run; a background pan or a call screen that goes on
  // by itself does not.
  if (w != ReaderWait::None && w != ReaderWait::Background && w != ReaderWait::Phone)
    unansweredRun_ = 0;
}

int EpisodeReader::elementCount() const {
  return episode ? static_cast<int>(episode->episode.elements.size()) : 0;
}

// Null means the index is outside the episode or there is no episode. Callers use this as their
// bounds check, so it must not be turned into a clamp.
const JSON_Episode_Element* EpisodeReader::ElementAt(int index) const {
  if (!episode || index < 0 || index >= elementCount()) return nullptr;
  return &episode->episode.elements[static_cast<size_t>(index)];
}

// Any k other than 0, 1 or 2 gives the fourth list.
std::vector<std::pair<int, int>>& EpisodeReader::TempPoints(int k) {
  switch (k) {
    case 0:
      return tempPoints0;
    case 1:
      return tempPoints1;
    case 2:
      return tempPoints2;
    default:
      return tempPoints3;
  }
}

void EpisodeReader::ClearTempPoints() {
  tempPoints0.clear();
  tempPoints1.clear();
  tempPoints2.clear();
  tempPoints3.clear();
}

// ---------------------------------------------------------------------------------------------
// Starting and resuming.

void EpisodeReader::StartReadingStory(std::shared_ptr<EpisodeInfo> ei) {
  episode = std::move(ei);
  // The picture cache is keyed by image id alone, and another episode can use the same ids, so it
  // is emptied before the new episode shows anything.
  picturesAhead_.clear();
  pictures_.Clear();
  lastCharacterOnScreen = -1;
  stoppedOnCycle_ = false;
  unansweredRun_ = 0;
  auto& list = currentCharacters();
  list.clear();
  // The reader works on its own copy of the episode's characters. The saved data is loaded after
  // this, so nothing in this method overwrites what the load puts into the reader.
  if (episode) list = episode->characterList.characters;
  Log("Loading local files");
  if (gameManager && gameManager->saveManager) {
    gameManager->saveManager->LoadAllData();
  } else if (SaveManager::Instance) {
    SaveManager::Instance->LoadAllData();
  } else {
    LogError("EpisodeReader: no SaveManager, the stored reader state is not loaded");
  }
}

// Gives the element to resume at, or -1 to start from the beginning. Without a saved node, 3 gives
// -1 and 4 gives 4; with a node, 1 already gives 1.
int EpisodeReader::ResumeIndex() {
  const int saved = currentElement();
  const std::optional<int> node = currentNode();
  // A save from before the node was kept names the element last resolved; as before, the
  // opening elements start over and a later one is shown again, but nothing is resolved. A save
  // with the node names the element to play next; only 0 is the episode's beginning.
  if (saved <= (node ? 0 : 3)) return -1;
  int at = saved;
  const JSON_Episode_Element* e = ElementAt(saved);
  // A negative node names no element, so the saved index then stands as it is. Otherwise, if
  // element 120 was saved with node 57 but now holds node 60, the list is searched, and finding
  // node 57 at 122 resumes there. If a node occurs twice, the first one wins.
  if (node && *node >= 0 && (!e || e->nodeID != *node)) {
    // The episode changed since the save (bundles are updated on the host): the node decides.
    int found = -1;
    for (int k = 0; k < elementCount(); ++k) {
      if (ElementAt(k)->nodeID == *node) {
        found = k;
        break;
      }
    }
    if (found >= 0) {
      LogWarning(
          fmt::format("Saved element {} is node {} in this version of the episode; "
                      "resuming at element {}",
                      saved, *node, found));
      at = found;
    } else {
      LogWarning(
          fmt::format("Saved node {} is not in this version of the episode; resuming at "
                      "element {}",
                      *node, saved));
    }
  }
  // Checked last because a found node always gives a valid index; only the saved index itself can
  // lie past the end of a shortened episode.
  if (at >= elementCount()) {
    LogError(fmt::format("currentElement {} is outside the episode ({} elements); starting over",
                         at, elementCount()));
    return -1;
  }
  return at;
}

void EpisodeReader::PlayEpisode() {
  if (!episode) {
    LogError("EpisodeReader: PlayEpisode without an episode");
    return;
  }
  stoppedOnCycle_ = false;
  unansweredRun_ = 0;
  resumePending_ = false;
  // Must come before index is changed below, because ResumeIndex reads the same saved value that
  // index refers to.
  const int resumeAt = ResumeIndex();
  int& index = currentElement();
  ShowScreen(Screens::Character);
  ShowScreen(Screens::Background);
  StageForceShowCharacter(false);
  lastCharacterOnScreen = -1;
  ShowScreen(Screens::Notification);
  if (StoreInt(keys::kIsDreaming.name, 0) == 1) ShowScreen(Screens::Dream);
  if (StoreInt(keys::kIsFlashback.name, 0) == 1) ShowScreen(Screens::Flashback);

  if (resumeAt >= 0) {
    // Resumed in the middle: the saved background, then the saved element itself. Its
    // consequences are already in the save, so nothing is resolved again.
    index = resumeAt;
    const JSON_Episode_Element* e = ElementAt(index);
    Log(fmt::format("Reader: resuming at element {} node {} of episode {} after pass {}", index,
                    e ? e->nodeID : -1, currentChapter(), resolvedCount()));
    Log(fmt::format("Setting Saved Background [{}]", currentBCKG()));
    // The flag and the wait are set before the background is requested, so anything that call
    // leads to straight away already finds them.
    resumePending_ = true;
    SetWait(ReaderWait::Background);
    BackgroundSetElement(currentBCKG(), static_cast<float>(currentBCKGpos()));
  } else {
    Log(fmt::format("Reader: starting episode {} after pass {}", currentChapter(),
                    resolvedCount()));
    // From the beginning: the in-game challenge starts pending (flags 3 and 4), once.
    if (std::find(sets.begin(), sets.end(), 4) == sets.end()) sets.push_back(4);
    // One before the first element, because LoadNextElementAsync without a target adds 1 and so
    // plays element 0. Chapters 0 and 1 open the character creator instead, with the index at 0.
    index = -1;
    int& chapter = currentChapter();
    if (chapter == 0 || chapter == 1) {
      index = 0;
      characterCreatorStage = 0;
      StartNewSeriesInPlayerRecord();
      CharacterCreator();
      // Done after CharacterCreator, so during that call the stored chapter can still be 0.
      chapter = 1;
    } else {
      LoadNextElementAsync();
    }
  }

  // Read again here because the branch above may have turned chapter 0 into 1. The bios are
  // counted from 0, so chapter 3 uses episodebios[2].
  const int chapter = currentChapter();
  const std::string title(IsFirstBook() ? kFirstBookTitle : kSecondBookTitle);
  std::string bio;
  if (chapter >= 1 && chapter <= static_cast<int>(episode->episodebios.size())) {
    bio = episode->episodebios[static_cast<size_t>(chapter - 1)];
  } else {
    LogError(fmt::format("episodebios has no entry for episode {}", chapter));
  }
  ChangeFeaturedInfo(title, "Episode " + std::to_string(chapter), bio, "Resume", chapter);
  if (gameManager) gameManager->ToggleAudioGameplay(true);
  PlaySoundCue(SoundCue::page);
}

// Builds an id from the book, chapter, element and resolved count, so asking twice at the same
// point with the same count gives the same id, and a new count gives a new one. Book "vlm",
// chapter 2, node 57, count 1 and what "x" give "story/vlm/2/57/1/x". If the current index is
// outside the episode, "i" and the index take the node's place, so an index cannot be mistaken for
// a node id.
std::string EpisodeReader::StoryTransactionId(std::string_view what) const {
  // Content names the book; only letters and digits of it go into the id.
  std::string book;
  if (episode)
    for (char c : episode->storyID)
      if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) book += c;
  if (book.empty()) book = IsFirstBook() ? "vlm" : "zql";
  const int index = IsFirstBook() ? currentElementVlm : currentElementZql;
  const JSON_Episode_Element* e = ElementAt(index);
  std::string id =
      fmt::format("story/{}/{}/{}/{}", book, IsFirstBook() ? currentChapterVlm : currentChapterZql,
                  e ? std::to_string(e->nodeID) : "i" + std::to_string(index),
                  IsFirstBook() ? resolvedCountVlm : resolvedCountZql);
  if (!what.empty()) {
    id += '/';
    id += what;
  }
  return id;
}

// Enters at a chosen element without consulting the saved position. The element is still subject
// to its conditions, and an index outside the episode ends it, since both are handled by
// LoadNextElementAsync and what it calls.
void EpisodeReader::PlayFrom(int index) {
  if (!episode) {
    LogError("EpisodeReader: PlayFrom without an episode");
    return;
  }
  stoppedOnCycle_ = false;
  unansweredRun_ = 0;
  ShowScreen(Screens::Character);
  ShowScreen(Screens::Background);
  StageForceShowCharacter(false);
  lastCharacterOnScreen = -1;
  ShowScreen(Screens::Notification);
  if (currentChapter() <= 0) currentChapter() = 1;
  // Starting mid-episode: put up the last background the elements before it set.
  for (int k = std::min(index, elementCount()) - 1; k >= 0; --k) {
    const JSON_Episode_Element& b = *ElementAt(k);
    if (b.type == ToInt(ElementType::bckg) && !b.assets.empty()) {
      currentBCKG() = b.assets[0];
      // The position is stored in halves: a valueint of 3 gives 1.5. Without one, 2.0 is used.
      BackgroundSetElementQuiet(b.assets[0], b.valueint.empty() ? 2.0f : b.valueint[0] * 0.5f);
      break;
    }
  }
  if (std::find(sets.begin(), sets.end(), 4) == sets.end()) sets.push_back(4);
  if (gameManager) gameManager->ToggleAudioGameplay(true);
  PlaySoundCue(SoundCue::page);
  LoadNextElementAsync(index);
}

// ---------------------------------------------------------------------------------------------
// Advancing.

void EpisodeReader::LoadNextElement() {
  LoadNextElementAsync();
}

void EpisodeReader::LoadNextElement(int targetElement) {
  LoadNextElementAsync(targetElement);
}

void EpisodeReader::LoadNextElementAsync() {
  LoadNextElementAsync(SatAdd(currentElement(), 1));
}

// The single gate for every advance. It stores the target as the current element even when that
// target is out of range, and then either plays it, puts it off by a frame, or stops.
void EpisodeReader::LoadNextElementAsync(int target) {
  if (!episode) return;
  // After a circle has been found, further advances are ignored until StartReadingStory,
  // PlayEpisode or PlayFrom clears the flag.
  if (stoppedOnCycle_) return;
  // Taken before the index changes, so that the error can name the element that made the jump and
  // not the missing target.
  const JSON_Episode_Element* from = ElementAt(currentElement());
  currentElement() = target;
  if (target < 0 || target >= elementCount()) {
    // Nothing would be on screen and no tap could lead on: say which element jumped out and
    // end the episode as its own last element would.
    const std::string what = fmt::format(
        "target element {} is outside the episode ({} elements); "
        "the episode ends here",
        target, elementCount());
    if (from) {
      ContentError(*from, what);
    } else {
      ++contentErrors_;
      LogError(what);
    }
    EndEpisodeHere();
    return;
  }
  if (++unansweredRun_ > AutoRunLimit(elementCount())) {
    const JSON_Episode_Element& e = *ElementAt(target);
    ContentError(e,
                 "the episode's targets go round in a circle that no answer breaks; "
                 "reading stops here");
    stoppedOnCycle_ = true;
    SetWait(ReaderWait::None);
    return;
  }
  if (dispatchDepth_ >= kMaxDispatchDepth) {
    // Let the stack unwind; the element plays next frame.
    StartRoutine([](EpisodeReader* self, int index) -> Routine {
      co_await NextFrame();
      // Something else may have moved the reader on during the frame; this delayed element is then
      // out of date and must not play.
      if (self->currentElement() != index) co_return;
      if (const JSON_Episode_Element* e = self->ElementAt(index)) self->DeserializeElement(*e);
    }(this, target));
    return;
  }
  DeserializeElement(*ElementAt(target));
}

// Plays one element, or skips to the next one whose conditions hold. Since a set-up may hand over
// straight away, the code after the switch can run when the reader has already moved several
// elements further.
void EpisodeReader::DeserializeElement(const JSON_Episode_Element& eIn) {
  // A copy: a set-up can replace the episode (a new one started from a screen) under us.
  const JSON_Episode_Element e = eIn;
  ++dispatchDepth_;
  // Lowers the depth again however the function is left, so nested calls always count back to
  // where they began.
  struct DepthGuard {
    int& d;
    ~DepthGuard() { --d; }
  } guard{dispatchDepth_};

  bool skipped = false;
  if (!ElementPlays(e)) {
    // Skip it and every following element that does not play either, by the same rule.
    int& index = currentElement();
    const int n = elementCount();
    // Stops one short of the element that plays, because LoadNextElementAsync adds 1. If 10 and 11
    // fail and 12 plays, index ends at 11 and 12 is loaded. If none plays, index reaches n and the
    // episode ends.
    while (true) {
      ++index;
      if (index >= n) break;
      if (ElementPlays(*ElementAt(index))) {
        --index;
        break;
      }
    }
    skipped = true;
    if (index >= n) {
      ContentError(e, "no element after this one plays (their conditions fail); the episode ends");
      EndEpisodeHere();
    } else {
      LoadNextElementAsync();
    }
  }

  if (!skipped) {
    // The flags go into tempSets, while HasCondition looks only in sets, so they do not affect any
    // condition until they are moved there.
    for (int s : e.sets) tempSets.push_back(s);
    ++dispatched_;
    if (onElementPlayed) onElementPlayed(currentElement(), e);
    // Clears the wait of the previous element before the set-up chooses its own; an element that
    // passes straight through leaves None.
    SetWait(ReaderWait::None);
    switch (e.type) {
      case 0:
        InitiateBackgroundScreenType(e);
        break;
      case 1:
        InitiateConversationScreenType(e);
        break;
      case 2: {
        ActivateSpamStop();
        ShowScreen(Screens::Show);
        TurnOffAfterNext(Screens::Show);
        StageShowCharacter(false);
        int id = -1;
        if (e.assets.empty()) {
          // A missing image is logged but does not stop the element: GetSprite gives the blank
          // picture for an id it does not have, and the wait below still lets the player go on.
          ContentError(e, "show element without an image (\"assets\" is empty)");
        } else {
          id = e.assets[0];
        }
        SetWait(ReaderWait::Show);
        ShowSetElement(e.content.value_or(""), GetSprite(id));
        break;
      }
      case 3:
        InitiateVisualChoiceScreenType(e);
        break;
      case 4:
        InitiateChangingRoomScreenType(e);
        break;
      case 5:
        InitiateNotificationPopup(e);
        break;
      case 6:
        InitiatePhoneScreenType(e);
        break;
      // These two types show nothing and hand over at once.
      case 7:
      case 8:
        ActivateSpamStop();
        StartReturnValue(0, false);
        break;
      case 9:
        InitiateNextStoryScreenType();
        break;
      case 10: {
        ActivateSpamStop();
        // Subtypes above 4 take a number from assets, and the others take the text in content.
        // kDefaultOutfitValue is replaced by the reader's current defaultoutfit. If the number is
        // missing, the character stays as it was and the episode still moves on.
        if (e.subtype > 4) {
          int value = 0;
          if (e.assets.empty()) {
            ContentError(e, "change element without a layer value (\"assets\" is empty)");
          } else {
            value = e.assets[0];
            if (value == kDefaultOutfitValue) value = defaultoutfit;
            ChangeCharacterInfo(e.character, e.subtype, value);
          }
        } else {
          ChangeCharacterInfo(e.character, e.subtype, e.content.value_or(""));
        }
        StartReturnValue(0, false);
        break;
      }
      case 11: {
        ActivateSpamStop();
        SetWait(ReaderWait::Hopa);
        StartHopa(IsFirstBook() ? 0 : 1);
        ShowScreen(Screens::Hopa);
        break;
      }
      case 12:
        InitiateCompletedStoryScreenType();
        break;
      case 13:
        HideScreen(Screens::Info);
        ActivateSpamStop();
        // Subtype 0 offers two options. Any other subtype keeps the element in episodeElement
        // before the love interest creator starts.
        if (e.subtype == 0) {
          SetWait(ReaderWait::Gender, 2);
          ShowScreen(Screens::Gender);
        } else {
          episodeElement = e;
          StartLoveInterestCharacterCreator();
        }
        break;
      case 14:
        InitiateMeetLoveInterestScreenType(e);
        break;
      case 16:
        InitiateDreamFlashbackScreenTypes(e);
        break;
      case 17:
        InitiateCollectScreenType(e);
        break;
      case 18:
        episodeElement = e;
        InitiateJournalScreenType(e);
        break;
      case 19:
        ShowScreen(Screens::Input);
        TurnOffAfterNext(Screens::Input);
        SetWait(ReaderWait::Input);
        InputSetElement(e.content.value_or(""));
        StageShowCharacter(false);
        break;
      case 20:
        InitiateComputerScreenType(e);
        break;
      // An unknown type, 15 among them, counts as a content error and is passed over, so one bad
      // element does not hold up the episode.
      default:
        ++contentErrors_;
        LogError(fmt::format("TYPE IS {}", e.type));
        LoadNextElementAsync();
        LogError(fmt::format("Element.type is out of range! E[{}] + {}", e.nodeID,
                             e.content.value_or("")));
        break;
    }
    // Comes after the set-up and reads the index afresh, so if the set-up has already moved on,
    // the pictures fetched are those after the new position.
    PicturesAhead();
  }

  // A single price above 0 is enough to bring up the top bar, so the loop stops at the first one.
  for (int p : prices) {
    if (p > 0) {
      ShowScreen(Screens::TopBar);
      TurnOffAfterNext(Screens::TopBar);
      SetHomeButtonObject();
      break;
    }
  }
}

// An element without conditions plays. Otherwise every flag must be in sets, unless 1 or 2 is
// listed: with {7, 1} and a stored gender of 0 the element plays even if flag 7 is missing, and
// with {1, 2} the 2 decides. An unset gender reads as 0.
bool EpisodeReader::ElementPlays(const JSON_Episode_Element& e) const {
  if (e.conditions.empty()) return true;
  const int g = StoreInt(keys::kLoveInterestGender.name, 0);
  bool ok = HasCondition(e.conditions);
  // A love-interest gender entry decides alone; the last one wins.
  for (int c : e.conditions) {
    if (c == 1) ok = (g == 0);
    if (c == 2) ok = (g == 1);
  }
  return ok;
}

// Hides the screens still due to be turned off before the end screen goes up, as no further
// element will do it. It then ends through the same set-up as a type 9 element.
void EpisodeReader::EndEpisodeHere() {
  for (Screens sc : screensToTurnOffAfterNext) HideScreen(sc);
  screensToTurnOffAfterNext.clear();
  isPhoneActive = false;
  InitiateNextStoryScreenType();
}

// All flags must be present; an empty list is therefore true.
bool EpisodeReader::HasCondition(const std::vector<int>& conditions) const {
  for (int c : conditions)
    if (std::find(sets.begin(), sets.end(), c) == sets.end()) return false;
  return true;
}

void EpisodeReader::ActivateSpamStop() {
  if (!spamstop) return;
  spamstop->SetActive(true);
  if (isActiveAndEnabled()) StartRoutine(SpamStopAllow());
}

Routine EpisodeReader::SpamStopAllow() {
  co_await WaitSeconds(1.0);
  // Tested again because the node may have been unset during the wait.
  if (spamstop) spamstop->SetActive(false);
}

bool EpisodeReader::spamStopActive() const {
  return spamstop && spamstop->activeSelf();
}

Routine EpisodeReader::CloseTopPanel(float delay) {
  co_await WaitRealSeconds(delay);
  HideScreen(Screens::TopBar);
  SetTopBarNotificationInAction(false);
}

void EpisodeReader::ShowInfoButtons(bool shouldShowInfo) {
  if (shouldShowInfo)
    ShowScreen(Screens::Info, 0);
  else
    HideScreen(Screens::Info, 0);
}

// Gives the picture for an image id, or blank_char when there is no episode, the id is unknown or
// the image cannot be had. Callers can therefore pass any id, including -1.
Sprite EpisodeReader::GetSprite(int i) const {
  if (!episode) return blank_char;
  auto it = episode->sprites.find(i);
  if (it == episode->sprites.end() || !it->second) return blank_char;
  const EpisodeImage& image = *it->second;
  // The size it will take, from its header, so that room is made before it is decoded.
  PngInfo info;
  std::string why;
  // Four bytes per pixel: 1080 by 1920 needs 8,294,400. A header that cannot be read gives 0, and
  // the picture is still attempted. Widening to size_t first keeps the product from overflowing
  // int.
  const size_t expected =
      ReadPngInfo(image.bytes, info, why)
          ? static_cast<size_t>(info.width) * static_cast<size_t>(info.height) * 4
          : 0;
  // The loader refers to the local iterator, so it may only be called during this Get and must not
  // be kept.
  Sprite s = pictures_.Get(i, expected, [&it] { return DecodeEpisodeImage(it->second); });
  if (!s) return blank_char;
  if (pictureWorkers_ && s->pending && !s->pending->Started()) {
    // The hand-over asks for a frame, which draws the picture now decoded.
    pictureWorkers_->Run(
        [pending = std::weak_ptr<PendingPixels>(s->pending)] {
          if (auto p = pending.lock()) p->DecodeIfIdle();
        },
        [] {});
  }
  return s;
}

void EpisodeReader::DecodePicturesOn(WorkerExecutor* workers) {
  pictureWorkers_ = workers;
  // Without workers nothing is fetched early, so the pictures held for that purpose are let go.
  if (!workers) picturesAhead_.clear();
}

// The pictures of the elements after the current one, in order: what they show (their assets)
// and the figure of the character who speaks in them.
void EpisodeReader::PicturesAhead() {
  constexpr int kElementsAhead = 3;
  if (!pictureWorkers_ || !episode) return;
  // Gathered in a new list while picturesAhead_ still holds the old one, so a picture needed by
  // both is not released and decoded again in between.
  std::vector<Sprite> ahead;
  const auto add = [&](int id) {
    // Ids of 0 or less and ids without an image are left out, so the list is not filled with blank
    // pictures.
    if (id > 0 && episode && episode->sprites.count(id)) ahead.push_back(GetSprite(id));
  };
  const std::vector<CharacterJSON>& characters = currentCharacters();
  const int at = currentElement();
  // At element 10 this looks at 11, 12 and 13, and stops early at the end of the episode. It
  // follows list order only, so the target of a jump is not fetched ahead unless it lies in that
  // range.
  for (int k = 1; k <= kElementsAhead; ++k) {
    const JSON_Episode_Element* e = ElementAt(at + k);
    if (!e) break;
    for (int id : e->assets) add(id);
    // The speaker is an index into the current character list; content may name one that does not
    // exist, so it is checked before use.
    if (e->type == 1 && e->character >= 0 && e->character < static_cast<int>(characters.size())) {
      const CharacterJSON& c = characters[static_cast<size_t>(e->character)];
      for (int id : {c.back3, c.back2, c.back1, c.backhair, c.body, c.outfit, c.fronthair, c.front1,
                     c.front2, c.front3, c.face})
        add(id);
    }
  }
  picturesAhead_ = std::move(ahead);
}

}  // namespace ink
