/*
 * Evaluates keyframed curves at one shared progress value and writes the results to node
 * rectangles, alpha groups and layout spacing. LoadObjects caches what the listed nodes offer;
 * RefreshAnimation reads the current values, overlays the curves and writes back the groups they
 * touched. Progress arrives through SetValue, or from PlayAnimation, which switches on Update
 * until the value passes 1. Layout rebuilds go through a routine that waits for the end of the
 * frame.
 */
#include "ui/custom_animation.h"

#include <algorithm>
#include <cmath>

#include "engine/log.h"
#include "engine/node.h"

namespace ink {

void CustomAnimation::Awake() {
  LoadObjects();
}

// Pointers are taken once, so an alpha group or layout added to a node later is missed until this
// runs again. The stored x and y angles and z scale return to their defaults.
void CustomAnimation::LoadObjects() {
  caches_.clear();
  caches_.reserve(objects.size());
  for (const ObjectRectAnimation& o : objects) {
    Cache c;
    if (o.refObject) {
      c.rect = o.refObject;
      c.alphaGroup = o.refObject->alphaGroup();
      c.layout = o.refObject->verticalLayout();
    }
    caches_.push_back(c);
  }
  isset_ = true;
}

void CustomAnimation::SetValue(float f) {
  // std::clamp lets NaN through, so it has to be caught first.
  if (std::isnan(f)) f = 0;
  animationProgressValue = std::clamp(f, 0.0f, 1.0f);
  RefreshAnimation();
}

void CustomAnimation::PlayAnimation() {
  if (forceStopAnimation) return;
  playAnimation = true;
  isAnimationOver_ = false;
  // No curve is applied at 0 here; the first Update advances the progress and then refreshes.
  animationProgressValue = 0;
  SetNeedsUpdate(true);
  StartLayoutRebuild();
}

void CustomAnimation::Update() {
  if (!playAnimation) {
    SetNeedsUpdate(false);
    return;
  }
  animationProgressValue += time().deltaTime * animationSpeed;
  // At animationSpeed 2 a run takes about half a second. The overshoot is cut to 1 before the
  // refresh below, so the last evaluation is exactly at the end of the curves.
  if (animationProgressValue > 1) {
    animationProgressValue = 1;
    playAnimation = false;
    isAnimationOver_ = true;
    SetNeedsUpdate(false);
    if (!dontupdatelayout) StartLayoutRebuild();
  }
  RefreshAnimation();
}

void CustomAnimation::RefreshAnimation() {
  // A changed object count is noticed here, but a node swapped in place is not. This pass only
  // rebuilds the caches; curves apply from the next one.
  if (!isset_ || caches_.size() != objects.size()) {
    LoadObjects();
    return;
  }
  const float t = animationProgressValue;
  for (size_t i = 0; i < objects.size(); ++i) {
    Cache& c = caches_[i];
    if (!c.rect && !c.alphaGroup && !c.layout) continue;
    const RectTransform cur = c.rect ? c.rect->rect() : RectTransform{};
    Vec2 pos = cur.anchoredPosition, size = cur.sizeDelta, amin = cur.anchorMin,
         amax = cur.anchorMax, pivot = cur.pivot, scale = cur.scale;
    float rx = c.rotationX, ry = c.rotationY, rz = cur.rotation, sz = c.scaleZ;
    float alpha = c.alphaGroup ? c.alphaGroup->alpha : 1;
    float spacing = c.layout ? c.layout->spacing : 0;
    // These flags record which groups a curve named. Groups without a flag are not written, so
    // other code can keep moving them while this animation runs.
    bool gPos = false, gSize = false, gMin = false, gMax = false, gPivot = false, gRot = false,
         gScale = false, gAlpha = false, gSpace = false;
    for (const ComponentRectAnimation& a : objects[i].components) {
      const float v = a.behaviour.Evaluate(t);
      switch (a.component) {
        case ComponentType::anchoredPositionX:
          pos.x = v;
          gPos = true;
          break;
        case ComponentType::anchoredPositionY:
          pos.y = v;
          gPos = true;
          break;
        case ComponentType::sizeDeltaX:
          size.x = v;
          gSize = true;
          break;
        case ComponentType::sizeDeltaY:
          size.y = v;
          gSize = true;
          break;
        case ComponentType::anchorMinX:
          amin.x = v;
          gMin = true;
          break;
        case ComponentType::anchorMinY:
          amin.y = v;
          gMin = true;
          break;
        case ComponentType::anchorMaxX:
          amax.x = v;
          gMax = true;
          break;
        case ComponentType::anchorMaxY:
          amax.y = v;
          gMax = true;
          break;
        case ComponentType::pivotX:
          pivot.x = v;
          gPivot = true;
          break;
        case ComponentType::pivotY:
          pivot.y = v;
          gPivot = true;
          break;
        case ComponentType::rotationX:
          rx = v;
          gRot = true;
          break;
        case ComponentType::rotationY:
          ry = v;
          gRot = true;
          break;
        case ComponentType::rotationZ:
          rz = v;
          gRot = true;
          break;
        case ComponentType::scaleX:
          scale.x = v;
          gScale = true;
          break;
        case ComponentType::scaleY:
          scale.y = v;
          gScale = true;
          break;
        case ComponentType::scaleZ:
          sz = v;
          gScale = true;
          break;
        case ComponentType::alpha:
          alpha = v;
          gAlpha = true;
          break;
        case ComponentType::vertspace:
          spacing = v;
          gSpace = true;
          break;
      }
    }
    if (c.rect && (gPos || gSize || gMin || gMax || gPivot || gRot || gScale)) {
      // Only touch the rectangle when something changed, so an unchanged refresh does not
      // mark the layout dirty.
      const RectTransform& r = c.rect->rect();
      // rx, ry and sz are absent because the rectangle does not hold them; they are stored below
      // even when nothing here differs.
      const bool differs = (gPos && !(r.anchoredPosition == pos)) ||
                           (gSize && !(r.sizeDelta == size)) || (gMin && !(r.anchorMin == amin)) ||
                           (gMax && !(r.anchorMax == amax)) || (gPivot && !(r.pivot == pivot)) ||
                           (gRot && r.rotation != rz) || (gScale && !(r.scale == scale));
      if (differs) {
        RectTransform& w = c.rect->EditRect();
        if (gPos) w.anchoredPosition = pos;
        if (gSize) w.sizeDelta = size;
        if (gMin) w.anchorMin = amin;
        if (gMax) w.anchorMax = amax;
        if (gPivot) w.pivot = pivot;
        if (gRot) w.rotation = rz;
        if (gScale) w.scale = scale;
      }
      if (gRot) {
        c.rotationX = rx;
        c.rotationY = ry;
      }
      if (gScale) c.scaleZ = sz;
    }
    if (c.alphaGroup && gAlpha) c.alphaGroup->alpha = alpha;
    if (c.layout && gSpace && c.layout->spacing != spacing) {
      c.layout->spacing = spacing;
      // The layout was taken from the same refObject, so rect is set whenever layout is.
      c.rect->MarkLayoutDirty();
    }
  }
  // Skipped while a rebuild is already waiting for the end of the frame.
  if (shouldUpdateLayoutEveryFrame && !updatinglayout_) StartLayoutRebuild();
}

void CustomAnimation::StartLayoutRebuild() {
  if (isActiveAndEnabled()) StartRoutine(UpdateLayoutRoutine());
}

Routine CustomAnimation::UpdateLayoutRoutine() {
  updatinglayout_ = true;
  // Waiting lets the frame's other changes land first, so the rebuild covers them too.
  co_await EndOfFrame();
  for (const Cache& c : caches_) {
    if (!c.rect) continue;
    c.rect->RebuildLayoutNow();
  }
  Log("Updating Canvas On Object: " + node().name());
  updatinglayout_ = false;
}

}  // namespace ink
