/*
 * Awake spawns the rain particles under this object and saves their base rate; LateUpdate then
 * carries the object along ahead of the main camera and drives the emission from that rate.
 */
#include "content/RainEmitter.h"

#include "platform/core/Mathf.h"
#include "platform/core/SceneObject.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/render/Camera.h"
#include "platform/scene/Prefab.h"

namespace game {

using engine::Vector3;

void RainEmitter::Awake() {
  engine::SceneObject* sheet = engine::Instantiate(engine::Prefabs::Get("Rain"), sceneObject());
  rain_ = sheet ? sheet->GetComponentInChildren<engine::ParticleSystem>(true) : nullptr;
  if (engine::ParticleSystem* ps = rain_.get()) baseRate_ = ps->emission.rateOverTime;
}

void RainEmitter::LateUpdate() {
  engine::ParticleSystem* ps = rain_.get();
  if (!ps) return;
  if (engine::Camera* cam = engine::Camera::main()) {
    const engine::SceneObject* eye = cam->sceneObject();
    Vector3 fwd = eye->forward();
    fwd.y = 0.0f;
    // Looking straight up or down leaves no horizontal direction to normalize, so world forward
    // stands in.
    fwd = fwd.sqrMagnitude() > 1e-6f ? fwd.normalized() : Vector3::forward;
    sceneObject()->setPosition(eye->position() + fwd * ahead + Vector3::up * height);
  }
  // Scaling the saved rate keeps intensity from compounding frame after frame; a negative
  // intensity counts as zero.
  ps->emission.setRateOverTimeMultiplier(baseRate_ * engine::Mathf::Max(intensity, 0.0f));
  ps->emission.enabled = raining;
  if (raining && !ps->isEmitting()) ps->Play();
}

}  // namespace game
