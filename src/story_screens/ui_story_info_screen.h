#pragma once
// The points panel of a story: the plot meter, the leading ethos meter and one meter per love
// interest, toggled by the info button; and the home button that shows for five seconds.

#include <functional>
#include <string>
#include <vector>

#include "engine/behaviour.h"
#include "engine/sprite.h"

namespace ink {

class Node;
class EpisodeReader;
class UILoadingBar;
class UIManager;
struct Image;
struct Text;

class UIStoryInfoScreen : public Behaviour {
 public:
  static constexpr double kHomeButtonSeconds = 5;

  Node* bckg = nullptr;
  Node* infoscreen = nullptr;  // carries an alpha group
  Text* plotTitle = nullptr;
  Text* li1Title = nullptr;
  Text* li2Title = nullptr;
  Text* li3Title = nullptr;
  Text* ethosTitle = nullptr;
  UILoadingBar* plotprogress = nullptr;
  UILoadingBar* li1progress = nullptr;
  UILoadingBar* li2progress = nullptr;
  UILoadingBar* li3progress = nullptr;
  UILoadingBar* ethos1progress = nullptr;
  UILoadingBar* ethos2progress = nullptr;
  Image* infoButtonImageComponent = nullptr;
  Sprite defaultIcon;
  Sprite selectedIcon;
  Node* homebutton = nullptr;
  bool isDisplayed = false;
  bool isHomeButtonActive = false;
  EpisodeReader* episodeReader = nullptr;
  UIManager* uiManager = nullptr;
  // The top bar, whose presence keeps the home button away.
  Node* topBar = nullptr;
  // The third love row: the object two levels above li3Title (Text has no node of its own).
  Node* li3Row = nullptr;
  // Shown on the info button while the panel is open, when no pictures are set.
  Node* infoButtonOpenMark = nullptr;
  // Back to the menu through the screen manager (the shell's ReturnToMenuFromStory).
  std::function<void()> onReturnToMenu;

  void SetElement(const std::vector<std::string>& lovename, const std::vector<float>& value);
  void ShowElement();
  void SpriteSwap();
  void SpriteSwapForFTUE();
  void ShowHomeButton();
  void ReturnToMenu();
  void DebugGivePoints();

 protected:
  void Awake() override;

 private:
  Routine HideHomeButton();
  void SetIcon(bool open);
};

}  // namespace ink
