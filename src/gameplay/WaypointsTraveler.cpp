/*
 * Drives its scene object along a list of waypoints. Start picks the path and records the original
 * pose and speeds, and ResetTraveler restores them, chooses the first target and selects the
 * movement method. Update runs that method, and a true result means arrival: SetNextPosition then
 * moves positionIndex on and ResetMovementValues measures the new leg.
 */
#include "gameplay/WaypointsTraveler.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "gameplay/GameKeys.h"
#include "platform/core/Mathf.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"

namespace game {

using engine::Mathf;
using engine::Quaternion;
using engine::Vector3;

void WaypointsTraveler::Awake() {
  if (!Instance.exists()) Instance = this;
}

void WaypointsTraveler::Start() {
  if (!Waypoints.empty()) {
    // Rice: the watering level has a path of its own; the corn field uses its only path.
    std::size_t index = 0;
    if (IsRiceField() && RiceLevel() != 1) index = 1;
    // A scene with fewer paths than the level asks for drives the last one it has, rather than none.
    index = std::min(index, Waypoints.size() - 1);
    // The list is a copy, so points added to the group later do not join a path already being
    // driven.
    if (WaypointsGroup* group = Waypoints[index].get()) waypointsList = group->waypoints;
  }
  // These four values must be recorded before ResetTraveler, which writes them back to the object.
  moveSpeedOriginal = MoveSpeed;
  lookAtSpeedOriginal = LookAtSpeed;
  positionOriginal = transform()->position();
  rotationOriginal = transform()->rotation();
  ResetTraveler();
  isMoving = AutoStart;
}

// Call after Start, since the reset returns to the pose and speeds recorded there. A null group
// leaves the list empty, and Update then stands still.
void WaypointsTraveler::SetWaypointsGroup(WaypointsGroup* newGroup) {
  waypointsList.clear();
  if (newGroup) waypointsList = newGroup->waypoints;
  ResetTraveler();
}

void WaypointsTraveler::ResetTraveler() {
  transform()->SetPositionAndRotation(positionOriginal, rotationOriginal);
  MoveSpeed = moveSpeedOriginal;
  LookAtSpeed = lookAtSpeedOriginal;
  StartAtIndex(StartIndex, AutoPositionAtStart);
  SetNextPosition();
  travelIndexCounter = StartTravelDirection == TravelDirection::REVERSE ? -1 : 1;
  travelMethod_ = StartingMovementType == MoveType::FORWARD_TRANSLATE ? &WaypointsTraveler::MoveForwardToNext
                                                                     : &WaypointsTraveler::MoveLerpSimple;
}

void WaypointsTraveler::StartAtIndex(int ndx, bool autoUpdatePosition) {
  const int count = static_cast<int>(waypointsList.size());
  if (count == 0) return;
  // In reverse the start counts from the far end: with 5 points, 1 becomes 3. The clamp then holds
  // an out-of-range start to the nearest end.
  if (StartTravelDirection == TravelDirection::REVERSE) ndx = count - 1 - ndx;
  ndx = std::clamp(ndx, 0, count - 1);
  // One short of the start because SetNextPosition steps before it reads: start 0 stores -1, and a
  // step of +1 lands on 0.
  positionIndex = ndx - 1;
  if (autoUpdatePosition && waypointsList[ndx]) transform()->setPosition(waypointsList[ndx]->GetPosition());
}

void WaypointsTraveler::SetNextPosition() {
  const int n = static_cast<int>(waypointsList.size());
  if (n == 0) return;
  const bool atEnd = (positionIndex == 0 && travelIndexCounter < 0) || (positionIndex == n - 1 && travelIndexCounter > 0);
  if (atEnd) {
    if (EndReachedBehavior == EndpointBehavior::PINGPONG) {
      // At index 3 of 4 points the step turns from +1 to -1, so the next target is 2.
      travelIndexCounter = -travelIndexCounter;
    } else if (EndReachedBehavior == EndpointBehavior::STOP) {
      // The old target stays, so the traveller rests at the end point although isMoving is not
      // cleared.
      return;
    }
  }
  positionIndex += travelIndexCounter;
  // Wraps round: with 4 points, 3 + 1 gives 0 and 0 - 1 gives 3.
  if (positionIndex >= n) positionIndex = 0;
  else if (positionIndex < 0) positionIndex = n - 1;

  const Vector3 here = transform()->position();
  nextPosition = waypointsList[positionIndex] ? waypointsList[positionIndex]->GetPosition() : here;
  // Flattened before the leg is measured, so the distance leaves out the axis that is not
  // travelled.
  if (XYZConstraint == PositionConstraint::XZ) nextPosition.y = here.y;
  else if (XYZConstraint == PositionConstraint::XY) nextPosition.z = here.z;
  ResetMovementValues();
}

void WaypointsTraveler::ResetMovementValues() {
  startPosition = transform()->position();
  destinationPosition = nextPosition;
  distanceToNextWaypoint = Vector3::Distance(startPosition, destinationPosition);
  distanceTraveled = 0.0f;
}

void WaypointsTraveler::Update() {
  // Without a waypoint there is nowhere to go: stepping would drag the rival to the world origin.
  if (waypointsList.empty()) return;
  if (isMoving && travelMethod_ && (this->*travelMethod_)()) SetNextPosition();
}

bool WaypointsTraveler::MoveLerpSimple() {
  MoveSpeed = std::max(MoveSpeed, 0.0f);
  distanceTraveled += engine::Time::deltaTime * MoveSpeed;
  // Dividing by the leg's length keeps MoveSpeed a distance per second: 3 travelled of 12 gives
  // 0.25. A leg of no length counts as finished instead of dividing by zero.
  const float fraction = distanceToNextWaypoint > 0.0f ? distanceTraveled / distanceToNextWaypoint : 1.0f;
  transform()->setPosition(Vector3::Lerp(startPosition, destinationPosition, Mathf::Clamp01(fraction)));
  UpdateLookAtRotation();
  return fraction >= 1.0f;
}

bool WaypointsTraveler::MoveForwardToNext() {
  MoveSpeed = std::max(MoveSpeed, 0.0f);
  const float step = engine::Time::deltaTime * MoveSpeed;
  engine::SceneObject* t = transform();
  // With 0.1 left and a step of 0.15, moving on would overshoot, so it lands on the point.
  if (Vector3::Distance(t->position(), destinationPosition) < step) {
    t->setPosition(destinationPosition);
    return true;
  }
  // This method travels where the object faces, so it must be able to turn; at zero or below
  // UpdateLookAtRotation would return early and the target could be missed.
  if (LookAtSpeed <= 0.0f) LookAtSpeed = std::numeric_limits<float>::max();
  UpdateLookAtRotation();
  const Vector3 axis = XYZConstraint == PositionConstraint::XY ? t->up() : t->forward();
  t->setPosition(t->position() + axis * step);
  return false;
}

void WaypointsTraveler::UpdateLookAtRotation() {
  if (LookAtSpeed <= 0.0f) return;
  const float turn = LookAtSpeed * engine::Time::deltaTime;
  engine::SceneObject* t = transform();
  const Vector3 d = nextPosition - t->position();
  switch (XYZConstraint) {
    case PositionConstraint::XZ: {
      // The angle is measured from +z: an offset of (1, 0, 0) gives 90 degrees about the up axis.
      const Quaternion target = Quaternion::AngleAxis(std::atan2(d.x, d.z) * Mathf::Rad2Deg, Vector3::up);
      t->setRotation(Quaternion::RotateTowards(t->rotation(), target, turn));
      break;
    }
    case PositionConstraint::XY: {
      // Less 90 degrees because up is the heading in this plane: a target straight above gives 90
      // - 90 = 0.
      const Quaternion target =
          Quaternion::AngleAxis(std::atan2(d.y, d.x) * Mathf::Rad2Deg - 90.0f, Vector3::forward);
      t->setRotation(Quaternion::RotateTowards(t->rotation(), target, turn));
      break;
    }
    default: {
      // Standing on the target there is no direction to face.
      if (d.sqrMagnitude() == 0.0f) break;
      const Vector3 dir = Vector3::RotateTowards(t->forward(), d, turn, 0.0f);
      if (dir.sqrMagnitude() > 0.0f) t->setRotation(Quaternion::LookRotation(dir));
      break;
    }
  }
}

}  // namespace game
