#pragma once
// Keyframed value curves for UI animation: cubic Hermite segments between keys, each key with
// its own in and out slope, held flat before the first key and after the last.

#include <initializer_list>
#include <vector>

namespace ink {

struct Keyframe {
  float time = 0;
  float value = 0;
  float inTangent = 0;   // slope arriving at the key
  float outTangent = 0;  // slope leaving the key
};

class AnimationCurve {
 public:
  AnimationCurve() = default;
  AnimationCurve(std::initializer_list<Keyframe> keys);

  // Keeps the keys sorted by time; a key at an existing time replaces it.
  void AddKey(Keyframe key);
  const std::vector<Keyframe>& keys() const { return keys_; }
  bool empty() const { return keys_.empty(); }

  // 0 without keys; the first or last value outside the keys' time span. Never allocates.
  float Evaluate(float t) const;

  // A straight line from (t0, v0) to (t1, v1).
  static AnimationCurve Linear(float t0, float v0, float t1, float v1);
  // Smooth start and stop between the two points (flat tangents at both ends).
  static AnimationCurve EaseInOut(float t0, float v0, float t1, float v1);
  static AnimationCurve Constant(float value);

 private:
  std::vector<Keyframe> keys_;
};

}  // namespace ink
