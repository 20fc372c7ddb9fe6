/*
 * Drives the conversation and narration screens and closes the idle screen. The reader fills a
 * screen through SetElement; a tap, or a countdown running out in Update, ends in ConfirmChoice,
 * which after a short wait starts the reader's ReturnValue with the chosen index.
 * isCurrentlyInAction lets one answer through per hand-over, and an inactive screen passes its
 * answer straight to the reader. Beside that, IdleCounter runs from OnEnable and wears afkTimer
 * down until the AFK screen shows; input, an answer or a click on the idle panel restarts it
 * through RestartIdleCounter.
 */
#include "story_screens/ui_story_conversation.h"

#include <algorithm>
#include <cstdio>

#include "core/game_manager.h"
#include "core/screen_table.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/scene.h"
#include "platform/audio.h"
#include "platform/device.h"
#include "rewards/achievements_manager.h"
#include "rewards/game_data_keys.h"
#include "stats/ftue_manager.h"
#include "story/episode_reader.h"
#include "story_screens/ui_story_info_screen.h"
#include "ui/animation_helpers.h"
#include "ui/custom_animation.h"
#include "ui/device_size.h"
#include "ui/screen_handler.h"
#include "ui/ui_manager.h"

namespace ink {

namespace {

bool HandlerActive(const ScreenHandler* h) {
  return h && h->node().activeSelf();
}

void SetActive(Node* n, bool on) {
  if (n) n->SetActive(on);
}

void SetImageColor(Node* n, Color c) {
  if (n && n->image()) n->image()->color = c;
}

// The 0.5 rounds to the nearest step instead of cutting off: 0.3 gives 76.5 + 0.5, stored as 77.
// The clamp keeps the result within a byte.
void SetTextAlpha(Text* t, float alpha) {
  if (t) t->color.a = static_cast<uint8_t>(std::clamp(alpha, 0.0f, 1.0f) * 255.0f + 0.5f);
}

Color WithAlpha(Color c, float alpha) {
  c.a = static_cast<uint8_t>(std::clamp(alpha, 0.0f, 1.0f) * 255.0f + 0.5f);
  return c;
}

// Looks up the singleton at the moment of the call, so a reader that appears after Awake is still
// found. Callers check for null.
EpisodeReader* Reader(EpisodeReader* wired) {
  return wired ? wired : EpisodeReader::Instance;
}

}  // namespace

// --- UIStoryConversation ------------------------------------------------------------------

UIStoryConversation* UIStoryConversation::Instance = nullptr;

UIStoryConversation::UIStoryConversation(const Services& services) : services_(services) {
  Instance = this;
}

// Clears the singleton only while it still points here; a newer screen built before this one goes
// keeps its place.
UIStoryConversation::~UIStoryConversation() {
  if (Instance == this) Instance = nullptr;
}

void UIStoryConversation::Awake() {
  if (!episodeReader) episodeReader = EpisodeReader::Instance;
  // Any tap or key is the player being here, whatever screen or popup takes it.
  scene().onInputActivity = [this] { RestartIdleCounter(); };
}

// The callback set in Awake captures this, so it must go before the object does.
void UIStoryConversation::OnDestroy() {
  if (node().scene()) scene().onInputActivity = nullptr;
}

void UIStoryConversation::OnEnable() {
  isDeviceTablet = IsDeviceTablet(services_.device);
  SetNeedsUpdate(isTimerActive);
  StartRoutine(IdleCounter());
}

UIManager* UIStoryConversation::GameManagerUi() const {
  if (uiManager) return uiManager;
  return GameManager::Instance ? GameManager::Instance->userInterfaceManager : nullptr;
}

bool UIStoryConversation::TimedChoiceTutorialShowing() const {
  return FTUEManager::Instance && FTUEManager::Instance->isCurrentlyShowingTimedChoiceTutorial;
}

namespace {
// The tutorial's routine runs on the tutorial manager, as the shell's other callers do.
void Tutorial(FTUEType type) {
  if (FTUEManager::Instance) FTUEManager::Instance->RequestPanel(type);
}
}  // namespace

void UIStoryConversation::SetAnimatorEnabled(bool enabled) {
  Animator* a = active().choicesButtonAnimator;
  if (!a) return;
  // Starts the default state only when nothing plays, so calling this for each choice does not
  // restart a running animation.
  if (enabled && !a->playing && !a->defaultState.empty()) a->Play(a->defaultState);
  if (!enabled) a->playing = false;
}

void UIStoryConversation::SetChoiceLook(UIChoiceElement& c, Color color, float alpha,
                                        bool pressable) {
  if (c.main_parent && c.main_parent->button()) c.main_parent->button()->interactable = pressable;
  const Color tinted = WithAlpha(color, alpha);
  SetImageColor(c.main_parent, tinted);
  SetImageColor(c.additional_parent, tinted);
  SetImageColor(c.emotion_parent, tinted);
  if (c.emotion_img) c.emotion_img->color = tinted;
  SetTextAlpha(c.content_txt, alpha);
  SetTextAlpha(c.price_txt, alpha);
}

void UIStoryConversation::SetElement(int subtype, const std::string& content,
                                     const std::vector<Choice>& choicesReference, int character,
                                     bool isshadow, int timer, const std::vector<int>& sets,
                                     const std::vector<int>& correctAnswers) {
  // Kept for later: Update picks the timeout answer from the sets and correct answers, and
  // ConfirmChoice decides by the choices whether to close the screen.
  correctAnswersList = correctAnswers;
  currentSetList = sets;
  currentChoicesReference = choicesReference;
  ConversationLayout& L = active();
  EpisodeReader* reader = Reader(episodeReader);

  SetAnimatorEnabled(true);
  if (L.contextText) L.contextText->text = content;

  SetActive(L.timerObjectReference, timer > 0);
  isTimerActive = timer > 0;
  if (timer > 0) {
    Tutorial(FTUEType::TimedChoice);
    timerTime = static_cast<float>(timer);
    // One second more than the bar's full length. With timer 5 the quotient in Update starts at 6
    // / 5 = 1.2, passes 1 after one second and 0 after six, when the time is up.
    timerLeft = static_cast<float>(timer) + 1;
    if (L.timerFillImage) L.timerFillImage->fillAmount = 1;
    SetNeedsUpdate(true);
  }

  const bool monolog = subtype == static_cast<int>(ElementSubType_Conv::monolog);
  const bool dialog = subtype == static_cast<int>(ElementSubType_Conv::dialog);
  SetActive(L.monologIconAnimation, monolog);
  SetActive(L.dialogIconAnimation, dialog);
  SetActive(L.topLeftHeaderImage, character == 0);
  SetActive(L.topRightHeaderImage, character != 0);
  if (character != 0) {
    SetActive(L.dialogIconNPC, dialog);
    SetActive(L.monologIconNPC, monolog);
  }

  std::string name = "???";
  if (reader && !isshadow && character >= 0) {
    const std::vector<CharacterJSON>& list =
        reader->CurrentStoryId && *reader->CurrentStoryId == "Velmora" ? reader->characterList
                                                                       : reader->characterListZql;
    if (character < static_cast<int>(list.size())) {
      name = list[static_cast<size_t>(character)].name;
      if (L.topLeftHeaderText) L.topLeftHeaderText->text = name;
    }
  }
  if (L.topRightHeaderText) L.topRightHeaderText->text = name;

  SetActive(L.dialogParent, subtype != static_cast<int>(ElementSubType_Conv::premium));
  SetActive(L.choicesParentObject, !choicesReference.empty());
  SetActive(L.overallButtonReference, choicesReference.empty());

  for (size_t i = 0; i < L.choices.size(); ++i) {
    UIChoiceElement& c = L.choices[i];
    SetActive(c.main_parent, false);
    // First slot without a choice: hide the rest and leave. With one choice, slot 0 is filled,
    // slot 1 was hidden just above and the inner loop hides slot 2. Choices past the third are not
    // shown.
    if (i >= choicesReference.size()) {
      for (size_t k = i + 1; k < L.choices.size(); ++k) SetActive(L.choices[k].main_parent, false);
      break;
    }
    const Choice& ch = choicesReference[i];
    Tutorial(FTUEType::FirstChoice);
    SetActive(c.main_parent, true);
    SetActive(c.additional_parent, ch.price > 0);
    SetActive(c.emotion_parent, ch.emoji >= 0);
    if (c.content_txt) c.content_txt->text = ch.content;
    if (ch.emoji >= 0 && c.emotion_img) {
      // The badge pictures are ours; an index the content should never carry shows no picture.
      if (ch.emoji < static_cast<int>(emojiSprites.size())) {
        c.emotion_img->sprite = emojiSprites[static_cast<size_t>(ch.emoji)];
      } else {
        c.emotion_img->sprite = nullptr;
        LogWarning("conversation: no emotion picture " + std::to_string(ch.emoji));
      }
    }
    if (c.price_txt) {
      char buf[16];
      std::snprintf(buf, sizeof buf, "%d", ch.price);
      c.price_txt->text = buf;
    }
    SetAnimatorEnabled(true);
    // The button's present colour also tints its badges. A slot dimmed for an earlier line comes
    // back to full strength, because SetChoiceLook replaces the alpha that was read here with its
    // own.
    Color base = c.main_parent && c.main_parent->image() ? c.main_parent->image()->color
                                                         : Color{255, 255, 255, 255};
    SetChoiceLook(c, base, 1.0f, true);
    // A hidden choice is still shown, but faint and not pressable. This repaints the normal look
    // set just before, so the order of the two calls matters.
    if (ch.isHidden) {
      SetAnimatorEnabled(false);
      if (reader && !reader->timecaveChoices.empty()) Tutorial(FTUEType::TimeCave);
      SetChoiceLook(c, base, kHiddenChoiceAlpha, false);
    }
  }
}

bool UIStoryConversation::ChoicePressable(int i) {
  // The bound of 3 is the size of the choices array. The hierarchy is checked because a slot can
  // be switched on inside a hidden choices group.
  if (i < 0 || i >= 3) return false;
  UIChoiceElement& c = active().choices[static_cast<size_t>(i)];
  return c.main_parent && c.main_parent->activeInHierarchy() && c.main_parent->button() &&
         c.main_parent->button()->interactable;
}

// Also marks the line as a challenge for ConfirmChoice, which checks the achievement and clears
// the mark. DeActivateChallengeItems switches the panels without touching it.
void UIStoryConversation::ActivateChallengeItems() {
  WasInGameChallengeElement = true;
  ConversationLayout& L = active();
  SetActive(L.challengeHeader, true);
  SetActive(L.challengePanel, true);
  SetActive(L.challengeToRemove, false);
}

void UIStoryConversation::DeActivateChallengeItems() {
  ConversationLayout& L = active();
  SetActive(L.challengeHeader, false);
  SetActive(L.challengePanel, false);
  SetActive(L.challengeToRemove, true);
}

void UIStoryConversation::ShakeScreen(float delay) {
  if (isActiveAndEnabled()) StartRoutine(DelayShake(delay));
}

Routine UIStoryConversation::DelayShake(float f) {
  co_await WaitSeconds(f);
  if (services_.vibrator) services_.vibrator->Vibrate();
  if (ShakeGo* s = active().shakeComponent) s->Begin();
}

// Without a UI manager nothing pauses the count. profileHandler is not in this list; CountIdle
// looks at it when the time has run out.
bool UIStoryConversation::IdlePausedByScreens() const {
  const UIManager* ui = GameManagerUi();
  if (!ui) return false;
  for (const ScreenHandler* h :
       {ui->loadingHandler, ui->homeHandler, ui->settingsHandler, ui->rewardsHandler,
        ui->wardrobeHandler, ui->loginFirstHandler, ui->loginFirstHandlerTablet,
        ui->loginSecondHandler, ui->loginThirdHandler, ui->hopaHandler, ui->chapterStats,
        ui->chapterStatsTablet, ui->nextStoryHandler})
    if (HandlerActive(h)) return true;
  return IdlePausedByPopup();
}

bool UIStoryConversation::IdlePausedByPopup() const {
  const UIManager* ui = GameManagerUi();
  if (!ui) return false;
  // An open popup, tutorial card or points panel is the player reading it: the idle card
  // never comes over one.
  if (FTUEManager::Instance && FTUEManager::Instance->isCurrentlyShowingTutorial) return true;
  const EpisodeReader* reader = episodeReader ? episodeReader : EpisodeReader::Instance;
  if (reader && reader->uistoryinfoscreen && reader->uistoryinfoscreen->isDisplayed) return true;
  for (Screens id : ui->currentlyVisibleScreens) {
    // AFK is the idle screen itself, and Info is passed over too. Any other id pauses the count
    // only if it sits on the Popup layer and its handler is active.
    if (id == Screens::AFK || id == Screens::Info) continue;
    const ScreenRow* row = FindScreenRow(id);
    if (row && row->layer == ScreenLayer::Popup && HandlerActive(ui->HandlerFor(id))) return true;
  }
  return false;
}

void UIStoryConversation::Update() {
  if (!isTimerActive) {
    SetNeedsUpdate(false);
    return;
  }
  if (TimedChoiceTutorialShowing()) return;  // the idle counter runs instead
  timerLeft -= time().deltaTime;
  if (Image* fill = active().timerFillImage) fill->fillAmount = timerLeft / timerTime;
  if (timerLeft < 0) {
    // Time is up: the first index other than the first correct answer is handed over. With correct
    // answers {0} and two sets, 0 is skipped, 1 is confirmed and 2 is ignored, because
    // ConfirmChoice has set isCurrentlyInAction. With no correct answers, 0 is confirmed.
    const int firstCorrect = correctAnswersList.empty() ? -1 : correctAnswersList.front();
    for (int i = 0; i <= static_cast<int>(currentSetList.size()); ++i)
      if (i != firstCorrect) ConfirmChoice(i);
  }
}

Routine UIStoryConversation::IdleCounter() {
  // Counts in steps of at most kIdlePollSeconds: a step ending on a pausing screen counts
  // nothing, and a restart during a step counts from the restart. (Counting a whole 30-second
  // sleep at its end put the idle screen up while the player was reading, or had just been on
  // the home.) The steps wake quietly, without a redraw: they only look, and showing the idle
  // screen changes the tree, which redraws. While a pausing screen is up nothing wakes at all:
  // its going is a change of the tree, which looks at the condition again.
  while (true) {
    // Parks the routine once the idle screen was shown or withheld; RestartIdleCounter lifts
    // afkTimer above 0 and lets it go on.
    if (afkTimer <= 0) co_await WaitUntil([this] { return afkTimer > 0; });
    if (IdlePausedByScreens()) {
      // Asked before the wait, since afterwards the popup is gone. After a plain screen such as
      // the home, afkTimer is not reset here.
      const bool popup = IdlePausedByPopup();
      co_await WaitUntil([this] { return !IdlePausedByScreens(); });
      // Closing a popup was the player's doing: the 30 seconds start again.
      if (popup) RestartIdleCounter();
      continue;
    }
    const double start = time().time;
    // The last step is cut to what is left: with 0.4 seconds remaining it sleeps 0.4, not a full
    // second. The 0.05 floor prevents tiny sleeps.
    co_await WaitSecondsQuietly(std::clamp(afkTimer, 0.05f, static_cast<float>(kIdlePollSeconds)));
    const double now = time().time;
    if (isTimerActive && !TimedChoiceTutorialShowing()) continue;
    if (IdlePausedByScreens()) continue;
    // A restart inside the step wins over its start: asleep from 10.0, tapped at 10.7 and awake at
    // 11.0 counts 0.3 seconds, taking 30 to 29.7.
    CountIdle(static_cast<float>(now - std::max(start, idleRestartedAt_)));
  }
}

void UIStoryConversation::CountIdle(float dt) {
  if (afkTimer <= 0) return;
  afkTimer -= dt;
  if (afkTimer > 0) return;
  UIManager* ui = GameManagerUi();
  const bool blocked = ui && (HandlerActive(ui->homeHandler) || HandlerActive(ui->rewardsHandler) ||
                              HandlerActive(ui->profileHandler));
  // Leaves afkTimer at or below 0, so IdleCounter parks and does not try again until the next
  // restart.
  if (blocked) return;
  if (ui) ui->ShowScreen(Screens::AFK, 0);
  afkTimer = 0;
}

void UIStoryConversation::RestartIdleCounter() {
  // Both values belong together: with the timer alone, a sleeping step would also subtract the
  // time from before the restart.
  afkTimer = kAfkSeconds;
  idleRestartedAt_ = time().time;
}

void UIStoryConversation::ConfirmChoice(int i) {
  // Drops further taps, and the remaining calls of Update's timeout loop, until the pending answer
  // is handed over.
  if (isCurrentlyInAction) return;
  isTimerActive = false;
  RestartIdleCounter();
  if (!currentChoicesReference.empty()) {
    if (AchievementsManager::Instance)
      AchievementsManager::Instance->CheckBooleanAchievementConditions(GameDataKeys::FirstChoice,
                                                                       "First Choice");
  } else if (UIManager* ui = GameManagerUi()) {
    ui->HideScreen(Screens::Conversation, 0);
  }
  if (WasInGameChallengeElement) {
    if (AchievementsManager::Instance)
      AchievementsManager::Instance->CheckBooleanAchievementConditions(GameDataKeys::FirstIGC,
                                                                       "First In-Game Challenge");
    WasInGameChallengeElement = false;
  }
  if (!isActiveAndEnabled()) {
    // No routine of ours can run: the reader takes the answer itself.
    LogWarning("conversation: a choice arrived while the screen is inactive");
    if (EpisodeReader* reader = Reader(episodeReader))
      reader->StartReturnValue(i, false);
    else
      LogError("conversation: no reader to hand the choice to");
    // isCurrentlyInAction stays false here, since the routine that would clear it is not started.
    return;
  }
  StartRoutine(ReturnValueWithDelay(i));
  isCurrentlyInAction = true;
}

Routine UIStoryConversation::ReturnValueWithDelay(int i) {
  co_await WaitRealSeconds(kHandOverSeconds);
  if (EpisodeReader* reader = Reader(episodeReader))
    StartRoutine(reader->ReturnValue(i, false));
  else
    LogError("conversation: no reader to hand the choice to");
  // Cleared once ReturnValue has been started, not when it has finished, and also without a
  // reader, so that later taps are taken again.
  isCurrentlyInAction = false;
}

// --- UIStoryNarration ---------------------------------------------------------------------

UIStoryNarration* UIStoryNarration::Instance = nullptr;

UIStoryNarration::UIStoryNarration(const Services& services) : services_(services) {
  Instance = this;
}

UIStoryNarration::~UIStoryNarration() {
  if (Instance == this) Instance = nullptr;
}

void UIStoryNarration::Awake() {
  if (!episodeReader) episodeReader = EpisodeReader::Instance;
}

void UIStoryNarration::OnEnable() {
  isDeviceTablet = IsDeviceTablet(services_.device);
}

void UIStoryNarration::SetElement(const std::string& text, bool isOverhear) {
  if (narrationAnimator) {
    narrationAnimator->ResetTrigger("NarrationOn");
    narrationAnimator->SetTrigger("NarratioOn");
  }
  if (content) content->text = text;
  // Dots go with a narrator's line, the arrow with an overheard one; never both.
  SetActive(dots, !isOverhear);
  SetActive(arrow, isOverhear);
}

void UIStoryNarration::ShakeScreen(float delay) {
  if (isActiveAndEnabled()) StartRoutine(DelayShake(delay));
}

Routine UIStoryNarration::DelayShake(float f) {
  co_await WaitSeconds(f);
  if (services_.vibrator) services_.vibrator->Vibrate();
  if (ShakeGo* s = isDeviceTablet ? shakeTabletComponent : shakeComponent) s->Begin();
}

void UIStoryNarration::ConfirmChoice() {
  if (isCurrentlyInAction) return;
  if (narrationAnimator) narrationAnimator->SetTrigger("NarrationOff");
  // The idle counter lives on the conversation screen, so a tap here has to restart it there.
  if (UIStoryConversation::Instance) UIStoryConversation::Instance->RestartIdleCounter();
  if (!isActiveAndEnabled()) {
    LogWarning("narration: a line was answered while the screen is inactive");
    if (EpisodeReader* reader = Reader(episodeReader))
      reader->StartReturnValue(0, false);
    else
      LogError("narration: no reader to hand the line to");
    return;
  }
  StartRoutine(ReturnValueWithDelay());
  isCurrentlyInAction = true;
}

Routine UIStoryNarration::ReturnValueWithDelay() {
  EpisodeReader* reader = Reader(episodeReader);
  // Read before the wait, so the delay fits the element being answered: 2 seconds for a journal,
  // 0.4 for the rest.
  const bool journal = reader && reader->episodeElement.type == ElementNumber::journal;
  co_await WaitRealSeconds(journal ? kJournalHandOverSeconds : kHandOverSeconds);
  if (reader)
    StartRoutine(reader->ReturnValue(0, false));
  else
    LogError("narration: no reader to hand the line to");
  isCurrentlyInAction = false;
}

// --- AFKHandler ---------------------------------------------------------------------------

void AFKHandler::OnIdlePanelClicked() {
  if (uiManager) uiManager->HideScreen(Screens::AFK, 0);
  // Lifts afkTimer from 0 back to 30, the condition IdleCounter is parked on after showing the
  // idle screen.
  if (UIStoryConversation::Instance) UIStoryConversation::Instance->RestartIdleCounter();
}

}  // namespace ink
