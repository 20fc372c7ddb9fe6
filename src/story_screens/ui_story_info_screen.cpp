/*
 * Drives the points panel of a story and its timed home button. ShowElement flips isDisplayed,
 * then asks the reader to recalculate, or applies an empty SetElement when there is no reader.
 * SetElement applies that flag together with the figures, so the flag has to be flipped before it
 * runs. SpriteSwap reads the same flag to choose the info button's look. The home button runs on
 * its own flag, and a routine takes it down after a timed wait.
 */
#include "story_screens/ui_story_info_screen.h"

#include "core/game_manager.h"
#include "engine/log.h"
#include "engine/node.h"
#include "stats/ftue_manager.h"
#include "story/episode_reader.h"
#include "ui/screen_handler.h"
#include "ui/ui_loading_bar.h"
#include "ui/ui_manager.h"

namespace ink {

void UIStoryInfoScreen::Awake() {
  if (!episodeReader) episodeReader = EpisodeReader::Instance;
  if (!uiManager && GameManager::Instance) uiManager = GameManager::Instance->userInterfaceManager;
}

// The order of value is fixed: 0 is the plot, 1 and 2 the ethos meters, and 3 onward the love
// meters in the order of lovename. With two names and five values, value[3] and value[4] fill the
// first two love meters and the third row is hidden.
void UIStoryInfoScreen::SetElement(const std::vector<std::string>& lovename,
                                   const std::vector<float>& value) {
  Text* titles[3] = {li1Title, li2Title, li3Title};
  for (size_t i = 0; i < 3 && i < lovename.size(); ++i)
    if (titles[i]) titles[i]->text = lovename[i];
  if (li3Title) {
    // The row is the object two levels above the title.
    if (li3Row) li3Row->SetActive(lovename.size() > 2);
  }
  // A short list is allowed: a missing entry reads as 0, so its meter is set to zero instead of
  // keeping its old level.
  auto v = [&](size_t i) { return i < value.size() ? value[i] : 0.0f; };
  if (plotprogress) plotprogress->SetLoadingProgress(v(0));
  if (ethos1progress) ethos1progress->SetLoadingProgress(v(1));
  if (ethos2progress) ethos2progress->SetLoadingProgress(v(2));
  UILoadingBar* love[3] = {li1progress, li2progress, li3progress};
  for (size_t i = 0; i < 3 && i < lovename.size(); ++i)
    if (love[i]) love[i]->SetLoadingProgress(v(3 + i));
  if (bckg) bckg->SetActive(isDisplayed);
  // The panel node keeps its active state and is hidden by alpha alone; bckg is the one switched
  // on and off.
  if (infoscreen) infoscreen->AddAlphaGroup().alpha = isDisplayed ? 1.0f : 0.0f;
}

void UIStoryInfoScreen::ShowElement() {
  isDisplayed = !isDisplayed;
  if (EpisodeReader* r = episodeReader ? episodeReader : EpisodeReader::Instance)
    r->CalculateInfoScreen();
  else
    SetElement({}, {});
  if (infoscreen) infoscreen->RebuildLayoutNow();
}

void UIStoryInfoScreen::SetIcon(bool open) {
  if (infoButtonImageComponent) {
    const Sprite& s = open ? selectedIcon : defaultIcon;
    if (s) infoButtonImageComponent->sprite = s;
  }
  if (infoButtonOpenMark) infoButtonOpenMark->SetActive(open);
}

void UIStoryInfoScreen::SpriteSwap() {
  // Tutorial panels change only on opening. Closing the panel just restores the icon.
  if (isDisplayed && FTUEManager::Instance) {
    FTUEManager::Instance->HideTutorialPanel();
    FTUEManager::Instance->RequestPanel(FTUEType::StatisticsFirst);
  }
  SetIcon(isDisplayed);
}

void UIStoryInfoScreen::SpriteSwapForFTUE() {
  SetIcon(true);
}

void UIStoryInfoScreen::ShowHomeButton() {
  const bool topBarUp = topBar ? topBar->activeSelf()
                               : (uiManager && uiManager->topBarHandler &&
                                  uiManager->topBarHandler->node().activeSelf());
  // A call while the button is up does not extend the wait: with a second call at 3 s, the button
  // still goes at 5 s.
  if (topBarUp || isHomeButtonActive) return;
  if (homebutton) homebutton->SetActive(true);
  isHomeButtonActive = true;
  if (isActiveAndEnabled()) StartRoutine(HideHomeButton());
}

Routine UIStoryInfoScreen::HideHomeButton() {
  co_await WaitSeconds(kHomeButtonSeconds);
  if (homebutton) homebutton->SetActive(false);
  isHomeButtonActive = false;
}

void UIStoryInfoScreen::ReturnToMenu() {
  if (GameManager::Instance) GameManager::Instance->ToggleAudioGameplay(false);
  if (onReturnToMenu)
    onReturnToMenu();
  else
    LogError("info: no way back to the menu is wired");
}

void UIStoryInfoScreen::DebugGivePoints() {
  EpisodeReader* r = episodeReader ? episodeReader : EpisodeReader::Instance;
  if (!r) return;
  r->points[1] += 5;
  r->points[3] += 10;
  r->points[6] += 4;
}

}  // namespace ink
