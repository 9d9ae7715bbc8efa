/*
 * Keeps a list of keyframes in time order and evaluates it as a piecewise cubic. Bulk input passes
 * through setKeys, which sorts it, while AddKey finds its place by binary search, so both AddKey
 * and Evaluate depend on the order being kept. The sort lets several keys share a time, whereas
 * AddKey refuses a second one. Tangents are stored in the keys, so RemoveKey and MoveKey leave the
 * neighbours' slopes as they were until SmoothTangents is run on them.
 */
#include "platform/core/AnimationCurve.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

bool EarlierThan(const Keyframe& a, const Keyframe& b) { return a.time < b.time; }

// Slope of a segment; a zero-length one (a jump) counts as flat rather than infinite.
float SafeSlope(float dy, float dx) { return dx != 0.0f ? dy / dx : 0.0f; }

}  // namespace

AnimationCurve::AnimationCurve(std::initializer_list<Keyframe> keys) : AnimationCurve(std::vector<Keyframe>(keys)) {}

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) { setKeys(std::move(keys)); }

void AnimationCurve::setKeys(std::vector<Keyframe> keys) {
  std::stable_sort(keys.begin(), keys.end(), EarlierThan);
  keys_ = std::move(keys);
}

AnimationCurve AnimationCurve::Linear(float timeStart, float valueStart, float timeEnd, float valueEnd) {
  if (timeStart == timeEnd) return AnimationCurve{Keyframe(timeStart, valueStart)};
  // The equal-times return above keeps this from dividing by zero. Linear(0, 0, 2, 4) gives slope
  // 2 at both inner ends, for which the cubic in Evaluate reduces to a line: 2 at time 1.
  const float slope = (valueEnd - valueStart) / (timeEnd - timeStart);
  return AnimationCurve{Keyframe(timeStart, valueStart, 0.0f, slope), Keyframe(timeEnd, valueEnd, slope, 0.0f)};
}

AnimationCurve AnimationCurve::EaseInOut(float timeStart, float valueStart, float timeEnd, float valueEnd) {
  if (timeStart == timeEnd) return AnimationCurve{Keyframe(timeStart, valueStart)};
  return AnimationCurve{Keyframe(timeStart, valueStart, 0.0f, 0.0f), Keyframe(timeEnd, valueEnd, 0.0f, 0.0f)};
}

AnimationCurve AnimationCurve::Constant(float timeStart, float timeEnd, float value) {
  return Linear(timeStart, value, timeEnd, value);
}

AnimationCurve AnimationCurve::Smooth(std::initializer_list<std::pair<float, float>> points) {
  return Smooth(std::vector<std::pair<float, float>>(points));
}

AnimationCurve AnimationCurve::Smooth(const std::vector<std::pair<float, float>>& points) {
  AnimationCurve curve;
  for (const auto& [t, v] : points) curve.AddKey(Keyframe(t, v));
  // A second pass, because an inner key's slope needs both neighbours in place and the Keyframe
  // overload of AddKey does not smooth.
  for (int i = 0; i < curve.length(); ++i) curve.SmoothTangents(i, 0.0f);
  return curve;
}

Keyframe AnimationCurve::operator[](int index) const {
  if (index < 0 || index >= length()) return {};
  return keys_[static_cast<std::size_t>(index)];
}

int AnimationCurve::AddKey(const Keyframe& key) {
  const auto it = std::lower_bound(keys_.begin(), keys_.end(), key, EarlierThan);
  if (it != keys_.end() && it->time == key.time) return -1;
  // Taken before the insert, which may reallocate the vector and invalidate the iterator.
  const auto index = it - keys_.begin();
  keys_.insert(it, key);
  return static_cast<int>(index);
}

int AnimationCurve::AddKey(float time, float value) {
  const int index = AddKey(Keyframe(time, value));
  if (index < 0) return index;
  // Neighbours are recomputed even if their tangents were set by hand. At either end of the curve
  // i runs out of range, which SmoothTangents ignores.
  for (int i = index - 1; i <= index + 1; ++i) SmoothTangents(i, 0.0f);
  return index;
}

int AnimationCurve::MoveKey(int index, const Keyframe& key) {
  if (index < 0 || index >= length()) return -1;
  const Keyframe old = keys_[static_cast<std::size_t>(index)];
  keys_.erase(keys_.begin() + index);
  Keyframe moved = key;
  // Searched after the erase, so the key being moved does not clash with itself when its time is
  // unchanged.
  const auto clash = std::find_if(keys_.begin(), keys_.end(), [&](const Keyframe& k) { return k.time == key.time; });
  if (clash != keys_.end()) moved.time = old.time;
  return AddKey(moved);
}

void AnimationCurve::RemoveKey(int index) {
  if (index < 0 || index >= length()) return;
  keys_.erase(keys_.begin() + index);
}

void AnimationCurve::SmoothTangents(int index, float weight) {
  const int n = length();
  if (n < 2 || index < 0 || index >= n) return;
  Keyframe& k = keys_[static_cast<std::size_t>(index)];
  float slope;
  if (index == 0) {
    const Keyframe& r = keys_[1];
    slope = SafeSlope(r.value - k.value, r.time - k.time);
  } else if (index == n - 1) {
    const Keyframe& l = keys_[static_cast<std::size_t>(index - 1)];
    slope = SafeSlope(k.value - l.value, k.time - l.time);
  } else {
    const Keyframe& l = keys_[static_cast<std::size_t>(index - 1)];
    const Keyframe& r = keys_[static_cast<std::size_t>(index + 1)];
    const float left = SafeSlope(k.value - l.value, k.time - l.time);
    const float right = SafeSlope(r.value - k.value, r.time - k.time);
    // With left slope 1 and right slope 3, weight 0 gives 2, weight 1 gives 1 (left only) and
    // weight -1 gives 3 (right only).
    slope = (1.0f + weight) * 0.5f * left + (1.0f - weight) * 0.5f * right;
  }
  k.inTangent = slope;
  k.outTangent = slope;
}

float AnimationCurve::Evaluate(float time) const {
  if (keys_.empty()) return 0.0f;
  const Keyframe& first = keys_.front();
  const Keyframe& last = keys_.back();
  if (!(time > first.time)) return first.value;  // also catches NaN
  if (time >= last.time) return last.value;

  // First key strictly after time; the segment is [right - 1, right), never of zero length.
  const auto it = std::upper_bound(keys_.begin(), keys_.end(), time,
                                   [](float t, const Keyframe& k) { return t < k.time; });
  // The two early returns make both iterators valid: time lies after the first key and before the
  // last. Exactly on an inner jump, k0 is the last of the equal keys, so the value after the jump
  // wins.
  const Keyframe& k1 = *it;
  const Keyframe& k0 = *(it - 1);

  const float dt = k1.time - k0.time;
  const float s = (time - k0.time) / dt;
  // Tangents are per unit time but s runs 0..1 over the segment, so they are scaled by its length.
  const float m0 = k0.outTangent * dt;
  const float m1 = k1.inTangent * dt;
  // Checked before the polynomial, where an infinite tangent would give infinity or NaN.
  if (!std::isfinite(m0) || !std::isfinite(m1)) return k0.value;  // stepped segment

  const float s2 = s * s, s3 = s2 * s;
  const float h00 = 2.0f * s3 - 3.0f * s2 + 1.0f;
  const float h10 = s3 - 2.0f * s2 + s;
  const float h01 = -2.0f * s3 + 3.0f * s2;
  const float h11 = s3 - s2;
  // EaseInOut(0, 0, 2, 4) at time 0.5: s is 0.25, h01 is 0.15625 and both tangents are 0, so the
  // result is 0.625.
  return h00 * k0.value + h10 * m0 + h01 * k1.value + h11 * m1;
}

}  // namespace engine
