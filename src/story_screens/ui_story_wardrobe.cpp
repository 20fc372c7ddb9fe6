/*
 * Loads a list of looks, shows the current one on the character stage and hands the accepted one
 * to the episode reader. SetElement copies the looks and prices and resets currentChoice; MoveNext
 * steps through that list, and ConfirmChoice reports the index together with the look. In the
 * creator, TryShowConfirmation opens the popup that LookChosenConfirmed and LookDenied close, the
 * latter raising isResettingCreator for the next SetElement. Reader and stage are looked up again
 * on each use and may be null.
 */
#include "story_screens/ui_story_wardrobe.h"

#include <fmt/core.h>

#include "engine/log.h"
#include "story_screens/story_screen_util.h"
#include "story_screens/ui_story_character.h"
#include "story_screens/ui_story_minor_screens.h"
#include "ui/custom_animation.h"
#include "ui/device_size.h"

namespace ink {

using namespace screens;

UIStoryWardrobe* UIStoryWardrobe::Instance = nullptr;

UIStoryWardrobe::UIStoryWardrobe(const Services& services) : services_(services) {
  Instance = this;
}

UIStoryWardrobe::~UIStoryWardrobe() {
  // A newer wardrobe may already have taken over Instance, and clearing it unconditionally would
  // cut that one off.
  if (Instance == this) Instance = nullptr;
}

void UIStoryWardrobe::Awake() {
  if (!gameManager) gameManager = GameManager::Instance;
}

void UIStoryWardrobe::OnEnable() {
  isDeviceTablet = IsDeviceTablet(services_.device);
}

EpisodeReader* UIStoryWardrobe::Reader() const {
  return ReaderOr(episodeReader);
}

UIStoryCharacter* UIStoryWardrobe::Stage() const {
  if (stage) return stage;
  EpisodeReader* r = Reader();
  if (r && r->uistorycharacter) return r->uistorycharacter;
  return UIStoryCharacter::Instance;
}

CharacterJSON UIStoryWardrobe::DefaultLook(bool velmora) {
  CharacterJSON c;
  c.name = "Pelissa";
  c.nickname = "Pelissa";
  c.surname = "Morvandi";
  c.gender = "female";
  c.face = 35011;
  c.body = 45011;
  c.fronthair = velmora ? 15033 : 15007;
  c.backhair = velmora ? 25033 : 25007;
  c.outfit = velmora ? 55003 : 55043;
  return c;
}

void UIStoryWardrobe::PlayFaces(CharacterEmotion e) {
  UIStoryCharacter* s = Stage();
  if (!s) return;
  for (FacesAnimationManager* f : {s->facesManagerPhone, s->facesManagerTablet})
    if (f) f->PlayAnimation(0.2f, e, 0);
}

void UIStoryWardrobe::PlayChosenParticles() {
  UIStoryCharacter* s = Stage();
  Node* p =
      s ? (isDeviceTablet ? s->chosenMadeParticleTablet : s->chosenMadeParticlePhone) : nullptr;
  if (p && p->particles()) p->particles()->Play();
}

// An index outside the list counts as price 0, which hides the price node; the text is written
// either way.
void UIStoryWardrobe::UpdatePrice() {
  const int p = currentChoice >= 0 && static_cast<size_t>(currentChoice) < charactersPrices.size()
                    ? charactersPrices[static_cast<size_t>(currentChoice)]
                    : 0;
  SetActive(button_price, p != 0);
  SetText(price, std::to_string(p));
}

void UIStoryWardrobe::SetElement(const std::vector<CharacterJSON>& characters,
                                 const std::vector<int>& prices, int type, bool isCharCreate) {
  SetActive(button, true);
  SetActive(navigation_left, true);
  SetActive(navigation_right, true);
  isCharacterCreator = isCharCreate;
  SetActive(message_content_head, false);
  SetActive(message_content_inn, false);
  SetActive(message_content_foot, false);

  const bool tabs = type == 11 || type == 8 || type == 9;
  SetActive(header, tabs);
  if (tabs) {
    auto tint = [](Node* n, bool on) {
      if (n && n->image()) n->image()->color = on ? kTabWhite : kTabGrey;
    };
    tint(header_left, type == 11);
    tint(header_mid, type == 8);
    tint(header_right, type == 9);
  }

  charactersToChooseFrom.clear();
  charactersPrices.clear();
  for (size_t i = 0; i < characters.size(); ++i) {
    charactersToChooseFrom.push_back(characters[i]);
    // Pads a short price list so both vectors share one index: three looks with prices {0, 20}
    // give {0, 20, 0}. Surplus prices are ignored.
    charactersPrices.push_back(i < prices.size() ? prices[i] : 0);
  }
  for (size_t i = 0; i < charactersToChooseFrom.size(); ++i)
    Log(fmt::format("WD:var{}={}", i + 1, charactersToChooseFrom[i].outfit));

  UIStoryCharacter* s = Stage();
  if (s && s->activeAnim()) s->activeAnim()->animationProgressValue = 0;
  currentChoice = 0;

  if (isResettingCreator) {
    EpisodeReader* r = Reader();
    CharacterJSON look = DefaultLook(r && r->IsFirstBook());
    if (s) s->SetElementCloset(look, false);
    // The flag stays up until this routine ends, so another SetElement within that second shows
    // the default look as well.
    StartRoutine(DelaySetResettingCharacterValue());
  } else if (!charactersToChooseFrom.empty()) {
    CharacterJSON first = charactersToChooseFrom.front();
    if (s) s->SetElementCloset(first, false);
  } else {
    LogError("WD: no looks to choose from");
  }
  UpdatePrice();
  PlayFaces(CharacterEmotion::neutral);
}

void UIStoryWardrobe::MoveNext(int i) {
  if (!isAllowedToMoveNext) return;
  // Tested before the lock is taken: returning after it, without starting DelayBeforeMove, would
  // leave paging locked.
  if (charactersToChooseFrom.empty()) return;
  isAllowedToMoveNext = false;
  const int count = static_cast<int>(charactersToChooseFrom.size());
  currentChoice += i;
  // A step past one end lands on the opposite end, not on a remainder: with 4 looks, 3 + 1 gives 0
  // and 0 - 1 gives 3.
  if (currentChoice < 0) currentChoice = count - 1;
  if (currentChoice >= count) currentChoice = 0;

  if (UIStoryCharacter* s = Stage()) {
    s->isCharacterAnimationDone = false;
    if (s->isActiveAndEnabled()) s->StartRoutine(s->ComeOutOnOtherSideAsync(i == 1 ? 0.0f : 1.0f));
    CharacterJSON look = charactersToChooseFrom[static_cast<size_t>(currentChoice)];
    s->SetElementCloset(look, false);
  }
  UpdatePrice();
  StartRoutine(DelayBeforeMove());
}

// Releases the lock MoveNext took; in the love-interest chooser the face turns flirty just before
// the next tap is accepted.
Routine UIStoryWardrobe::DelayBeforeMove() {
  co_await WaitRealSeconds(0.5);
  if (isLoveInterestChooser) PlayFaces(CharacterEmotion::flirty);
  isAllowedToMoveNext = true;
}

Routine UIStoryWardrobe::DelaySetResettingCharacterValue() {
  co_await WaitRealSeconds(1.0);
  isResettingCreator = false;
}

void UIStoryWardrobe::ConfirmChoice() {
  if (isCharacterCreator && charactersToChooseFrom.empty() && Reader()) {
    // An episode without the creator's lists offers no looks: the player goes on as they are.
    Reader()->CharacterCreatorReturnValue(0, Reader()->GetChangedCharacterInfo(0, -1, 0));
    return;
  }
  if (currentChoice < 0 || static_cast<size_t>(currentChoice) >= charactersToChooseFrom.size()) {
    LogError("WD: nothing to confirm");
    return;
  }
  // A copy, so the look stays valid if the reader calls below lead to SetElement, which clears the
  // list.
  const CharacterJSON look = charactersToChooseFrom[static_cast<size_t>(currentChoice)];
  EpisodeReader* r = Reader();
  if (isCharacterCreator) {
    if (r) r->CharacterCreatorReturnValue(currentChoice, look);
    PlayChosenParticles();
    return;
  }
  // Free means no reader, no entry in the reader's own price list, or a price below 1. With reader
  // prices {0, 20}, choice 0 hides the character at once and choice 1 leaves it on the stage.
  const bool free = !r || static_cast<size_t>(currentChoice) >= r->prices.size() ||
                    r->prices[static_cast<size_t>(currentChoice)] < 1;
  if (free)
    if (UIStoryCharacter* s = Stage()) s->HideCharacterImmediately();
  PlayChosenParticles();
  if (r) {
    // Set first, so the flag is already up while ReturnCharacter runs.
    r->IsPremiumOptionWardrobe = true;
    r->ReturnCharacter(currentChoice, look);
  }
  isLoveInterestChooser = false;
}

// Does nothing outside the creator. The button and arrows hidden here come back with the next
// SetElement.
void UIStoryWardrobe::TryShowConfirmation() {
  if (!isCharacterCreator) return;
  SetActive(button, false);
  SetActive(navigation_left, false);
  SetActive(navigation_right, false);
  SetActive(confirmationPopupObject, true);
}

void UIStoryWardrobe::LookChosenConfirmed() {
  isCharacterCreator = false;
  SetActive(confirmationPopupObject, false);
  EpisodeReader* r = Reader();
  ShowAndList(UiOr(uiManager), r, Screens::Input, false);
  // The input screen gets the first listed character's name, or an empty string when the list is
  // empty.
  if (r && r->uistoryinput)
    r->uistoryinput->SetElement(r->characterList.empty() ? std::string()
                                                         : r->characterList[0].name);
  if (UIStoryCharacter* s = Stage()) s->ShowCharacter(false);
}

void UIStoryWardrobe::LookDenied() {
  // Raised before the reader is called, so a SetElement reached from those calls already shows
  // DefaultLook instead of the first look.
  isResettingCreator = true;
  SetActive(confirmationPopupObject, false);
  currentChoice = 0;
  EpisodeReader* r = Reader();
  if (!r) return;
  r->ChangeCharacterCreatorStageManually(-1);
  if (charactersToChooseFrom.empty()) {
    LogError("WD: no look to restart the creator with");
    return;
  }
  r->CharacterCreatorReturnValue(0, charactersToChooseFrom.front());
}

}  // namespace ink
