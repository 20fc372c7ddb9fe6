#pragma once
// The wardrobe: page through the looks of one character on the stage (outfits, hairstyles,
// bodies, or the love-interest candidates), see the price of a paid look, and confirm one. It
// serves a closet element of the story, the player-character creator (body, hair and outfit tabs
// and a last "is this you?" popup) and the love-interest chooser.
//
// Paging wraps around both ends and is locked for half a second after each tap, so the stage's
// slide finishes before the next one starts.

#include <string>
#include <vector>

#include "core/services.h"
#include "engine/behaviour.h"
#include "engine/math.h"
#include "story/story_records.h"

namespace ink {

class Node;
class EpisodeReader;
class GameManager;
class UIManager;
class UIStoryCharacter;
struct Image;

class UIStoryWardrobe : public Behaviour {
 public:
  static UIStoryWardrobe* Instance;
  explicit UIStoryWardrobe(const Services& services);
  ~UIStoryWardrobe() override;

  static constexpr Color kTabWhite{255, 255, 255, 255};
  static constexpr Color kTabGrey{128, 128, 128, 255};

  // Diamonds from the confirm button to the top bar when a look is bought (the reader's).
  class sendToSprite* premiumDiamonds = nullptr;
  Node* header = nullptr;
  Node* header_left = nullptr;
  Node* header_mid = nullptr;
  Node* header_right = nullptr;
  Node* navigation = nullptr;
  Node* navigation_left = nullptr;
  Node* navigation_right = nullptr;
  Node* message_content = nullptr;
  Node* message_content_head = nullptr;
  Node* message_content_inn = nullptr;
  Node* message_content_foot = nullptr;
  Node* button = nullptr;
  Node* button_price = nullptr;
  Node* price = nullptr;
  Node* confirmationPopupObject = nullptr;
  int currentChoice = 0;
  std::vector<CharacterJSON> charactersToChooseFrom;
  std::vector<int> charactersPrices;
  GameManager* gameManager = nullptr;
  bool isAllowedToMoveNext = true;
  bool isCharacterCreator = false;
  bool isLoveInterestChooser = false;
  bool isResettingCreator = false;
  bool isDeviceTablet = false;

  EpisodeReader* episodeReader = nullptr;
  UIManager* uiManager = nullptr;
  UIStoryCharacter* stage = nullptr;  // null: the reader's, else UIStoryCharacter::Instance

  void SetElement(const std::vector<CharacterJSON>& characters, const std::vector<int>& prices,
                  int type, bool isCharCreate);
  void MoveNext(int i);
  void ConfirmChoice();
  void TryShowConfirmation();
  void LookChosenConfirmed();
  void LookDenied();
  void ShowElement(bool) {}

  // The look the creator starts over with after a rejected look.
  static CharacterJSON DefaultLook(bool velmora);

 protected:
  void Awake() override;
  void OnEnable() override;

 private:
  Routine DelayBeforeMove();
  Routine DelaySetResettingCharacterValue();
  EpisodeReader* Reader() const;
  UIStoryCharacter* Stage() const;
  void UpdatePrice();
  void PlayFaces(CharacterEmotion e);
  void PlayChosenParticles();

  Services services_;
};

}  // namespace ink
