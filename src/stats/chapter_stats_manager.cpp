/*
 * Runs the two statistics screens: it pages through the choices recorded for a chapter and carries
 * out the buttons that lead on from there. The choice list is filled from the reader's current
 * chapter, and the paging handlers move an index over it and refill the texts of the active
 * layout. The buttons that start an episode or the story again, or the next episode, first charge
 * one ticket; a refused charge calls onNoTicket and leaves the reader as it was. After the charge
 * the order of the reader calls matters, because later steps use the chapter and element set by
 * earlier ones.
 */
#include "stats/chapter_stats_manager.h"

#include <algorithm>

#include "core/books.h"
#include "core/game_manager.h"
#include "core/settings_keys.h"
#include "economy/currency_management.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/widgets.h"
#include "platform/settings_store.h"
#include "platform/social.h"
#include "player/player_manager.h"
#include "ui/device_size.h"
#include "ui/ui_manager.h"

namespace ink {
namespace {

// The game manager's own currency manager goes first, the global one is the fallback. Both can be
// absent, so callers test for null.
CurrencyManagement* Currencies() {
  GameManager* gm = GameManager::Instance;
  return gm && gm->currencyManager ? gm->currencyManager : CurrencyManagement::Instance;
}

UIManager* Ui() {
  GameManager* gm = GameManager::Instance;
  return gm ? gm->userInterfaceManager : nullptr;
}

}  // namespace

void ShareThroughSocial(SocialService* social, const std::string& link, const std::string& title,
                        const std::string& description) {
  if (!social) {
    LogError("Could not initialize FB");
    return;
  }
  // The strings are captured by value because Init may call back after this function has returned,
  // when the caller's references could be gone.
  auto share = [social, link, title, description] {
    social->ShareLink(link, title, description, [](bool ok, const std::string& error) {
      if (!ok) LogError("Share failed: " + error);
    });
  };
  if (social->IsInitialized()) {
    social->ActivateApp();
    share();
    return;
  }
  social->Init([social, share](bool ok) {
    if (ok)
      social->ActivateApp();
    else
      LogError("Could not initialize FB");
    share();
  });
}

// The book's next playthrough starts with no recorded choices.
void BlankChoiceKey(SettingsStore* store, bool firstBook) {
  const std::string_view book = firstBook ? kFirstBookTitle : kSecondBookTitle;
  // With a choice manager the clearing goes through it; the stored key is written directly only
  // when there is none. With neither a manager nor a store nothing happens.
  if (PlayerChoiceManager::Instance) {
    PlayerChoiceManager::Instance->ClearBook(book);
  } else if (store) {
    keys::Write(*store, firstBook ? keys::kPlayerChoicesVlm : keys::kPlayerChoicesZql, "");
  }
}

// ---- chapter statistics

void ChapterStatsManager::OnEnable() {
  if (services_.device) isDeviceTablet = IsDeviceTablet(*services_.device);
}

void ChapterStatsManager::SetChapterStatsInitial(int currentEpisode) {
  // The title stops at 5 while the button switch starts above 4. For 3 the title says "Episode 3
  // Completed!" and the buttons stay as they are; for 6 it says "Episode 5 Completed!" and the
  // menu button takes the place of the next episode button.
  const int number = std::min(currentEpisode, 5);
  if (currentEpisode > 4) SetBackToMenuButtonActive();
  SetPlayerChoiceCollection(currentEpisode);
  if (Text* t = Active().episodeTitleText)
    t->text = "Episode " + std::to_string(number) + " Completed!";
  lastSelectedIndex = 0;
  SetChoiceText(0);
}

// The chapter comes from the reader, not from the argument. Without a reader chapter 0 is asked
// for, and without a choice manager the list is emptied.
void ChapterStatsManager::SetPlayerChoiceCollection(int) {
  PlayerChoiceManager* choices = PlayerChoiceManager::Instance;
  const int chapter = reader ? reader->CurrentChapter() : 0;
  playerChoicesCollection =
      choices ? choices->GetPlayerChoicesCollection(chapter) : std::vector<ChoiceStat>{};
}

void ChapterStatsManager::SetBackToMenuButtonActive() {
  ChapterStatsLayout& l = Active();
  if (l.nextEpisodeButton) l.nextEpisodeButton->SetActive(false);
  if (l.backToMenuButton) l.backToMenuButton->SetActive(true);
}

// Fills the active layout from one entry. An index outside the list falls back to 0, and
// lastSelectedIndex is left to the caller. With an empty list the texts keep what they had.
void ChapterStatsManager::SetChoiceText(int index) {
  if (playerChoicesCollection.empty()) {
    LogError("Chapter Stats Data Collection is Empty. You play with hacks man!");
    return;
  }
  if (index < 0 || index >= static_cast<int>(playerChoicesCollection.size())) index = 0;
  const ChoiceStat& s = playerChoicesCollection[static_cast<size_t>(index)];
  ChapterStatsLayout& l = Active();
  if (l.choiceTitleText) l.choiceTitleText->text = s.ChoiseText;
  if (l.percentageTitleText)
    l.percentageTitleText->text =
        "You chose the same as " + std::to_string(s.UsersFakePercentage) + "% of players";
  if (l.choiceOneText) l.choiceOneText->text = s.FirstChoiceText;
  if (l.choiceTwoText) l.choiceTwoText->text = s.SecondChoiceText;
  // A third text of "-" marks a choice with two options: the third row is hidden and its text is
  // left untouched.
  const bool two = s.ThirdChoiceText == "-";
  if (l.choiceThreeRow) l.choiceThreeRow->SetActive(!two);
  if (!two && l.choiceThreeText) l.choiceThreeText->text = s.ThirdChoiceText;
  SetActivePip(s.ChosenIndex);
}

void ChapterStatsManager::SetActivePip(int chosenIndex) {
  ChapterStatsLayout& l = Active();
  // Anything but 0 or 1 counts as the third option, so an unexpected index still highlights
  // exactly one entry.
  const int chosen = chosenIndex == 0 || chosenIndex == 1 ? chosenIndex : 2;
  Text* texts[3] = {l.choiceOneText, l.choiceTwoText, l.choiceThreeText};
  for (int i = 0; i < 3; ++i) {
    if (!texts[i]) continue;
    texts[i]->italic = i == chosen;
    texts[i]->color.a = i == chosen ? 255 : 128;
  }
}

void ChapterStatsManager::SetRadialState(int chosenIndex) {
  if (lastSelectedIndex < 0 ||
      lastSelectedIndex >= static_cast<int>(playerChoicesCollection.size()))
    return;
  const int p = playerChoicesCollection[static_cast<size_t>(lastSelectedIndex)].UsersFakePercentage;
  ChapterStatsLayout& l = Active();
  const int chosen = chosenIndex == 0 || chosenIndex == 1 ? chosenIndex : 2;
  Image* radials[3] = {l.radialChoiceOne, l.radialChoiceTwo, l.radialChoiceThree};
  for (int i = 0; i < 3; ++i) {
    if (!radials[i]) continue;
    radials[i]->fillAmount = i == chosen ? p / 100.0f : (100 - p) * 0.5f / 100.0f;
  }
}

void ChapterStatsManager::OnNextChoiceClicked() {
  const int n = static_cast<int>(playerChoicesCollection.size());
  if (n == 0) {
    SetChoiceText(0);
    return;
  }
  // Wraps past the end: with three entries index 2 goes to 0, and with a single entry the index
  // stays 0.
  const int next = lastSelectedIndex + 1 >= n ? 0 : lastSelectedIndex + 1;
  SetChoiceText(next);
  lastSelectedIndex = next;
}

void ChapterStatsManager::OnPreviousChoiceClicked() {
  const int n = static_cast<int>(playerChoicesCollection.size());
  if (n == 0) {
    SetChoiceText(0);
    return;
  }
  // Wraps the other way: with three entries index 0 goes to 2.
  const int prev = lastSelectedIndex - 1 < 0 ? n - 1 : lastSelectedIndex - 1;
  SetChoiceText(prev);
  lastSelectedIndex = prev;
}

void ChapterStatsManager::OnShareFacebookClicked() {
  const int chapter = reader ? reader->CurrentChapter() : 0;
  ShareThroughSocial(services_.social, shareLink, "Chapter Completed!",
                     "Just completed Chapter " + std::to_string(chapter));
}

void ChapterStatsManager::OnNextEpisodeClicked() {
  // No reader, no next episode: the ticket is not taken for nothing.
  if (!reader) {
    LogError("Chapter stats: no reader to go on with");
    return;
  }
  CurrencyManagement* cm = Currencies();
  if (!cm) return;
  // The transaction id is taken before the chapter moves on, so it belongs to the place where the
  // ticket was spent. Everything below runs only once the charge has gone through.
  if (!cm->CompleteTransaction(Currency::ticket, -1, "Next Episode",
                               reader->TransactionId("next"))) {
    if (onNoTicket) onNoTicket(true);
    return;
  }
  reader->SetCurrentChapter(reader->CurrentChapter() + 1);
  reader->StartReturnValue(0, false);
  if (UIManager* ui = Ui()) {
    ui->HideScreen(Screens::TopBar, 0);
    ui->HideScreen(Screens::ChapterStats, 0);
  }
  BlankChoiceKey(services_.settings, reader->IsFirstBook());
  // The element is set back to 0 before the save, which comes last so that it follows both the new
  // chapter and the new element.
  reader->SetCurrentElement(0);
  reader->SaveAllData();
}

void ChapterStatsManager::OnReplaEpisodeClicked() {
  if (!reader) {
    LogError("Chapter stats: no reader to replay with");
    return;
  }
  CurrencyManagement* cm = Currencies();
  if (!cm) return;
  if (!cm->CompleteTransaction(Currency::ticket, -1, "Replay Episode",
                               reader->TransactionId("replay"))) {
    if (onNoTicket) onNoTicket(false);
    return;
  }
  // The cloud copy takes this chapter as set on purpose, not as progress lost.
  if (PlayerManager::Instance) PlayerManager::Instance->NoteReplayOfLoadedBook();
  reader->SetLastRewardGathered(reader->CurrentChapter());
  BlankChoiceKey(services_.settings, reader->IsFirstBook());
  // Only the first chapter sets the character creator back; replaying a later chapter keeps the
  // character as it is.
  if (reader->CurrentChapter() == 1) reader->RestartCharacterCreator();
  reader->DeactivateFaces();
  reader->StartNewEpisode();
  reader->SetCurrentElement(0);
}

// ---- series statistics

void SeriesStatsManager::OnBackToHomeButton() {
  UIManager* ui = Ui();
  // Each step has its own null test, so the bundle is still destroyed when there is no interface
  // manager. The old screens are hidden before the bundle goes, and the home comes up after it.
  if (ui) ui->HideAllScreens(0);
  if (reader) reader->DestroyBundle();
  if (ui) {
    ui->ShowScreen(Screens::Home, 0);
    ui->ShowScreen(Screens::TopBar, 0);
    ui->ShowScreen(Screens::BottomBar, 0);
  }
}

void SeriesStatsManager::OnReplayStoryClicked() {
  if (!reader) {
    LogError("Series stats: no reader to replay with");
    return;
  }
  CurrencyManagement* cm = Currencies();
  if (!cm) return;
  if (!cm->CompleteTransaction(Currency::ticket, -1, "Replay Story",
                               reader->TransactionId("replay-story"))) {
    if (onNoTicket) onNoTicket();
    return;
  }
  BlankChoiceKey(services_.settings, reader->IsFirstBook());
  if (PlayerManager::Instance) PlayerManager::Instance->NoteReplayOfLoadedBook();
  // Has to come before the chapter is set to 1: after finishing chapter 5 the reward mark becomes
  // 5, where the other order would make it 1.
  reader->SetLastRewardGathered(reader->CurrentChapter());
  reader->SetCurrentChapter(1);
  reader->SetCurrentElement(0);
  // The new position is saved before the bundle is destroyed and the story is started again
  // through PlayFeatured.
  reader->SaveAllData();
  reader->DestroyBundle();
  reader->PlayFeatured();
}

void SeriesStatsManager::OnShareFacebookClicked() {
  ShareThroughSocial(services_.social, shareLink, "Story Completed!",
                     "Just completed Velmora Story!");
}

}  // namespace ink
