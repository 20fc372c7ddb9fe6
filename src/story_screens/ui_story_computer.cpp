/*
 * Plays a chat on the story's computer screen, showing at most the newest message and the one
 * before it. SetElement either lists replies and stops there, or passes the text to SendMessage,
 * which hides all bubbles and reopens the ones it needs. Slots 0 and 2 hold other senders and
 * slots 1 and 3 hold sender 0. lastmsg is the slot last typed into, or -1 for a fresh chat, so it
 * must be updated along with each new bubble. NewCall opens the phone screens instead, and
 * ConfirmChoice returns the chosen reply to the reader.
 */
#include "story_screens/ui_story_computer.h"

#include <fmt/core.h>

#include "engine/log.h"
#include "story_screens/story_screen_util.h"
#include "story_screens/ui_story_character.h"
#include "ui/animation_helpers.h"
#include "ui/device_size.h"

namespace ink {

using namespace screens;

UIStoryComputer* UIStoryComputer::Instance = nullptr;

UIStoryComputer::UIStoryComputer(const Services& services) : services_(services) {
  // Set on construction and not in Awake, so the most recently built object is the current one.
  Instance = this;
}

UIStoryComputer::~UIStoryComputer() {
  if (Instance == this) Instance = nullptr;
}

void UIStoryComputer::OnEnable() {
  isDeviceTablet = IsDeviceTablet(services_.device);
}

EpisodeReader* UIStoryComputer::Reader() const {
  return ReaderOr(episodeReader);
}

// Names come from the book being read: a Zenquil chat must not show Velmora's cast.
std::string UIStoryComputer::FullName(int character) const {
  return FullNameOf(Reader(), character);
}

std::string UIStoryComputer::FirstName(int character) const {
  EpisodeReader* r = Reader();
  return r ? NameOf(r->currentCharacters(), character) : std::string();
}

void UIStoryComputer::HideCharacter() {
  EpisodeReader* r = Reader();
  // The reader's own character stage comes first; the global one serves when there is no reader or
  // it has none.
  UIStoryCharacter* c = r && r->uistorycharacter ? r->uistorycharacter : UIStoryCharacter::Instance;
  if (c) c->ShowCharacter(false);
}

void UIStoryComputer::NewCall(int sender, int subtype) {
  Log(fmt::format("SENDER {} subtype {}", sender, subtype));
  if (sender >= 1) SetText(headerName(), FullName(sender));
  HideCharacter();
  SetActive(choicesPhoneGroup, false);
  SetActive(choicesTabletGroup, false);
  // Clearing lastmsg makes the next message start a fresh chat with no earlier bubble beside it.
  // Sender 0 does not count as a change of partner.
  if (sender != 0 && sender != oldsender) lastmsg = -1;
  if (subtype == 2) {
    ShowAndList(UiOr(uiManager), Reader(), Screens::PhoneText, true);
  } else if (subtype == 0 || subtype == 1) {
    // Other subtypes open no screen, so the story is moved on here instead.
    ShowAndList(UiOr(uiManager), Reader(), Screens::PhoneCall, true);
  } else if (EpisodeReader* r = Reader()) {
    r->StartReturnValue(0, false);
  }
  HideCharacter();
}

void UIStoryComputer::SetElement(int, const std::string& content,
                                 const std::vector<Choice>& choices, int character) {
  if (character > 0) SetText(headerName(), FullName(character));
  if (!isDeviceTablet) {
    Log(fmt::format("CHOICES ARE {}", choices.size()));
    if (!choices.empty()) Log(fmt::format("CHOICES ARE {}", choices.size()));
  }
  if (!choices.empty()) {
    SetActive(choicesGroup(), true);
    // A stray tap beside the replies must not pick the first one.
    SetActive(overall(), false);
    // The replies are on the laptop: it has to be up even when no message came before them.
    ShowAndList(UiOr(uiManager), Reader(), Screens::ComputerText, false);
    const auto& texts = choicesText();
    for (size_t i = 0; i < texts.size() && i < choices.size(); ++i) {
      SetText(texts[i], choices[i].content);
      if (!isDeviceTablet) Log("CHOICE text is  " + choices[i].content);
    }
    // Rows without a reply are hidden through their parent: with four texts and two choices, rows
    // 2 and 3 go. The loop also turns rows back on that a shorter list had hidden.
    for (size_t i = 0; i < texts.size(); ++i)
      if (texts[i] && texts[i]->parent()) texts[i]->parent()->SetActive(i < choices.size());
    // The replies take the place of a message, so content is not shown in this case.
    return;
  }
  SetActive(overall(), true);
  SetActive(choicesGroup(), false);
  SendMessage(character, content);
}

void UIStoryComputer::TypeInto(int slot, const std::string& content, int sender) {
  SmsMessage& m = messages()[static_cast<size_t>(slot)];
  SetActive(m.parent, true);
  if (m.content) m.content->UpdateText(content);
  SetText(m.sender, FirstName(sender));
}

// An earlier bubble shown again shows its whole text: every message hides all bubbles first.
void UIStoryComputer::Reveal(int slot) {
  SmsMessage& m = messages()[static_cast<size_t>(slot)];
  SetActive(m.parent, true);
  // The shown text differs from textToType when typing was cut off before its end; the rest is
  // then filled in without typing it again.
  if (m.content && m.content->textComponent &&
      m.content->textComponent->text != m.content->textToType)
    m.content->QuickApply(m.content->textToType);
}

// Copies textToType and not the visible text, so a message still being typed arrives complete. The
// target's parent is not activated here, which is why callers do that themselves.
void UIStoryComputer::CopySlot(int to, int from) {
  SmsMessage& t = messages()[static_cast<size_t>(to)];
  const SmsMessage& f = messages()[static_cast<size_t>(from)];
  if (t.content) t.content->QuickApply(f.content ? f.content->textToType : std::string());
  SetText(t.sender, GetText(f.sender));
}

void UIStoryComputer::SendMessage(int sender, const std::string& content) {
  SetActive(choicesPhoneGroup, false);
  SetActive(choicesTabletGroup, false);
  if (sender > 0) SetText(headerName(), FullName(sender));
  HideCharacter();
  ShowAndList(UiOr(uiManager), Reader(), Screens::ComputerText, false);
  // Both layouts are cleared, though the new message is written just to the slots that messages()
  // returns.
  for (auto* layout : {&smsPhoneMessages, &smsTabletMessages})
    for (SmsMessage& m : *layout) SetActive(m.parent, false);

  auto& slots = messages();
  if (sender != 0) {
    switch (lastmsg) {
      case -1:
        TypeInto(0, content, sender);
        lastmsg = 0;
        break;
      case 0:
      case 1:
        Reveal(lastmsg);
        TypeInto(2, content, sender);
        lastmsg = 2;
        break;
      case 2:
        // The copy has to come first, since TypeInto then overwrites slot 2. Take two messages
        // from sender 5: the first goes to slot 0, the second to slot 2 beside it. A third moves
        // the second into slot 0 and is typed into slot 2.
        CopySlot(0, 2);
        SetActive(slots[0].parent, true);
        TypeInto(2, content, sender);
        lastmsg = 2;
        break;
      case 3:
        CopySlot(1, 3);
        SetActive(slots[1].parent, true);
        TypeInto(2, content, sender);
        lastmsg = 2;
        break;
      default:
        break;
    }
    return;
  }
  switch (lastmsg) {
    case -1:
      TypeInto(1, content, 0);
      lastmsg = 1;
      break;
    case 0:
      Reveal(0);
      TypeInto(1, content, 0);
      lastmsg = 1;
      break;
    case 1:
      Reveal(1);
      // Sender 0 writing twice in a row keeps the first message in slot 1 and types the second
      // into slot 3. A third copies slot 3 to slot 1 and reuses slot 3.
      TypeInto(3, content, 0);
      lastmsg = 3;
      break;
    case 2:
      CopySlot(0, 2);
      SetActive(slots[0].parent, true);
      TypeInto(1, content, 0);
      lastmsg = 1;
      break;
    case 3:
      CopySlot(1, 3);
      SetActive(slots[1].parent, true);
      TypeInto(3, content, 0);
      lastmsg = 3;
      break;
    default:
      break;
  }
}

void UIStoryComputer::ConfirmChoice(int i) {
  // The reply's number goes to the reader as the return value, where NewCall passes 0. Without a
  // reader the tap does nothing.
  if (EpisodeReader* r = Reader()) r->StartReturnValue(i, false);
}

}  // namespace ink
