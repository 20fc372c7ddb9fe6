#pragma once
// The computer chat: the chat partner's name in the header, the previous message and the new
// one as bubbles, and reply choices. Phone and tablet layouts each keep their own bubbles, so a
// shifted bubble shows the earlier text of its own layout. Nothing here waits.

#include <array>
#include <string>
#include <vector>

#include "core/services.h"
#include "engine/behaviour.h"
#include "story/story_records.h"
#include "story_screens/ui_story_phone.h"

namespace ink {

class Node;
class EpisodeReader;
class UIManager;

class UIStoryComputer : public Behaviour {
 public:
  static UIStoryComputer* Instance;
  explicit UIStoryComputer(const Services& services);
  ~UIStoryComputer() override;

  Node* callPhoneName = nullptr;
  Node* callPhoneNameTablet = nullptr;
  Node* choicesPhoneGroup = nullptr;
  Node* choicesTabletGroup = nullptr;
  std::vector<Node*> choicesPhoneText;
  std::vector<Node*> choicesTabletText;
  std::array<SmsMessage, 4> smsPhoneMessages{};
  std::array<SmsMessage, 4> smsTabletMessages{};
  Node* smsPhoneOverall = nullptr;
  Node* smsTabletOverall = nullptr;
  int lastmsg = -1;
  int oldsender = -1;
  bool isDeviceTablet = false;

  EpisodeReader* episodeReader = nullptr;
  UIManager* uiManager = nullptr;

  void NewCall(int sender, int subtype);
  void SetElement(int emotion, const std::string& content, const std::vector<Choice>& choices,
                  int character);
  void SendMessage(int sender, const std::string& content);
  void ConfirmChoice(int i);

  // The active layout's parts.
  Node* headerName() const { return isDeviceTablet ? callPhoneNameTablet : callPhoneName; }
  Node* choicesGroup() const { return isDeviceTablet ? choicesTabletGroup : choicesPhoneGroup; }
  const std::vector<Node*>& choicesText() const {
    return isDeviceTablet ? choicesTabletText : choicesPhoneText;
  }
  std::array<SmsMessage, 4>& messages() {
    return isDeviceTablet ? smsTabletMessages : smsPhoneMessages;
  }
  Node* overall() const { return isDeviceTablet ? smsTabletOverall : smsPhoneOverall; }

 protected:
  void OnEnable() override;

 private:
  EpisodeReader* Reader() const;
  std::string FullName(int character) const;
  std::string FirstName(int character) const;
  void HideCharacter();
  void TypeInto(int slot, const std::string& content, int sender);
  void CopySlot(int to, int from);
  void Reveal(int slot);

  Services services_;
};

}  // namespace ink
