#pragma once
// The conversation screen (a spoken or thought line, the speaker's name plate and up to three
// options, with the timed-choice countdown and the idle counter), the narration screen (a
// narrator's or overheard line that the player taps away) and the idle screen's closer.
//
// The reader fills a screen with SetElement and shows it; the player's answer goes back by
// starting the reader's ReturnValue on the screen after a short real-time wait, guarded by
// isCurrentlyInAction so further taps are ignored until the hand-over has happened.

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
class EpisodeReader;
class ShakeGo;
class CustomAnimation;
class UIManager;
class Vibrator;
struct Image;
struct Text;
struct Animator;

// The references that make up one choice button.
struct UIChoiceElement {
  Node* main_parent = nullptr;        // the button (button + background image)
  Node* additional_parent = nullptr;  // price badge (image)
  Node* emotion_parent = nullptr;     // emotion badge (image)
  Text* content_txt = nullptr;
  Image* emotion_img = nullptr;
  Text* price_txt = nullptr;
};

// The references of one layout of the conversation screen.
struct ConversationLayout {
  Node* dialogParent = nullptr;
  Node* topRightHeaderImage = nullptr;
  Node* topLeftHeaderImage = nullptr;
  Text* topLeftHeaderText = nullptr;
  Text* topRightHeaderText = nullptr;
  Node* dialogIconAnimation = nullptr;
  Node* monologIconAnimation = nullptr;
  Node* dialogIconNPC = nullptr;
  Node* monologIconNPC = nullptr;
  Text* contextText = nullptr;
  Node* choicesParentObject = nullptr;
  std::array<UIChoiceElement, 3> choices{};
  Node* overallButtonReference = nullptr;
  Node* timerObjectReference = nullptr;
  Image* timerFillImage = nullptr;
  ShakeGo* shakeComponent = nullptr;
  Node* challengeHeader = nullptr;
  Node* challengePanel = nullptr;
  Node* challengeToRemove = nullptr;
  Animator* choicesButtonAnimator = nullptr;
};

class UIStoryConversation : public Behaviour {
 public:
  static constexpr float kAfkSeconds = 30;
  static constexpr float kHiddenChoiceAlpha = 0.3f;
  static constexpr double kHandOverSeconds = 0.2;
  static constexpr double kIdlePollSeconds = 1.0;

  explicit UIStoryConversation(const Services& services);
  ~UIStoryConversation() override;
  static UIStoryConversation* Instance;

  ConversationLayout phone;
  ConversationLayout tablet;
  // Emoji fly-to effects per slot and layout; the reader fires the confirmed one.
  std::array<class sendToEmoji*, 3> choicePhoneEmoji{};
  std::array<class sendToEmoji*, 3> choiceTabletEmoji{};
  // Diamond bursts from a paid option to the top bar, per slot and layout (the reader's).
  std::array<class sendToSprite*, 3> choicePhoneDiamonds{};
  std::array<class sendToSprite*, 3> choiceTabletDiamonds{};

  bool isDeviceTablet = false;
  bool isTimerActive = false;
  float timerTime = 5;
  float timerLeft = 5;
  std::vector<int> currentSetList;
  std::vector<int> correctAnswersList;
  float afkTimer = kAfkSeconds;
  std::vector<Choice> currentChoicesReference;
  bool WasInGameChallengeElement = false;
  bool isCurrentlyInAction = false;

  // Wired by the scene; taken from the Instances when null.
  EpisodeReader* episodeReader = nullptr;
  UIManager* uiManager = nullptr;
  // Pictures of the emotion badges, by emoji index, when the reader has none of its own.
  std::vector<Sprite> emojiSprites;

  void SetElement(int subtype, const std::string& content,
                  const std::vector<Choice>& choicesReference, int character, bool isshadow,
                  int timer, const std::vector<int>& sets, const std::vector<int>& correctAnswers);
  void ActivateChallengeItems();
  void DeActivateChallengeItems();
  void ShakeScreen(float delay);
  void ShowElement(bool) {}
  void ConfirmChoice(int i);
  // The player is there: the idle counter starts again from kAfkSeconds. Use this rather than
  // writing afkTimer, so a counter asleep since before the reset counts only from it.
  void RestartIdleCounter();

  ConversationLayout& active() { return isDeviceTablet ? tablet : phone; }
  // The choices slot i of the active layout shows; for the keyboard and tests.
  bool ChoicePressable(int i);

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDestroy() override;
  void Update() override;

 private:
  // A popup, tutorial card or the points panel is open.
  bool IdlePausedByPopup() const;
  Routine ReturnValueWithDelay(int i);
  Routine DelayShake(float f);
  void SetChoiceLook(UIChoiceElement& c, Color color, float alpha, bool pressable);
  void SetAnimatorEnabled(bool enabled);
  bool IdlePausedByScreens() const;
  UIManager* GameManagerUi() const;
  bool TimedChoiceTutorialShowing() const;
  // The idle counter needs no frame of its own: it sleeps a second at a time.
  Routine IdleCounter();
  void CountIdle(float dt);
  double idleRestartedAt_ = -1;  // game time of the last RestartIdleCounter
  Services services_;
};

class UIStoryNarration : public Behaviour {
 public:
  static constexpr double kHandOverSeconds = 0.4;
  static constexpr double kJournalHandOverSeconds = 2.0;

  explicit UIStoryNarration(const Services& services);
  ~UIStoryNarration() override;
  static UIStoryNarration* Instance;

  CustomAnimation* anim = nullptr;
  Text* content = nullptr;
  Node* dots = nullptr;
  Node* arrow = nullptr;
  bool isDeviceTablet = false;
  Animator* narrationAnimator = nullptr;
  ShakeGo* shakeTabletComponent = nullptr;
  ShakeGo* shakeComponent = nullptr;
  bool isCurrentlyInAction = false;

  EpisodeReader* episodeReader = nullptr;

  void SetElement(const std::string& content, bool isOverhear);
  void ShakeScreen(float delay);
  void ShowElement(bool) {}
  void ConfirmChoice();

 protected:
  void Awake() override;
  void OnEnable() override;

 private:
  Routine ReturnValueWithDelay();
  Routine DelayShake(float f);
  Services services_;
};

class AFKHandler : public Behaviour {
 public:
  UIManager* uiManager = nullptr;
  void OnIdlePanelClicked();
};

}  // namespace ink
