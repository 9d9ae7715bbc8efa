/*
 * Declares a component that steps its object from waypoint to waypoint, with its settings and
 * running state kept side by side. MoveLerpSimple and MoveForwardToNext share one signature, so
 * either can sit in travelMethod_ and report arrival in the same way. A fresh instance has
 * isMoving false, a positionIndex of -1 and no step method.
 */
#pragma once

#include <vector>

#include "gameplay/WaypointsGroup.h"
#include "platform/core/Component.h"
#include "platform/core/Quaternion.h"
#include "platform/core/Ref.h"
#include "platform/core/Vector3.h"

namespace game {

enum class TravelDirection { FORWARD = 0, REVERSE = 1 };
enum class EndpointBehavior { STOP = 0, LOOP = 1, PINGPONG = 2 };
enum class MoveType { LERP = 0, FORWARD_TRANSLATE = 1 };

// Moves its scene object along a WaypointsGroup at a set speed: the rival's driver.
class WaypointsTraveler : public engine::Component {
 public:
  // One slot shared by the whole class, so it can refer to a single traveler at a time.
  static inline engine::Ref<WaypointsTraveler> Instance;

  // --- editor-set -------------------------------------------------------------------------------
  std::vector<engine::Ref<WaypointsGroup>> Waypoints;  // candidate paths, chosen by the level
  PositionConstraint XYZConstraint = PositionConstraint::XYZ;
  bool AutoStart = false;
  float MoveSpeed = 5.0f;    // units per second
  float LookAtSpeed = 3.0f;  // degrees (plane modes) or radians (XYZ) per second; <= 0 no turning
  int StartIndex = 0;
  bool AutoPositionAtStart = true;
  TravelDirection StartTravelDirection = TravelDirection::FORWARD;
  EndpointBehavior EndReachedBehavior = EndpointBehavior::LOOP;
  MoveType StartingMovementType = MoveType::LERP;

  // --- state ------------------------------------------------------------------------------------
  int positionIndex = -1;
  WaypointsGroup::List waypointsList;
  engine::Vector3 nextPosition{0, 0, 0};
  engine::Vector3 startPosition{0, 0, 0};
  engine::Vector3 destinationPosition{0, 0, 0};
  float distanceToNextWaypoint = 0.0f;
  float distanceTraveled = 0.0f;
  int travelIndexCounter = 1;
  bool isMoving = false;
  engine::Vector3 positionOriginal{0, 0, 0};
  engine::Quaternion rotationOriginal = engine::Quaternion::identity;
  // Starts equal to the MoveSpeed default of 5, as lookAtSpeedOriginal does with LookAtSpeed's 3;
  // changing one default means changing its partner.
  float moveSpeedOriginal = 5.0f;
  float lookAtSpeedOriginal = 3.0f;

  bool IsMoving() const { return isMoving; }
  // Flips the flag and nothing else: the index, the target and the distances keep their values
  // across a pause.
  void Move(bool tf) { isMoving = tf; }
  void ResetTraveler();
  void SetWaypointsGroup(WaypointsGroup* newGroup);

  void Awake() override;
  void Start() override;
  void Update() override;

  void StartAtIndex(int ndx, bool autoUpdatePosition = true);
  void SetNextPosition();
  void ResetMovementValues();
  bool MoveLerpSimple();     // true on arrival
  bool MoveForwardToNext();  // true on arrival
  void UpdateLookAtRotation();

 private:
  using StepOp = bool (WaypointsTraveler::*)();
  // Null until a step method is assigned, and calling through a null member pointer is undefined,
  // so it must be set before use.
  StepOp travelMethod_ = nullptr;
};

}  // namespace game
