#pragma once

#include <memory>
#include <string>

#include "platform/core/AnimationCurve.h"
#include "platform/core/Vector3.h"

namespace engine {

// What happens at the end of a clip.
enum class WrapMode {
  Default,       // the clip's own mode (on an Animation component)
  Once,          // stop at the end, holding the last pose
  Loop,          // start again from the beginning
  PingPong,      // run back to the start, then forward again
  ClampForever,  // keep playing, holding the last pose
};

// A named motion of one object: a curve per local position, rotation (Euler degrees) and scale
// channel. A channel without keys is left alone. The curves are offsets from the pose the object
// had when it started playing (relative), or the local values themselves (not relative).
class AnimationClip {
 public:
  explicit AnimationClip(std::string name = "clip") : name(std::move(name)) {}

  std::string name;
  WrapMode wrapMode = WrapMode::Loop;
  bool relative = true;
  // Seconds; 0 means up to the last key of any channel.
  float length = 0.0f;

  AnimationCurve positionX, positionY, positionZ;
  AnimationCurve rotationX, rotationY, rotationZ;  // degrees
  AnimationCurve scaleX, scaleY, scaleZ;           // factors when relative

  float duration() const;

  // --- authored motions (all relative, looping) ------------------------------------------------
  // Up and down (or along any offset) like a sine: rest, +offset, rest, -offset, rest per period.
  static std::shared_ptr<AnimationClip> Bob(std::string name, const Vector3& offset, float period);
  // A steady turn of eulerPerCycle degrees per period (use 360 on one axis for a full spin).
  static std::shared_ptr<AnimationClip> Spin(std::string name, const Vector3& eulerPerCycle, float period);
  // A rock back and forth by up to amplitude degrees about each axis, once per period.
  static std::shared_ptr<AnimationClip> Swing(std::string name, const Vector3& amplitude, float period);
};

using AnimationClipRef = std::shared_ptr<AnimationClip>;

}  // namespace engine
