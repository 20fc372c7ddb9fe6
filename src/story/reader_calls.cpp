// The reader's calls into screens and managers, in one place, so that the reading rules in the
// other files read like the rules. A screen the scene did not wire is skipped; where a missing
// screen would be the one to continue reading (the background settling), the reader continues
// itself so that reading never stalls on a missing piece.

#include <string>

#include <fmt/core.h>

#include "content/download_story.h"
#include "core/game_manager.h"
#include "economy/currency_management.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/widgets.h"
#include "player/player_manager.h"
#include "player/reader_progress.h"
#include "rewards/achievements_manager.h"
#include "stats/chapter_stats_manager.h"
#include "stats/ftue_manager.h"
#include "stats/player_choice_manager.h"
#include "story/episode_reader.h"
#include "story/save_manager.h"
#include "story_screens/ui_collect_manager.h"
#include "story_screens/ui_episode_end.h"
#include "story_screens/ui_notification.h"
#include "story_screens/ui_story_background.h"
#include "story_screens/ui_story_character.h"
#include "story_screens/ui_story_computer.h"
#include "story_screens/ui_story_conversation.h"
#include "story_screens/ui_story_hopa.h"
#include "story_screens/ui_story_info_screen.h"
#include "story_screens/ui_story_minor_screens.h"
#include "story_screens/ui_story_phone.h"
#include "story_screens/ui_story_wardrobe.h"
#include "ui/fly_to.h"
#include "ui/menu_widgets.h"
#include "ui/not_enough_diamonds.h"
#include "ui/screen_handler.h"
#include "ui/ui_manager.h"

namespace ink {

namespace {

// The reader as the player record and the statistics see it.
class ReaderProgressView final : public ReaderProgress {
 public:
  // Holds a reference, not a copy, so each call reads the reader as it is at that moment. The view
  // must not outlive the reader it was built on.
  explicit ReaderProgressView(EpisodeReader& r) : r_(r) {}
  std::string_view CurrentStoryId() const override {
    // The view points into the string behind CurrentStoryId, so a caller that keeps the id past a
    // story change has to copy it. With no current story the result is empty.
    return r_.CurrentStoryId ? std::string_view(*r_.CurrentStoryId) : std::string_view();
  }
  int CurrentChapterVlm() const override { return r_.currentChapterVlm; }
  int CurrentChapterZql() const override { return r_.currentChapterZql; }
  std::string_view LoadedStoryKey() const override {
    // Taken from the loaded episode, not from CurrentStoryId, so it is empty while nothing is
    // loaded even if a current story is set.
    return r_.episode ? std::string_view(r_.episode->storyID) : std::string_view();
  }
  int CurrentElementVlm() const override { return r_.currentElementVlm; }
  int CurrentElementZql() const override { return r_.currentElementZql; }
  int CurrentEpisodeElementCount() const override { return r_.elementCount(); }
  const std::vector<CharacterJSON>& CharacterListVlm() const override { return r_.characterList; }
  const std::vector<CharacterJSON>& CharacterListZql() const override {
    return r_.characterListZql;
  }
  const std::vector<CharacterJSON>& LoadedBookCharacters() const override {
    // The method returns a reference, so the empty list for "no episode" has to outlive the call;
    // a local one would leave the caller with a dangling reference.
    static const std::vector<CharacterJSON> kNone;
    return r_.episode ? r_.episode->characterList.characters : kNone;
  }
  const std::vector<int>& Sets() const override { return r_.sets; }
  std::vector<std::pair<int, int>> PointsTable() const override {
    // A copy of the meters as pairs. Changing the result does not touch the reader's points.
    return {r_.points.begin(), r_.points.end()};
  }
  int CurrentBCKGVlm() const override { return r_.currentBCKGVlm; }
  int CurrentBCKGZql() const override { return r_.currentBCKGZql; }

 private:
  EpisodeReader& r_;
};

// The reader as the chapter statistics drive it.
class StatsControlView final : public StatsReaderControl {
 public:
  // Unlike the progress view, this one also writes to the reader: position, reward mark, character
  // creator stage and the loaded bundle. It too must not outlive the reader.
  explicit StatsControlView(EpisodeReader& r) : r_(r) {}
  bool IsFirstBook() const override { return r_.IsFirstBook(); }
  int CurrentChapter() const override { return r_.currentChapter(); }
  // currentChapter() hands out a reference, so this assignment moves the reader itself. No save
  // happens here; the caller asks for one through SaveAllData.
  void SetCurrentChapter(int chapter) override { r_.currentChapter() = chapter; }
  void SetCurrentElement(int element) override { r_.currentElement() = element; }
  void StartReturnValue(int i, bool hide) override { r_.StartReturnValue(i, hide); }
  void SaveAllData() override {
    if (SaveManager::Instance) SaveManager::Instance->SaveAllData();
  }
  void SetLastRewardGathered(int chapter) override { r_.lastRewardGathered = chapter; }
  void RestartCharacterCreator() override {
    // The creator is answered as if option 0 had been picked: with the first offered look, or,
    // when no looks are on offer, with the one GetChangedCharacterInfo builds for (0, -1, 0).
    const auto& looks = r_.offeredLooks();
    r_.CharacterCreatorReturnValue(
        0, looks.empty() ? r_.GetChangedCharacterInfo(0, -1, 0) : looks.front());
    // Set after the answer above, so the stage ends at 0 whatever that call left in it.
    r_.characterCreatorStage = 0;
  }
  void DeactivateFaces() override {
    if (auto* st = UIStoryCharacter::Instance) {
      // Both face managers are stopped whatever the device is, and either of them may be absent.
      if (st->facesManagerPhone) st->facesManagerPhone->DeactivateFaces();
      if (st->facesManagerTablet) st->facesManagerTablet->DeactivateFaces();
    }
  }
  void StartNewEpisode() override { r_.StartNewEpisode(); }
  void DestroyBundle() override { r_.DestroyBundle(); }
  // The replayed book is the one just finished, not always the featured first book.
  void PlayFeatured() override {
    if (GameManager* gm = GameManager::Instance; gm && gm->userInterfaceManager)
      gm->userInterfaceManager->ResumeStoryEpisode();
  }
  std::string TransactionId(std::string_view what) const override {
    return r_.StoryTransactionId(what);
  }

 private:
  EpisodeReader& r_;
};

// The game manager's own player manager wins over the global instance. The result can be null, so
// callers test it before use.
PlayerManager* Players(GameManager* gm) {
  if (gm && gm->playerManager) return gm->playerManager;
  return PlayerManager::Instance;
}

}  // namespace

// The caller owns the view, but managers are handed raw pointers to it. It has to be taken back
// from them, as UnwireManagers does, before it is destroyed.
std::unique_ptr<ReaderProgress> MakeReaderProgress(EpisodeReader& r) {
  return std::make_unique<ReaderProgressView>(r);
}

std::unique_ptr<StatsReaderControl> MakeStatsControl(EpisodeReader& r) {
  return std::make_unique<StatsControlView>(r);
}

// A null image gives a null sprite. The shared_ptr built here points at the byte vector but shares
// ownership of the whole image, so the bytes are not copied for the sprite.
Sprite DecodeEpisodeImage(const std::shared_ptr<const EpisodeImage>& image) {
  if (!image) return nullptr;
  // The bytes stay alive with the sprite, for a decode after the episode is gone.
  return LoadSpriteDeferred(std::shared_ptr<const std::vector<unsigned char>>(image, &image->bytes),
                            image->name);
}

// --- Character stage and faces.
namespace {
// The stage wired in the scene comes first, then the global instance. Null when there is neither,
// so each caller checks.
UIStoryCharacter* Stage(UIStoryCharacter* wired) {
  return wired ? wired : UIStoryCharacter::Instance;
}
}  // namespace

void EpisodeReader::StageHideCharacterImmediately() {
  if (auto* st = Stage(uistorycharacter)) st->HideCharacterImmediately();
}
void EpisodeReader::StageShowCharacter(bool show) {
  if (auto* st = Stage(uistorycharacter)) st->ShowCharacter(show);
}
void EpisodeReader::StageForceShowCharacter(bool show) {
  if (auto* st = Stage(uistorycharacter)) st->ForceShowCharacter(show);
}
// animationDone can only raise the stage's flag: false leaves it as it was and does not clear it.
// The flag is raised before SetElement so that the stage already has it when it takes the
// character.
void EpisodeReader::StageSetCharacter(const CharacterJSON& c, bool flip, bool animationDone) {
  auto* st = Stage(uistorycharacter);
  if (!st) return;
  if (animationDone) st->isCharacterAnimationDone = true;
  st->SetElement(c, flip);
}
void EpisodeReader::StageShowCharacterInWardrobe() {
  if (auto* st = Stage(uistorycharacter)) st->ShowCharacterInWardrobe();
}
// 0 zooms in on the body, 1 on the hair, and 2 zooms out to the outfit. Any other number leaves
// the zoom alone.
void EpisodeReader::StageZoom(int which) {
  auto* st = Stage(uistorycharacter);
  if (!st) return;
  if (which == 0) st->StartZoomInBodySelection();
  if (which == 1) st->StartZoomInHairSelection();
  if (which == 2) st->StartZoomOutToOutfit();
}
// Stops the face of the current device's manager only and leaves the drawn character in place;
// FacesOff also blanks the character.
void EpisodeReader::FacesDeactivate() {
  auto* st = Stage(uistorycharacter);
  if (!st) return;
  if (FacesAnimationManager* f = isDeviceTablet ? st->facesManagerTablet : st->facesManagerPhone)
    f->DeactivateFaces();
}
void EpisodeReader::FacesOff() {
  auto* st = Stage(uistorycharacter);
  if (!st) return;
  if (FacesAnimationManager* f = isDeviceTablet ? st->facesManagerTablet : st->facesManagerPhone)
    f->DeactivateFaces();
  // Runs even when the face manager for this device is missing, so the character is blanked in
  // either case.
  st->SetCharacterToBlank();
}
// both takes precedence and plays on each manager present. Otherwise exactly one is chosen: with
// tabletOnly set on a phone it is the tablet manager, with tabletOnly unset on a phone it is the
// phone manager. If the chosen one is missing, nothing plays; there is no fallback to the other.
void EpisodeReader::FacesPlay(bool tabletOnly, bool both, float talkLength, int emotion,
                              float delay) {
  auto* st = Stage(uistorycharacter);
  if (!st) return;
  // A plain cast without a range check: emotion has to be a CharacterEmotion number already.
  const auto e = static_cast<CharacterEmotion>(emotion);
  if (both) {
    if (st->facesManagerPhone) st->facesManagerPhone->PlayAnimation(talkLength, e, delay);
    if (st->facesManagerTablet) st->facesManagerTablet->PlayAnimation(talkLength, e, delay);
    return;
  }
  FacesAnimationManager* f =
      tabletOnly || isDeviceTablet ? st->facesManagerTablet : st->facesManagerPhone;
  if (f) f->PlayAnimation(talkLength, e, delay);
}

// --- Background. Without a background screen nobody settles, so the reader continues.
namespace {
// Same order as Stage: the wired screen first, then the instance, else null.
UIStoryBackground* Bg(UIStoryBackground* wired) {
  return wired ? wired : UIStoryBackground::Instance;
}
}  // namespace
// Without a screen the reader answers option 0 and leaves the character on stage. The first part
// of that answer runs inside this call, so the reader's state may already have changed when it
// returns.
void EpisodeReader::BackgroundSetElement(int id, float position) {
  if (auto* b = Bg(uistorybackground))
    b->SetElement(id, position);
  else
    StartReturnValue(0, false);
}
// Has the same fallback as BackgroundSetElement, since a move also ends with reading going on.
void EpisodeReader::BackgroundMovePosition(float position) {
  if (auto* b = Bg(uistorybackground))
    b->MovePosition(position);
  else
    StartReturnValue(0, false);
}
// Puts up a picture without the background screen continuing reading: its SetElement starts
// ReturnValue once settled, and where the reader continues by itself (the name input, an
// author's start mid-episode) that would answer the next element unasked.
void EpisodeReader::BackgroundSetElementQuiet(int id, float position) {
  auto* b = Bg(uistorybackground);
  if (!b || !b->background) return;
  // The sprite is written straight into the background widget, going around SetElement and the
  // continuation that comes with it.
  b->background->sprite = GetSprite(id);
  b->animationTarget = position;
  // The light is taken from the picture just put up, so this has to come after the sprite is
  // assigned.
  if (uistorycharacter) uistorycharacter->SetSceneLight(b->background->sprite);
}
// Does not continue reading when the screen is missing, unlike the two calls above: a caller must
// not count on this one to advance the story.
void EpisodeReader::BackgroundMoveSlithly(int direction) {
  if (auto* b = Bg(uistorybackground)) b->MoveSlithly(direction);
}

// --- Story screens.
namespace {
// Looks for a screen in two steps: the wired pointer, then the handler the UI manager has for id,
// searching that handler's node and its children for a T. Null when any step finds nothing. The
// result is not stored, so an unwired screen is searched for again on the next call.
template <typename T>
T* ScreenOf(T* wired, UIManager* m, Screens id) {
  if (wired) return wired;
  if (!m) return nullptr;
  ScreenHandler* h = m->HandlerFor(id);
  if (!h) return nullptr;
  return h->node().GetBehaviourInChildren<T>();
}
}  // namespace

void EpisodeReader::ConversationSetElement(const JSON_Episode_Element& e, int subtype,
                                           const std::string& text,
                                           const std::vector<Choice>& options) {
  auto* c = uistoryconversation ? uistoryconversation : UIStoryConversation::Instance;
  if (!c) return;
  // A speaker drawn as a shadow is not named either: the plate would give away who it is.
  const bool unnamed = e.isshadow == 1 || e.emotion == static_cast<int>(CharacterEmotion::shadow);
  // A timer below 1 means no countdown value and is passed as -1: 0 becomes -1, while 5 stays 5.
  c->SetElement(subtype, text, options, e.character, unnamed, e.timer < 1 ? -1 : e.timer, e.sets,
                e.varsChoice);
}
void EpisodeReader::ConversationShake(int delay) {
  auto* c = uistoryconversation ? uistoryconversation : UIStoryConversation::Instance;
  if (c) c->ShakeScreen(static_cast<float>(delay));
}
void EpisodeReader::ConversationChallengeItems(bool on) {
  auto* c = uistoryconversation ? uistoryconversation : UIStoryConversation::Instance;
  if (!c) return;
  if (on)
    c->ActivateChallengeItems();
  else
    c->DeActivateChallengeItems();
}
// Narration is found by the wired pointer or the instance only, without the handler search of
// ScreenOf.
void EpisodeReader::NarrationSetElement(const std::string& text, bool isOverhear) {
  auto* n = uistorynarration ? uistorynarration : UIStoryNarration::Instance;
  if (n) n->SetElement(text, isOverhear);
}
void EpisodeReader::NarrationShake(int delay) {
  auto* n = uistorynarration ? uistorynarration : UIStoryNarration::Instance;
  if (n) n->ShakeScreen(static_cast<float>(delay));
}
void EpisodeReader::SaleCopySetElement(const std::string& text) {
  if (auto* s = ScreenOf(uistorysalecopy, ui(), Screens::SaleCopy)) s->SetElement(text);
}
void EpisodeReader::SaleCopyPlayAnimation() {
  if (auto* s = ScreenOf(uistorysalecopy, ui(), Screens::SaleCopy)) s->PlayAnimation();
}
void EpisodeReader::ShowSetElement(const std::string& text, const Sprite& image) {
  if (auto* s = ScreenOf(uistoryshow, ui(), Screens::Show)) s->SetElement(text, image);
}
void EpisodeReader::InputSetElement(const std::string& placeholder) {
  if (auto* s = ScreenOf(uistoryinput, ui(), Screens::Input)) s->SetElement(placeholder);
}
void EpisodeReader::JournalSetElement(const std::string& text) {
  if (auto* s = ScreenOf(uistoryjournal, ui(), Screens::Journal)) s->SetElement(text);
}
void EpisodeReader::VisualChoiceSetElement(const std::vector<std::string>& texts,
                                           const std::vector<Sprite>& images) {
  if (auto* s = ScreenOf(uistoryvc, ui(), Screens::VisualChoice)) s->SetElement(texts, images);
}
void EpisodeReader::InfoScreenSetElement(const std::vector<std::string>& names,
                                         const std::vector<float>& values) {
  if (auto* s = ScreenOf(uistoryinfoscreen, ui(), Screens::Info)) s->SetElement(names, values);
}
void EpisodeReader::WardrobeSetElement(const std::vector<CharacterJSON>& options,
                                       const std::vector<int>& optionPrices, int subtype,
                                       bool isCharCreate, bool loveChooser) {
  auto* w = uistorywardrobe ? uistorywardrobe : UIStoryWardrobe::Instance;
  if (!w) return;
  w->SetElement(options, optionPrices, subtype, isCharCreate);
  // Written on each call, also when false, so that an earlier love interest chooser does not leave
  // its mark on an ordinary wardrobe.
  w->isLoveInterestChooser = loveChooser;
}
void EpisodeReader::WardrobeTryShowConfirmation() {
  auto* w = uistorywardrobe ? uistorywardrobe : UIStoryWardrobe::Instance;
  if (w) w->TryShowConfirmation();
}
// Does nothing without a UI manager or without its statistics manager.
void EpisodeReader::SetChapterStatsInitial(int chapter) {
  UIManager* m = ui();
  ChapterStatsManager* c = m ? m->chapterStatsManager : nullptr;
  if (!c) return;
  // The statistics drive the reader through this pointer, so it has to be in place before the call
  // below. A control that is already set is kept. Ownership stays with statsControl_.
  if (!c->reader) c->reader = statsControl_.get();
  c->SetChapterStatsInitial(chapter);
}
// type has to be the number of an FTUEType; StartHopa casts the enum to int for this call.
void EpisodeReader::TryToShowTutorialPanel(int type) {
  if (FTUEManager* f = FTUEManager::Instance) f->RequestPanel(static_cast<FTUEType>(type));
}
void EpisodeReader::SetHomeButtonObject() {
  if (TopBarHandler* bar = TopBarHandler::Instance) bar->SetHomeButtonObject();
}
// While this is true, ReturnValueBody leaves the top bar showing when it hides the screens of an
// answered element.
void EpisodeReader::SetTopBarNotificationInAction(bool v) {
  topBarNotificationInAction_ = v;
}
bool EpisodeReader::TopBarNotificationInAction() const {
  return topBarNotificationInAction_;
}
void EpisodeReader::ChangeFeaturedInfo(const std::string& title, const std::string& episodeText,
                                       const std::string& bio, const std::string& button,
                                       int chapter) {
  // Stored with its placeholders: the home screen fills them in when it shows the blurb, so a
  // name given later shows too.
  if (UIManager* m = ui()) m->ChangeFeaturedInfo(title, episodeText, bio, button, chapter);
}

// Asks the handler whether the screen is showing, since a wardrobe object can exist while hidden.
// No UI manager or no handler counts as not active. ReturnValueBody uses this to choose the
// diamond effect and which premium achievement to check.
bool EpisodeReader::WardrobeActive() const {
  UIManager* m = ui();
  ScreenHandler* h = m ? m->HandlerFor(Screens::Wardrobe) : nullptr;
  return h && h->isActiveAndEnabled();
}

// Lets ReturnValueBody keep an open journal when the target element is a journal page too, instead
// of hiding it.
bool EpisodeReader::JournalActive() const {
  UIManager* m = ui();
  ScreenHandler* h = m ? m->HandlerFor(Screens::Journal) : nullptr;
  return h && h->isActiveAndEnabled();
}

// The instance stands in for an unwired phone before ScreenOf searches the handler, so the search
// runs only when neither exists.
void EpisodeReader::PhoneSetElement(int emotion, const std::string& text,
                                    const std::vector<Choice>& options, int character) {
  if (auto* p =
          ScreenOf(uistoryphone ? uistoryphone : UIStoryPhone::Instance, ui(), Screens::PhoneText))
    p->SetElement(emotion, text, options, character);
}
void EpisodeReader::ComputerSetElement(int emotion, const std::string& text,
                                       const std::vector<Choice>& options, int character) {
  if (auto* c = ScreenOf(uiComputer ? uiComputer : UIStoryComputer::Instance, ui(),
                         Screens::ComputerText))
    c->SetElement(emotion, text, options, character);
}
// Calls are searched for under the PhoneCall handler and text messages under PhoneText. The
// difference shows only when there is neither a wired phone nor an instance.
void EpisodeReader::PhoneNewCall(int character, int subtype) {
  if (auto* p =
          ScreenOf(uistoryphone ? uistoryphone : UIStoryPhone::Instance, ui(), Screens::PhoneCall))
    p->NewCall(character, subtype);
}
// Unlike the phone, the computer has one handler for both: calls are searched for under
// ComputerText as well.
void EpisodeReader::ComputerNewCall(int character, int subtype) {
  if (auto* c = ScreenOf(uiComputer ? uiComputer : UIStoryComputer::Instance, ui(),
                         Screens::ComputerText))
    c->NewCall(character, subtype);
}
void EpisodeReader::EpisodeEndSetElement(int chapter, const std::string& bio) {
  if (auto* n =
          ScreenOf(uiepisodeend ? uiepisodeend : UIEpisodeEnd::Instance, ui(), Screens::NextStory))
    n->SetElement(chapter, FormatText(bio));  // shown at once: filled in like a story line
}
void EpisodeReader::CollectSetElements(int templateId, const std::string& a, const std::string& b,
                                       int piece, const JSON_Episode_Element& e) {
  if (auto* c = ScreenOf(uiCollectManager ? uiCollectManager : UICollectManager::Instance, ui(),
                         Screens::Collect))
    c->SetCollectElements(templateId, a, b, piece, e);
}
// Credits the coins and then shows the banner. The two steps are independent: a missing banner
// does not stop the credit, and missing currency does not stop the banner.
void EpisodeReader::PushNotification(const std::string& title, int coins, std::string_view id) {
  // The coins are credited now, before the position moves past the element: paid with the
  // banner a second later, a kill in between would lose them.
  bool paid = false;
  if (coins > 0) {
    // The game manager's currency manager comes first, then the global instance, as in
    // CompleteTransaction.
    CurrencyManagement* cm = gameManager && gameManager->currencyManager
                                 ? gameManager->currencyManager
                                 : CurrencyManagement::Instance;
    if (cm) {
      cm->CompleteTransaction(Currency::coin, coins, "Notification Reward", id);
      // Tells the banner that the coins are already in the balance. It stays false when there were
      // no coins or nobody to credit them.
      paid = true;
    } else {
      LogError("EpisodeReader: no CurrencyManagement; the notification's coins are not credited");
    }
  }
  auto* n = ScreenOf(uinotification ? uinotification : UINotification::Instance, ui(),
                     Screens::Notification);
  // Leaving here is harmless to the balance, as the credit above has already been made.
  if (!n) return;
  n->PushNotification(title, title, AchievementRewardType::Coin, coins,
                      gameManager ? gameManager->coinSprite : Sprite(), Achievement{}, false, paid);
}
void EpisodeReader::PushPopMessage(const std::string& text) {
  auto* n = ScreenOf(uinotification ? uinotification : UINotification::Instance, ui(),
                     Screens::Notification);
  if (n) n->PushPopMessage(text);
}
// option -1 is the wardrobe's effect.
void EpisodeReader::SendDiamonds(int option) {
  // -1 picks the wardrobe's effect and 0 to 2 pick the effect of that option for the current
  // device: option 1 on a tablet gives diamondTopSendChoiceTwoTablet. Above 2 nothing is picked
  // and nothing flies. This is only the visual effect; the payment is made by CompleteTransaction.
  sendToSprite* s = nullptr;
  if (option < 0) {
    s = diamondTopSendChoiceWardrobe;
  } else if (option <= 2) {
    sendToSprite* phone[] = {diamondTopSendChoiceOne, diamondTopSendChoiceTwo,
                             diamondTopSendChoiceThree};
    sendToSprite* tablet[] = {diamondTopSendChoiceOneTablet, diamondTopSendChoiceTwoTablet,
                              diamondTopSendChoiceThreeTablet};
    s = (isDeviceTablet ? tablet : phone)[option];
  }
  if (!s) return;
  // The top bar is built after the story screens: its diamond counter is found when first needed.
  if (!s->to) {
    UIManager* m = ui();
    ScreenHandler* bar = m ? m->HandlerFor(Screens::TopBar) : nullptr;
    // The target is kept in the effect, so the search runs once for each effect that finds one. A
    // bar without that child gives its own node as the target. With no bar at all the target stays
    // null and is searched for again next time.
    s->to = bar ? bar->node().Find("Bar/Diamonds") : nullptr;
    if (!s->to && bar) s->to = &bar->node();
  }
  s->Send();
}
void EpisodeReader::SendEmoji(int option, int emojiId) {
  auto* c = uistoryconversation ? uistoryconversation : UIStoryConversation::Instance;
  // The option is used as an index into the emoji slots below, so numbers outside 0 to 2 have to
  // be turned away first.
  if (!c || option < 0 || option > 2) return;
  auto& set = isDeviceTablet ? c->choiceTabletEmoji : c->choicePhoneEmoji;
  if (sendToEmoji* e = set[static_cast<size_t>(option)]) {
    // It lands on the points button, which opens what the reaction changed.
    if (!e->to) {
      UIManager* m = ui();
      ScreenHandler* info = m ? m->HandlerFor(Screens::Info) : nullptr;
      // Found once and kept, like the diamond target, with the info screen's own node as the
      // fallback.
      e->to = info ? info->node().Find("InfoButton") : nullptr;
      if (!e->to && info) e->to = &info->node();
    }
    // Set before Send, so that the flight starts with this answer's emoji and not the previous
    // one's.
    e->emojiID = emojiId;
    e->Send();
  }
}
// k is cast to two enums, HOPAType for the manager and HOPABackendType for the screen, so a number
// has to stand for the same game in both.
void EpisodeReader::StartHopa(int k) {
  if (HOPAManager* h = HOPAManager::Instance) h->ActivateHopaStory(static_cast<HOPAType>(k));
  if (auto* p = ScreenOf(uistoryhopa ? uistoryhopa : UIStoryHOPA::Instance, ui(), Screens::Hopa))
    p->hopaType = static_cast<HOPABackendType>(k);
  TryToShowTutorialPanel(static_cast<int>(FTUEType::HOPA));
}
void EpisodeReader::DestroyBundle() {
  // The pictures of the finished episode go with it, before the next one is downloaded and
  // checked: the stage is hidden until the next episode puts up its own background.
  picturesAhead_.clear();
  // Dropping the reader's own store is not enough: the background and the stage hold pictures as
  // well and are emptied next, before the download manager drops the bundle itself.
  pictures_.Clear();
  // Both the screen and its image widget may be missing; the rest of the release goes on without
  // them.
  if (auto* b = uistorybackground ? uistorybackground : UIStoryBackground::Instance)
    if (b->background) b->background->sprite = nullptr;
  if (UIStoryCharacter* c = Stage(uistorycharacter)) c->ReleasePictures();
  DownloadStory* d = gameManager && gameManager->downloadStory ? gameManager->downloadStory
                                                               : DownloadStory::Instance;
  if (d) d->DestroyBundle();
}

// --- Managers.
bool EpisodeReader::CompleteTransaction(int amount, std::string_view desc, std::string_view id) {
  // amount is signed: a price of 30 arrives here as -30. The result tells the caller whether to go
  // on, so without a currency manager it has to be false, or a premium option would be given away.
  CurrencyManagement* cm = gameManager && gameManager->currencyManager
                               ? gameManager->currencyManager
                               : CurrencyManagement::Instance;
  if (!cm) {
    LogError("EpisodeReader: no CurrencyManagement; the purchase is refused");
    return false;
  }
  if (cm->CompleteTransaction(Currency::diamond, amount, desc, id)) return true;
  // Said at once, with what could pay for it; the options stay as they were.
  if (amount < 0) {
    // Only a charge opens the popup, and it is given the positive price: a refused -30 opens it
    // with 30.
    if (NotEnoughDiamonds* popup = NotEnoughDiamonds::Instance)
      popup->Open(-amount);
    else
      LogError("EpisodeReader: no popup to say the diamonds are not enough");
  }
  // ReturnValueBody and ConfirmPremium both stop on false before clearing prices, so the player
  // can still pick again.
  return false;
}

void EpisodeReader::CheckPremiumOutfitAchievement(int count) {
  if (AchievementsManager* a = AchievementsManager::Instance)
    a->CheckPremiumOutfitAchievementConditions(count);
}
void EpisodeReader::CheckPremiumChoiceAchievement(int count) {
  if (AchievementsManager* a = AchievementsManager::Instance)
    a->CheckPremiumChoiceAchievementConditions(count);
}
void EpisodeReader::CheckChoicesAchievement() {
  if (AchievementsManager* a = AchievementsManager::Instance) a->CheckChoicesAchievemntCondition();
}
void EpisodeReader::CheckBooleanAchievement(std::string_view key, std::string_view name) {
  if (AchievementsManager* a = AchievementsManager::Instance)
    a->CheckBooleanAchievementConditions(key, name);
}
// Sends an answered line with its option texts to the statistics. c is the third option and may be
// absent.
void EpisodeReader::UploadChoiceData(const std::string& line, int choice, const std::string& a,
                                     const std::string& b, const std::optional<std::string>& c) {
  PlayerChoiceManager* m = PlayerChoiceManager::Instance;
  if (!m) return;
  // Set again before each upload, so that the manager reads the position from this reader.
  m->SetReader(progress_.get());
  // An absent third option stays unset, which is different from an empty text. The view points
  // into c, which lives until the call returns.
  std::optional<std::string_view> third;
  if (c) third = *c;
  m->UploadChoiceData(line, choice, a, b, third);
}

// The two managers are treated differently: the player manager keeps a reader it already has,
// while the choice manager always takes this one.
void EpisodeReader::WireManagers() {
  if (PlayerManager* pm = Players(gameManager); pm && !pm->reader()) pm->SetReader(progress_.get());
  if (PlayerChoiceManager* m = PlayerChoiceManager::Instance) m->SetReader(progress_.get());
}

// The managers hold raw pointers into progress_, so this has to run before progress_ is destroyed.
// The player manager is cleared only if it still points at this reader's view, so that another
// reader's view is not removed.
void EpisodeReader::UnwireManagers() {
  if (PlayerManager* pm = PlayerManager::Instance; pm && pm->reader() == progress_.get())
    pm->SetReader(nullptr);
  if (PlayerChoiceManager* m = PlayerChoiceManager::Instance) m->SetReader(nullptr);
  // GameManager and UIManager come first on the managers node, so while GameManager::Instance
  // is set both are still alive.
  if (GameManager* gm = GameManager::Instance) {
    // Compared with this for the same reason: a reader that has since taken the place stays
    // registered.
    if (gm->episodeReader == this) gm->episodeReader = nullptr;
    UIManager* m = gm->userInterfaceManager;
    if (m && m->readerChapterState == progress_.get()) m->readerChapterState = nullptr;
  }
}

void EpisodeReader::UploadSaveGame() {
  if (PlayerManager* pm = Players(gameManager)) {
    // The record reads the position through this view, so it is attached first if the manager has
    // none yet. StartNewSeriesInPlayerRecord does the same.
    if (!pm->reader()) pm->SetReader(progress_.get());
    pm->UploadSaveGame();
  }
}

void EpisodeReader::StartNewSeriesInPlayerRecord() {
  if (PlayerManager* pm = Players(gameManager)) {
    if (!pm->reader()) pm->SetReader(progress_.get());
    // With no episode loaded the series is started under an empty id.
    pm->StartNewSeries(episode ? episode->storyID : std::string());
  }
}

void EpisodeReader::SaveSerieBackground(int id) {
  if (PlayerManager* pm = Players(gameManager)) pm->SaveSerieBackground(id);
}

// Writes through the game manager's save manager, or the global instance. A missing one is logged,
// because otherwise the loss of progress would go unnoticed.
void EpisodeReader::SaveAll() {
  SaveManager* sm =
      gameManager && gameManager->saveManager ? gameManager->saveManager : SaveManager::Instance;
  if (sm)
    sm->SaveAllData();
  else
    LogError("EpisodeReader: no SaveManager; the reader state is not saved");
}

// Saves as if the reader already stood on next, then puts the position back. Answering element 12
// with target 15 stores 15, so a restart continues at 15, while the running code still sees 12
// until the next element is loaded. withRecord also uploads the player record.
void EpisodeReader::SaveBeforePlaying(int next, bool withRecord) {
  // A reference to the live position, so each assignment to index below moves the reader itself.
  int& index = currentElement();
  const int here = index;
  index = next;
  // Raised before the saves, so that the count is stored together with the new position.
  resolvedCount() = SatAdd(resolvedCount(), 1);
  // Has to run while index is moved, since the record reads the position through the progress
  // view.
  if (withRecord) UploadSaveGame();
  SaveAll();
  // Looks up the answered element by here, as the position still points at the next one. The log
  // shows node -1 when there is no such element.
  const JSON_Episode_Element* e = ElementAt(here);
  Log(fmt::format("Reader: resolved element {} node {} of episode {} as pass {}", here,
                  e ? e->nodeID : -1, currentChapter(), resolvedCount()));
  // Without this the caller would go on with the position of an element that has not been loaded
  // yet.
  index = here;
}

void EpisodeReader::ResumeStoryEpisode() {
  if (UIManager* m = ui()) m->ResumeStoryEpisode();
}

}  // namespace ink
