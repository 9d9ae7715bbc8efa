/*
 * Keeps waypoints in order and points them back at this group, where Waypoint::GetPosition finds
 * its plane and anchor.
 */
#include "gameplay/WaypointsGroup.h"

#include <algorithm>

namespace game {

void WaypointsGroup::Start() {
  for (auto& wp : waypoints)
    if (wp) wp->wpGroup = this;
}

WaypointsGroup::List& WaypointsGroup::GetWaypointChildren(bool reparent) {
  if (reparent)
    for (auto& wp : waypoints)
      if (wp) wp->wpGroup = this;
  return waypoints;
}

void WaypointsGroup::AddWaypoint(std::shared_ptr<Waypoint> wp, int ndx) {
  if (!wp) return;
  wp->wpGroup = this;
  // With three points, 1 inserts before the second, while -1, 3 or 9 append.
  if (ndx < 0 || static_cast<std::size_t>(ndx) >= waypoints.size())
    waypoints.push_back(std::move(wp));
  else
    waypoints.insert(waypoints.begin() + ndx, std::move(wp));
}

}  // namespace game
