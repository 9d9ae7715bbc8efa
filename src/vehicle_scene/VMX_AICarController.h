#pragma once

#include <memory>

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Ref.h"
#include "platform/core/Vector3.h"

namespace engine {
class SceneObject;
}

namespace game {

class TractorController;

// A computer driver for the vehicle on its own object: steers towards a target point (a target
// object's position when one is set), holds a cruising speed, brakes for tight turns and stops
// within `stopDistance` of the target. It drives through the vehicle's external-control inputs.
class VMX_AICarController : public engine::Component {
 public:
  static inline engine::Event<VMX_AICarController*> OnVMXAISpawned;
  static inline engine::Event<VMX_AICarController*> OnVMXAIDestroyed;

  // --- editor-set -------------------------------------------------------------------------------
  engine::Ref<engine::SceneObject> target;  // followed when set, else targetPoint
  engine::Vector3 targetPoint{0, 0, 0};
  float maximumSpeed = 25.0f;      // km/h cruising
  float stopDistance = 3.0f;       // m: close enough, stop
  float slowDownDistance = 15.0f;  // m: start easing off before the target
  float steerSensitivity = 1.0f / 30.0f;  // steer input per degree of heading error
  float turnSpeedFactor = 0.5f;   // share of cruising speed kept at full lock

  // --- outputs (read-only for others) -----------------------------------------------------------
  float throttleOutput = 0.0f;
  float brakeOutput = 0.0f;
  float steerOutput = 0.0f;
  float distanceToTarget = 0.0f;
  bool reachedTarget = false;

  // The vehicle this driver drives (the controller on the same object), null while there is none.
  TractorController* CarController();

  // The pure driving rule: inputs for a heading error (degrees, right positive), a distance to the
  // target (m) and the current speed (km/h).
  struct Drive {
    float throttle = 0.0f, brake = 0.0f, steer = 0.0f;
    bool arrived = false;
  };
  Drive Decide(float headingError, float distance, float speedKmh) const;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  void OnDestroy() override;

 private:
  engine::Routine Announce();
  engine::Ref<TractorController> carController_;
};

}  // namespace game
