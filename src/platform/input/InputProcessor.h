#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Vector2.h"

namespace engine {

// A value transform on a binding or an action, written as in the action asset:
//   "scale(factor=0.25)", "scaleVector2(x=1,y=-1)", "invert", "invertVector2(invertY=false)",
//   "stickDeadzone(min=0.125,max=0.925)", "axisDeadzone(min=0.1,max=0.9)"
// A list is comma-separated: "scale(factor=0.001),invert". Scale and invert work on one- and
// two-dimensional values alike; stickDeadzone works on the length of a vector (on the absolute
// value of an axis), axisDeadzone on each component.
class InputProcessor {
 public:
  enum class Kind { Scale, ScaleVector2, Invert, InvertVector2, StickDeadzone, AxisDeadzone };

  static InputProcessor Scale(float factor) { return {Kind::Scale, factor, factor}; }
  static InputProcessor Invert() { return {Kind::Invert, 1.0f, 1.0f}; }
  static InputProcessor StickDeadzone(float min = kDefaultDeadzoneMin, float max = kDefaultDeadzoneMax) {
    return {Kind::StickDeadzone, min, max};
  }
  static InputProcessor AxisDeadzone(float min = kDefaultDeadzoneMin, float max = kDefaultDeadzoneMax) {
    return {Kind::AxisDeadzone, min, max};
  }

  // Appends the processors of `text` to `out`. False, with `error` saying why and `out` unchanged,
  // on an unknown processor or parameter or a malformed list; an empty text is an empty list.
  static bool ParseList(std::string_view text, std::vector<InputProcessor>& out, std::string& error);

  // The "name(key=value,...)" form that processors and composites share: the name, and the
  // parameters with lower-case keys (true and false read as 1 and 0). False with `error` set when
  // it is malformed.
  static bool ParseCall(std::string_view text, std::string& name, std::map<std::string, float>& params,
                        std::string& error);

  // `dimensions` is 1 for an axis or button value (only x is used), 2 for a vector.
  Vector2 Apply(Vector2 value, int dimensions) const;

  Kind kind() const { return kind_; }

  static constexpr float kDefaultDeadzoneMin = 0.125f;
  static constexpr float kDefaultDeadzoneMax = 0.925f;

 private:
  InputProcessor(Kind kind, float a, float b) : kind_(kind), a_(a), b_(b) {}

  Kind kind_;
  float a_;  // factor / x / invertX / min
  float b_;  // y / invertY / max
};

}  // namespace engine
