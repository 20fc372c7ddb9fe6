#pragma once
// The character stage: one figure of ten stacked layers from the character's record with an
// animated face on top, mirrored for everyone but the player, slid in and out by the
// container's horizontal pivot, and framed by zooming the story camera during creation.
//
// While a slide runs the stage is busy and SetElement only remembers the newest figure; the
// end of the slide puts it on stage.

#include <array>
#include <functional>
#include <span>
#include <vector>

#include "engine/behaviour.h"
#include "engine/math.h"
#include "engine/sprite.h"
#include "story/story_records.h"

namespace ink {

class Node;
class CustomAnimation;
class EpisodeReader;
class GameManager;
class SkeletalFacePlayer;
class UIStoryWardrobe;
struct Image;

// Picks the face that belongs to a face id and plays emotions on it.
class FacesAnimationManager : public Behaviour {
 public:
  int layerID = 0;
  std::vector<SkeletalFacePlayer*> faces;
  std::vector<int> faceid;  // faceid[k] is the id of faces[k]
  SkeletalFacePlayer* activeFace = nullptr;

  // Faces come from the content. When no listed face carries an id, or the episode's picture of
  // it is not the one its face was made from (another book uses the id too), faceArt gives the
  // episode's picture (null when it has none) and makeFace builds the face object; makeFace
  // returns null for an id that is no face of the book, which SetFaceActive then reports.
  std::function<Sprite(int faceId)> faceArt;
  std::function<SkeletalFacePlayer*(int faceId, const Sprite& art)> makeFace;
  std::vector<Sprite> faceArtOf;  // parallel to faces: the picture each was made from

  void SetFaceActive(int f);
  void DeactivateFaces();
  void PlayAnimation(float talklength, CharacterEmotion e, float delay);
  void SetNeutral(float talklength, CharacterEmotion e, float delay);
  Routine PlayAnimationLate(float talklength, CharacterEmotion e, float delay);
};

// The ten layer images of one figure, back to front.
struct CharacterLayers {
  Image* backThird = nullptr;
  Image* backSecond = nullptr;
  Image* backFirst = nullptr;
  Image* backHair = nullptr;
  Image* bodyImage = nullptr;
  Image* outfitImage = nullptr;
  Image* frontHair = nullptr;
  Image* frontFirst = nullptr;
  Image* frontSecond = nullptr;
  Image* frontThird = nullptr;
  std::array<Image*, 10> All() const {
    return {backThird,   backSecond, backFirst,  backHair,    bodyImage,
            outfitImage, frontHair,  frontFirst, frontSecond, frontThird};
  }
};

class UIStoryCharacter : public Behaviour {
 public:
  // Lets go of the figure's pictures (the episode they came from is being released).
  void ReleasePictures();
  UIStoryCharacter() = default;
  ~UIStoryCharacter() override;
  static UIStoryCharacter* Instance;

  CustomAnimation* characterAnim = nullptr;
  CustomAnimation* characterTabletAnim = nullptr;
  CharacterLayers phoneLayers;
  CharacterLayers tabletLayers;
  FacesAnimationManager* facesManagerPhone = nullptr;
  FacesAnimationManager* facesManagerTablet = nullptr;
  EpisodeReader* episodeReader = nullptr;
  GameManager* gameManager = nullptr;
  bool isCharacterAnimationDone = true;
  bool hasElementToSet = false;
  CharacterJSON toSetCharacter;
  bool toSetFlip = false;
  bool isDeviceTablet = false;
  Node* rectTransform = nullptr;
  Node* rectTabletTransform = nullptr;
  float positionLeft = 0.48f;
  float positionMiddle = 0.5f;
  float positionRight = 0.52f;
  Node* chosenMadeParticlePhone = nullptr;
  Node* chosenMadeParticleTablet = nullptr;
  Node* mainCamera = nullptr;        // carries the story camera
  Node* mainCameraTablet = nullptr;  // the tablet layout's own; the phone one when null
  // The figure's size at the creator's closest zoom: the art's head-to-waist is taller than
  // the space between the wardrobe's tabs and its button at twice the size, so the camera
  // node shrinks as it zooms in (1 at the reading view, this at the body close-up).
  float closeUpFigureScale = 1;
  // The wardrobe's creator flags; null when no wardrobe is wired.
  UIStoryWardrobe* wardrobe = nullptr;
  // Shown for a missing or empty layer.
  Sprite blankImage;

  void SetElement(CharacterJSON character, bool flip);
  // Figures take a little of the scene's light: the background's hue tints every layer (a
  // picture not yet decoded keeps the light as it was).
  void SetSceneLight(const Sprite& background);
  Color sceneLight() const { return sceneLight_; }
  void SetElementCloset(CharacterJSON& character, bool flip);
  void ShowCharacter(bool b);
  void HideCharacterImmediately();
  void SetCharacterToBlank();
  void ForceShowCharacter(bool b);
  void ShowCharacterInWardrobe();
  void AnimateCharacter(float target);
  void ComeOutOnOtherSide(float target);
  Routine ComeOutOnOtherSideAsync(float target);
  void StartZoomInBodySelection();
  void StartZoomInHairSelection();
  void StartZoomOutToOutfit();
  Routine FixFace(int faceid);
  void ShowElement(bool) {}
  void FlipElement(bool) {}

  Node* activeContainer() const { return isDeviceTablet ? rectTabletTransform : rectTransform; }
  CustomAnimation* activeAnim() const {
    return isDeviceTablet ? characterTabletAnim : characterAnim;
  }
  FacesAnimationManager* activeFaces() const {
    return isDeviceTablet ? facesManagerTablet : facesManagerPhone;
  }
  float pivotX() const;

 protected:
  void Awake() override;
  void OnEnable() override;

 private:
  Routine AnimateCharacterAsync(float target);
  // Moves the pivot to one of the three positions (cases of the slide); step per frame as given.
  Routine Slide(float target, bool middleByWardrobe);
  Routine Zoom(float perSecond, float bound, bool below);
  void SetLayers(const CharacterJSON& c);
  void LogCharacter(const CharacterJSON& c);
  void SetPivotX(float x);
  void ShowLayer(Image* img) const;
  void NeutralFaces();
  Sprite SpriteFor(int id) const;
  UIStoryWardrobe* Wardrobe() const;
  bool WardrobeCreator() const;
  bool WardrobeResetting() const;

  RoutineId zoomBody_ = 0, zoomHair_ = 0, zoomOutfit_ = 0;
  Color sceneLight_{255, 255, 255, 255};
  Sprite lightFrom_;  // the background the light is (to be) taken from
  void ApplySceneLight(std::span<const uint32_t> pixels);
  Routine LightWhenDecoded(Sprite background);
};

}  // namespace ink
