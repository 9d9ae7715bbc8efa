#pragma once

#include <memory>
#include <vector>

#include "gameplay/Waypoint.h"
#include "platform/core/Component.h"

namespace game {

// A rival path: an ordered list of waypoints anchored at this scene object.
class WaypointsGroup : public engine::Component {
 public:
  using List = std::vector<std::shared_ptr<Waypoint>>;

  PositionConstraint XYZConstraint = PositionConstraint::XYZ;
  List waypoints;

  // The list; with reparent every waypoint is claimed by this group.
  List& GetWaypointChildren(bool reparent = true);
  // Appends at ndx -1, else inserts at ndx (clamped to the list).
  void AddWaypoint(std::shared_ptr<Waypoint> wp, int ndx = -1);

  void Start() override;
};

}  // namespace game
