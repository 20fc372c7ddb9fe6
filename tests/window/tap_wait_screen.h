#pragma once
// A small screen whose routine waits on the player: first until a tap sets a flag (a condition),
// then for the button's click (a signal). Shared by the window test and the program that shows
// it for measuring what an idle window costs.

#include <string>

#include "engine/behaviour.h"
#include "engine/node.h"
#include "engine/scene.h"

namespace ink::test {

class TapWaiter : public Behaviour {
 public:
  Node* button = nullptr;
  Text* label = nullptr;
  bool tapped = false;
  int taps = 0;  // waits that ended, condition and signal alike

 protected:
  void OnEnable() override { StartRoutine(WaitForTaps()); }

 private:
  Routine WaitForTaps() {
    for (;;) {
      label->text = "Tap to continue";
      co_await WaitUntil([this] { return tapped; });
      tapped = false;
      ++taps;
      label->text = "Once more, <b>please</b>";
      co_await WaitFor(button->button()->clicked);
      tapped = false;  // the same click set it
      ++taps;
    }
  }
};

// Fills `parent`; with `backdrop` false the panel floats over whatever is below.
inline TapWaiter& BuildTapWaitScreen(Node& parent, bool backdrop = true) {
  Node& background = parent.AddChild("Background");
  background.Stretch();
  if (backdrop) background.AddImage().color = {28, 30, 52, 255};
  Node& panel = background.AddChild("Panel");
  panel.SetSize({820, 520});
  Image& card = panel.AddImage();
  card.color = {236, 226, 204, 255};
  card.cornerRadius = 32;
  Node& label = panel.AddChild("Label");
  label.Stretch(40, 40, 40, 240);
  Text& text = label.AddText();
  text.color = {40, 36, 60, 255};
  text.fontSize = 56;
  text.align = TextAlign::Center;
  Node& button = panel.AddChild("Button");
  button.EditRect().anchorMin = button.EditRect().anchorMax = {0.5f, 1};
  button.EditRect().pivot = {0.5f, 1};
  button.SetAnchoredPosition({0, -40});
  button.SetSize({480, 150});
  Image& face = button.AddImage();
  face.color = {70, 110, 200, 255};
  face.cornerRadius = 30;
  Button& b = button.AddButton();
  Node& caption = button.AddChild("Caption");
  caption.Stretch();
  Text& captionText = caption.AddText();
  captionText.text = "Continue";
  captionText.fontSize = 52;
  captionText.align = TextAlign::Center;
  TapWaiter& waiter = parent.AddChild("Waiter").AddBehaviour<TapWaiter>();
  waiter.button = &button;
  waiter.label = &text;
  b.AddListener([&waiter] { waiter.tapped = true; });
  return waiter;
}

inline TapWaiter& BuildTapWaitScreen(Scene& scene) {
  return BuildTapWaitScreen(scene.root());
}

}  // namespace ink::test
