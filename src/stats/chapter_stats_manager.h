#pragma once
// The chapter statistics screen: the choices of the chapter just finished, one line at a time
// with the share of players shown, next/previous navigation that wraps, sharing, the next
// episode (one ticket) and replaying the episode (one ticket). The series statistics screen
// goes home, replays the whole story (one ticket) or shares it.
//
// Main thread only. What these screens do to the story goes through StatsReaderControl, which
// the reader implements; the share goes through the platform's social service.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/services.h"

namespace ink {
class SocialService;
class SettingsStore;
}  // namespace ink

#include "engine/behaviour.h"
#include "stats/player_choice_manager.h"

namespace ink {

struct Text;
struct Image;
class Node;

// The reader operations the statistics screens drive.
class StatsReaderControl {
 public:
  virtual ~StatsReaderControl() = default;
  virtual bool IsFirstBook() const = 0;
  virtual int CurrentChapter() const = 0;  // of the current book
  virtual void SetCurrentChapter(int chapter) = 0;
  virtual void SetCurrentElement(int element) = 0;
  virtual void StartReturnValue(int i, bool shouldHideCharacterImmediately) = 0;
  virtual void SaveAllData() = 0;
  virtual void SetLastRewardGathered(int chapter) = 0;
  // Chapter 1 replay: CharacterCreatorReturnValue with 0 and the wardrobe's first option, then
  // the creator stage back to 0, so the first episode runs the creator again.
  virtual void RestartCharacterCreator() = 0;
  virtual void DeactivateFaces() = 0;
  virtual void StartNewEpisode() = 0;
  virtual void DestroyBundle() = 0;
  virtual void PlayFeatured() = 0;  // UIManager.Home_PlayFeatured
  // The id of a charge made at the reader's current element (see EpisodeReader).
  virtual std::string TransactionId(std::string_view) const { return {}; }
};

// The text parts of one layout.
struct ChapterStatsLayout {
  Text* episodeTitleText = nullptr;
  Text* choiceTitleText = nullptr;
  Text* percentageTitleText = nullptr;
  Text* choiceOneText = nullptr;
  Text* choiceTwoText = nullptr;
  Text* choiceThreeText = nullptr;
  Node* choiceThreeRow = nullptr;  // the parent of the third option's text
  Image* radialChoiceOne = nullptr;
  Image* radialChoiceTwo = nullptr;
  Image* radialChoiceThree = nullptr;
  Node* backToMenuButton = nullptr;
  Node* nextEpisodeButton = nullptr;
};

class ChapterStatsManager : public Behaviour {
 public:
  explicit ChapterStatsManager(const Services& services) : services_(services) {}

  ChapterStatsLayout phone;
  ChapterStatsLayout tablet;
  bool isDeviceTablet = false;
  std::vector<ChoiceStat> playerChoicesCollection;
  int lastSelectedIndex = 0;
  StatsReaderControl* reader = nullptr;
  // The store page link shared with a finished chapter (a setting).
  std::string shareLink;
  // A ticket was needed and none was held (true: for the next episode, false: for a replay);
  // the scene shows the player why and the ways on.
  std::function<void(bool nextEpisode)> onNoTicket;

  void SetChapterStatsInitial(int currentEpisode);
  void SetPlayerChoiceCollection(int currentEpisode);
  void SetChoiceText(int index);
  void SetActivePip(int chosenIndex);
  void SetRadialState(int chosenIndex);
  void SetBackToMenuButtonActive();

  void OnNextChoiceClicked();
  void OnPreviousChoiceClicked();
  void OnShareFacebookClicked();
  void OnNextEpisodeClicked();
  void OnReplaEpisodeClicked();

  ChapterStatsLayout& Active() { return isDeviceTablet ? tablet : phone; }

 protected:
  void OnEnable() override;

 private:
  Services services_;
};

class SeriesStatsManager : public Behaviour {
 public:
  explicit SeriesStatsManager(const Services& services) : services_(services) {}

  StatsReaderControl* reader = nullptr;
  std::string shareLink;
  std::function<void()> onNoTicket;  // the replay was refused for want of a ticket

  void OnBackToHomeButton();
  void OnReplayStoryClicked();
  void OnShareFacebookClicked();

 private:
  Services services_;
};

// Initialises the social service when needed and shares a link; failures only log.
void ShareThroughSocial(SocialService* social, const std::string& link, const std::string& title,
                        const std::string& description);
// Blanks the current book's choice key ("ikv_playerChoices_vlm" or "_zql").
void BlankChoiceKey(SettingsStore* store, bool firstBook);

}  // namespace ink
