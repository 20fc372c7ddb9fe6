/*
 * Dresses and moves the single figure on stage and keeps its face, its light and the story camera
 * in step with it. A record goes through SetElement or SetElementCloset, which fill the ten
 * layers, queue the face for the end of the frame, set scale and mirroring, and start a slide of
 * the container's pivot. isCharacterAnimationDone and the toSet fields link these calls to the
 * slides: a figure that arrives while the flag is false is stored, and the end of a slide applies
 * it. Phone and tablet have separate layers, faces and containers, chosen by isDeviceTablet.
 */
#include "story_screens/ui_story_character.h"

#include <algorithm>

#include <string>

#include "core/game_manager.h"
#include "engine/log.h"
#include "engine/node.h"
#include "story/episode_reader.h"
#include "ui/custom_animation.h"
#include "ui/device_size.h"
#include "ui/skeletal_face_player.h"
#if __has_include("story_screens/ui_story_wardrobe.h")
#include "story_screens/ui_story_wardrobe.h"
// Defined when the wardrobe header exists. Without it UIStoryWardrobe is just a forward
// declaration whose members can't be read, so the two flag readers below answer false.
#define INKVALE_HAS_WARDROBE 1
#endif

namespace ink {

// --- FacesAnimationManager ----------------------------------------------------------------

void FacesAnimationManager::SetFaceActive(int f) {
  // The routine waits 0.1 seconds before it reads activeFace, so although it is started first, it
  // plays neutral on the face chosen below and not on the one being hidden.
  if (isActiveAndEnabled()) StartRoutine(PlayAnimationLate(0.2f, CharacterEmotion::neutral, 0.1f));
  for (SkeletalFacePlayer* face : faces)
    if (face) face->node().SetActive(false);
  activeFace = nullptr;
  // Faces listed without a recorded picture get a null one here. Such a face is kept while faceArt
  // also returns null for its id, and is rebuilt as soon as the episode has a picture for it.
  faceArtOf.resize(faces.size());
  const Sprite art = faceArt ? faceArt(f) : Sprite();
  size_t k = 0;
  while (k < faceid.size() && k < faces.size() && faceid[k] != f) ++k;
  // faces, faceid and faceArtOf are parallel, so the entry is erased at the same index in all
  // three. The node reference is taken first because the erase drops the pointer that leads to it.
  // Setting k to the new size makes the next test treat the id as not found, which leads to
  // makeFace.
  if (k < faceid.size() && k < faces.size() && faces[k] && faceArt && art != faceArtOf[k]) {
    // Made from another episode's picture of the id: make it again from this one.
    Node& stale = faces[k]->node();
    faces.erase(faces.begin() + static_cast<std::ptrdiff_t>(k));
    faceid.erase(faceid.begin() + static_cast<std::ptrdiff_t>(k));
    faceArtOf.erase(faceArtOf.begin() + static_cast<std::ptrdiff_t>(k));
    if (stale.parent()) stale.parent()->DestroyChild(stale);
    k = faces.size();
  }
  if ((k >= faceid.size() || k >= faces.size()) && makeFace) {
    if (SkeletalFacePlayer* made = makeFace(f, art)) {
      made->node().SetActive(false);
      faces.push_back(made);
      faceid.push_back(f);
      faceArtOf.push_back(art);
      k = faces.size() - 1;
    }
  }
  if (k < faceid.size() && k < faces.size() && faces[k]) {
    faces[k]->node().SetActive(true);
    activeFace = faces[k];
    Log("Applying F" + std::to_string(f));
    return;
  }
  LogError("WRONG FACE ID (" + std::to_string(f) + ")??");
}

void FacesAnimationManager::DeactivateFaces() {
  for (SkeletalFacePlayer* face : faces)
    if (face) face->node().SetActive(false);
}

void FacesAnimationManager::PlayAnimation(float talklength, CharacterEmotion e, float delay) {
  // Faces on a node that is inactive in the hierarchy are skipped, so callers such as NeutralFaces
  // can address both layouts without checking which one is in use.
  if (!node().activeInHierarchy()) return;
  StartRoutine(PlayAnimationLate(talklength, e, delay + 0.1f));
}

void FacesAnimationManager::SetNeutral(float talklength, CharacterEmotion e, float delay) {
  if (isActiveAndEnabled()) StartRoutine(PlayAnimationLate(talklength, e, delay + 0.1f));
}

Routine FacesAnimationManager::PlayAnimationLate(float talklength, CharacterEmotion e,
                                                 float delay) {
  co_await WaitSeconds(delay);
  // activeFace is read after the wait, so a face changed in the meantime gets the animation.
  // DeactivateFaces hides the faces but leaves activeFace set, and the second test keeps a hidden
  // face from playing.
  if (activeFace && activeFace->isActiveAndEnabled()) activeFace->PlayAnimation(talklength, e);
}

// --- UIStoryCharacter ---------------------------------------------------------------------

UIStoryCharacter* UIStoryCharacter::Instance = nullptr;

UIStoryCharacter::~UIStoryCharacter() {
  if (Instance == this) Instance = nullptr;
}

void UIStoryCharacter::Awake() {
  Instance = this;
  if (!episodeReader) episodeReader = EpisodeReader::Instance;
  if (!gameManager) gameManager = GameManager::Instance;
  if (!wardrobe && episodeReader) wardrobe = episodeReader->uistorywardrobe;
}

void UIStoryCharacter::OnEnable() {
  isDeviceTablet = IsDeviceTablet(gameManager ? gameManager->services().device : nullptr);
}

// The reader's wardrobe is looked up again on each call while the field is null, so one that is
// wired after Awake is still found.
UIStoryWardrobe* UIStoryCharacter::Wardrobe() const {
  if (wardrobe) return wardrobe;
  EpisodeReader* reader = episodeReader ? episodeReader : EpisodeReader::Instance;
  return reader ? reader->uistorywardrobe : nullptr;
}

bool UIStoryCharacter::WardrobeCreator() const {
#ifdef INKVALE_HAS_WARDROBE
  UIStoryWardrobe* w = Wardrobe();
  return w && w->isCharacterCreator;
#else
  return false;
#endif
}

bool UIStoryCharacter::WardrobeResetting() const {
#ifdef INKVALE_HAS_WARDROBE
  UIStoryWardrobe* w = Wardrobe();
  return w && w->isResettingCreator;
#else
  return false;
#endif
}

// With no container the pivot reads as 1, the same value HideCharacterImmediately uses for a
// hidden figure.
float UIStoryCharacter::pivotX() const {
  const Node* c = activeContainer();
  return c ? c->rect().pivot.x : 1.0f;
}

void UIStoryCharacter::SetPivotX(float x) {
  if (Node* c = activeContainer()) {
    if (c->rect().pivot.x != x) c->EditRect().pivot.x = x;
  }
}

Sprite UIStoryCharacter::SpriteFor(int id) const {
  EpisodeReader* reader = episodeReader ? episodeReader : EpisodeReader::Instance;
  Sprite s = reader ? reader->GetSprite(id) : nullptr;
  return s ? s : blankImage;
}

void UIStoryCharacter::LogCharacter(const CharacterJSON& c) {
  Log("Setting Character: " + c.key + "\r\n name: " + c.name + "\r\n nickname: " + c.nickname +
      "\r\n surname: " + c.surname + "\r\n gender: " + c.gender +
      "\r\n backhair: " + std::to_string(c.backhair) + "\r\n face: " + std::to_string(c.face) +
      "\r\n fronthair: " + std::to_string(c.fronthair) +
      "\r\n outfit: " + std::to_string(c.outfit) + "\r\n body: " + std::to_string(c.body));
}

void UIStoryCharacter::SetLayers(const CharacterJSON& c) {
  const CharacterLayers& L = isDeviceTablet ? tabletLayers : phoneLayers;
  // The order must match CharacterLayers::All(), since ids and images are paired by index: entry 3
  // is the back hair in both, entry 4 the body.
  const int ids[10] = {c.back3,  c.back2,     c.back1,  c.backhair, c.body,
                       c.outfit, c.fronthair, c.front1, c.front2,   c.front3};
  const auto images = L.All();
  for (size_t i = 0; i < images.size(); ++i)
    if (images[i]) images[i]->sprite = SpriteFor(ids[i]);
  for (Image* img : {L.bodyImage, L.outfitImage, L.frontHair})
    if (img && !img->sprite) img->sprite = blankImage;
  // Most figures use few of the ten layers: a blank layer is not drawn at all (a full-figure
  // blit of transparent pixels costs as much as a real one).
  for (Image* img : images) ShowLayer(img);
}

void UIStoryCharacter::ReleasePictures() {
  for (const CharacterLayers* L : {&phoneLayers, &tabletLayers})
    for (Image* img : L->All())
      if (img) img->sprite = blankImage;
}

void UIStoryCharacter::ShowLayer(Image* img) const {
  if (!img) return;
  const EpisodeReader* reader = episodeReader ? episodeReader : EpisodeReader::Instance;
  // Three things count as blank: no sprite, this stage's blank image and the reader's own blank
  // picture. The layer keeps the scene's tint and gets alpha 0.
  const bool blank =
      !img->sprite || img->sprite == blankImage || (reader && img->sprite == reader->blank_char);
  img->color = {sceneLight_.r, sceneLight_.g, sceneLight_.b, static_cast<uint8_t>(blank ? 0 : 255)};
}

void UIStoryCharacter::SetSceneLight(const Sprite& background) {
  // Recorded before any early return, even when null, so that a wait begun for an older background
  // can tell it has been replaced. If A is still decoding when B arrives, A's routine finds B here
  // and leaves the light alone.
  lightFrom_ = background;
  if (!background) return;
  // A background still decoding on a worker (a game that draws) lights the stage once it is
  // decoded, so the tap that brings it in never waits on it; so does any in a run that draws no
  // frame (it never is). One nobody has begun is decoded here.
  const EpisodeReader* reader = episodeReader ? episodeReader : EpisodeReader::Instance;
  const bool undrawn = reader && reader->framesUndrawn;
  if (background->pending && !background->pending->Finished() &&
      (undrawn || background->pending->Started())) {
    if (isActiveAndEnabled()) StartRoutine(LightWhenDecoded(background));
    return;
  }
  ApplySceneLight(background->Pixels());
}

// The sprite is taken by value because the routine outlives the call that started it; a reference
// could dangle by the time decoding ends.
Routine UIStoryCharacter::LightWhenDecoded(Sprite background) {
  auto decoded = [background] { return background->pending->Finished(); };
  co_await WaitUntil(decoded);
  if (lightFrom_ == background) ApplySceneLight(background->Pixels());
}

void UIStoryCharacter::ApplySceneLight(std::span<const uint32_t> px) {
  if (px.empty()) return;
  // A sparse sample is the hue well enough: a background is millions of pixels.
  uint64_t r = 0, g = 0, b = 0, n = 0;
  // A picture of 1920 by 1080 has 2,073,600 pixels, which gives a step of 506 and about 4,100
  // samples. The lower limit of 1 matters below 4096 pixels, where a step of 0 would loop forever.
  const size_t step = std::max<size_t>(1, px.size() / 4096);
  for (size_t i = 0; i < px.size(); i += step) {
    const uint32_t p = px[i];
    if ((p & 0xFFu) == 0) continue;  // transparent
    r += p >> 24;
    g += (p >> 16) & 0xFFu;
    b += (p >> 8) & 0xFFu;
    ++n;
  }
  if (n == 0) return;
  // The extra 1 prevents a division by zero when the sampled pixels are all black; each channel
  // then comes out at 204, the darkest tint possible. Sums in the ratio 5:3:1 give hues 255, 153
  // and 51, and so tints of 255, 235 and 214.
  const float top = static_cast<float>(std::max({r, g, b, uint64_t{1}}));
  // Its hue at full strength, a fifth of the way from white.
  const auto tint = [top](uint64_t c) {
    const float hue = static_cast<float>(c) / top * 255.0f;
    return static_cast<uint8_t>(255.0f + (hue - 255.0f) * 0.2f + 0.5f);
  };
  sceneLight_ = {tint(r), tint(g), tint(b), 255};
  for (const CharacterLayers* L : {&phoneLayers, &tabletLayers}) {
    for (Image* img : L->All()) {
      // Alpha is kept because ShowLayer uses it to hide blank layers.
      if (img) img->color = {sceneLight_.r, sceneLight_.g, sceneLight_.b, img->color.a};
    }
  }
}

void UIStoryCharacter::SetElement(CharacterJSON character, bool flip) {
  // There is one place to wait in, so of several figures sent while the flag is false the last one
  // wins.
  if (!isCharacterAnimationDone) {
    toSetCharacter = std::move(character);
    toSetFlip = flip;
    hasElementToSet = true;
    return;
  }
  LogCharacter(character);
  SetLayers(character);
  if (isActiveAndEnabled()) StartRoutine(FixFace(character.face));
  if (CustomAnimation* a = activeAnim()) a->SetValue(0);
  if (CustomAnimation* a = activeAnim()) {
    // Taller, shorter, stockier or slighter than the paper doll, standing on the same feet.
    const FigureScale f = FigureScaleOf(character);
    // Mirroring is a negative horizontal scale, so the figure's own proportions survive the flip.
    a->node().EditRect().scale = flip ? Vec2{-f.x, f.y} : Vec2{f.x, f.y};
  }
  ShowCharacter(true);
}

// The record is a reference, so the hair set for the first creator stage also changes the caller's
// copy. Unlike SetElement, this starts ComeOutOnOtherSideAsync directly and leaves
// isCharacterAnimationDone true, so a further figure arriving during this slide is applied at once
// instead of being stored.
void UIStoryCharacter::SetElementCloset(CharacterJSON& character, bool flip) {
  EpisodeReader* reader = episodeReader ? episodeReader : EpisodeReader::Instance;
  const bool firstBook = reader && reader->CurrentStoryId && *reader->CurrentStoryId == "Velmora";
  if (firstBook && WardrobeCreator() && reader->characterCreatorStage == 0) {
    character.fronthair = 15033;
    character.backhair = 25033;
  }
  Log("SetCharCloset");
  if (!isCharacterAnimationDone) {
    toSetCharacter = character;
    toSetFlip = flip;
    hasElementToSet = true;
    return;
  }
  LogCharacter(character);
  SetLayers(character);
  if (isActiveAndEnabled()) StartRoutine(FixFace(character.face));
  if (CustomAnimation* a = activeAnim()) {
    const FigureScale f = FigureScaleOf(character);
    a->node().EditRect().scale = flip ? Vec2{-f.x, f.y} : Vec2{f.x, f.y};
  }
  if (isActiveAndEnabled()) StartRoutine(ComeOutOnOtherSideAsync(0.5f));
}

void UIStoryCharacter::NeutralFaces() {
  for (FacesAnimationManager* f : {facesManagerPhone, facesManagerTablet})
    if (f) f->PlayAnimation(0.2f, CharacterEmotion::neutral, 0);
}

void UIStoryCharacter::ShowCharacter(bool b) {
  if (!b) NeutralFaces();
  EpisodeReader* reader = episodeReader ? episodeReader : EpisodeReader::Instance;
  const int type = reader ? reader->episodeElement.type : -1;
  const bool centred = type == ToInt(ElementType::closet) || type == ToInt(ElementType::createli) ||
                       WardrobeCreator();
  // The 0 for hiding is a code and not a pivot: AnimateCharacterAsync answers it by setting the
  // pivot to 1, without a slide.
  AnimateCharacter(b ? (centred ? 0.5f : 0.48f) : 0.0f);
}

void UIStoryCharacter::AnimateCharacter(float target) {
  Log("SHOWING/HIDING CHAR NORMALLY WITH " + std::to_string(target));
  isCharacterAnimationDone = false;
  if (isActiveAndEnabled())
    StartRoutine(AnimateCharacterAsync(target));
  else if (target == 0)
    HideCharacterImmediately();
}

// The target chooses a branch, and the position fields decide where the slide ends. From a hidden
// pivot of 1 to 0.48 it takes about half a second. A pivot already beyond the left or right end
// returns without waiting a frame.
Routine UIStoryCharacter::Slide(float target, bool middleSteps) {
  float f = pivotX();
  if (target < 0.5f) {
    while (f >= positionLeft) {
      SetPivotX(f);
      co_await NextFrame();
      f -= time().deltaTime;
    }
  } else if (target == 0.5f) {
    const bool down = pivotX() > 0.5f;
    while (down ? f >= positionMiddle : f <= positionMiddle) {
      SetPivotX(f);
      co_await NextFrame();
      // The next pass writes f again before its frame is waited for, so this value lasts just
      // after the final pass. It leaves the figure exactly in the middle, wherever the last step
      // would have landed.
      SetPivotX(positionMiddle);
      // A step of 5 exceeds the whole pivot range, so a creator reset ends the slide after one
      // frame: from 1, f drops to -4. The flag is read on each pass, so it can also cut short a
      // slide already under way.
      const float step = middleSteps && WardrobeResetting() ? 5.0f : 1.3f * time().deltaTime;
      f = down ? f - step : f + step;
    }
  } else {
    while (f <= positionRight) {
      SetPivotX(f);
      co_await NextFrame();
      f += time().deltaTime;
    }
  }
}

Routine UIStoryCharacter::AnimateCharacterAsync(float target) {
  if (target == 0) {
    HideCharacterImmediately();
    co_return;
  }
  co_await Slide(target, true);
  // Must be true before the stored figure is applied, or SetElement would take the stage for busy
  // and store it again.
  isCharacterAnimationDone = true;
  if (hasElementToSet) {
    SetElement(toSetCharacter, toSetFlip);
    hasElementToSet = false;
  }
}

void UIStoryCharacter::ComeOutOnOtherSide(float target) {
  isCharacterAnimationDone = false;
  if (isActiveAndEnabled()) StartRoutine(ComeOutOnOtherSideAsync(target));
}

Routine UIStoryCharacter::ComeOutOnOtherSideAsync(float target) {
  // Held across the slide, because OnEnable can change isDeviceTablet meanwhile and activeAnim()
  // would then return the other layout's animation. A target of 0.5, as SetElementCloset passes,
  // leaves its value untouched.
  CustomAnimation* remembered = activeAnim();
  co_await Slide(target, true);
  isCharacterAnimationDone = true;
  if (remembered) {
    if (target < 0.1f)
      remembered->SetValue(1);
    else if (target > 0.9f)
      remembered->SetValue(0);
  }
  if (hasElementToSet) {
    SetElementCloset(toSetCharacter, toSetFlip);
    hasElementToSet = false;
  }
}

void UIStoryCharacter::HideCharacterImmediately() {
  SetPivotX(1);
  NeutralFaces();
}

void UIStoryCharacter::SetCharacterToBlank() {
  for (const CharacterLayers* L : {&tabletLayers, &phoneLayers})
    for (Image* img : L->All())
      if (img) {
        img->sprite = blankImage;
        ShowLayer(img);
      }
}

// Sets the animation value directly: no slide is started and isCharacterAnimationDone is not
// changed.
void UIStoryCharacter::ForceShowCharacter(bool b) {
  Log(std::string("ForceShowChar(") + (b ? "True" : "False") + ")");
  if (!b) NeutralFaces();
  if (isDeviceTablet) {
    if (characterTabletAnim) characterTabletAnim->SetValue(b ? 0.1f : 0.0f);
  } else {
    if (characterAnim) characterAnim->SetValue(b ? 0.7f : 0.0f);
  }
}

void UIStoryCharacter::ShowCharacterInWardrobe() {
  NeutralFaces();
  AnimateCharacter(0.5f);
}

// The sign of perSecond must agree with below: negative with true, positive with false. The step
// that would cross the bound is dropped, so the size stops just inside it. A size already beyond
// the bound ends the zoom on its first pass.
Routine UIStoryCharacter::Zoom(float perSecond, float bound, bool below) {
  Node* camNode = isDeviceTablet && mainCameraTablet ? mainCameraTablet : mainCamera;
  Camera* cam = camNode ? camNode->camera() : nullptr;
  if (!cam) co_return;
  while (true) {
    const float next = cam->orthographicSize + perSecond * time().deltaTime;
    if (below ? next < bound : next > bound) break;
    cam->orthographicSize = next;
    // Between the reading view (5) and the body close-up (2.5) the figure eases down to its
    // close-up size, around the camera node's pivot, where the camera zooms too.
    const float t = std::clamp((5 - next) / (5 - 2.5f), 0.0f, 1.0f);
    // With closeUpFigureScale at 0.8, a camera size of 3.75 is halfway, so t is 0.5 and k is 0.9.
    // The default of 1 keeps the node's scale at 1 throughout.
    const float k = 1 - (1 - closeUpFigureScale) * t;
    if (camNode->rect().scale.x != k) camNode->EditRect().scale = {k, k};
    co_await NextFrame();
  }
}

void UIStoryCharacter::StartZoomInBodySelection() {
  if (zoomBody_) StopRoutine(zoomBody_);
  zoomBody_ = isActiveAndEnabled() ? StartRoutine(Zoom(-2, 2.5f, true)) : 0;
}

void UIStoryCharacter::StartZoomInHairSelection() {
  if (zoomHair_) StopRoutine(zoomHair_);
  // Positive speed: this pulls back from the body close-up, taking about half a second from 2.5 to
  // 3.5. From the reading view at 5 it changes nothing, as the first step is already past 3.5.
  zoomHair_ = isActiveAndEnabled() ? StartRoutine(Zoom(2, 3.5f, false)) : 0;
}

void UIStoryCharacter::StartZoomOutToOutfit() {
  if (zoomOutfit_) StopRoutine(zoomOutfit_);
  zoomOutfit_ = isActiveAndEnabled() ? StartRoutine(Zoom(4, 5, false)) : 0;
}

Routine UIStoryCharacter::FixFace(int faceid) {
  co_await EndOfFrame();
  if (FacesAnimationManager* f = activeFaces()) f->SetFaceActive(faceid);
}

}  // namespace ink
