#pragma once
// Our small skeletal face runtime. A face is a handful of parts (eyes, brows, mouth shapes),
// each a node with a rest pose; a clip moves, turns, scales or fades parts along keyframed
// curves, relative to that rest pose. One track plays one clip at a time, looping or once; a
// clip that ends holds its last pose.
//
// The runtime only asks for frames while some curve is moving: across a stretch where every
// curve of the clip is flat it sleeps until the next key, so a face that blinks every few
// seconds leaves the window loop asleep in between.

#include <string>
#include <string_view>
#include <vector>

#include "engine/behaviour.h"
#include "engine/curve.h"
#include "engine/node.h"

namespace ink {

enum class FaceProperty { OffsetX, OffsetY, ScaleX, ScaleY, Rotation, Alpha };

struct FaceTrack {
  int part = 0;  // index into the skeleton's parts
  FaceProperty property = FaceProperty::OffsetY;
  AnimationCurve curve;
};

struct FaceClip {
  std::string name;
  float duration = 1;
  std::vector<FaceTrack> tracks;
  // Time spans in which some curve changes; filled by Finish().
  std::vector<std::pair<float, float>> moving;
  // Works out the moving spans; call after the tracks are complete.
  void Finish();
  // The first time >= t at which the pose changes, or duration when it no longer does.
  float NextChange(float t) const;
  bool IsMoving(float t) const;
};

// The parts and their rest poses.
class FaceSkeleton {
 public:
  // Records the node's current pose as rest; returns its index. The name defaults to the node's.
  int AddPart(Node& node, std::string_view name = {});
  int FindPart(std::string_view name) const;
  int PartCount() const { return static_cast<int>(parts_.size()); }
  Node* Part(int i) const;
  // Back to rest, then the mood's end pose (an emotion the face holds), then the clip's curves
  // at time t on top: offsets and turns add, scales multiply, a clip's alpha replaces.
  void ApplyPose(const FaceClip* mood, const FaceClip* clip, float t);
  void ApplyPose(const FaceClip* clip, float t) { ApplyPose(nullptr, clip, t); }
  void ResetPose() { ApplyPose(nullptr, nullptr, 0); }

 private:
  struct PartPose {
    Node* node;
    std::string name;
    Vec2 restPosition;
    Vec2 restScale;
    float restRotation;
    float restAlpha;
  };
  std::vector<PartPose> parts_;
};

// Plays clips on the skeleton's one track.
class SkeletonAnimation : public Behaviour {
 public:
  FaceSkeleton skeleton;

  void AddClip(FaceClip clip);
  bool HasClip(std::string_view name) const;
  // Sets the clip on track 0 from its start; false (and nothing changes) for an unknown name.
  bool SetAnimation(int track, std::string_view name, bool loop);
  // Holds a clip's end pose under whatever plays (a blink keeps the smile); "" lets it go.
  // False for an unknown name (the mood is then cleared).
  bool SetMood(std::string_view name);
  const std::string& MoodName() const;
  float ClipDuration(std::string_view name) const;  // 0 for an unknown clip
  // Current clip name ("" before the first), whether it loops and whether it still moves.
  const std::string& CurrentName() const;
  bool loop() const { return loop_; }
  bool playing() const { return playing_; }
  float trackTime() const { return time_; }

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  Routine Play();
  std::vector<FaceClip> clips_;
  int FindClip(std::string_view name) const;
  int current_ = -1;
  int mood_ = -1;
  bool loop_ = false;
  bool playing_ = false;
  float time_ = 0;
  RoutineId routine_ = 0;
};

// Part names the built faces use.
namespace FacePart {
inline constexpr std::string_view eyeLeft = "EyeL";
inline constexpr std::string_view eyeRight = "EyeR";
inline constexpr std::string_view pupilLeft = "EyeL/Pupil";
inline constexpr std::string_view pupilRight = "EyeR/Pupil";
inline constexpr std::string_view browLeft = "BrowL";
inline constexpr std::string_view browRight = "BrowR";
inline constexpr std::string_view mouthNeutral = "Mouth/Neutral";
inline constexpr std::string_view mouthSmile = "Mouth/Smile";
inline constexpr std::string_view mouthOpen = "Mouth/Open";
inline constexpr std::string_view mouthFrown = "Mouth/Frown";
inline constexpr std::string_view blushLeft = "BlushL";
inline constexpr std::string_view blushRight = "BlushR";
inline constexpr std::string_view tear = "Tear";
}  // namespace FacePart

struct FaceLook {
  Color skin{236, 196, 166, 255};
  Color iris{70, 110, 160, 255};
  Color brow{70, 45, 35, 255};
  Color lips{176, 82, 92, 255};
};

// Builds a face (parts as children of `root`, for a root of `size`) and fills the skeleton and the
// clips blinking, angry, flirt, happy, sad, shy, surprised, look_left, look_right, speaking.
void BuildFace(Node& root, Vec2 size, SkeletonAnimation& anim, const FaceLook& look);

}  // namespace ink
