#pragma once
// Collectables: a collect element offers one piece of a picture collection, to take (first
// answer, possibly for diamonds) or to leave. Taken pieces are remembered per collection in the
// settings store ("3,0,5" under the collection's id); after each piece the assembled picture
// shows what the player has, and the offer of the last piece comes with a chance to buy every
// piece that was left behind since the game started.
//
// Diamonds are charged through CurrencyManagement::CompleteTransaction; a refused charge leaves
// the offer on screen.

#include <string>
#include <vector>

#include "core/services.h"
#include "engine/behaviour.h"
#include "engine/sprite.h"
#include "story/story_records.h"

namespace ink {

class Node;
class EpisodeReader;
class UIManager;
class CurrencyManagement;
struct Animator;

// One collection: its pieces in the assembled picture and the picture of each piece.
class UICollectTemplate : public Behaviour {
 public:
  int TemplateID = 1;
  // Whose collection this is, and its name as the cards show it. The books' templates share
  // the cards and their piece nodes; the chosen one puts its pictures and title on them.
  std::string book = "Velmora";
  std::string title;
  std::vector<Node*> piecesParents;  // each with an image
  std::vector<Sprite> imagesParents;

  int pieceCount() const { return static_cast<int>(piecesParents.size()); }
  Sprite Picture(int index) const;
  void PrepareHighlightedPieces(const std::vector<int>& collectedIndexes);
};

// Two pictures for the templates; no code reads them.
class CurrencyPool : public Behaviour {
 public:
  Sprite coinSprite;
  Sprite diamondSprite;
};

class UICollectManager : public Behaviour {
 public:
  static UICollectManager* Instance;
  static constexpr double kCombinedDelay = 2.5;

  explicit UICollectManager(const Services& services);
  ~UICollectManager() override;

  std::vector<UICollectTemplate*> collectibleTemplates;
  Node* normalCollectibleParent = nullptr;
  Node* firstChoiceText = nullptr;
  Node* secondChoiceText = nullptr;
  Node* firstChoicePremiumParent = nullptr;
  Node* firstChoicePremiumAmount = nullptr;
  Node* pieceImage = nullptr;
  Node* chosenCollectibleParent = nullptr;
  Node* firstChoiceParent = nullptr;
  Node* secondChoiceParent = nullptr;
  Node* collectedImage = nullptr;
  Node* combinedPiecesScreen = nullptr;
  Node* piecesLeftParent = nullptr;
  Node* piecesLeftText = nullptr;
  Node* lastChanceParent = nullptr;
  Node* lastChancePrice = nullptr;  // the total of the last-chance offer
  std::vector<Node*> titleTexts;    // the collection's name on each card
  Animator* collectAnimator = nullptr;
  std::vector<int> collectedPrices;
  UICollectTemplate* currentlySelectedTemplate = nullptr;
  int currentlySelectedIndex = 0;
  std::vector<int> collectedIndexes;
  int currentPrice = -1;

  EpisodeReader* episodeReader = nullptr;
  UIManager* uiManager = nullptr;
  CurrencyManagement* currency = nullptr;  // null: the game's

  // The current book's template of that id (its first one when it has no such id).
  UICollectTemplate* TemplateFor(int templateId);
  void SetCollectElements(int templateID, const std::string& firstChoice,
                          const std::string& secondChoice, int pieceIndex,
                          const JSON_Episode_Element& episodeElement);
  void InitiateCollect();
  void DenyCollecting();
  void NextElement();
  void BuyAllRemainingOnes();

  // The stored pieces of a collection, in the order collected; unreadable parts are skipped.
  static std::vector<int> ParseIndexes(const std::string& stored);
  static std::string JoinIndexes(const std::vector<int>& indexes);

 private:
  Routine ShowCombinedParentDelay();
  bool Charge(int amount, std::string_view what);
  std::string StoreKey() const;
  Services services_;
};

}  // namespace ink
