#pragma once
// The small story screens, one per kind of element: the shown item, the visual choice, the
// premium upsell, the name input, the journal and the love interest's gender; and three screens
// the reader holds whose operations do nothing by design.

#include <array>
#include <string>
#include <vector>

#include "core/services.h"
#include "engine/behaviour.h"
#include "engine/math.h"
#include "engine/sprite.h"
#include "story/story_records.h"

namespace ink {

class Node;
class CustomAnimation;
class EpisodeReader;
class UIManager;
struct Animator;
struct Image;
struct Text;
struct InputField;

class UIStoryShow : public Behaviour {
 public:
  static constexpr double kHandOverSeconds = 1.2;
  CustomAnimation* parent = nullptr;
  Image* icon = nullptr;
  Text* title = nullptr;
  Animator* showAnimator = nullptr;
  Node* raysObject = nullptr;
  Node* activeObject = nullptr;
  EpisodeReader* episodeReader = nullptr;

  // The rays and the highlight come on once the item has landed.
  float decorationDelay = 0.35f;

  void SetElement(const std::string& content, Sprite item);
  void ConfirmChoice();
  void SetChoiceSelected() {}
  void ShowElement(bool) {}

 protected:
  void Awake() override;

 private:
  Routine ReturnValue();
  Routine Decorate();
  RoutineId decorate_ = 0;
  bool handingOver_ = false;
};

struct VisualChoice {
  CustomAnimation* parent = nullptr;  // 1 = selected look, 0 = normal
  Image* icon = nullptr;
  Text* title = nullptr;
};

class UIStoryVC : public Behaviour {
 public:
  std::vector<VisualChoice> choices;
  Node* confirm = nullptr;
  int selectedChoice = 0;
  EpisodeReader* episodeReader = nullptr;
  // The caption box of a card and the sizes a caption may take in it: a long caption wraps,
  // then shrinks down to captionMinSize, then is cut with an ellipsis. A zero box sets the
  // caption as it is.
  Vec2 captionBox{0, 0};
  float captionSize = 32;
  float captionMinSize = 24;

  void SetElement(const std::vector<std::string>& content, const std::vector<Sprite>& item);
  void SelectChoice(int i);
  void ConfirmChoice();
  void ShowElement(bool) {}

 protected:
  void Awake() override;
};

class UIStorySaleCopy : public Behaviour {
 public:
  CustomAnimation* anim = nullptr;
  Text* content = nullptr;
  EpisodeReader* episodeReader = nullptr;
  UIManager* uiManager = nullptr;

  void SetElement(const std::string& content);
  void PlayAnimation();
  void ConfirmChoice();
  void CloseWindow();
  void ShowElement(bool) {}

 protected:
  void Awake() override;

 private:
  Routine PlayAnimationAsync();
};

class UIStoryInput : public Behaviour {
 public:
  static constexpr const char* kDefaultName = "Tovella";
  InputField* inputfield = nullptr;
  Text* placeholder = nullptr;
  EpisodeReader* episodeReader = nullptr;
  // The field's node: focused when the screen comes up, so typing goes there at once.
  Node* fieldNode = nullptr;

  void SetElement(const std::string& placeholder);
  void Confirm();
  void ShowElement(bool) {}
  // The name Confirm hands on for a field text and what an empty field gives (the player's
  // current name, or the hint when there is none yet); exposed for tests.
  static std::string NameFor(const std::string& text, const std::string& hint);

 protected:
  void Awake() override;
  void OnEnable() override;

 private:
  // The caret blinks on a timed wait, so the loop sleeps between blinks.
  Routine BlinkCaret();
};

class UIStoryJournal : public Behaviour {
 public:
  static constexpr double kSecondsPerCharacter = 0.09;
  Text* content = nullptr;

  void SetElement(const std::string& content);
  void ShowElement(bool) {}
  // Shows the whole entry at once (a tap while it types).
  void Finish();
  bool typing() const { return typing_; }

 private:
  Routine PlayText(std::string text);
  std::string full_;
  bool typing_ = false;
  RoutineId routine_ = 0;
};

class UIStoryLoveCreator : public Behaviour {
 public:
  explicit UIStoryLoveCreator(const Services& services) : services_(services) {}
  Node* maleOption = nullptr;
  Node* femaleOption = nullptr;
  Node* femaleIcon = nullptr;
  Node* maleIcon = nullptr;
  Text* maleText = nullptr;
  Text* femaleText = nullptr;
  Node* applyButton = nullptr;
  bool isMaleChosen = false;
  EpisodeReader* episodeReader = nullptr;
  UIManager* uiManager = nullptr;

  void SetChosenGender(bool isMale);
  void ConfirmChoice();
  void SetElement(const std::vector<CharacterJSON>&, const std::vector<CharacterJSON>&) {}
  void ShowElement(bool) {}

 protected:
  void Awake() override;

 private:
  Services services_;
};

// Held by the reader; by design they do nothing.
class UIStoryCharCreator : public Behaviour {
 public:
  void SetElement(const CharacterJSON&, const std::vector<int>&, const std::vector<int>&,
                  const std::vector<int>&, const std::string&) {}
  void ShowElement(bool) {}
  void ConfirmChoice() {}
};
class UIStoryOverall : public Behaviour {
 public:
  void ShowElement(bool) {}
  void ConfirmChoice() {}
};
class UIStoryFTB : public Behaviour {
 public:
  void ShowElement(bool) {}
};

}  // namespace ink
