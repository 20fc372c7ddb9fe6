#pragma once
// The hidden-object puzzle: a picture with a few objects to find. A tapped object flies along a
// curve into its slot in the footer strip; when the puzzle's rule says it is solved, the story
// goes on two and a half seconds later. Three scenes, one per HOPAType; HOPAManager switches
// the right one on, UIStoryHOPA counts the finds by the rule set being played, Hopa is one
// tappable object and HopaGlow a hint sparkle that jumps to a random object every 5 seconds.

#include <array>
#include <functional>
#include <vector>

#include "core/services.h"
#include "engine/behaviour.h"
#include "engine/node.h"

namespace ink {

class Node;
class Random;
class EpisodeReader;
class UIManager;
class UIStoryHOPA;

enum class HOPAType : int { VLM = 0, CreepyRoomZQL = 1, UndergroundZQL = 2 };
enum class HOPABackendType : int { VLM = 0, CreepyRoom = 1, UndergroundRoom = 2 };

class HOPAManager : public Behaviour {
 public:
  static HOPAManager* Instance;
  HOPAManager();
  ~HOPAManager() override;

  std::vector<UIStoryHOPA*> hopaStories;
  std::array<Node*, 3> hopaParents{};  // scene roots by HOPAType

  void ActivateHopaStory(HOPAType hopaType);
};

class UIStoryHOPA : public Behaviour {
 public:
  static UIStoryHOPA* Instance;
  static constexpr double kContinueDelay = 2.5;
  static constexpr int kVlmFindsToSolve = 3;

  explicit UIStoryHOPA(const Services& services);
  ~UIStoryHOPA() override;

  Node* background = nullptr;
  Node* tabletParent = nullptr;
  Node* phoneParent = nullptr;
  Node* phoneItems = nullptr;
  std::vector<Node*> itemPhoneImages;
  std::vector<Node*> itemActPhoneImages;
  Node* tabletItems = nullptr;
  std::vector<Node*> itemTabletImages;
  std::vector<Node*> itemActTabletImages;
  Node* creepyRoomPhone = nullptr;
  Node* creepyRoomImage = nullptr;
  Node* creepyRoomActiveImage = nullptr;
  Node* title = nullptr;
  std::vector<Node*> footerIcon;  // footer slots (images); a found object's slot turns opaque
  bool isDeviceTablet = false;
  int itemsCollected = 0;
  HOPABackendType hopaType = HOPABackendType::VLM;

  EpisodeReader* episodeReader = nullptr;
  UIManager* uiManager = nullptr;

  static constexpr float kSlotDim = 0.28f;
  std::vector<class Hopa*> objects;  // every scene's objects, put back when the puzzle opens

  void ClearItem(int index);
  void SkipHOPA();
  // Every object back in its place, the slots dim, the count at 0.
  void StartWhole();
  void SetHOPAType(HOPABackendType type) { hopaType = type; }
  void SetElement(int, int, int, int) {}
  void ShowElement(bool) {}

 protected:
  void OnEnable() override;

 private:
  Routine ContinueForward(double delay);
  // Closes the puzzle and hands control back to the reader, once per opening.
  void Finish();
  void LightSlot(int index);
  Services services_;
  bool finished_ = false;
};

class Hopa : public Behaviour {
 public:
  explicit Hopa(Random* random = nullptr) : random_(random) {}

  Node* to = nullptr;          // the footer slot
  Node* particles = nullptr;   // sparkle at the slot
  Node* item = nullptr;        // normal look
  Node* itemActive = nullptr;  // highlighted look
  bool ifPlay = false;
  float timeAnimation = 1.0f;
  // The screen's count for this find (UIStoryHOPA::ClearItem with the slot); runs once, with
  // the first tap.
  std::function<void()> onFound;

  void Play();
  // Back where it was built, untouched and tappable.
  void Reset();

 protected:
  void Awake() override;

 private:
  Routine StartMove();
  Random* random_;
  RectTransform home_;
  bool homeKept_ = false;
};

class HopaGlow : public Behaviour {
 public:
  static constexpr float kInterval = 5.0f;
  explicit HopaGlow(Random* random = nullptr) : random_(random) {}

  std::vector<Node*> items;  // where the objects sit (they outlive the objects)
  bool ifPlay = false;
  float timeRemaining = kInterval;

  void Play();

 protected:
  void OnEnable() override { SetNeedsUpdate(true); }
  void Update() override;

 private:
  Random* random_;
};

}  // namespace ink
