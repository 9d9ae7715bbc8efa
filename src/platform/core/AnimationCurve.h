#pragma once

#include <initializer_list>
#include <utility>
#include <vector>

namespace engine {

// One key of a curve: a value at a time, with the slopes (value per unit time) of the curve
// arriving at it (inTangent) and leaving it (outTangent). An infinite tangent makes the segment
// a step that holds the left key's value.
struct Keyframe {
  float time = 0.0f;
  float value = 0.0f;
  float inTangent = 0.0f;
  float outTangent = 0.0f;

  constexpr Keyframe() = default;
  constexpr Keyframe(float t, float v) : time(t), value(v) {}
  constexpr Keyframe(float t, float v, float in, float out) : time(t), value(v), inTangent(in), outTangent(out) {}

  friend constexpr bool operator==(const Keyframe&, const Keyframe&) = default;
};

// A float curve over time as Unity's (unweighted) AnimationCurve: keys sorted by time, cubic
// Hermite segments, and clamped outside the keys (the first and last values hold). Wrap modes
// other than clamp are not supported.
class AnimationCurve {
 public:
  AnimationCurve() = default;
  // Keys are sorted by time (stable, so equal times keep their order and make a jump).
  AnimationCurve(std::initializer_list<Keyframe> keys);
  explicit AnimationCurve(std::vector<Keyframe> keys);

  // A straight line (a single key when the times are equal).
  static AnimationCurve Linear(float timeStart, float valueStart, float timeEnd, float valueEnd);
  // An S-shaped ease with flat ends (a single key when the times are equal).
  static AnimationCurve EaseInOut(float timeStart, float valueStart, float timeEnd, float valueEnd);
  static AnimationCurve Constant(float timeStart, float timeEnd, float value);
  // Keys at (time, value) with automatic smooth tangents on every key (SmoothTangents(i, 0): the
  // end keys take the slope to their neighbour, inner keys the average of the two slopes).
  // A later pair at an already used time is ignored.
  static AnimationCurve Smooth(std::initializer_list<std::pair<float, float>> points);
  static AnimationCurve Smooth(const std::vector<std::pair<float, float>>& points);

  const std::vector<Keyframe>& keys() const { return keys_; }
  void setKeys(std::vector<Keyframe> keys);
  int length() const { return static_cast<int>(keys_.size()); }
  // A copy of the key; an out-of-range index gives a default key.
  Keyframe operator[](int index) const;

  // Inserts the key in time order and returns its index, or -1 (nothing added) when a key at that
  // time already exists.
  int AddKey(const Keyframe& key);
  // Adds an auto key: its tangents are smoothed, and those of its neighbours recomputed, so a
  // curve built from AddKey(time, value) calls equals Smooth() of the same points.
  int AddKey(float time, float value);
  // Replaces the key at index with key, re-sorted; when another key already sits at key.time the
  // old key's time is kept. Returns the new index, or -1 for a bad index.
  int MoveKey(int index, const Keyframe& key);
  void RemoveKey(int index);  // bad indices are ignored
  // Sets both tangents of the key at index to the slope from its neighbours: the end keys take the
  // slope to their only neighbour, inner keys (1 + weight) / 2 x the left slope + (1 - weight) / 2
  // x the right one (weight 0: the average). Bad indices and single-key curves are ignored.
  void SmoothTangents(int index, float weight);

  // The curve's value at time: 0 with no keys, the first / last value before / after the keys.
  float Evaluate(float time) const;

 private:
  std::vector<Keyframe> keys_;
};

}  // namespace engine
