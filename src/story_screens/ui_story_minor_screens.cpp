/*
 * Fills the small story screens and hands the player's answers to the EpisodeReader. SetElement
 * puts an element's content on its screen, the screen holds the answer, and a confirm method
 * passes it over; the journal has no answer and only types its text. Timed parts run as routines
 * on the screen itself, so most of them are started only while it is active, and some methods then
 * have a direct way to do the same work.
 */
#include "story_screens/ui_story_minor_screens.h"

#include <algorithm>
#include <cctype>

#include "core/settings_keys.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/scene.h"
#include "platform/settings_store.h"
#include "story/episode_reader.h"
#include "story_screens/text_fit.h"
#include "story_screens/ui_story_conversation.h"
#include "ui/custom_animation.h"
#include "ui/ui_manager.h"

namespace ink {

namespace {

// The wired reader wins. Otherwise Instance is read at the time of the call, so a reader that
// appears after Awake is still found. The result can be null, which callers check.
EpisodeReader* Reader(EpisodeReader* wired) {
  return wired ? wired : EpisodeReader::Instance;
}

// Clamping first keeps an alpha outside 0 to 1 from overflowing the byte, and the added half
// rounds to nearest: 0.5 gives 127.5 + 0.5 = 128.
void SetAlpha(Color& c, float alpha) {
  c.a = static_cast<uint8_t>(std::clamp(alpha, 0.0f, 1.0f) * 255.0f + 0.5f);
}

}  // namespace

// --- UIStoryShow --------------------------------------------------------------------------

void UIStoryShow::Awake() {
  if (!episodeReader) episodeReader = EpisodeReader::Instance;
}

// A new item may arrive while the last one's Decorate still waits. That routine is stopped, or its
// leftover delay would light the rays early on the new item.
void UIStoryShow::SetElement(const std::string& content, Sprite item) {
  if (activeObject) activeObject->SetActive(false);
  if (raysObject) raysObject->SetActive(false);
  if (title) title->text = content;
  if (icon) icon->sprite = std::move(item);
  if (decorate_) StopRoutine(decorate_);
  decorate_ = isActiveAndEnabled() && (raysObject || activeObject) ? StartRoutine(Decorate()) : 0;
}

Routine UIStoryShow::Decorate() {
  co_await WaitRealSeconds(decorationDelay);
  if (raysObject) raysObject->SetActive(true);
  if (activeObject) activeObject->SetActive(true);
  decorate_ = 0;
}

void UIStoryShow::ConfirmChoice() {
  if (showAnimator) showAnimator->SetTrigger("ShowOff");
  // A second tap during the wait would hand the item over twice.
  if (handingOver_) return;
  // Tested before the flag is set: with the flag up and no routine to clear it, later confirms
  // would be ignored.
  if (!isActiveAndEnabled()) return;
  handingOver_ = true;
  StartRoutine(ReturnValue());
}

Routine UIStoryShow::ReturnValue() {
  co_await WaitRealSeconds(kHandOverSeconds);
  handingOver_ = false;
  if (EpisodeReader* r = Reader(episodeReader)) StartRoutine(r->ReturnValue(0, false));
}

// --- UIStoryVC ----------------------------------------------------------------------------

void UIStoryVC::Awake() {
  if (!episodeReader) episodeReader = EpisodeReader::Instance;
}

// The number of pictures decides which cards show: with three cards and two pictures the third
// card is hidden. A picture without a caption gets an empty string instead of a read past the end
// of content.
void UIStoryVC::SetElement(const std::vector<std::string>& content,
                           const std::vector<Sprite>& item) {
  for (size_t i = 0; i < choices.size(); ++i) {
    VisualChoice& slot = choices[i];
    Node* slotNode = slot.parent ? &slot.parent->node() : nullptr;
    if (i < item.size()) {
      if (slotNode) slotNode->SetActive(true);
      if (slot.icon) slot.icon->sprite = item[i];
      if (slot.title) {
        TextMeasurer* measurer = node().scene() ? node().scene()->textMeasurer() : nullptr;
        FitTextInBox(*slot.title, i < content.size() ? content[i] : std::string(), captionBox,
                     captionSize, captionMinSize, measurer);
      }
    } else if (slotNode) {
      slotNode->SetActive(false);
    }
  }
}

void UIStoryVC::SelectChoice(int i) {
  for (VisualChoice& slot : choices)
    if (slot.parent) slot.parent->SetValue(0);
  if (i >= 0 && i < static_cast<int>(choices.size()) && choices[static_cast<size_t>(i)].parent)
    choices[static_cast<size_t>(i)].parent->SetValue(1);
  selectedChoice = i;
}

void UIStoryVC::ConfirmChoice() {
  EpisodeReader* r = Reader(episodeReader);
  if (!r) return;
  // A routine needs an active screen to run on, so a hidden one goes through the reader's
  // StartReturnValue instead.
  if (isActiveAndEnabled())
    StartRoutine(r->ReturnValue(selectedChoice, false));
  else
    r->StartReturnValue(selectedChoice, false);
}

// --- UIStorySaleCopy ----------------------------------------------------------------------

void UIStorySaleCopy::Awake() {
  if (!episodeReader) episodeReader = EpisodeReader::Instance;
}

void UIStorySaleCopy::SetElement(const std::string& text) {
  if (content) content->text = text;
}

void UIStorySaleCopy::PlayAnimation() {
  if (isActiveAndEnabled()) StartRoutine(PlayAnimationAsync());
}

Routine UIStorySaleCopy::PlayAnimationAsync() {
  // Twenty steps of 0.05, one a frame; the last value applied is 0.95.
  for (int k = 0; k < 20; ++k) {
    if (anim) anim->SetValue(static_cast<float>(k) * 0.05f);
    co_await NextFrame();
  }
}

void UIStorySaleCopy::ConfirmChoice() {
  if (EpisodeReader* r = Reader(episodeReader)) r->ConfirmPremium();
}

// The reader closes the screen when there is one; only without it is the screen hidden directly.
// The conversation comes up last in both cases.
void UIStorySaleCopy::CloseWindow() {
  if (anim) anim->SetValue(0);
  if (EpisodeReader* r = Reader(episodeReader))
    r->CloseSaleCopy();
  else if (uiManager)
    uiManager->HideScreen(Screens::SaleCopy, 0);
  if (uiManager) uiManager->ShowScreen(Screens::Conversation, 0);
}

// --- UIStoryInput -------------------------------------------------------------------------

void UIStoryInput::Awake() {
  if (!episodeReader) episodeReader = EpisodeReader::Instance;
}

void UIStoryInput::OnEnable() {
  StartRoutine(BlinkCaret());
}

Routine UIStoryInput::BlinkCaret() {
  // Half a second on, half off while focused; typing shows it at once.
  std::string last;
  while (true) {
    if (inputfield) {
      // Tested at each tick, so a visible field that loses the focus gets it back within about
      // half a second.
      if (fieldNode && fieldNode->activeInHierarchy() && !inputfield->focused)
        node().scene()->Focus(fieldNode);
      if (inputfield->text != last) {
        last = inputfield->text;
        inputfield->caretVisible = true;
      } else {
        inputfield->caretVisible = !inputfield->caretVisible;
      }
    }
    co_await WaitRealSeconds(0.5);
  }
}

// In the "Velmora" story the hint becomes the placeholder and text already in the field stays. In
// other stories, or without a reader, the field is emptied and kDefaultName replaces the hint.
void UIStoryInput::SetElement(const std::string& hint) {
  EpisodeReader* r = Reader(episodeReader);
  const bool firstBook = r && r->CurrentStoryId && *r->CurrentStoryId == "Velmora";
  if (firstBook) {
    if (placeholder) placeholder->text = hint;
    if (inputfield) inputfield->placeholder = hint;
  } else {
    if (inputfield) inputfield->text.clear();
    if (placeholder) placeholder->text = kDefaultName;
    if (inputfield) inputfield->placeholder = kDefaultName;
  }
}

std::string UIStoryInput::NameFor(const std::string& text, const std::string& hint) {
  // One character or none counts as no name (code points, so one accented letter is one).
  size_t codePoints = 0;
  // Bytes of the form 10xxxxxx continue a UTF-8 character and are not counted: an accented e, C3
  // A9, counts as 1 and yields the hint, while "bo" counts as 2 and becomes "Bo".
  for (unsigned char c : text)
    if ((c & 0xC0) != 0x80) ++codePoints;
  std::string name = codePoints <= 1 ? hint : text;
  // The cast to unsigned char matters, as toupper is undefined for other negative values. Only the
  // first byte is changed.
  if (!name.empty()) name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
  return name;
}

void UIStoryInput::Confirm() {
  // An empty field keeps the name the player has: the hint may be a prompt ("Sign your name
  // in the Guild roll"), not a name. Only without a name yet does the hint stand in.
  std::string fallback = placeholder ? placeholder->text : std::string(kDefaultName);
  if (EpisodeReader* r = Reader(episodeReader)) {
    const auto& cast = r->currentCharacters();
    if (!cast.empty() && !cast[0].name.empty()) fallback = cast[0].name;
  }
  std::string text = inputfield ? inputfield->text : std::string();
  const std::string name = NameFor(text, fallback);
  if (inputfield) inputfield->text = name;
  if (EpisodeReader* r = Reader(episodeReader))
    r->SetInput(name);
  else
    LogError("input: no reader to hand the name to");
}

// --- UIStoryJournal -----------------------------------------------------------------------

void UIStoryJournal::SetElement(const std::string& text) {
  if (content) content->text.clear();
  if (routine_) StopRoutine(routine_);
  routine_ = 0;
  full_ = text;
  if (isActiveAndEnabled()) {
    routine_ = StartRoutine(PlayText(text));
  } else if (content) {
    content->text = text;
  }
}

Routine UIStoryJournal::PlayText(std::string text) {
  // One character every 0.09 s of game time, counted from the start so frames that wake a little
  // late do not add up (100 characters take 9 s at any frame rate).
  typing_ = true;
  const double start = time().time;
  size_t i = 0;
  int typed = 0;
  while (i < text.size()) {
    // The first character is due at 0 s. After 0.20 s, 0.20 / 0.09 is 2.2, so 3 are due and the
    // inner loop catches up in one frame. The tiny addend keeps a wake-up right on a boundary from
    // rounding down.
    const int due = 1 + static_cast<int>((time().time - start) / kSecondsPerCharacter + 1e-6);
    while (typed < due && i < text.size()) {
      size_t len = 1;
      const unsigned char c = static_cast<unsigned char>(text[i]);
      // The lead byte gives the length of a UTF-8 character, so its bytes are appended together;
      // the clamp below keeps a sequence cut off at the end from running past the text.
      if (c >= 0xF0)
        len = 4;
      else if (c >= 0xE0)
        len = 3;
      else if (c >= 0xC0)
        len = 2;
      len = std::min(len, text.size() - i);
      if (content) content->text.append(text, i, len);
      i += len;
      ++typed;
    }
    // This wait also follows the last character, so typing() stays true for about 0.09 s after the
    // entry is complete.
    co_await WaitSeconds(start + typed * kSecondsPerCharacter - time().time);
  }
  typing_ = false;
  routine_ = 0;
}

// The routine is stopped before the full text is set, so it cannot append further characters to
// it.
void UIStoryJournal::Finish() {
  if (!typing_) return;
  if (routine_) StopRoutine(routine_);
  routine_ = 0;
  typing_ = false;
  if (content) content->text = full_;
}

// --- UIStoryLoveCreator -------------------------------------------------------------------

void UIStoryLoveCreator::Awake() {
  if (!episodeReader) episodeReader = EpisodeReader::Instance;
}

void UIStoryLoveCreator::SetChosenGender(bool isMale) {
  if (UIStoryConversation::Instance) UIStoryConversation::Instance->RestartIdleCounter();
  isMaleChosen = isMale;
  Node* chosenIcon = isMale ? maleIcon : femaleIcon;
  Node* otherIcon = isMale ? femaleIcon : maleIcon;
  Node* chosenBg = isMale ? maleOption : femaleOption;
  Node* otherBg = isMale ? femaleOption : maleOption;
  Text* chosenText = isMale ? maleText : femaleText;
  Text* otherText = isMale ? femaleText : maleText;
  // Read before anything is painted. Both icons and backgrounds take this one colour and differ
  // only in alpha, 128 against 255; the texts keep their own colour.
  Color colour = otherIcon && otherIcon->image() ? otherIcon->image()->color : Color{};
  auto paint = [&](Node* n, float alpha) {
    if (n && n->image()) {
      Color c = colour;
      SetAlpha(c, alpha);
      n->image()->color = c;
    }
  };
  paint(otherIcon, 0.5f);
  paint(otherBg, 0.5f);
  if (otherText) SetAlpha(otherText->color, 0.5f);
  paint(chosenIcon, 1);
  paint(chosenBg, 1);
  if (chosenText) SetAlpha(chosenText->color, 1);
  if (applyButton) applyButton->SetActive(true);
}

void UIStoryLoveCreator::ConfirmChoice() {
  if (EpisodeReader* r = Reader(episodeReader)) {
    // The reader stores "LoveInterestGender", saves, hides this screen and reads on.
    r->ConfirmLoveInterestGender(isMaleChosen ? 0 : 1);
    return;
  }
  // Without a reader the choice is stored here with the same coding, 0 for male and 1 for female.
  if (services_.settings) {
    services_.settings->SetInt(keys::kLoveInterestGender.name, isMaleChosen ? 0 : 1);
    services_.settings->Save();
  }
  if (uiManager) uiManager->HideScreen(Screens::Gender, 0);
}

}  // namespace ink
