// The shell's button logic outside the story: the bottom bar, the featured book and its
// overviews, starting and leaving a story, the settings and the first-run popups' answers.
// Every screen change goes through ShowScreen/HideScreen/HideAllScreens with delay 0, so the
// requests of one handler act together, in the order made.

#include <algorithm>

#include <fmt/core.h>

#include "content/download_story.h"
#include "core/books.h"
#include "core/game_manager.h"
#include "core/settings_keys.h"
#include "engine/log.h"
#include "engine/node.h"
#include "platform/audio.h"
#include "platform/browser.h"
#include "platform/cloud_storage.h"
#include "platform/settings_store.h"
#include "player/authentication.h"
#include "rewards/daily_missions_manager.h"
#include "stats/ftue_manager.h"
#include "story/episode_reader.h"
#include "story_screens/ui_story_conversation.h"
#include "ui/menu_widgets.h"
#include "ui/modal_manager.h"
#include "ui/ui_loading_bar.h"
#include "ui/ui_manager.h"

namespace ink {
namespace {

constexpr int kLastEpisode = 5;  // each book has five playable episodes

// The game manager's reader wins over the static instance, and the result can still be null.
// Download and Modals follow the same order, so callers test what they get.
EpisodeReader* Reader(GameManager* gm) {
  if (gm && gm->episodeReader) return gm->episodeReader;
  return EpisodeReader::Instance;
}

DownloadStory* Download(GameManager* gm) {
  if (gm && gm->downloadStory) return gm->downloadStory;
  return DownloadStory::Instance;
}

ModalManager* Modals(GameManager* gm) {
  if (gm && gm->modalManager) return gm->modalManager;
  return ModalManager::Instance;
}

// Does nothing when no story conversation exists, so the menu handlers can call it freely.
void ResetIdleTimer() {
  if (UIStoryConversation* c = UIStoryConversation::Instance) c->RestartIdleCounter();
}

void Tutorial(FTUEType type) {
  if (FTUEManager* f = FTUEManager::Instance)
    f->RequestPanel(type);
  else
    LogError("UIManager: no tutorial manager");
}

}  // namespace

// Defined here rather than in the header because destroying the unique_ptr needs the complete
// Browser type, which the header only declares.
UIManager::~UIManager() = default;

void UIManager::Footer_Home() {
  ResetIdleTimer();
  // Has to come before the shows. The top bar may be listed already: it is then switched off and
  // on again in the same pass, and showing it also refreshes the currency figures.
  HideAllScreens(0);
  ShowScreen(Screens::Home, 0);
  ShowScreen(Screens::TopBar, 0);
  ShowScreen(Screens::BottomBar, 0);
}

void UIManager::Footer_Profile() {
  ResetIdleTimer();
  HideAllScreens(0);
  ShowScreen(Screens::Profile, 0);
  ShowScreen(Screens::TopBar, 0);
  ShowScreen(Screens::BottomBar, 0);
  // Runs at once, while the screen changes above are still queued for a later frame.
  Tutorial(FTUEType::AchievementCategory);
}

void UIManager::Footer_Rewards() {
  Tutorial(FTUEType::WatchAds);
  ResetIdleTimer();
  HideAllScreens(0);
  ShowScreen(Screens::Rewards, 0);
  ShowScreen(Screens::TopBar, 0);
  ShowScreen(Screens::BottomBar, 0);
  // Called directly, so it runs before the rewards screen has been activated by its queued
  // request.
  if (DailyMissionsManager* dm = DailyMissionsManager::instance) dm->onDailyMissionsOpen();
}

void UIManager::Footer_Settings() {
  ResetIdleTimer();
  HideAllScreens(0);
  ShowScreen(Screens::Settings, 0);
  ShowScreen(Screens::TopBar, 0);
  ShowScreen(Screens::BottomBar, 0);
}

void UIManager::Home_OpenOverview() {
  EpisodeReader* reader = Reader(gameManager);
  if (!reader) {
    LogError("UIManager: no reader to open the overview of");
    return;
  }
  const int n = reader->currentChapterVlm;
  std::string bios;
  // The descriptions are read from the phone overview on tablets too; without that object the text
  // stays empty.
  if (serieOverviewHandler) bios = ChapterDescription(serieOverviewHandler->velmoraDescriptions, n);
  ChangeFeaturedInfo(std::string(kFirstBookTitle), "Episode " + std::to_string(n), bios,
                     PlayWord(n, reader->currentElementVlm), n);
  ShowScreen(Screens::Overview, 0);
}

void UIManager::Home_CloseOverview() {
  HideScreen(Screens::Overview, 0);
}

// Spreads one book's details over the home card, both overviews, the reader and the settings
// store. Titles other than the first book's leave the card's texts and the stored entries alone,
// so the home screen keeps featuring the first book.
void UIManager::ChangeFeaturedInfo(const std::string& storyTitle, const std::string& episode,
                                   const std::string& bios, const std::string& button,
                                   int nextChapter) {
  const bool first = storyTitle == kFirstBookTitle;
  UISerieFeatured* featured =
      menuSeriesLibraryHandler ? menuSeriesLibraryHandler->featuredSerie : nullptr;
  Sprite cover;
  if (gameManager) cover = first ? gameManager->vlmCover : gameManager->zqlCover;
  if (first && featured) {
    featured->serie_title = episode;
    featured->serie_desc = bios;
    featured->serie_btnlabel = button;
  }
  // Cover and title go to both device variants, while the button, episode and description below go
  // only to the one in use.
  for (UISerieOverview* o : {serieOverviewHandler, serieOverviewTabletHandler}) {
    if (!o) continue;
    if (cover) SetPicture(o->serieCover, cover);
    if (o->serieTitle) o->serieTitle->text = storyTitle;
  }
  if (EpisodeReader* reader = Reader(gameManager))
    reader->CurrentStoryId = storyTitle;
  else
    LogError("UIManager: no reader to take the current story");
  // Unlike HandlerFor, this falls back to the phone overview when the tablet one is not wired.
  UISerieOverview* here = isDeviceTablet && serieOverviewTabletHandler ? serieOverviewTabletHandler
                                                                       : serieOverviewHandler;
  if (here) {
    if (here->playLabel) here->playLabel->text = button.empty() ? std::string("Resume") : button;
    // Chapter 5 with "Episode 5" reads "Episode 5/15"; from chapter 6 on the fixed notice replaces
    // the episode text.
    if (here->serieEpisode)
      here->serieEpisode->text =
          nextChapter < 6 ? episode + "/15" : std::string("Episode 6 - Coming Soon!");
    SetFittedText(here->serieDesc, FormatBookText(bios, storyTitle, Reader(gameManager)),
                  here->descFit, *here);
  }
  if (first && services_.settings) {
    keys::Write(*services_.settings, keys::kMainMenuEpisode, episode);
    // The description is stored as it was passed in, not as FormatBookText returned it for the
    // overview.
    keys::Write(*services_.settings, keys::kMainMenuBios, bios);
    keys::Write(*services_.settings, keys::kMainMenuButton, button);
  }
  // Comes after the card's fields are filled in, so the redraw picks up the new texts.
  if (featured) featured->UpdateUI();
  if (menuSeriesLibraryHandler) menuSeriesLibraryHandler->UpdateUI();
}

void UIManager::TryShowTriggerWarning() {
  // Without a settings store the warning counts as unseen and is shown. Its answer arrives in
  // ModalTriggerWarning, which resumes the episode itself.
  if (services_.settings && keys::Read(*services_.settings, keys::kHasSeenTriggerWarning) != 0)
    ResumeStoryEpisode();
  else
    ShowScreen(Screens::TriggerWarning, 0);
}

// Steps shared by the play handlers: the loading screens with an empty bar.
void UIManager::StartEpisodeLoading(int chapter) {
  (void)chapter;
  HideAllScreens(0);
  ShowScreen(Screens::LoadingBackground, 0);
  UILoadingBar* bar =
      isDeviceTablet ? episodeLoadingBarTabletHandler : episodeLoadingBarPhoneHandler;
  // The bar is emptied at once, ahead of the queued show, so the full bar that HideLoadingAfter
  // leaves behind does not appear at the next loading.
  if (bar) {
    bar->progress_value = 0;
    bar->UpdateUI();
  }
  // Showing this screen also writes the chapter label, in ToggleScreenHandler. StartEpisode later
  // takes both loading screens down.
  ShowScreen(Screens::EpisodeLoading, 0);
}

// Plays on in whichever book the reader holds as current, so a caller that wants a certain book
// sets CurrentStoryId first.
void UIManager::ResumeStoryEpisode() {
  EpisodeReader* reader = Reader(gameManager);
  DownloadStory* download = Download(gameManager);
  if (!reader || !download) {
    LogError("UIManager: no reader or download to play the book");
    return;
  }
  const bool first = reader->IsFirstBook();
  const int chapter = first ? reader->currentChapterVlm : reader->currentChapterZql;
  // Tested before any loading screen is requested: chapter 5 still loads, while chapter 6 goes
  // back to the menu instead of waiting on a download that is not started.
  if (chapter > kLastEpisode) {
    ReturnToMenuFromStory();
    return;
  }
  StartEpisodeLoading(chapter);
  // The first book is fetched by chapter alone; the other one also needs its story prefix.
  if (first)
    download->StartEpisodeDownload(chapter);
  else
    download->StartEpisodeDownload(download->testingStoryPrefix, chapter);
}

void UIManager::Home_PlayFeatured() {
  EpisodeReader* reader = Reader(gameManager);
  DownloadStory* download = Download(gameManager);
  if (!reader || !download) {
    LogError("UIManager: no reader or download to play the featured book");
    return;
  }
  // The featured book is the first one: it becomes the current book before anything loads, or
  // its episode would be played and saved as the book opened last.
  reader->CurrentStoryId = std::string(kFirstBookTitle);
  const int current = reader->currentChapterVlm;
  // The same limit as in ResumeStoryEpisode, but always on the first book's chapter. By this point
  // CurrentStoryId has changed, even if the player ends up back in the menu.
  if (current > kLastEpisode) {
    ReturnToMenuFromStory();
    return;
  }
  StartEpisodeLoading(current);
  Log(fmt::format("UIManager: playing the featured book, chapter {}", reader->currentChapterVlm));
  download->StartEpisodeDownload(reader->currentChapterVlm);
}

void UIManager::ReturnToMenuFromStory() {
  if (gameManager) gameManager->IsEnteringInkvale = false;
  HideAllScreens(0);
  // Through the reader, so the episode's pictures go with its bundle instead of staying on
  // the hidden stage while the home and the next book load.
  if (EpisodeReader* reader = Reader(gameManager))
    reader->DestroyBundle();
  else if (DownloadStory* download = Download(gameManager))
    download->DestroyBundle();
  ShowScreen(Screens::Home, 0);
  ShowScreen(Screens::TopBar, 0);
  // The bar wired by the scene comes first, then the static instance. The logo is set right away,
  // before the queued show activates the top bar screen.
  if (TopBarHandler* bar = topBar ? topBar : TopBarHandler::Instance) bar->SetLogoObjectActive();
  ShowScreen(Screens::BottomBar, 0);
  // Comes last so that a popup these hooks request through this manager with delay 0 queues behind
  // HideAllScreens and is not cleared by it.
  OfferDailyRewards();
}

// The two offers are independent: a hook that is not wired is logged and the other still runs,
// with the daily ticket going first.
void UIManager::OfferDailyRewards() {
  if (tryToGiveDailyReward)
    tryToGiveDailyReward();
  else
    LogError("UIManager: no daily ticket to offer");
  if (tryToShowSevenDaysPopup)
    tryToShowSevenDaysPopup();
  else
    LogError("UIManager: no seven-day calendar to offer");
}

void UIManager::Login1_Play() {
  HideScreen(Screens::LoginBackground, 0);
  HideScreen(Screens::Login1, 0);
  ShowScreen(Screens::Home, 0);
  ShowScreen(Screens::TopBar, 0);
  ShowScreen(Screens::BottomBar, 0);
}

void UIManager::Login1_SignIn() {
  HideScreen(Screens::Login1, 0);
  ShowScreen(Screens::Login2, 0);
}

void UIManager::Login2_Back() {
  HideScreen(Screens::Login2, 0);
  ShowScreen(Screens::Login1, 0);
}

// Only starts the sign-in and changes no screen; the step to Login3 is made by Login2_Complete.
// The Facebook and Apple handlers work the same way.
void UIManager::Login2_Google() {
  if (Authentication* a = gameManager ? gameManager->authenticationHandler : nullptr)
    a->GoogleLogin();
  else
    LogError("UIManager: no sign-in service");
}

void UIManager::Login2_Facebook() {
  if (Authentication* a = gameManager ? gameManager->authenticationHandler : nullptr)
    a->FacebookLogin();
  else
    LogError("UIManager: no sign-in service");
}

void UIManager::Login2_Apple() {
  if (Authentication* a = gameManager ? gameManager->authenticationHandler : nullptr)
    a->AppleLogin();
  else
    LogError("UIManager: no sign-in service");
}

void UIManager::Login2_Complete() {
  HideScreen(Screens::Login2, 0);
  ShowScreen(Screens::Login3, 0);
}

// Goes back to the first sign-in screen, not to Login2, where the player came from.
void UIManager::Login3_Back() {
  HideScreen(Screens::Login3, 0);
  ShowScreen(Screens::Login1, 0);
}

void UIManager::Login3_Confirm() {
  HideScreen(Screens::LoginBackground, 0);
  HideScreen(Screens::Login3, 0);
  ShowScreen(Screens::Home, 0);
  ShowScreen(Screens::TopBar, 0);
  ShowScreen(Screens::BottomBar, 0);
}

// Clears the whole view, bars included, because the sign-in screens replace the menu. Login1_Play
// and Login3_Confirm bring the home screen and both bars back.
void UIManager::Profile_SignIn() {
  HideAllScreens(0);
  ShowScreen(Screens::LoginBackground, 0);
  ShowScreen(Screens::Login1, 0);
}

void UIManager::Settings_EnableSound(bool state) {
  ResetIdleTimer();
  if (services_.settings) keys::Write(*services_.settings, keys::kEnableSound, state ? 1 : 0);
  // The choice is stored even when there is no player to apply it to. The scene's own player takes
  // precedence over the one from the services.
  AudioPlayer* out = audioListenerComponent ? audioListenerComponent : services_.audio;
  if (out) out->SetOutputEnabled(state);
}

void UIManager::Settings_EnableMature(bool b) {
  ResetIdleTimer();
  if (services_.settings) keys::Write(*services_.settings, keys::kHasSeenAttention, b ? 1 : 0);
}

void UIManager::Settings_ClearCache() {
  // A cache is what can be fetched again: the downloaded bundles. The settings store holds the
  // reader's place, the player key, the free ticket and the answers to the first-run popups,
  // none of which can be fetched, so it is left alone.
  CloudStorage* storage = CloudStorage::DefaultInstance;
  // The storage used by the downloads replaces the default one, so the cache being cleared is the
  // one their bundles are in.
  if (DownloadStory* d = Download(gameManager); d && d->storage) storage = d->storage;
  if (!storage || !storage->ClearCache()) LogError("UIManager: the bundle cache was not cleared");
}

void UIManager::Settings_Privacy() {
  // Creates a browser only if none is set, so one supplied beforehand is kept and used.
  if (!browser) browser = std::make_unique<Browser>();
  if (privacyPolicyLink.empty()) {
    LogError("UIManager: no privacy-policy link in the build settings");
    return;
  }
  browser->OpenUrl(privacyPolicyLink);
}

void UIManager::Settings_Terms() {
  if (!browser) browser = std::make_unique<Browser>();
  if (termsLink.empty()) {
    LogError("UIManager: no terms link in the build settings");
    return;
  }
  browser->OpenUrl(termsLink);
}

// Plays nothing itself: it sends a named event, and whatever has subscribed to uiEvents acts on
// it. With no subscriber, Send logs a warning.
void UIManager::PlayMusic(bool b) {
  uiEvents.Send(b ? "Play Music" : "Stop Music");
}

int UIManager::EventChannel::Subscribe(Listener listener) {
  // Ids count up from 1 and are not handed out again when a listener leaves, so a stale id cannot
  // remove someone else's listener.
  const int id = nextId_++;
  listeners_.emplace_back(id, std::move(listener));
  return id;
}

void UIManager::EventChannel::Unsubscribe(int id) {
  // An unknown id, or one already removed, changes nothing.
  std::erase_if(listeners_, [id](const auto& l) { return l.first == id; });
}

void UIManager::EventChannel::Send(std::string_view event) {
  if (listeners_.empty()) {
    LogWarning(fmt::format("UIManager: nobody listens for \"{}\"", event));
    return;
  }
  // A listener may subscribe or unsubscribe while handling the event: go by a copy of the ids.
  std::vector<int> ids;
  ids.reserve(listeners_.size());
  for (const auto& l : listeners_) ids.push_back(l.first);
  // With listeners 1, 2 and 3, if 1 removes 2 and adds 4 during the event, then 2 is skipped, 3 is
  // called and 4 first hears the next event.
  for (int id : ids) {
    // Searched again for each id because a listener that changes the list can invalidate iterators
    // and shift positions.
    auto it = std::find_if(listeners_.begin(), listeners_.end(),
                           [id](const auto& l) { return l.first == id; });
    if (it == listeners_.end()) continue;
    // Called through a copy: a listener that unsubscribes itself would otherwise destroy the
    // function while it is still running.
    Listener copy = it->second;
    copy(event);
  }
}

void UIManager::ModalTerms(bool b) {
  // The hide is queued before the answer is passed on, so a screen that ConfirmTerms requests with
  // delay 0 comes after it. ModalAttention keeps the same order.
  HideScreen(Screens::TermsPopup, 0);
  if (ModalManager* m = Modals(gameManager)) m->ConfirmTerms(b);
}

void UIManager::ModalAttention(bool b) {
  HideScreen(Screens::AttentionPopup, 0);
  if (ModalManager* m = Modals(gameManager)) m->ConfirmAttention(b);
}

void UIManager::ModalTriggerWarning(bool b) {
  FTUEManager* ftue = FTUEManager::Instance;
  // With a tutorial manager the mark is written only while it reports a first opening; without one
  // it is written each time.
  if (services_.settings && (!ftue || ftue->IsThisFirstTimeOpen())) {
    keys::Write(*services_.settings, keys::kFtueFirstOpen, 1);
    services_.settings->Save();
  }
  HideScreen(Screens::TriggerWarning, 0);
  if (ModalManager* m = Modals(gameManager)) m->ConfirmTriggerWarning(b);
  // Whatever the answer, the first book's current chapter starts loading.
  if (EpisodeReader* reader = Reader(gameManager))
    reader->CurrentStoryId = std::string(kFirstBookTitle);
  // Needs CurrentStoryId set just above, since the book to load is chosen by it. It calls
  // ResumeStoryEpisode rather than TryShowTriggerWarning, which could bring the same popup up
  // again.
  ResumeStoryEpisode();
}

void UIManager::DailyTicket() {
  StartRoutine(HideDailyTicketDelay());
}

Routine UIManager::HideDailyTicketDelay() {
  auto isTicket = [this] { return dailyRewardIsTicket && dailyRewardIsTicket(); };
  if (isTicket() && dailyTicketAnimator) dailyTicketAnimator->SetTrigger("Ticket");
  // Gives the ticket animation a second to play before the reward is granted. Real time is used,
  // so the wait does not depend on the game's time scale.
  co_await WaitRealSeconds(1);
  // Asked again after the wait instead of reusing the first answer, and before getDailyReward
  // runs. An unwired dailyRewardIsTicket counts as no ticket, and the reward step still follows.
  if (isTicket()) {
    if (ModalManager* m = Modals(gameManager)) m->PickUpTicket();
  }
  if (getDailyReward)
    getDailyReward();
  else
    LogError("UIManager: no daily reward to grant");
}

}  // namespace ink
