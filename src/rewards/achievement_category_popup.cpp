/*
 * Fills the achievement list of one category and runs the popup that pays a reward. The list side
 * asks AchievementsManager for the achievements, their progress and their state, and hands each
 * one to a new AchievementElement that sets its widgets. The popup side keeps a copy of the
 * achievement from SetPopup and pays it through CollectRoutine, started by a tap or by the ad
 * reward. Both starts share canClickToCollect, which lets one collect run at a time. The routine
 * pays first, marks the achievement paid next and closes the popup last.
 */
#include "rewards/achievement_category_popup.h"

#include <algorithm>
#include <charconv>
#include <string>

#include "core/game_manager.h"
#include "economy/currency_management.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/widgets.h"
#include "rewards/achievements_manager.h"
#include "stats/ftue_manager.h"
#include "ui/ui_manager.h"

namespace ink {

// ---- the category list

void AchievementCategoryPopup::SetCategoryPopup(std::string_view category) {
  // The stored category names stay; the player reads the words the game shows elsewhere.
  if (titleText)
    titleText->text = category == "IGC"     ? std::string("Challenges")
                      : category == "Serie" ? std::string("Series")
                                            : std::string(category);
  // Left unset by a category that is not known; the return keeps it from being read. The title has
  // changed by then, but the old elements stay.
  AchievementType type;
  if (!AchievementTypeFromCategory(category, type)) return;
  SpawnCategoryAchievements(type);
}

// Scrolls up and empties the list before it looks for the manager, so a missing manager or
// template leaves an empty list, not another category's elements. The clearing loop needs
// DestroyChild to lower ChildCount at once.
void AchievementCategoryPopup::SpawnCategoryAchievements(AchievementType type) {
  if (scrollView && scrollView->scrollRect())
    scrollView->scrollRect()->SetNormalizedPosition({0, 1});
  if (!listParent) {
    LogError("AM: the category popup has no list");
    return;
  }
  while (listParent->ChildCount() > 0) listParent->DestroyChild(*listParent->Child(0));
  AchievementsManager* manager = AchievementsManager::Instance;
  if (!manager) return;
  if (!manager->achievementElementTemplate) {
    LogError("AM: no list element template");
    return;
  }
  for (const Achievement& a : manager->achievementsList) {
    if (a.AchievementType != type) continue;
    AchievementElement* element = manager->achievementElementTemplate(*listParent);
    if (!element) continue;
    // The progress text brings its own leading space: a name followed by " 3/5". It is empty for
    // types without a counter, which then show the name alone.
    element->SetAchievement(a.AchievementName + manager->GetAchievementProgressText(a),
                            std::to_string(a.RewardAmount), a.AchievementReward,
                            IsAchievementCompleted(a), a, GetAchievementProgress(a));
  }
}

// Without a manager nothing counts as completed, and GetAchievementProgress below gives 0.
bool AchievementCategoryPopup::IsAchievementCompleted(const Achievement& achievement) const {
  return AchievementsManager::Instance &&
         AchievementsManager::Instance->IsAchievementCompleted(achievement);
}

int AchievementCategoryPopup::GetAchievementProgress(const Achievement& achievement) const {
  return AchievementsManager::Instance
             ? AchievementsManager::Instance->GetAchievementProgress(achievement)
             : 0;
}

// ---- one element

void AchievementElement::SetAchievement(std::string_view title, std::string_view reward,
                                        AchievementRewardType rewardType, bool isCompleted,
                                        const Achievement& achievement, int currentProgressValue) {
  FTUEManager* ftue = FTUEManager::Instance;
  // Both branches set every part they share, background and both parents, so an element can be
  // filled again with another achievement without keeping the old look.
  if (isCompleted) {
    if (backgroundImage) backgroundImage->color.a = 0;
    if (uncompletedParent) uncompletedParent->SetActive(false);
    if (completedParent) completedParent->SetActive(true);
    completed_ = true;
    inProgress_ = false;
    if (ftue) ftue->RequestPanel(FTUEType::AchievementCategoryPopupCompleted);
  } else {
    if (backgroundImage) backgroundImage->color.a = 255;
    if (uncompletedParent) uncompletedParent->SetActive(true);
    if (completedParent) completedParent->SetActive(false);
    completed_ = false;
    // One-time achievements have no counter and come in with 0, so they are never in progress.
    inProgress_ = currentProgressValue > 0;
    if (inProgress_ && ftue) ftue->RequestPanel(FTUEType::AchievementCategoryPopupProgress);
    // A goal of 0 or less is bad content: show the bar full rather than divide by zero.
    const float fill = achievement.ConditionGoalValue > 0
                           ? static_cast<float>(currentProgressValue) /
                                 static_cast<float>(achievement.ConditionGoalValue)
                           : 1.0f;
    // Kept within 0 to 1: a counter of 7 for a goal of 5 would give 1.4, and a negative counter
    // less than nothing.
    if (progressFill) progressFill->fillAmount = fill < 0 ? 0 : (fill > 1 ? 1 : fill);
  }
  // A completed element drops the counter text and shows the plain name.
  if (titleText) titleText->text = isCompleted ? achievement.AchievementName : std::string(title);
  if (rewardText) rewardText->text = "x" + std::string(reward);
  if (rewardIcon && rewardIcon->image() && rewardSprite)
    rewardIcon->image()->sprite = rewardSprite(rewardType);
  if (showRewardType) showRewardType(rewardType);
  // The reward comes as text and shows only if all of it is a number above 0: "10" shows, "0" and
  // "10x" hide both text and icon. The one-time achievements with a reward of 0 rely on this.
  int amount = 0;
  const auto [end, ec] = std::from_chars(reward.data(), reward.data() + reward.size(), amount);
  const bool showsReward = ec == std::errc{} && end == reward.data() + reward.size() && amount > 0;
  if (rewardTextNode) rewardTextNode->SetActive(showsReward);
  if (rewardIcon) rewardIcon->SetActive(showsReward);
  rewardShown_ = showsReward;
}

// ---- the coin reward popup

void DoubleRewardAchievementPopup::SetPopup(std::string_view title, int rewardAmount,
                                            Sprite achievementSprite,
                                            AchievementRewardType rewardType,
                                            const Achievement& achievement) {
  // For display only. The payment is worked out from the achievement copied below.
  rewardAmountReference = rewardAmount;
  if (titleText) titleText->text = std::string(title);
  if (amountText) amountText->text = std::to_string(rewardAmount);
  if (achievementImage) achievementImage->sprite = std::move(achievementSprite);
  if (rewardTypeImage && rewardSprite) rewardTypeImage->sprite = rewardSprite(rewardType);
  // A copy, so the running collect does not depend on the manager's list.
  currentAchievement = achievement;
  // Doubling is offered for coin rewards alone; the button is hidden for the others.
  if (watchAdsButton)
    watchAdsButton->SetActive(achievement.AchievementReward == AchievementRewardType::Coin);
}

// Only starts the video and pays nothing. The collect stays open meanwhile, so a tap may still
// take the single reward first; DelayRewardSendFor2XClaim then finds canClickToCollect false and
// returns.
void DoubleRewardAchievementPopup::WatchAdToDoubleReward() {
  GameManager* gm = GameManager::Instance;
  if (gm && gm->userInterfaceManager) gm->userInterfaceManager->shouldUpdateRewardAds = false;
  if (watchAd)
    watchAd();
  else
    LogError("AM: no rewarded video to double the reward");
}

void DoubleRewardAchievementPopup::DelayRewardSendFor2XClaim() {
  if (!canClickToCollect) return;  // already collecting: a late ad reward pays nothing twice
  canClickToCollect = false;
  // Changes the number shown, 10 to 20. The routine doubles the achievement's own amount itself.
  rewardAmountReference *= 2;
  if (amountText) amountText->text = std::to_string(rewardAmountReference);
  StartRoutine(CollectRoutine(true));
}

void DoubleRewardAchievementPopup::OnEnable() {
  if (popupButton) popupButton->interactable = true;
  canClickToCollect = true;
}

void DoubleRewardAchievementPopup::CollectReward() {
  if (!canClickToCollect) return;
  // Cleared before the routine starts, so neither a second tap nor an ad reward can start another
  // one. It is set again by the routine's end or by OnEnable.
  canClickToCollect = false;
  if (animator) animator->Play(kDoubleAnimation);
  StartRoutine(CollectRoutine(false));
  if (popupButton) popupButton->interactable = false;
}

Routine DoubleRewardAchievementPopup::CollectRoutine(bool doubled) {
  if (doubled) {
    co_await WaitRealSeconds(0.7);
    if (animator) animator->Play(kDoubleAnimation);
    co_await WaitRealSeconds(1.0);
  } else {
    co_await WaitRealSeconds(1.0);
  }
  const bool coin =
      currentAchievement && currentAchievement->AchievementReward == AchievementRewardType::Coin;
  // Read from the achievement, not from rewardAmountReference, which is already doubled for an ad
  // claim: 10 would become 20 there and 40 here.
  const int base = currentAchievement ? currentAchievement->RewardAmount : 0;
  const int amount = doubled ? base * 2 : base;
  if (sendEffect)
    sendEffect(amount, coin ? AchievementRewardType::Coin : AchievementRewardType::Diamond);
  co_await WaitRealSeconds(2.0);
  GameManager* gm = GameManager::Instance;
  CurrencyManagement* cm =
      gm && gm->currencyManager ? gm->currencyManager : CurrencyManagement::Instance;
  // Paid once for good: the grant id goes with the balance and the mark to the store.
  const std::string name = currentAchievement ? currentAchievement->AchievementName : "";
  if (cm)
    cm->CompleteTransaction(coin ? Currency::coin : Currency::diamond, amount, "Achievement Reward",
                            AchievementsManager::GrantId(name));
  else
    LogError("AM: no currency manager to pay the achievement reward");
  // Comes after the grant: if the game stops between the two, IsPaid can still find the reward by
  // its grant id. The name must be the one GrantId was given.
  if (AchievementsManager::Instance) AchievementsManager::Instance->MarkPaid(name);
  if (refreshExchange) refreshExchange();
  co_await WaitRealSeconds(1.0);
  if (popupButton) popupButton->interactable = true;
  canClickToCollect = true;
  UIManager* ui = gm ? gm->userInterfaceManager : nullptr;
  if (!ui) co_return;
  ui->HideScreen(Screens::DoubleWatchAchievementPopup, 0);
  const auto& shown = ui->currentlyVisibleScreens;
  // With Home visible the popup was not holding up a chapter end, so the top bar stays and the
  // holds below are left alone.
  if (std::find(shown.begin(), shown.end(), Screens::Home) != shown.end()) co_return;
  ui->HideScreen(Screens::TopBar, 0);
  ui->ShouldWeHoldProgress = false;
  if (FTUEManager* ftue = FTUEManager::Instance) ftue->RequestPanel(FTUEType::EmotionsPopup);
  // Releases the pause that AnnounceReached set when a finished chapter reached a goal.
  if (AchievementsManager::Instance)
    AchievementsManager::Instance->shouldPauseChapterEndScreen = false;
}

}  // namespace ink
