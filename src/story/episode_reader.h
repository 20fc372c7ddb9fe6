#pragma once
// The story interpreter. It holds the reading position and story state of both books, plays the
// loaded episode one element at a time (conditions, then the set-up of the element's kind), and
// resolves what the player answered (price, flags, meters, save, move to the target).
//
// Reading is a chain: an element's set-up fills a screen; the screen, when the player is done,
// starts ReturnValue; ReturnValue applies the consequences and plays the element's target.
// Everything runs on the main thread; the routines belong to the reader.
//
// Content is untrusted: every array and list read is checked. A bad index logs one error line
// naming the element's nodeID and continues with the documented fall-back ("" for a missing
// text, the blank image for a missing image, 0 for a missing number).

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/screens.h"
#include "core/services.h"
#include "engine/behaviour.h"
#include "engine/routine.h"
#include "engine/sprite.h"
#include "story/picture_cache.h"
#include "story/story_records.h"

namespace ink {

class GameManager;
class Node;
class UIManager;
class ReaderProgress;
class StatsReaderControl;

// What the element on screen waits for from the player; the autoplay bot and the debug tools
// read it, the screens do not need it.
enum class ReaderWait {
  None,            // nothing on screen that the player answers (or reading has stopped)
  Options,         // conversation, phone or computer line with options, or a plain line to tap
  SaleCopy,        // a free option of a premium element: confirm or close
  Show,            // the shown item: tap to continue
  VisualChoice,    // one of the pictures
  Wardrobe,        // closet: one of the looks
  Creator,         // character creator step: one of the looks
  CreatorConfirm,  // keep the look or reject it
  NameInput,       // type the player's first name
  Input,           // an input element: type and confirm
  Gender,          // love interest's gender
  LoveChooser,     // one of the love interests
  Background,      // the background screen settles, then continues
  Phone,           // a call or chat screen: answer, hang up or go on
  Hopa,            // the hidden-object puzzle
  Collect,         // collectable offer
  Journal,         // the journal page
  NextStory,       // end of the episode
  Rewards,         // end of the chapter
};

std::string_view ReaderWaitName(ReaderWait w);

class WorkerExecutor;

class EpisodeReader : public Behaviour {
 public:
  static EpisodeReader* Instance;

  explicit EpisodeReader(const Services& services);
  ~EpisodeReader() override;

  // Screen references, wired by the scene; when null, the screen is found through its Instance
  // or under its root in the screen manager, and skipped when there is none.
  class UIStoryBackground* uistorybackground = nullptr;
  class UIStoryCharacter* uistorycharacter = nullptr;
  class UIStoryHOPA* uistoryhopa = nullptr;
  class UIStoryFTB* uistoryftb = nullptr;
  class UINotification* uinotification = nullptr;
  class UIStoryConversation* uistoryconversation = nullptr;
  class UIStoryNarration* uistorynarration = nullptr;
  class UIStoryPhone* uistoryphone = nullptr;
  class UIStoryShow* uistoryshow = nullptr;
  class UIStoryVC* uistoryvc = nullptr;
  class UIStorySaleCopy* uistorysalecopy = nullptr;
  class UIStoryOverall* uistoryoverall = nullptr;
  class UIEpisodeEnd* uiepisodeend = nullptr;
  class UIRewardScreen* uirewardscreen = nullptr;
  class UIStoryInfoScreen* uistoryinfoscreen = nullptr;
  class UIStoryCharCreator* uistorycharcreator = nullptr;
  class UIStoryLoveCreator* uistorylovecreator = nullptr;
  class UIStoryWardrobe* uistorywardrobe = nullptr;
  class UIStoryInput* uistoryinput = nullptr;
  class UIStoryJournal* uistoryjournal = nullptr;
  class UICollectManager* uiCollectManager = nullptr;
  class UIStoryComputer* uiComputer = nullptr;
  Node* spamstop = nullptr;
  class sendToSprite* diamondTopSendChoiceOne = nullptr;
  class sendToSprite* diamondTopSendChoiceTwo = nullptr;
  class sendToSprite* diamondTopSendChoiceThree = nullptr;
  class sendToSprite* diamondTopSendChoiceOneTablet = nullptr;
  class sendToSprite* diamondTopSendChoiceTwoTablet = nullptr;
  class sendToSprite* diamondTopSendChoiceThreeTablet = nullptr;
  class sendToSprite* diamondTopSendChoiceWardrobe = nullptr;
  Sprite blank_char;

  // State, in declaration order; per-book pairs end in Vlm / Zql.
  std::optional<std::string> CurrentStoryId;
  std::shared_ptr<EpisodeInfo> episode;
  std::string currentStoryTitle = "Velmora";
  int currentElementVlm = 0, currentElementZql = 0;
  int currentChapterVlm = 0, currentChapterZql = 0;
  int currentBCKGVlm = 0, currentBCKGZql = 0;
  int currentBCKGposVlm = 0, currentBCKGposZql = 0;
  int lastCharacterOnScreen = 0;
  int lastRewardGathered = 0;
  std::vector<int> sets;
  std::map<int, int> points;
  std::vector<int> tempSets;
  std::vector<int> prices;
  std::vector<CharacterJSON> characterList, characterListZql;
  std::vector<Screens> screensToTurnOffAfterNext;
  std::vector<int> timecaveChoices;
  bool unlockedgreenanswer = false;
  std::optional<std::vector<std::string>> lovename, lovenameZql;
  std::vector<std::pair<int, int>> tempPoints0, tempPoints1, tempPoints2, tempPoints3;
  int defaultoutfit = 0;
  bool isPhoneActive = false;
  int igcCount = 0;
  bool hasOptionForGreen = false;
  int characterToModify = 0;
  int subtypeToModify = 9;
  bool applycharacterrightaway = false;
  bool isConfirmationRequired = false;
  int confirmationChoice = 0;
  GameManager* gameManager = nullptr;
  bool isDeviceTablet = false;
  bool IsPremiumOptionWardrobe = false;
  JSON_Episode_Element episodeElement;
  int characterCreatorStage = 0;
  // The nodeID of the element the saved index names, so a save survives an edited episode;
  // nullopt when the save predates it (the index then names the element last resolved).
  std::optional<int> currentNodeVlm, currentNodeZql;
  // Elements resolved in each book, ever; part of every grant's and charge's id, so a replayed
  // element after a restart is recognised and a later pass through the same element is not.
  int resolvedCountVlm = 0, resolvedCountZql = 0;

  // --- Reading loop.
  void StartReadingStory(std::shared_ptr<EpisodeInfo> ei);
  void PlayEpisode();
  // Opens the stage as PlayEpisode does and plays the element at index (authors' --node).
  void PlayFrom(int index);
  void LoadNextElement();
  void LoadNextElement(int targetElement);
  void LoadNextElementAsync();
  void LoadNextElementAsync(int targetElement);
  void DeserializeElement(const JSON_Episode_Element& e);
  // Whether the element plays: its flags, unless a love-interest gender entry decides. The one
  // rule for the element itself and for the elements a skip passes over.
  bool ElementPlays(const JSON_Episode_Element& e) const;
  bool HasCondition(const std::vector<int>& conditions) const;
  void ActivateSpamStop();
  Routine SpamStopAllow();
  Routine CloseTopPanel(float delay);
  std::shared_ptr<EpisodeInfo> GetCurrentEpisode() const { return episode; }
  void ShowInfoButtons(bool shouldShowInfo);
  Sprite GetSprite(int i) const;

  // --- Set-ups per element kind.
  void InitiateBackgroundScreenType(const JSON_Episode_Element& e);
  void InitiateConversationScreenType(const JSON_Episode_Element& e);
  void InitiateVisualChoiceScreenType(const JSON_Episode_Element& e);
  void InitiateChangingRoomScreenType(const JSON_Episode_Element& e);
  void InitiateNotificationPopup(const JSON_Episode_Element& e);
  void InitiatePhoneScreenType(const JSON_Episode_Element& e);
  void InitiateComputerScreenType(const JSON_Episode_Element& e);
  void InitiateNextStoryScreenType();
  void InitiateCompletedStoryScreenType();
  void InitiateMeetLoveInterestScreenType(const JSON_Episode_Element& e);
  void InitiateDreamFlashbackScreenTypes(const JSON_Episode_Element& e);
  void InitiateCollectScreenType(const JSON_Episode_Element& e);
  void InitiateJournalScreenType(const JSON_Episode_Element& e);

  // --- Choices.
  // Starts the routine on the reader (its first part runs at once).
  void StartReturnValue(int i, bool shouldHideCharacterImmediately);
  // The same for screens that start it on themselves: the work still belongs to the reader, so
  // hiding the screen does not cut the routine short.
  Routine ReturnValue(int i, bool shouldHideCharacterImmediately);
  void ConfirmPremium();
  // Closing the sale copy: back to the options of the premium element.
  void CloseSaleCopy();
  void PointsRoutine(const std::vector<std::pair<int, int>>& vectorIntList);
  void AddIGC();

  // --- Text and characters.
  std::string FormatText(std::string_view s) const;
  std::string GetInfoFromCharacter(int i, std::string_view s) const;
  void ChangeCharacterInfo(int character, int changetype, int value);
  void ChangeCharacterInfo(int character, int changetype, const std::string& value);
  CharacterJSON GetChangedCharacterInfo(int character, int changetype, int value) const;
  void ReturnCharacter(int i, const CharacterJSON& modifiedChar);

  // --- Character and love-interest creation.
  void CharacterCreator();
  void CharacterCreatorReturnValue(int returnedValue, const CharacterJSON& cj);
  void ChangeCharacterCreatorStageManually(int index);
  // The wardrobe's confirmation popup in creator mode: keep the look (name input) or reject it.
  void ConfirmCreatorLook(bool keep);
  void SetInput(const std::string& s);
  // The gender picker's confirm: 0 male, 1 female.
  void ConfirmLoveInterestGender(int gender);
  void StartLoveInterestCharacterCreator();
  Routine DelayFlirtyAnimationOnLoveInterest();

  // --- Episode lifecycle.
  void StartNewEpisode();
  Routine StartNewEpisodeAsync();
  void CalculateInfoScreen();
  // The six meter values of the last CalculateInfoScreen (plot, ethos one, ethos two, love
  // one, love two, love three) and the names passed with them.
  const std::vector<float>& infoScreenValues() const { return infoValues_; }
  const std::vector<std::string>& infoScreenNames() const { return infoNames_; }

  // --- Book slots.
  bool IsFirstBook() const { return CurrentStoryId && *CurrentStoryId == "Velmora"; }
  int& currentElement() { return IsFirstBook() ? currentElementVlm : currentElementZql; }
  int& currentChapter() { return IsFirstBook() ? currentChapterVlm : currentChapterZql; }
  int& currentBCKG() { return IsFirstBook() ? currentBCKGVlm : currentBCKGZql; }
  int& currentBCKGpos() { return IsFirstBook() ? currentBCKGposVlm : currentBCKGposZql; }
  std::optional<int>& currentNode() { return IsFirstBook() ? currentNodeVlm : currentNodeZql; }
  int& resolvedCount() { return IsFirstBook() ? resolvedCountVlm : resolvedCountZql; }
  // The id of a grant or charge made while the current element plays: book, episode, element
  // and the pass through it (`what` tells two payments of one element apart).
  std::string StoryTransactionId(std::string_view what = {}) const;
  std::vector<CharacterJSON>& currentCharacters() {
    return IsFirstBook() ? characterList : characterListZql;
  }
  const std::vector<CharacterJSON>& currentCharacters() const {
    return IsFirstBook() ? characterList : characterListZql;
  }
  std::optional<std::vector<std::string>>& currentLoveNames() {
    return IsFirstBook() ? lovename : lovenameZql;
  }
  int elementCount() const;
  // The element at index, or null (no episode, index outside the list).
  const JSON_Episode_Element* ElementAt(int index) const;

  // --- What the player can answer now (for the bot, the debug panel and tests).
  ReaderWait wait() const { return wait_; }
  // The options of the element on screen as offered (hidden ones flagged).
  const std::vector<Choice>& offeredOptions() const { return offered_; }
  // The looks offered by the wardrobe, creator or love-interest chooser.
  const std::vector<CharacterJSON>& offeredLooks() const { return looks_; }
  int offeredCount() const { return offeredCount_; }
  // A ReturnValue routine is between its start and its end.
  bool isResolving() const { return resolving_ > 0; }
  bool spamStopActive() const;
  // Set when reading stopped on a broken target chain (see LoadNextElementAsync).
  bool stoppedOnCycle() const { return stoppedOnCycle_; }
  // Elements dispatched since the reader was created, and content error lines written.
  int dispatchedCount() const { return dispatched_; }
  int contentErrorCount() const { return contentErrors_; }
  // Called for every element handed to a set-up (index, element) after its conditions passed.
  std::function<void(int, const JSON_Episode_Element&)> onElementPlayed;
  // Called when a ReturnValue resolves an option on an element with options (index, option).
  std::function<void(int, int)> onChoiceResolved;

  // What the player record and the statistics read of the reader.
  ReaderProgress& progress() { return *progress_; }

  const Services& services() const { return services_; }

  // Releases the current episode: its pictures off the stage and out of the cache, then the
  // bundle (the download's DestroyBundle).
  void DestroyBundle();
  // Bytes of the episode's decoded pictures still alive anywhere (shown or kept).
  size_t PictureBytesAlive() const { return pictures_.AliveBytes(); }
  // A game that draws frames decodes pictures on `workers`: each as soon as it is asked for,
  // and the next elements' while the current one is on screen, so no frame waits on a decode.
  // Without (null, the default) a picture is decoded when a frame first needs it, and a run that
  // draws none decodes none. `workers` must outlive the reader or be unset first.
  void DecodePicturesOn(WorkerExecutor* workers);
  // A run that draws no frame (the book bot): no picture is decoded for anything a frame would
  // show, the stage's light from its background included.
  bool framesUndrawn = false;

 protected:
  void Awake() override;
  void OnEnable() override;

 private:
  Routine ReturnValueBody(int i, bool shouldHideCharacterImmediately);
  // One error line about content, naming the element.
  void ContentError(const JSON_Episode_Element& e, std::string_view what);
  UIManager* ui() const;
  void ShowScreen(Screens s, float delay = 0);
  void HideScreen(Screens s, float delay = 0);
  void TurnOffAfterNext(Screens s) { screensToTurnOffAfterNext.push_back(s); }
  std::vector<std::pair<int, int>>& TempPoints(int k);
  void ClearTempPoints();
  const JSON_Episode_Element* ElementOnScreen();
  int StoreInt(std::string_view key, int def) const;
  void StoreSetInt(std::string_view key, int value);
  void SetWait(ReaderWait w, int count = 0);
  void SetHomeButtonObject();
  void SetTopBarNotificationInAction(bool v);
  bool TopBarNotificationInAction() const;

  // Screen calls, in one place, so that the reader's logic reads like its rules.
  void StageHideCharacterImmediately();
  void StageShowCharacter(bool show);
  void StageForceShowCharacter(bool show);
  void StageSetCharacter(const CharacterJSON& c, bool flip, bool animationDone);
  void FacesOff();
  // The active layout's face set only, without blanking the stage.
  void FacesDeactivate();
  void FacesPlay(bool tabletOnly, bool both, float talkLength, int emotion, float delay);
  void BackgroundSetElement(int id, float position);
  void BackgroundMovePosition(float position);
  void BackgroundMoveSlithly(int direction);
  void ConversationSetElement(const JSON_Episode_Element& e, int subtype, const std::string& text,
                              const std::vector<Choice>& options);
  void WardrobeSetElement(const std::vector<CharacterJSON>& options,
                          const std::vector<int>& optionPrices, int subtype, bool isCharCreate,
                          bool loveChooser);
  void PushNotification(const std::string& title, int coins, std::string_view id);
  void PushPopMessage(const std::string& text);
  void SendDiamonds(int option);
  void SendEmoji(int option, int emojiId);
  bool WardrobeActive() const;
  bool JournalActive() const;
  void StageShowCharacterInWardrobe();
  void StageZoom(int which);  // 0 body, 1 hair, 2 outfit
  void WardrobeTryShowConfirmation();
  void ShowSetElement(const std::string& text, const Sprite& image);
  void InputSetElement(const std::string& placeholder);
  void JournalSetElement(const std::string& text);
  void NarrationSetElement(const std::string& text, bool isOverhear);
  void NarrationShake(int delay);
  void ConversationShake(int delay);
  void ConversationChallengeItems(bool on);
  void SaleCopySetElement(const std::string& text);
  void SaleCopyPlayAnimation();
  void PhoneSetElement(int emotion, const std::string& text, const std::vector<Choice>& options,
                       int character);
  void ComputerSetElement(int emotion, const std::string& text, const std::vector<Choice>& options,
                          int character);
  void PhoneNewCall(int character, int subtype);
  void ComputerNewCall(int character, int subtype);
  void VisualChoiceSetElement(const std::vector<std::string>& texts,
                              const std::vector<Sprite>& images);
  void EpisodeEndSetElement(int chapter, const std::string& bio);
  void CollectSetElements(int templateId, const std::string& a, const std::string& b, int piece,
                          const JSON_Episode_Element& e);
  void InfoScreenSetElement(const std::vector<std::string>& names,
                            const std::vector<float>& values);
  void BackgroundSetElementQuiet(int id, float position);
  void StartHopa(int k);
  void SetChapterStatsInitial(int chapter);
  void TryToShowTutorialPanel(int type);
  void ChangeFeaturedInfo(const std::string& title, const std::string& episodeText,
                          const std::string& bio, const std::string& button, int chapter);
  // Managers.
  bool CompleteTransaction(int amount, std::string_view desc, std::string_view id);
  void CheckPremiumOutfitAchievement(int count);
  void CheckPremiumChoiceAchievement(int count);
  void CheckChoicesAchievement();
  void CheckBooleanAchievement(std::string_view key, std::string_view name);
  void UploadChoiceData(const std::string& line, int choice, const std::string& a,
                        const std::string& b, const std::optional<std::string>& c);
  void UploadSaveGame();
  void StartNewSeriesInPlayerRecord();
  void SaveSerieBackground(int id);
  void SaveAll();
  // Saves the reading position as the element to play next (with this element's consequences
  // applied) and makes it durable before that element is shown.
  void SaveBeforePlaying(int next, bool withRecord);
  // The element a resume plays, from the saved index and node; -1 starts the episode over.
  int ResumeIndex();
  // Hands the reader's views to the managers that read it (player record, statistics).
  void WireManagers();
  // Takes them back at teardown; only through the Instances, which are cleared as they go.
  void UnwireManagers();
  void ResumeStoryEpisode();
  // Reading ran out of the element list: close what is up and show the episode's end.
  void EndEpisodeHere();

  Services services_;
  ReaderWait wait_ = ReaderWait::None;
  std::vector<Choice> offered_;
  std::vector<CharacterJSON> looks_;
  int offeredCount_ = 0;
  int resolving_ = 0;
  int dispatched_ = 0;
  int contentErrors_ = 0;
  // Elements played in a row without a player answer; a long run is a broken target chain.
  int unansweredRun_ = 0;
  bool stoppedOnCycle_ = false;
  // Set by a resume: the background screen's hand-over plays the saved element instead of
  // resolving anything.
  bool resumePending_ = false;
  int dispatchDepth_ = 0;
  std::vector<float> infoValues_;
  std::vector<std::string> infoNames_;
  // The episode's decoded pictures, within a memory budget (see PictureCache).
  mutable PictureCache pictures_;
  WorkerExecutor* pictureWorkers_ = nullptr;
  // The next elements' pictures, held while they decode ahead of need.
  std::vector<Sprite> picturesAhead_;
  void PicturesAhead();
  bool topBarNotificationInAction_ = false;
  // The name being asked for is the creator's last step, not an input element.
  bool namingInCreator_ = false;
  std::unique_ptr<ReaderProgress> progress_;
  std::unique_ptr<StatsReaderControl> statsControl_;
};

std::unique_ptr<ReaderProgress> MakeReaderProgress(EpisodeReader& r);
std::unique_ptr<StatsReaderControl> MakeStatsControl(EpisodeReader& r);
// A sprite of an episode image; a PNG's pixels are decoded on first need (engine/sprite.h).
Sprite DecodeEpisodeImage(const std::shared_ptr<const EpisodeImage>& image);

// a + b held to the int range: numbers from content and stored state may sit at its ends.
inline int SatAdd(int a, int b) {
  const long long r = static_cast<long long>(a) + b;
  return r > INT32_MAX ? INT32_MAX : r < INT32_MIN ? INT32_MIN : static_cast<int>(r);
}

// Characters of UTF-8 text (code points), for the talk length of a line.
size_t Utf8Length(std::string_view s);

}  // namespace ink
