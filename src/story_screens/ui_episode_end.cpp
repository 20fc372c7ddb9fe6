/*
 * Pays the end-of-episode reward, closes the chapter, and fills the panel that offers the next
 * episode. A tap starts one routine that waits out the pay delay, credits the coins, holds while
 * an achievement asks for a pause, and only then switches screens, records the reward and saves.
 * The reader carries the state between these steps: the current chapter and element, and the last
 * rewarded chapter, which the two books may keep in separate slots. Collaborators left null on the
 * object are looked up through global instances.
 */
#include "story_screens/ui_episode_end.h"

#include "core/books.h"
#include "economy/currency_management.h"
#include "engine/log.h"
#include "rewards/achievements_manager.h"
#include "stats/chapter_stats_manager.h"
#include "stats/ftue_manager.h"
#include "story/save_manager.h"
#include "story_screens/story_screen_util.h"

namespace ink {

using namespace screens;

namespace {

// The second book's reward slot arrives with the reader's save; until it does both books share
// the one slot.
template <typename R>
int* SecondBookSlot(R& r) {
  // The test depends on the template parameter, so a reader type without the field still compiles
  // and yields null; in a plain function the missing member would break the build.
  if constexpr (requires { r.lastRewardGatheredZql; })
    return &r.lastRewardGatheredZql;
  else
    return nullptr;
}

void SaveReader() {
  SaveManager* sm = GameManager::Instance && GameManager::Instance->saveManager
                        ? GameManager::Instance->saveManager
                        : SaveManager::Instance;
  if (sm)
    sm->SaveAllData();
  else
    LogError("Reward: no SaveManager; the reader state is not saved");
}

}  // namespace

// --- UIRewardScreen ------------------------------------------------------------------------

UIRewardScreen* UIRewardScreen::Instance = nullptr;

UIRewardScreen::UIRewardScreen(const Services& services) : services_(services) {
  Instance = this;
}

UIRewardScreen::~UIRewardScreen() {
  if (Instance == this) Instance = nullptr;
}

int UIRewardScreen::LastRewardGathered(const EpisodeReader& r) {
  if (!r.IsFirstBook())
    if (const int* slot = SecondBookSlot(const_cast<EpisodeReader&>(r))) return *slot;
  return r.lastRewardGathered;
}

// Makes the same slot choice as LastRewardGathered. The two must change together, or a reward
// written for one book would be read back from the other's slot.
void UIRewardScreen::SetLastRewardGathered(EpisodeReader& r, int chapter) {
  if (!r.IsFirstBook())
    if (int* slot = SecondBookSlot(r)) {
      *slot = chapter;
      return;
    }
  r.lastRewardGathered = chapter;
}

void UIRewardScreen::Confirm() {
  // One payment per tap sequence: the button stays on screen for three seconds.
  if (confirming_) return;
  StartRoutine(DelayConfirmAction());
}

Routine UIRewardScreen::DelayConfirmAction() {
  confirming_ = true;
  EpisodeReader* r = ReaderOr(episodeReader);
  AchievementsManager* am = achievements ? achievements : AchievementsManager::Instance;
  if (completedScreenAnimator) completedScreenAnimator->SetTrigger("Collect");
  const int chapter = r ? r->currentChapter() : 0;
  if (am)
    am->CheckChapterAchievementConditions(
        r && !r->IsFirstBook() ? kSecondBookTitle : kFirstBookTitle, chapter);
  co_await WaitRealSeconds(kPayDelay);

  CurrencyManagement* cm = currency ? currency
                           : GameManager::Instance && GameManager::Instance->currencyManager
                               ? GameManager::Instance->currencyManager
                               : CurrencyManagement::Instance;
  // Without a reader the coins are still paid, under an empty transaction id; the screen changes
  // and the save further down do need one.
  if (cm)
    cm->CompleteTransaction(Currency::coin, kRewardCoins, "End Episode Reward",
                            r ? r->StoryTransactionId("reward") : std::string());
  else
    LogError("Reward: no currency manager; the reward is not paid");

  while (am && am->shouldPauseChapterEndScreen) co_await WaitRealSeconds(0.1);

  UIManager* ui = UiOr(uiManager);
  if (r) {
    const int current = r->currentChapter();
    if (ui) {
      ui->HideScreen(Screens::Info, 0);
      ui->HideScreen(Screens::CompletedStory, 0);
    }
    if (FTUEManager::Instance) FTUEManager::Instance->RequestPanel(FTUEType::ChapterStats);
    if (ui) ui->ShowScreen(Screens::ChapterStats, 0);
    ChapterStatsManager* stats = ui ? ui->chapterStatsManager : nullptr;
    if (setChapterStatsInitial)
      setChapterStatsInitial(current);
    else if (stats)
      stats->SetChapterStatsInitial(current);
    // Recorded and saved before the position moves on below, so the slot holds the chapter just
    // finished and not the one the book points at next.
    SetLastRewardGathered(*r, current);
    SaveReader();
    // With kLastChapter at 5, finishing chapter 5 gives 6 > 5: the reader goes to element 0 of
    // chapter 6 and is saved a second time. Finishing chapter 4 gives 5 > 5, which is false, and
    // the position is left alone.
    if (current + 1 > kLastChapter) {
      if (setBackToMenuButtonActive)
        setBackToMenuButtonActive();
      else if (stats)
        stats->SetBackToMenuButtonActive();
      r->currentElement() = 0;
      r->currentChapter() = kLastChapter + 1;
      std::string bio;
      // The list counts from zero, so index 5 is the sixth entry and needs at least six of them; a
      // shorter list leaves the text empty.
      if (r->episode && r->episode->episodebios.size() > static_cast<size_t>(kLastChapter))
        bio = r->episode->episodebios[static_cast<size_t>(kLastChapter)];
      if (changeFeaturedInfo)
        changeFeaturedInfo(r->currentStoryTitle, "Episode " + std::to_string(kLastChapter + 1), bio,
                           "Resume");
      SaveReader();
    }
  }
  if (ui) ui->HideScreen(Screens::CompletedStory, 0);
  confirming_ = false;
}

// --- UIEpisodeEnd --------------------------------------------------------------------------

UIEpisodeEnd* UIEpisodeEnd::Instance = nullptr;

UIEpisodeEnd::UIEpisodeEnd() {
  Instance = this;
}

UIEpisodeEnd::~UIEpisodeEnd() {
  if (Instance == this) Instance = nullptr;
}

void UIEpisodeEnd::SetElement(int nextEpisodeID, const std::string& content) {
  EpisodeReader* r = ReaderOr(episodeReader);
  GameManager* gm = GameManager::Instance;
  if (coverImage && coverImage->image() && gm) {
    Image& img = *coverImage->image();
    img.sprite = r && r->IsFirstBook() ? gm->vlmCover : gm->zqlCover;
    // The frame's own colour shows only while there is no cover.
    if (img.sprite) img.color = Color{255, 255, 255, 255};
  }
  // Evaluated after the assignment above, so a book whose cover picture is empty counts as having
  // no cover, just like a missing node or image, and the title takes its place.
  const bool noCover = !coverImage || !coverImage->image() || !coverImage->image()->sprite;
  SetActive(coverTitle, noCover);
  if (noCover && r) SetText(coverTitle, r->currentStoryTitle);
  SetText(subtitle, "Episode " + std::to_string(nextEpisodeID));
  SetText(description, content);
}

void UIEpisodeEnd::LoadNextEpisode() {
  if (EpisodeReader* r = ReaderOr(episodeReader))
    r->StartNewEpisode();
  else
    LogError("EpisodeEnd: no reader to start the next episode");
}

}  // namespace ink
