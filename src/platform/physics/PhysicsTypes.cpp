/*
 * Follows a ray hit's collider to its body and object at call time, giving null without a
 * collider.
 */
#include "platform/physics/PhysicsTypes.h"

#include "platform/physics/Collider.h"

namespace engine {

Rigidbody* RaycastHit::rigidbody() const { return collider ? collider->attachedRigidbody() : nullptr; }

SceneObject* RaycastHit::sceneObject() const { return collider ? collider->sceneObject() : nullptr; }

}  // namespace engine
