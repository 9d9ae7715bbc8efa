#pragma once

#include "platform/core/Quaternion.h"
#include "platform/core/Ref.h"
#include "platform/core/Vector3.h"

namespace game {

class WaypointsGroup;

// Plane a path is travelled in: XZ keeps the traveller's height, XY its depth.
enum class PositionConstraint { XYZ = 0, XY = 1, XZ = 2 };

// One point of a rival path: offsets from the group's anchor, one per plane.
class Waypoint {
 public:
  engine::Vector3 xyzPosition{0, 0, 0};
  engine::Vector3 xyPosition{0, 0, 0};
  engine::Vector3 xzPosition{0, 0, 0};
  engine::Vector3 position{0, 0, 0};                          // the offset last selected
  engine::Quaternion rotation = engine::Quaternion::identity;  // kept for the editor, not travelled
  engine::Ref<WaypointsGroup> wpGroup;

  // World point of this waypoint; the owning group's plane wins over `constraint`.
  engine::Vector3 GetPosition(PositionConstraint constraint = PositionConstraint::XYZ);
};

}  // namespace game
