/*
 * Builds a face out of nodes and poses it from keyframed clips. BuildFace lays out the parts,
 * registers them with the skeleton in their rest pose and passes the clips to AddClip, where
 * Finish works out when each one moves. SetAnimation and SetMood pick clips by index. The Play
 * routine advances the shared track time, has ApplyPose recompute the parts from rest, and asks
 * NextChange whether to wait for a frame or sleep longer. Parts have to be registered before the
 * tracks are made, because a track refers to its part by index.
 */
#include "ui/face_rig.h"

#include <algorithm>
#include <cmath>

#include "engine/log.h"

namespace ink {

// --- clips --------------------------------------------------------------------------------

void FaceClip::Finish() {
  // Written as a negated test so that NaN is caught along with zero and negative values. Play
  // divides by the duration through fmod, which needs it above zero.
  if (!(duration > 0.01f)) duration = 0.01f;
  moving.clear();
  for (const FaceTrack& tr : tracks) {
    const auto& keys = tr.curve.keys();
    for (size_t i = 1; i < keys.size(); ++i) {
      const Keyframe& a = keys[i - 1];
      const Keyframe& b = keys[i];
      // Equal end values are not enough: with a non-zero tangent the curve still bulges between
      // the two keys, so that stretch counts as moving.
      const bool flat = a.value == b.value && a.outTangent == 0 && b.inTangent == 0;
      // Spans are cut to the clip's own length. A pair of keys lying wholly past the end comes out
      // reversed or empty and is dropped by the merge below.
      if (!flat) moving.emplace_back(std::max(0.0f, a.time), std::min(duration, b.time));
    }
  }
  // The merge compares each span only with the last one kept, so it depends on this order. For
  // "sad" the tracks give spans such as 0 to 0.15, 0 to 0.25, 0.3 to 0.5 and 0.3 to 0.6, which
  // merge into 0 to 0.25 and 0.3 to 0.6.
  std::sort(moving.begin(), moving.end());
  std::vector<std::pair<float, float>> merged;
  for (const auto& s : moving) {
    if (s.second <= s.first) continue;
    if (!merged.empty() && s.first <= merged.back().second)
      merged.back().second = std::max(merged.back().second, s.second);
    else
      merged.push_back(s);
  }
  moving = std::move(merged);
}

// Spans are half open: at the very end of a span the pose has already settled, so the answer there
// is false.
bool FaceClip::IsMoving(float t) const {
  for (const auto& s : moving)
    if (t >= s.first && t < s.second) return true;
  return false;
}

// Relies on the spans being sorted and disjoint: the first one not yet over decides. With "sad", t
// = 0.1 gives 0.1 (moving now), t = 0.27 gives 0.3 (the tear is next) and t = 0.6 gives the
// duration.
float FaceClip::NextChange(float t) const {
  for (const auto& s : moving) {
    if (t < s.second) return std::max(t, s.first);
  }
  return duration;
}

// --- skeleton -----------------------------------------------------------------------------

int FaceSkeleton::AddPart(Node& node, std::string_view name) {
  // The rest pose is whatever the node shows at this moment, so positions and alpha must be set
  // before the call. The skeleton keeps a bare pointer, so the node has to outlive it.
  const RectTransform& r = node.rect();
  const float alpha = node.alphaGroup() ? node.alphaGroup()->alpha : 1.0f;
  parts_.push_back({&node, name.empty() ? node.name() : std::string(name), r.anchoredPosition,
                    r.scale, r.rotation, alpha});
  return static_cast<int>(parts_.size()) - 1;
}

// Returns the first part of that name, or -1, which Part turns into null.
int FaceSkeleton::FindPart(std::string_view name) const {
  for (size_t i = 0; i < parts_.size(); ++i)
    if (parts_[i].name == name) return static_cast<int>(i);
  return -1;
}

Node* FaceSkeleton::Part(int i) const {
  return i >= 0 && i < PartCount() ? parts_[static_cast<size_t>(i)].node : nullptr;
}

// Each call starts again from the rest pose, so nothing accumulates from one frame to the next and
// the same arguments give the same face.
void FaceSkeleton::ApplyPose(const FaceClip* mood, const FaceClip* clip, float t) {
  // Work on copies so a part whose pose ends where it was is not touched (no relayout).
  struct Pose {
    Vec2 pos;
    Vec2 scale;
    float rotation;
    float alpha;
  };
  for (size_t i = 0; i < parts_.size(); ++i) {
    PartPose& p = parts_[i];
    Pose pose{p.restPosition, p.restScale, p.restRotation, p.restAlpha};
    // Called first for the mood and then for the clip, both writing into the same pose. With
    // "happy" held, the eyes stand at 0.62 of their height; a blink at its lowest key, 0.08,
    // brings them to 0.62 * 0.08, about 0.05, and back to 0.62 afterwards.
    const auto layer = [&](const FaceClip& c, float at) {
      for (const FaceTrack& tr : c.tracks) {
        if (tr.part != static_cast<int>(i)) continue;
        const float v = tr.curve.Evaluate(at);
        switch (tr.property) {
          case FaceProperty::OffsetX:
            pose.pos.x += v;
            break;
          case FaceProperty::OffsetY:
            pose.pos.y += v;
            break;
          case FaceProperty::ScaleX:
            pose.scale.x *= v;
            break;
          case FaceProperty::ScaleY:
            pose.scale.y *= v;
            break;
          case FaceProperty::Rotation:
            pose.rotation += v;
            break;
          case FaceProperty::Alpha:
            // Replaces instead of multiplying, so a clip can show a part whose rest alpha is 0. A
            // part for which the clip has no alpha track keeps the mood's value, which is how a
            // smile survives a blink.
            pose.alpha = std::clamp(v, 0.0f, 1.0f);
            break;
        }
      }
    };
    if (mood) layer(*mood, mood->duration);
    if (clip) layer(*clip, t);
    const RectTransform& r = p.node->rect();
    if (!(r.anchoredPosition == pose.pos) || !(r.scale == pose.scale) ||
        r.rotation != pose.rotation) {
      RectTransform& w = p.node->EditRect();
      w.anchoredPosition = pose.pos;
      w.scale = pose.scale;
      w.rotation = pose.rotation;
    }
    // A part without an alpha group ignores its alpha tracks; BuildFace therefore gives a group to
    // the mouth shapes, the blushes and the tear.
    if (AlphaGroup* g = p.node->alphaGroup()) g->alpha = pose.alpha;
  }
}

// --- playback -----------------------------------------------------------------------------

void SkeletonAnimation::AddClip(FaceClip clip) {
  // Has to come before the clip is stored: without the spans, NextChange would report the end of
  // the clip at once and a one-shot would jump to its last pose.
  clip.Finish();
  for (FaceClip& c : clips_) {
    if (c.name == clip.name) {
      // Replaced in its own slot, so the current and mood indices stay valid and names stay
      // unique.
      c = std::move(clip);
      return;
    }
  }
  clips_.push_back(std::move(clip));
}

bool SkeletonAnimation::HasClip(std::string_view name) const {
  return std::any_of(clips_.begin(), clips_.end(),
                     [&](const FaceClip& c) { return c.name == name; });
}

const std::string& SkeletonAnimation::CurrentName() const {
  // The function returns a reference, so the empty name needs an object that outlives the call.
  static const std::string kNone;
  return current_ >= 0 ? clips_[static_cast<size_t>(current_)].name : kNone;
}

int SkeletonAnimation::FindClip(std::string_view name) const {
  int found = -1;
  for (size_t i = 0; i < clips_.size(); ++i)
    if (clips_[i].name == name) found = static_cast<int>(i);
  return found;
}

float SkeletonAnimation::ClipDuration(std::string_view name) const {
  const int i = FindClip(name);
  return i < 0 ? 0.0f : clips_[static_cast<size_t>(i)].duration;
}

const std::string& SkeletonAnimation::MoodName() const {
  static const std::string kNone;
  return mood_ >= 0 ? clips_[static_cast<size_t>(mood_)].name : kNone;
}

bool SkeletonAnimation::SetMood(std::string_view name) {
  // Both "" and an unknown name give -1 and clear the mood; the return value is what tells them
  // apart.
  const int found = name.empty() ? -1 : FindClip(name);
  if (found == mood_) return found >= 0 || name.empty();
  mood_ = found;
  // The clip that just ended in this very pose becomes the mood; played on top as well, its
  // changes would count twice.
  if (found >= 0 && current_ == found) {
    if (routine_) StopRoutine(routine_);
    routine_ = 0;
    current_ = -1;
    playing_ = false;
    time_ = 0;
  }
  // Posed here directly because no routine may be running, for example after a one-shot has ended.
  // The clip on the track keeps its time and is laid over the new mood.
  const FaceClip* clip = current_ >= 0 ? &clips_[static_cast<size_t>(current_)] : nullptr;
  skeleton.ApplyPose(mood_ >= 0 ? &clips_[static_cast<size_t>(mood_)] : nullptr, clip, time_);
  return found >= 0 || name.empty();
}

bool SkeletonAnimation::SetAnimation(int track, std::string_view name, bool loop) {
  // Track 0 is the only one; any other number is refused without touching what plays.
  if (track != 0) return false;
  const int found = FindClip(name);
  if (found < 0) {
    LogWarning("face animation not found: " + std::string(name));
    return false;
  }
  current_ = found;
  loop_ = loop;
  // Choosing the clip that is already playing starts it over.
  time_ = 0;
  playing_ = true;
  // The old routine has to go first; two of them would both advance the same track time.
  if (routine_) StopRoutine(routine_);
  routine_ = 0;
  // On an inactive node the clip is only noted down: playing_ stays true and OnEnable starts the
  // routine later.
  if (isActiveAndEnabled()) routine_ = StartRoutine(Play());
  return true;
}

void SkeletonAnimation::OnEnable() {
  // Carries on from the time reached before the node was disabled. A one-shot that has finished is
  // not started again, since playing_ is false by then.
  if (playing_ && current_ >= 0) routine_ = StartRoutine(Play());
}

void SkeletonAnimation::OnDisable() {
  routine_ = 0;  // the scheduler stops our routines on deactivation
}

Routine SkeletonAnimation::Play() {
  // Looked up anew on each use, so a mood changed during a wait shows in the next pose.
  const auto mood = [this]() -> const FaceClip* {
    return mood_ >= 0 ? &clips_[static_cast<size_t>(mood_)] : nullptr;
  };
  while (current_ >= 0) {
    const FaceClip& clip = clips_[static_cast<size_t>(current_)];
    skeleton.ApplyPose(mood(), &clip, time_);
    const float next = clip.NextChange(time_);
    // This ends a one-shot as soon as its last curve settles, which can be before its duration.
    // "happy" lasts 0.6 but its last key is at 0.3, so from there NextChange answers 0.6,
    // playing() turns false and trackTime() jumps to 0.6.
    if (!loop_ && next >= clip.duration) {
      // Nothing moves any more: show the end pose and stop asking for frames.
      skeleton.ApplyPose(mood(), &clip, clip.duration);
      time_ = clip.duration;
      playing_ = false;
      routine_ = 0;
      co_return;
    }
    const double before = time().time;
    // Sleeps through a flat stretch: "blinking" moves until 0.16 and lasts 1.0, so looping it
    // costs one wait of about 0.84 seconds per round. Inside a moving span, or a hair before one,
    // it goes frame by frame instead.
    if (next > time_ + 1e-4f)
      co_await WaitSeconds(next - time_);
    else
      co_await NextFrame();
    // Adds the time that really passed, as a wait can end later than asked.
    time_ += static_cast<float>(time().time - before);
    if (current_ < 0) break;
    // Fetched again after the wait: an AddClip in the meantime may have moved the list's storage,
    // and the earlier reference with it.
    const FaceClip& now = clips_[static_cast<size_t>(current_)];
    if (time_ >= now.duration) {
      if (loop_)
        time_ = std::fmod(time_, now.duration);
      else
        time_ = now.duration;
    }
  }
  routine_ = 0;
}

// --- the built face -----------------------------------------------------------------------

namespace {

// The position is a fraction of the parent with y growing downwards, while the size is absolute.
// The centred pivot makes scaling and turning act around the part's middle.
Node& Part(Node& parent, std::string name, Vec2 at, Vec2 size) {
  Node& n = parent.AddChild(std::move(name));
  RectTransform& r = n.EditRect();
  r.anchorMin = at;
  r.anchorMax = at;
  r.pivot = {0.5f, 0.5f};
  r.sizeDelta = size;
  return n;
}

Image& Shape(Node& n, Color c) {
  Image& img = n.AddImage();
  img.color = c;
  // Half the shorter side rounds the ends fully: a square becomes a circle, anything longer a
  // pill. The size must already be set on the node.
  img.cornerRadius = std::min(n.rect().sizeDelta.x, n.rect().sizeDelta.y) * 0.5f;
  return img;
}

// A half ellipse: a full one seen through a mask that keeps its lower (smile) or upper half.
Node& HalfEllipse(Node& parent, std::string name, Vec2 at, Vec2 size, bool lower, Color c) {
  Node& mask = Part(parent, std::move(name), at, {size.x, size.y * 0.5f});
  mask.AddMask().showGraphic = false;
  Node& shape = mask.AddChild("Shape");
  RectTransform& r = shape.EditRect();
  // The full shape is centred on an edge of the half-height mask: on the top edge its lower half
  // falls inside, on the bottom edge its upper half does.
  r.anchorMin = r.anchorMax = {0.5f, lower ? 0.0f : 1.0f};
  r.pivot = {0.5f, 0.5f};
  r.sizeDelta = size;
  Shape(shape, c);
  return mask;
}

AnimationCurve Steps(std::initializer_list<std::pair<float, float>> pts) {
  AnimationCurve c;
  // The zero tangents matter to Finish: two neighbouring keys of equal value then count as flat,
  // and the face can sleep between them.
  for (auto [t, v] : pts) c.AddKey({t, v, 0, 0});
  return c;
}

}  // namespace

void BuildFace(Node& root, Vec2 s, SkeletonAnimation& anim, const FaceLook& look) {
  const float w = s.x, h = s.y;
  const Color white{250, 248, 244, 255};
  const Color mouthDark{110, 34, 48, 255};
  const Color ink{29, 27, 51, 255};

  Node& blushL = Part(root, "BlushL", {0.24f, 0.62f}, {w * 0.18f, h * 0.07f});
  Shape(blushL, Color{232, 120, 130, 150});
  // Hidden at rest. The value is set before AddPart below records it, so a pose without a blush
  // track returns to 0.
  blushL.AddAlphaGroup().alpha = 0;
  Node& blushR = Part(root, "BlushR", {0.76f, 0.62f}, {w * 0.18f, h * 0.07f});
  Shape(blushR, Color{232, 120, 130, 150});
  blushR.AddAlphaGroup().alpha = 0;

  for (const char* side : {"L", "R"}) {
    const bool left = side[0] == 'L';
    Node& eye =
        Part(root, std::string("Eye") + side, {left ? 0.32f : 0.68f, 0.46f}, {w * 0.2f, h * 0.11f});
    Shape(eye, white);
    Node& pupil = Part(eye, "Pupil", {0.5f, 0.5f}, {h * 0.1f, h * 0.1f});
    Shape(pupil, look.iris);
    Node& core = Part(pupil, "Core", {0.5f, 0.5f}, {h * 0.045f, h * 0.045f});
    Shape(core, Color{20, 18, 26, 255});
    // A glint brings the eye to life; the lash line rides the eye's top edge as it narrows.
    Node& glint = Part(pupil, "Glint", {0.68f, 0.3f}, {h * 0.03f, h * 0.03f});
    Shape(glint, Color{255, 255, 255, 235});
    Node& lash = Part(eye, "Lash", {0.5f, 0.06f}, {w * 0.23f, h * 0.026f});
    Shape(lash, ink);
    Node& brow = Part(root, std::string("Brow") + side, {left ? 0.31f : 0.69f, 0.33f},
                      {w * 0.25f, h * 0.048f});
    Shape(brow, look.brow);
  }

  Node& nose = Part(root, "Nose", {0.5f, 0.6f}, {w * 0.08f, h * 0.045f});
  Shape(nose, Color{110, 55, 45, 60});
  Node& tear = Part(root, "Tear", {0.3f, 0.55f}, {w * 0.05f, h * 0.075f});
  Shape(tear, Color{150, 205, 240, 230});
  tear.AddAlphaGroup().alpha = 0;

  Node& mouth = Part(root, "Mouth", {0.5f, 0.74f}, {w * 0.34f, h * 0.16f});
  Node& neutral = Part(mouth, "Neutral", {0.5f, 0.5f}, {w * 0.22f, h * 0.035f});
  Shape(neutral, look.lips);
  neutral.AddAlphaGroup();
  Node& smile = HalfEllipse(mouth, "Smile", {0.5f, 0.6f}, {w * 0.28f, h * 0.16f}, true, mouthDark);
  smile.AddAlphaGroup().alpha = 0;
  Node& open = Part(mouth, "Open", {0.5f, 0.5f}, {w * 0.13f, h * 0.11f});
  Shape(open, mouthDark);
  open.AddAlphaGroup().alpha = 0;
  Node& frown = HalfEllipse(mouth, "Frown", {0.5f, 0.55f}, {w * 0.22f, h * 0.1f}, false, look.lips);
  frown.AddAlphaGroup().alpha = 0;

  // Registration comes after all the layout and alpha settings above, which thereby become the
  // rest pose. The indices it returns go into the tracks below.
  FaceSkeleton& sk = anim.skeleton;
  const int eyeL = sk.AddPart(*root.Find("EyeL"), FacePart::eyeLeft);
  const int eyeR = sk.AddPart(*root.Find("EyeR"), FacePart::eyeRight);
  const int pupilL = sk.AddPart(*root.Find("EyeL/Pupil"), FacePart::pupilLeft);
  const int pupilR = sk.AddPart(*root.Find("EyeR/Pupil"), FacePart::pupilRight);
  const int browL = sk.AddPart(*root.Find("BrowL"), FacePart::browLeft);
  const int browR = sk.AddPart(*root.Find("BrowR"), FacePart::browRight);
  const int mNeutral = sk.AddPart(neutral, FacePart::mouthNeutral);
  const int mSmile = sk.AddPart(smile, FacePart::mouthSmile);
  const int mOpen = sk.AddPart(open, FacePart::mouthOpen);
  const int mFrown = sk.AddPart(frown, FacePart::mouthFrown);
  const int bL = sk.AddPart(blushL, FacePart::blushLeft);
  const int bR = sk.AddPart(blushR, FacePart::blushRight);
  const int tearPart = sk.AddPart(tear, FacePart::tear);
  // A hundredth of the face's height, so offsets suit any size: on a face 200 high, 4 * u is 8. It
  // is fixed at build time, so resizing the root later does not rescale the offsets.
  const float u = h / 100.0f;  // one face unit

  auto clip = [](std::string name, float duration) {
    FaceClip c;
    c.name = std::move(name);
    c.duration = duration;
    return c;
  };
  // Cross-fades from the neutral mouth to another shape, both reaching their end at the same time.
  auto swapTo = [&](FaceClip& c, int to, float at) {
    c.tracks.push_back({mNeutral, FaceProperty::Alpha, Steps({{0, 1}, {at, 0}})});
    c.tracks.push_back({to, FaceProperty::Alpha, Steps({{0, 0}, {at, 1}})});
  };
  auto eyes = [&](FaceClip& c, AnimationCurve curve) {
    c.tracks.push_back({eyeL, FaceProperty::ScaleY, curve});
    c.tracks.push_back({eyeR, FaceProperty::ScaleY, curve});
  };
  auto blush = [&](FaceClip& c, float to, float at) {
    c.tracks.push_back({bL, FaceProperty::Alpha, Steps({{0, 0}, {at, to}})});
    c.tracks.push_back({bR, FaceProperty::Alpha, Steps({{0, 0}, {at, to}})});
  };
  auto pupils = [&](FaceClip& c, FaceProperty p, AnimationCurve curve) {
    c.tracks.push_back({pupilL, p, curve});
    c.tracks.push_back({pupilR, p, curve});
  };

  // One blink, then open eyes for the rest of the second.
  FaceClip blinking = clip("blinking", 1.0f);
  // First and last values are equal, so the loop has no visible seam.
  eyes(blinking, Steps({{0, 1}, {0.07f, 0.08f}, {0.16f, 1}, {1.0f, 1}}));
  anim.AddClip(blinking);

  FaceClip happy = clip("happy", 0.6f);
  swapTo(happy, mSmile, 0.15f);
  eyes(happy, Steps({{0, 1}, {0.2f, 0.62f}}));
  // Negative y is up, so the brows rise.
  happy.tracks.push_back({browL, FaceProperty::OffsetY, Steps({{0, 0}, {0.2f, -4 * u}})});
  happy.tracks.push_back({browR, FaceProperty::OffsetY, Steps({{0, 0}, {0.2f, -4 * u}})});
  happy.tracks.push_back({mSmile, FaceProperty::ScaleX, Steps({{0, 0.8f}, {0.3f, 1.1f}})});
  blush(happy, 0.45f, 0.3f);
  anim.AddClip(happy);

  FaceClip angry = clip("angry", 0.5f);
  swapTo(angry, mFrown, 0.12f);
  // The right brow takes the opposite sign to mirror the left one; "sad" swaps the signs and tilts
  // the pair the other way.
  angry.tracks.push_back({browL, FaceProperty::Rotation, Steps({{0, 0}, {0.2f, 16}})});
  angry.tracks.push_back({browR, FaceProperty::Rotation, Steps({{0, 0}, {0.2f, -16}})});
  angry.tracks.push_back({browL, FaceProperty::OffsetY, Steps({{0, 0}, {0.2f, 4 * u}})});
  angry.tracks.push_back({browR, FaceProperty::OffsetY, Steps({{0, 0}, {0.2f, 4 * u}})});
  eyes(angry, Steps({{0, 1}, {0.2f, 0.62f}}));
  pupils(angry, FaceProperty::ScaleX, Steps({{0, 1}, {0.2f, 0.85f}}));
  angry.tracks.push_back({mFrown, FaceProperty::ScaleX, Steps({{0, 1}, {0.2f, 1.25f}})});
  blush(angry, 0.7f, 0.3f);
  anim.AddClip(angry);

  FaceClip sad = clip("sad", 0.6f);
  swapTo(sad, mFrown, 0.15f);
  sad.tracks.push_back({browL, FaceProperty::Rotation, Steps({{0, 0}, {0.25f, -14}})});
  sad.tracks.push_back({browR, FaceProperty::Rotation, Steps({{0, 0}, {0.25f, 14}})});
  sad.tracks.push_back({pupilL, FaceProperty::OffsetY, Steps({{0, 0}, {0.25f, 2 * u}})});
  sad.tracks.push_back({pupilR, FaceProperty::OffsetY, Steps({{0, 0}, {0.25f, 2 * u}})});
  eyes(sad, Steps({{0, 1}, {0.25f, 0.7f}}));
  sad.tracks.push_back({browL, FaceProperty::OffsetY, Steps({{0, 0}, {0.25f, -2 * u}})});
  sad.tracks.push_back({browR, FaceProperty::OffsetY, Steps({{0, 0}, {0.25f, -2 * u}})});
  // The tear waits unseen until 0.3, after the brows and eyes have settled at 0.25. It is opaque
  // by 0.5 and slides down until 0.6, the clip's end.
  sad.tracks.push_back({tearPart, FaceProperty::Alpha, Steps({{0, 0}, {0.3f, 0}, {0.5f, 1}})});
  sad.tracks.push_back(
      {tearPart, FaceProperty::OffsetY, Steps({{0, 0}, {0.3f, 0}, {0.6f, 4 * u}})});
  anim.AddClip(sad);

  FaceClip surprised = clip("surprised", 0.4f);
  swapTo(surprised, mOpen, 0.08f);
  surprised.tracks.push_back({browL, FaceProperty::OffsetY, Steps({{0, 0}, {0.15f, -6 * u}})});
  surprised.tracks.push_back({browR, FaceProperty::OffsetY, Steps({{0, 0}, {0.15f, -6 * u}})});
  eyes(surprised, Steps({{0, 1}, {0.15f, 1.3f}}));
  // The pupils shrink on both axes while the eyes open to 1.3, so more white shows around them.
  pupils(surprised, FaceProperty::ScaleX, Steps({{0, 1}, {0.15f, 0.75f}}));
  pupils(surprised, FaceProperty::ScaleY, Steps({{0, 1}, {0.15f, 0.75f}}));
  surprised.tracks.push_back({mOpen, FaceProperty::ScaleY, Steps({{0, 0.6f}, {0.15f, 1.2f}})});
  anim.AddClip(surprised);

  // A wink, then a half smile under one raised brow that stays.
  FaceClip flirt = clip("flirt", 0.9f);
  flirt.tracks.push_back(
      {eyeR, FaceProperty::ScaleY, Steps({{0, 1}, {0.15f, 0.08f}, {0.55f, 0.08f}, {0.7f, 0.85f}})});
  flirt.tracks.push_back({eyeL, FaceProperty::ScaleY, Steps({{0, 1}, {0.7f, 0.85f}})});
  flirt.tracks.push_back({browL, FaceProperty::OffsetY, Steps({{0, 0}, {0.2f, -5 * u}})});
  flirt.tracks.push_back({browL, FaceProperty::Rotation, Steps({{0, 0}, {0.2f, -6}})});
  flirt.tracks.push_back({mSmile, FaceProperty::Alpha, Steps({{0, 0}, {0.15f, 1}})});
  flirt.tracks.push_back({mNeutral, FaceProperty::Alpha, Steps({{0, 1}, {0.15f, 0}})});
  // A constant track: it holds the smile at 0.7 of its width for the whole clip and adds no moving
  // span.
  flirt.tracks.push_back({mSmile, FaceProperty::ScaleX, Steps({{0, 0.7f}, {0.9f, 0.7f}})});
  flirt.tracks.push_back({mSmile, FaceProperty::Rotation, Steps({{0, 0}, {0.3f, -6}})});
  blush(flirt, 0.4f, 0.3f);
  anim.AddClip(flirt);

  FaceClip shy = clip("shy", 0.6f);
  // Both cheeks go to full alpha here, against 0.4 to 0.7 in the other clips. The neutral mouth
  // stays visible and only narrows.
  shy.tracks.push_back({bL, FaceProperty::Alpha, Steps({{0, 0}, {0.4f, 1}})});
  shy.tracks.push_back({bR, FaceProperty::Alpha, Steps({{0, 0}, {0.4f, 1}})});
  shy.tracks.push_back({pupilL, FaceProperty::OffsetY, Steps({{0, 0}, {0.3f, 2.5f * u}})});
  shy.tracks.push_back({pupilR, FaceProperty::OffsetY, Steps({{0, 0}, {0.3f, 2.5f * u}})});
  shy.tracks.push_back({mNeutral, FaceProperty::ScaleX, Steps({{0, 1}, {0.3f, 0.6f}})});
  shy.tracks.push_back({browL, FaceProperty::Rotation, Steps({{0, 0}, {0.3f, -8}})});
  shy.tracks.push_back({browR, FaceProperty::Rotation, Steps({{0, 0}, {0.3f, 8}})});
  eyes(shy, Steps({{0, 1}, {0.3f, 0.8f}}));
  anim.AddClip(shy);

  for (const auto& [name, dx] : {std::pair{"look_left", -1.0f}, std::pair{"look_right", 1.0f}}) {
    FaceClip look_ = clip(name, 0.3f);
    // Both pupils shift the same way, unlike the mirrored brows, and a one-shot leaves them turned
    // until another pose replaces it.
    look_.tracks.push_back({pupilL, FaceProperty::OffsetX, Steps({{0, 0}, {0.2f, dx * 4 * u}})});
    look_.tracks.push_back({pupilR, FaceProperty::OffsetX, Steps({{0, 0}, {0.2f, dx * 4 * u}})});
    anim.AddClip(look_);
  }

  FaceClip speaking = clip("speaking", 0.32f);
  // The two flat alpha tracks keep the neutral mouth hidden and the open one shown throughout. The
  // height goes from 0.25 to 0.9 and back, so the clip loops without a jump.
  speaking.tracks.push_back({mNeutral, FaceProperty::Alpha, Steps({{0, 0}, {0.32f, 0}})});
  speaking.tracks.push_back({mOpen, FaceProperty::Alpha, Steps({{0, 1}, {0.32f, 1}})});
  speaking.tracks.push_back(
      {mOpen, FaceProperty::ScaleY, Steps({{0, 0.25f}, {0.16f, 0.9f}, {0.32f, 0.25f}})});
  anim.AddClip(speaking);
}

}  // namespace ink
