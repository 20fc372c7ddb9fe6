/*
 * Drives the phone's call and chat screens from the story's elements. NewCall prepares a call or a
 * thread, SetElement then offers replies or starts a routine that places one line, and
 * ConfirmChoice returns the chosen reply's index to the reader. SendCallMsg replaces the single
 * spoken line, while SendMessage works on the four shared bubbles and lastmsg, so its runs are
 * queued by ticket. Sender 0 is the player throughout.
 */
#include "story_screens/ui_story_phone.h"

#include <algorithm>

#include "core/sound_cues.h"
#include "engine/log.h"
#include "engine/widgets.h"
#include "story_screens/story_screen_util.h"
#include "story_screens/ui_story_character.h"
#include "ui/animation_helpers.h"
#include "ui/device_size.h"

namespace ink {

using namespace screens;

UIStoryPhone* UIStoryPhone::Instance = nullptr;

UIStoryPhone::UIStoryPhone(const Services& services) : services_(services) {
  Instance = this;
}

// Instance is cleared only if it still points here, so destroying an older phone leaves a newer
// one registered.
UIStoryPhone::~UIStoryPhone() {
  if (Instance == this) Instance = nullptr;
}

void UIStoryPhone::Awake() {
  if (!gameManager) gameManager = GameManager::Instance;
}

void UIStoryPhone::OnEnable() {
  isDeviceTablet = IsDeviceTablet(services_.device);
}

// Example: with tickets 0 to 2 given out and the turn at 1, the turn becomes 3. The next message
// takes ticket 3 and runs at once instead of waiting for routines that will not finish.
void UIStoryPhone::OnDisable() {
  // The routines stopped with us; whatever waited for its turn is gone too.
  chatTurn_ = nextChatTicket_;
}

EpisodeReader* UIStoryPhone::Reader() const {
  return ReaderOr(episodeReader);
}

UIManager* UIStoryPhone::Ui() const {
  return UiOr(uiManager);
}

// The reader's own character screen comes before the Instance. Both may be missing, so the result
// can be null.
UIStoryCharacter* UIStoryPhone::Stage() const {
  EpisodeReader* r = Reader();
  if (r && r->uistorycharacter) return r->uistorycharacter;
  return UIStoryCharacter::Instance;
}

bool UIStoryPhone::IsVelmora() const {
  EpisodeReader* r = Reader();
  return r && r->IsFirstBook();
}

std::string UIStoryPhone::FullName(int character) const {
  return FullNameOf(Reader(), character);
}

std::string UIStoryPhone::FirstName(int character) const {
  EpisodeReader* r = Reader();
  return r ? NameOf(r->currentCharacters(), character) : std::string();
}

void UIStoryPhone::HideCharacter() {
  if (UIStoryCharacter* c = Stage()) c->ShowCharacter(false);
}

void UIStoryPhone::ShowAndList(Screens s, bool onlyWhenUnlisted) {
  screens::ShowAndList(Ui(), Reader(), s, onlyWhenUnlisted);
}

// Subtype 0 is an outgoing call, 1 an incoming one and 2 a text thread; other values show no
// screen and send the story on.
void UIStoryPhone::NewCall(int sender, int subtype) {
  if (subtype == 1) PlaySoundCue(SoundCue::ring);  // an incoming call
  if (sender > 0) SetText(callPhoneName, FullName(sender));
  if (IsVelmora()) SetActive(callerPhone, true);
  // The bubbles of the last thread stay invisible until SendMessage sets the alpha back to 1.
  SetAlpha(smsPhoneParentContent, 0);
  HideCharacter();
  SetText(callPhoneTitle, subtype == 0 ? "Calling..." : "Call from");
  SetActive(asnwerPhoneButton, subtype == 1);
  if (subtype == 0 || subtype == 1) {
    // A new call, ringing either way: no line yet, neither the last call's nor an empty card.
    SetActive(messageBackgroundPanel, false);
    SetText(callerPhone, "");
    SetText(callPhoneContent, "");
    SetText(callerRightPhone, "");
  }
  // Copied after the caller's name is set, so both headers agree; with a sender of 0 or less the
  // earlier name stays in both.
  SetText(smsPhoneName, GetText(callPhoneName));
  SetActive(choicesPhoneGroup, false);
  // A new thread starts from its own state: the last one may have ended on its replies, which
  // hide the way on.
  if (subtype == 2) SetActive(smsPhoneOverall, true);
  if (sender != 0 && sender != oldsender) lastmsg = -1;

  if (subtype == 0 || subtype == 1 || subtype == 2) {
    ShowAndList(subtype == 2 ? Screens::PhoneText : Screens::PhoneCall, true);
    HideCharacter();
    return;
  }
  // Hang-up (and anything above): the story moves on without a screen.
  if (EpisodeReader* r = Reader()) r->StartReturnValue(0, false);
  HideCharacter();
}

// Choices take precedence: when there are some, content and emotion are not used. With four labels
// and two choices, the last two buttons are hidden through the labels' parents. Without choices
// the emotion picks chat or call, and other emotions place no line.
void UIStoryPhone::SetElement(int emotion, const std::string& content,
                              const std::vector<Choice>& choices, int character) {
  if (character >= 1) SetText(callPhoneName, FullName(character));
  if (!choices.empty()) {
    // The replies are on the messages screen: during a call too, it has to come up with them.
    ShowAndList(Screens::PhoneText, false);
    SetActive(choicesPhoneGroup, true);
    SetActive(smsPhoneOverall, false);
    for (size_t i = 0; i < choicesPhoneText.size() && i < choices.size(); ++i)
      SetText(choicesPhoneText[i], choices[i].content);
    // Buttons without an option of their own are not offered.
    for (size_t i = 0; i < choicesPhoneText.size(); ++i)
      if (Node* label = choicesPhoneText[i]; label && label->parent())
        label->parent()->SetActive(i < choices.size());
    return;
  }
  SetActive(callPhoneOverall, true);
  SetActive(smsPhoneOverall, true);
  SetActive(choicesPhoneGroup, false);
  if (emotion == static_cast<int>(CharacterEmotion::sms))
    StartRoutine(SendMessage(character, content));
  else if (emotion == static_cast<int>(CharacterEmotion::call))
    StartRoutine(SendCallMsg(character, content));
}

void UIStoryPhone::ConfirmChoice(int i) {
  if (EpisodeReader* r = Reader()) r->StartReturnValue(i, false);
}

// Both speaker labels go off for the half-second pause, then one comes back: the left with the
// first name, or the right with "You" for sender 0.
Routine UIStoryPhone::SendCallMsg(int sender, std::string content) {
  if (phoneSmsObjectParent) phoneSmsObjectParent->SetTrigger("SMS");
  SetActive(callerPhone, false);
  SetActive(callerRightPhone, false);
  HideCharacter();
  ShowAndList(Screens::PhoneCall, false);
  SetActive(asnwerPhoneButton, false);
  SetText(callPhoneTitle, "Call with");

  co_await WaitRealSeconds(0.5);

  if (sender > 0) {
    if (IsVelmora()) SetActive(callerPhone, true);
    SetText(callPhoneName, FullName(sender));
  }
  SetActive(messageBackgroundPanel, true);
  if (sender != 0) {
    SetActive(callerPhone, true);
    SetActive(callerRightPhone, false);
    SetText(callerPhone, FirstName(sender));
  } else {
    SetActive(callerPhone, false);
    SetActive(callerRightPhone, true);
    SetText(callerRightPhone, "You");
  }
  SetText(callPhoneContent, content);
}

void UIStoryPhone::TypeInto(int slot, const std::string& content, int sender) {
  SmsMessage& m = smsPhoneMessages[static_cast<size_t>(slot)];
  SetActive(m.parent, true);
  if (m.content) m.content->UpdateText(content);
  SetText(m.sender, FirstName(sender));
}

// An earlier bubble shown again shows its whole text, even if it was hidden mid-typing.
void UIStoryPhone::Reveal(int slot) {
  SmsMessage& m = smsPhoneMessages[static_cast<size_t>(slot)];
  SetActive(m.parent, true);
  if (m.content && m.content->textComponent &&
      m.content->textComponent->text != m.content->textToType)
    m.content->QuickApply(m.content->textToType);
}

// Copies textToType, not the text on display, so a bubble still being typed arrives whole in its
// new slot.
void UIStoryPhone::CopySlot(int to, int from) {
  SmsMessage& t = smsPhoneMessages[static_cast<size_t>(to)];
  const SmsMessage& f = smsPhoneMessages[static_cast<size_t>(from)];
  if (t.content) t.content->QuickApply(f.content ? f.content->textToType : std::string());
  SetText(t.sender, GetText(f.sender));
}

void UIStoryPhone::SetLayoutFrozen(bool frozen) {
  if (!bubblesContainer) return;
  // Bubbles keep the places the layout gave them while the list changes under them.
  for (const auto& child : bubblesContainer->children())
    child->AddLayoutElement().ignoreLayout = frozen;
  bubblesContainer->MarkLayoutDirty();
}

// Example from an empty chat: an incoming A goes to slot 0, the player's B to 1 and an incoming C
// to 2. For the player's next message, D, slots 1 and 2 are hidden, C is copied up to 0 and D goes
// to 1.
Routine UIStoryPhone::SendMessage(int sender, std::string content) {
  // Each placement reads the slots the one before wrote: wait for it to finish.
  const uint64_t ticket = nextChatTicket_++;
  if (chatTurn_ < ticket) co_await WaitUntil([this, ticket] { return chatTurn_ >= ticket; });
  // Built only after the wait, since its destructor moves the turn on: a message dropped while
  // still queued must not let others overtake the one being placed. The destructor covers each way
  // out, and max keeps it from turning back a turn that OnDisable has already moved ahead.
  struct Turn {
    UIStoryPhone* phone;
    uint64_t ticket;
    ~Turn() { phone->chatTurn_ = std::max(phone->chatTurn_, ticket + 1); }
  } turn{this, ticket};
  if (sender != 0) PlaySoundCue(SoundCue::message);
  if (sender > 0) SetText(callPhoneName, FullName(sender));
  HideCharacter();
  ShowAndList(Screens::PhoneText, false);
  SetAlpha(smsPhoneParentContent, 1);

  auto slot = [this](int k) -> SmsMessage& { return smsPhoneMessages[static_cast<size_t>(k)]; };
  if (sender != 0) {
    switch (lastmsg) {
      case -1:
        Log("HERE 1");
        SetActive(slot(1).parent, false);
        SetActive(slot(2).parent, false);
        SetActive(slot(3).parent, false);
        TypeInto(0, content, sender);
        co_await WaitRealSeconds(0.5);
        // Set after the pause, so the slot counts as filled only once the placement is done.
        lastmsg = 0;
        break;
      case 0:
      case 1:
        Log("HERE 2");
        Reveal(lastmsg);
        TypeInto(2, content, sender);
        co_await WaitRealSeconds(0.5);
        lastmsg = 2;
        break;
      case 2:
        Log("HERE 3");
        SetActive(slot(0).parent, false);
        SetActive(slot(2).parent, false);
        co_await WaitRealSeconds(0.5);
        // The copy must come before TypeInto, which overwrites slot 2 with the new message.
        CopySlot(0, 2);
        SetActive(slot(0).parent, true);
        TypeInto(2, content, sender);
        lastmsg = 2;
        break;
      case 3:
        Log("HERE 4");
        CopySlot(1, 3);
        SetActive(slot(1).parent, true);
        TypeInto(2, content, sender);
        co_await WaitRealSeconds(0.5);
        lastmsg = 2;
        break;
      default:
        break;
    }
    co_return;
  }
  switch (lastmsg) {
    case -1:
    case 0:
      Log("IN");
      if (lastmsg == 0) Reveal(0);
      TypeInto(1, content, 0);
      lastmsg = 1;
      break;
    case 1:
      Log("IN 1");
      Reveal(1);
      TypeInto(3, content, 0);
      lastmsg = 3;
      break;
    case 2: {
      Log("IN 2");
      SetActive(slot(1).parent, false);
      SetActive(slot(2).parent, false);
      // Slots 1 and 2 have just gone; without the freeze, bubble 0 could shift while its BubbleOff
      // animation plays.
      SetLayoutFrozen(true);
      Animator* bubble = slot(0).parent ? slot(0).parent->animator() : nullptr;
      if (bubble) bubble->SetTrigger("BubbleOff");
      co_await WaitRealSeconds(0.5);
      SetLayoutFrozen(false);
      CopySlot(0, 2);
      SetActive(slot(0).parent, true);
      if (bubble) bubble->SetTrigger("BubbleOn");
      // Leaves the raised message alone for a second before the player's answer appears below it,
      // 1.5 s after the placement began.
      co_await WaitRealSeconds(1.0);
      TypeInto(1, content, 0);
      lastmsg = 1;
      break;
    }
    case 3:
      Log("IN 3");
      // Two player messages in a row: the earlier one moves up to slot 1 so that slot 3 is free
      // for the new one.
      CopySlot(1, 3);
      SetActive(slot(1).parent, true);
      TypeInto(3, content, 0);
      lastmsg = 3;
      break;
    default:
      break;
  }
}

}  // namespace ink
