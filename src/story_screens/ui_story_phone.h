#pragma once
// The story's phone: a call (caller, title, the spoken line with its speaker on the left or
// "You" on the right) and a text chat of four bubbles that shift up as messages arrive.
//
// Slots 0 and 2 carry the other party's messages, 1 and 3 the player's. `lastmsg` is the slot
// filled last (-1: an empty chat); where the next message goes, and which earlier one stays
// visible above it, follows from the direction and `lastmsg` alone. It is written when a
// placement finishes, after its waits, so placements run one at a time: a message that comes
// while the one before is still being put up waits for it.
//
// Lines are typed, the player's answers go straight back to the reader (no delay and no guard:
// the reader's own routine guards double taps).

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/screens.h"
#include "core/services.h"
#include "engine/behaviour.h"
#include "story/story_records.h"

namespace ink {

class Node;
class TextTyper;
class GameManager;
class EpisodeReader;
class UIManager;
class UIStoryCharacter;
struct Animator;
struct Image;

// One chat bubble.
struct SmsMessage {
  Node* parent = nullptr;        // the bubble; activated to show it
  Node* sender = nullptr;        // name label above the bubble
  TextTyper* content = nullptr;  // the bubble's text
};

class UIStoryPhone : public Behaviour {
 public:
  static UIStoryPhone* Instance;
  explicit UIStoryPhone(const Services& services);
  ~UIStoryPhone() override;

  Image* smsPhoneAvatar = nullptr;
  Node* smsPhoneName = nullptr;
  std::array<SmsMessage, 4> smsPhoneMessages{};
  Node* choicesPhoneGroup = nullptr;
  std::vector<Node*> choicesPhoneText;  // the reply buttons' labels
  Node* smsPhoneOverall = nullptr;
  Image* callPhoneAvatar = nullptr;
  Node* callPhoneName = nullptr;
  Node* callPhoneTitle = nullptr;
  Node* callerPhone = nullptr;
  Node* callerRightPhone = nullptr;
  Node* callPhoneContent = nullptr;
  Node* asnwerPhoneButton = nullptr;
  Node* callPhoneOverall = nullptr;
  Node* smsPhoneParentContent = nullptr;  // alpha group around the bubbles
  Node* messageBackgroundPanel = nullptr;
  Animator* phoneSmsObjectParent = nullptr;
  Node* bubblesContainer = nullptr;  // the bubbles' vertical layout
  bool isDeviceTablet = false;
  GameManager* gameManager = nullptr;
  int lastmsg = -1;
  int oldsender = -1;

  // Wired by the scene; the Instances otherwise.
  EpisodeReader* episodeReader = nullptr;
  UIManager* uiManager = nullptr;

  void NewCall(int sender, int subtype);
  void SetElement(int emotion, const std::string& content, const std::vector<Choice>& choices,
                  int character);
  void ShowElement(bool) {}
  void ConfirmChoice(int i);

  Routine SendMessage(int sender, std::string content);
  Routine SendCallMsg(int sender, std::string content);

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  EpisodeReader* Reader() const;
  UIManager* Ui() const;
  UIStoryCharacter* Stage() const;
  bool IsVelmora() const;
  std::string FullName(int character) const;
  std::string FirstName(int character) const;
  void HideCharacter();
  // Shows the screen now (so typing can start in this frame) and lists it with the reader's
  // screens to close after the next element.
  void ShowAndList(Screens s, bool onlyWhenUnlisted);
  void TypeInto(int slot, const std::string& content, int sender);
  void CopySlot(int to, int from);
  void Reveal(int slot);
  void SetLayoutFrozen(bool frozen);

  Services services_;
  // Chat placements in arrival order: each takes a ticket and runs when the turn reaches it.
  uint64_t nextChatTicket_ = 0;
  uint64_t chatTurn_ = 0;
};

}  // namespace ink
