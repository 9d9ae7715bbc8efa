/*
 * Picks the offset stored for the plane in force and adds the group's position, or returns the
 * bare offset without a group.
 */
#include "gameplay/Waypoint.h"

#include "gameplay/WaypointsGroup.h"
#include "platform/core/SceneObject.h"

namespace game {

engine::Vector3 Waypoint::GetPosition(PositionConstraint constraint) {
  WaypointsGroup* group = wpGroup.get();
  if (group) constraint = group->XYZConstraint;
  switch (constraint) {
    case PositionConstraint::XY: position = xyPosition; break;
    case PositionConstraint::XZ: position = xzPosition; break;
    default: position = xyzPosition; break;
  }
  // Read at call time, so moving the group moves its points.
  if (group && group->sceneObject()) return group->sceneObject()->position() + position;
  return position;
}

}  // namespace game
