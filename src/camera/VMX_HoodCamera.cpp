#include "camera/VMX_HoodCamera.h"

#include "platform/core/SceneObject.h"
#include "platform/physics/Rigidbody.h"

namespace game {

void VMX_HoodCamera::FixShake() { StartCoroutine(FixShakeDelayed()); }

engine::Routine VMX_HoodCamera::FixShakeDelayed() {
  if (!GetComponent<engine::Rigidbody>()) co_return;
  co_await engine::WaitForFixedUpdate{};
  // Looked up again after every wait: the body may have gone meanwhile.
  if (auto* body = GetComponent<engine::Rigidbody>()) body->interpolation = engine::RigidbodyInterpolation::None;
  co_await engine::WaitForFixedUpdate{};
  if (auto* body = GetComponent<engine::Rigidbody>()) body->interpolation = engine::RigidbodyInterpolation::Interpolate;
}

}  // namespace game
