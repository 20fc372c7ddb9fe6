#pragma once
// Reading with a keyboard on a desktop: Space or Enter continues, 1-3 pick an option, Escape
// runs the open popup's own close or decline action (so the popup queue stays right). Keys go
// to the topmost reading screen only; with another popup up they do nothing.

#include <string_view>

#include "engine/behaviour.h"
#include "engine/scene.h"

namespace ink {

class UIManager;

class StoryKeyboard : public Behaviour {
 public:
  UIManager* uiManager = nullptr;

  void Continue();
  void Pick(int index);
  void Escape();

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  bool Up(int screen) const;
  bool OtherPopupUp() const;
  void OnKey(Key key);
  void OnText(std::string_view text);
};

}  // namespace ink
