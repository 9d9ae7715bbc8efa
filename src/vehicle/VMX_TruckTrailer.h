#pragma once

#include <functional>

#include "platform/core/Component.h"
#include "platform/core/Quaternion.h"
#include "platform/core/Ref.h"
#include "platform/core/Vector3.h"

namespace engine {
class Rigidbody;
class SceneObject;
}  // namespace engine

namespace game {

class TractorController;

// A towed implement or trailer with its own rigid body. Its hook (a point in the trailer's frame)
// is held on the tractor's hitch (a point in the tractor's frame) like a ball joint: each physics step
// an impulse pair at the two points cancels their relative velocity and closes part of the gap, sized
// by both bodies' mass and inertia at those points, so it stays stiff and stable at our step. It
// hooks itself when a tractor's hitch comes within attachDistance of the hook, or through
// AttachTrailer; DetachTrailer lets go and keeps it from re-hooking for reattachDelay seconds.
class VMX_TruckTrailer : public engine::Component {
 public:
  // --- editor-set values -----------------------------------------------------------------------
  engine::Vector3 hookPosition{0, 0.5f, 2.0f};      ///< the drawbar's eye, trailer frame (m)
  engine::Vector3 hitchPosition{0, 0.5f, -2.0f};    ///< the tow hitch, tractor frame (m)
  bool autoAttach = true;          ///< hooks up by itself when the hitch comes close
  float attachDistance = 0.75f;    ///< hitch-to-hook distance of an automatic hook-up (m), 0..10
  float reattachDelay = 3.0f;      ///< wait after a detach before it hooks by itself again (s), >= 0
  float jointStiffness = 0.2f;     ///< share of the hook-to-hitch gap closed per physics step, 0..1
  float breakDistance = 3.0f;      ///< a coupling stretched further than this lets go (m), > 0

  // --- state -----------------------------------------------------------------------------------
  engine::Ref<TractorController> carController;  ///< the towing vehicle; unset when free
  bool attached() const { return carController.exists(); }

  // Hooks to the vehicle (ignored when already attached or the vehicle is absent): sets the
  // vehicle's attachedTrailer and asks the camera to frame both.
  void AttachTrailer(TractorController* vehicle);
  // Lets go: clears the vehicle's attachedTrailer and the own link; the camera frames the vehicle alone.
  void DetachTrailer();

  // World positions of the two coupling points (the hitch only while attached).
  engine::Vector3 HookWorldPosition() const;
  engine::Vector3 HitchWorldPosition(const TractorController* vehicle) const;

  // One side of the coupling as the joint sees it: inverse mass, principal moments of inertia with
  // the body's rotation (principal axes along the object's axes), and the lever from the centre of
  // mass to the coupling point. A kinematic or absent body has inverse mass 0 and no inertia.
  struct JointBody {
    float inverseMass = 0.0f;
    engine::Vector3 inertia{0, 0, 0};  // kg*m^2 about the local axes; 0 = infinite
    engine::Quaternion rotation = engine::Quaternion::identity;
    engine::Vector3 lever{0, 0, 0};
  };
  // The impulse on the trailer's hook (the tractor's hitch gets the opposite) that makes the hook's
  // velocity relative to the hitch equal -stiffness x gap / dt, gap = hook - hitch.
  static engine::Vector3 CouplingImpulse(const JointBody& trailer, const JointBody& tractor,
                                         const engine::Vector3& gap, const engine::Vector3& gapVelocity,
                                         float stiffness, float dt);

  // The chase camera's auto-focus, filled by the camera side: called with the trailer and the
  // vehicle on hook-up, and with (nullptr, vehicle) on detach. Empty means no camera to tell.
  static inline std::function<void(engine::SceneObject* trailer, engine::SceneObject* vehicle)> cameraFocus;

  engine::Rigidbody* Rigid();

  void FixedUpdate() override;
  void OnDisable() override;

 private:
  void TryAutoAttach();
  engine::Ref<engine::Rigidbody> rigid_;
  double detachedAt_ = -1e9;
};

}  // namespace game
