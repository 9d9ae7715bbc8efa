/*
 * Multiplies the Euler step on the right, so it applies about the object's local x axis; positive
 * Speed gives negative angles.
 */
#include "vehicle_scene/TyreRotation.h"

#include "platform/core/Quaternion.h"
#include "platform/core/SceneObject.h"

namespace game {

void TyreRotation::Update() {
  engine::SceneObject* obj = sceneObject();
  obj->setRotation(obj->rotation() * engine::Quaternion::Euler(-Speed, 0.0f, 0.0f));
}

}  // namespace game
