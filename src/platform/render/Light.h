#pragma once

#include "platform/core/Color.h"
#include "platform/core/Component.h"

namespace engine {

enum class LightType { Spot, Directional, Point };

// A light source on its object: directional lights shine along the object's forward axis, spot
// lights in a cone around it, point lights all round within range.
class Light : public Component {
 public:
  LightType type = LightType::Point;
  Color color = Color::white;
  float intensity = 1.0f;
  float range = 10.0f;      // metres, spot and point lights
  float spotAngle = 30.0f;  // full cone angle in degrees
  bool shadows = false;
};

}  // namespace engine
