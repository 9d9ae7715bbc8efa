/*
 * Works out how long a clip lasts and builds three ready-made motions from keyframe curves. Bob
 * and Swing put sine-like curves on position and rotation, while Spin uses straight lines on
 * rotation. Each builder first bounds the period from below, because the curve helpers divide by
 * it.
 */
#include "platform/animation/AnimationClip.h"

#include <vector>

#include "platform/core/Mathf.h"

namespace engine {

namespace {

float LastKey(const AnimationCurve& c) { return c.length() > 0 ? c[c.length() - 1].time : 0.0f; }

// Five keys with the slopes of a sine of amplitude a: close enough to a sine for a bob or a rock.
AnimationCurve SineCurve(float a, float period) {
  // No keys at all, so a zero amplitude leaves the channel without a curve.
  if (a == 0.0f) return {};
  // The slope is that of a sine at its zero crossing, a * 2 * PI / period: amplitude 1 over 4
  // seconds gives about 1.571, with keys one second apart.
  const float q = period / 4.0f, slope = a * 2.0f * Mathf::PI / period;
  return AnimationCurve({Keyframe(0, 0, slope, slope), Keyframe(q, a, 0, 0), Keyframe(2 * q, 0, -slope, -slope),
                         Keyframe(3 * q, -a, 0, 0), Keyframe(4 * q, 0, slope, slope)});
}

AnimationCurve LineCurve(float total, float period) {
  if (total == 0.0f) return {};
  // Equal slopes at both ends keep the speed constant: 360 over 2 seconds is 180 per second
  // throughout.
  const float slope = total / period;
  return AnimationCurve({Keyframe(0, 0, slope, slope), Keyframe(period, total, slope, slope)});
}

// Written so that NaN, which fails the comparison, also gives 0.01.
float SafePeriod(float p) { return p >= 0.01f ? p : 0.01f; }

}  // namespace

float AnimationClip::duration() const {
  // An explicit length wins even if the keys end earlier or later.
  if (length > 0.0f) return length;
  const AnimationCurve* all[] = {&positionX, &positionY, &positionZ, &rotationX, &rotationY,
                                 &rotationZ, &scaleX,    &scaleY,    &scaleZ};
  float d = 0.0f;
  for (const AnimationCurve* c : all) d = Mathf::Max(d, LastKey(*c));
  return d;
}

std::shared_ptr<AnimationClip> AnimationClip::Bob(std::string name, const Vector3& offset, float period) {
  period = SafePeriod(period);
  auto c = std::make_shared<AnimationClip>(std::move(name));
  c->length = period;
  c->positionX = SineCurve(offset.x, period);
  c->positionY = SineCurve(offset.y, period);
  c->positionZ = SineCurve(offset.z, period);
  return c;
}

std::shared_ptr<AnimationClip> AnimationClip::Spin(std::string name, const Vector3& eulerPerCycle, float period) {
  period = SafePeriod(period);
  auto c = std::make_shared<AnimationClip>(std::move(name));
  c->length = period;
  c->rotationX = LineCurve(eulerPerCycle.x, period);
  c->rotationY = LineCurve(eulerPerCycle.y, period);
  c->rotationZ = LineCurve(eulerPerCycle.z, period);
  return c;
}

std::shared_ptr<AnimationClip> AnimationClip::Swing(std::string name, const Vector3& amplitude, float period) {
  period = SafePeriod(period);
  auto c = std::make_shared<AnimationClip>(std::move(name));
  c->length = period;
  c->rotationX = SineCurve(amplitude.x, period);
  c->rotationY = SineCurve(amplitude.y, period);
  c->rotationZ = SineCurve(amplitude.z, period);
  return c;
}

}  // namespace engine
