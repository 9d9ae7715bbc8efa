#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Vector3.h"

namespace engine {

class Collider;
class Rigidbody;
class SceneObject;

// A surface material: an identity object with a name. Ground detection compares pointers.
struct PhysicMaterial {
  std::string name;
  float dynamicFriction = 0.6f;
  float staticFriction = 0.6f;
  float bounciness = 0.0f;
};
using PhysicMaterialRef = std::shared_ptr<PhysicMaterial>;

// The four ways a force is applied, as the engine the game was designed on means them:
// Force (N, mass-dependent, over the step), Acceleration (m/s^2, mass-independent, over the step),
// Impulse (N*s, instant), VelocityChange (m/s, instant, mass-independent).
enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };

enum class QueryTriggerInteraction { UseGlobal, Ignore, Collide };

struct ContactPoint {
  Vector3 point;
  Vector3 normal;  // pointing from the other collider towards this one
  float separation = 0.0f;
  Collider* thisCollider = nullptr;
  Collider* otherCollider = nullptr;
};

// What a contact hook receives: the other side and the contact of this step.
struct Collision {
  Collider* collider = nullptr;       // the other collider
  Rigidbody* rigidbody = nullptr;     // the other collider's body, if any
  SceneObject* sceneObject = nullptr; // the other collider's object
  Vector3 relativeVelocity;           // velocity of the other side relative to this one at contact
  Vector3 impulse;                    // total impulse applied this step
  std::vector<ContactPoint> contacts;
  int contactCount() const { return static_cast<int>(contacts.size()); }
};

struct RaycastHit {
  Vector3 point;
  Vector3 normal;
  float distance = 0.0f;
  Collider* collider = nullptr;
  bool isTrigger = false;
  Rigidbody* rigidbody() const;
  SceneObject* sceneObject() const;
};

}  // namespace engine
