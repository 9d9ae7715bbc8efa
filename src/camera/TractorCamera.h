#pragma once

#include <type_traits>

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Quaternion.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"
#include "platform/core/Vector2.h"
#include "platform/core/Vector3.h"
#include "platform/physics/LayerMask.h"
#include "platform/physics/PhysicsTypes.h"
#include "vehicle_scene/PlayerCamera.h"

namespace engine {
class Camera;
class SceneObject;
}  // namespace engine

namespace game {

class TractorController;
class VMX_HoodCamera;
class VMX_WheelCamera;

// The player's driving camera. A rig of three objects:
//   root   - this component; the modes move and rotate it;
//   "Pivot"  - child of the root; carries the crash-shake offset (and the top view's distance);
//   "Camera" - child of the pivot with the engine camera, an audio listener and the "MainCamera" tag.
// It follows the scene manager's player vehicle in one of six modes and moves in the late tick, so it
// sees the vehicle where this frame's physics left it.
class TractorCamera : public PlayerCamera {
 public:
  enum class CameraMode { TPS = 0, FPS = 1, WHEEL = 2, FIXED = 3, CINEMATIC = 4, TOP = 5 };

  // The followed vehicle and what the modes read of it. A new one is made for every target, so the
  // anchor caches never outlive the vehicle they were found on.
  struct CameraTarget {
    engine::Ref<TractorController> playerVehicle;
    engine::Ref<VMX_HoodCamera> _hoodCamera;
    engine::Ref<VMX_WheelCamera> _wheelCamera;

    // km/h; 0 without a vehicle.
    float Speed() const;
    // m/s in the vehicle's own axes (x right, y up, z forward); zero without a vehicle.
    engine::Vector3 Velocity() const;
    // The first anchor below the vehicle, looked up again while missing; none without a vehicle.
    VMX_HoodCamera* HoodCamera();
    VMX_WheelCamera* WheelCamera();
  };

  TractorCamera();
  ~TractorCamera() override;

  // --- editor-set values (declaration order of the designer's inspector) -----------------------
  CameraTarget cameraTarget;
  bool isRendering = true;
  engine::Ref<engine::Camera> actualCamera;
  engine::Ref<engine::SceneObject> pivot;
  CameraMode cameraMode = CameraMode::TPS;

  bool TPSLockX = true;
  bool TPSLockY = true;
  bool TPSLockZ = true;
  bool TPSFreeFall = true;
  bool TPSDynamic = false;

  bool useTopCameraMode = false;
  bool useHoodCameraMode = true;
  bool useOrbitInTPSCameraMode = true;
  bool useOrbitInHoodCameraMode = true;
  bool useWheelCameraMode = true;
  bool useFixedCameraMode = true;
  bool useCinematicCameraMode = true;
  bool useOrthoForTopCamera = false;
  bool useOcclusion = true;
  int occlusionLayerMask = engine::LayerMask::kAllLayers;
  bool useAutoChangeCamera = false;

  engine::Vector3 topCameraAngle{45.0f, 45.0f, 0.0f};
  float topCameraDistance = 100.0f;
  float maximumZDistanceOffset = 10.0f;

  float TPSDistance = 6.0f;
  float TPSHeight = 2.0f;
  float TPSRotationDamping = 0.7f;
  float TPSTiltMaximum = 15.0f;
  float TPSTiltMultiplier = 1.5f;
  float TPSYaw = 0.0f;
  float TPSPitch = 10.0f;
  bool TPSAutoFocus = true;
  bool TPSAutoReverse = true;
  bool TPSCollision = true;
  engine::Vector3 TPSOffset{0.0f, 0.0f, 0.2f};

  float targetFieldOfView = 60.0f;
  float TPSMinimumFOV = 40.0f;
  float TPSMaximumFOV = 60.0f;
  float hoodCameraFOV = 60.0f;
  float wheelCameraFOV = 60.0f;
  float minimumOrtSize = 10.0f;
  float maximumOrtSize = 20.0f;
  int cameraSwitchCount = 0;

  engine::Vector3 acceleration;            // m/s^2, forward only, physics step
  engine::Vector3 lastVelocity;            // local velocity at the previous physics step
  engine::Vector3 acceleration_Smoothed;   // eased in the frame hook

  float zoomScrollMultiplier = 5.0f;
  float minimumScroll = 0.0f;
  float maximumScroll = 5.0f;
  float minOrbitY = -15.0f;
  float maxOrbitY = 70.0f;
  float orbitXSpeed = 100.0f;
  float orbitYSpeed = 100.0f;
  float orbitSmooth = 40.0f;
  bool orbitReset = false;
  bool lookBackNow = false;

  // --- operations ------------------------------------------------------------------------------
  // The scene manager's player camera, when it is one of these (camera points and the trailer
  // hook follow it).
  static TractorCamera* SceneCamera();

  // OnKTWCameraSpawned (from PlayerCamera) is raised on every enable with the rig's root.
  void SetTarget(TractorController* player) override;
  void RemoveTarget() override;
  void ChangeCamera() override;
  void ChangeCamera(CameraMode mode);
  void ToggleCamera(bool state);
  // A screen drag; the delta is in pixels.
  void OnDrag(const engine::Vector2& pointerDelta);
  // Any pointer record carrying a pixel `delta` (the UI's drag event).
  template <class PointerData>
    requires requires(const PointerData& p) { engine::Vector2(p.delta); }
  void OnDrag(const PointerData& pointerData) {
    OnDrag(engine::Vector2(pointerData.delta));
  }
  // A drag from a stick or a script, in its own units.
  void OnDrag(float x, float y);

  // Timed routines fitting the chase distance and height to the vehicle or to the given objects.
  // Start them with StartCoroutine; the first pass runs at once.
  engine::Routine AutoFocus();
  engine::Routine AutoFocus(engine::SceneObject* transformBounds);
  engine::Routine AutoFocus(engine::SceneObject* transformBounds1, engine::SceneObject* transformBounds2);
  engine::Routine AutoFocus(engine::SceneObject* transformBounds1, engine::SceneObject* transformBounds2,
                            engine::SceneObject* transformBounds3);

  // The crash shake; the player vehicle's collision event lands here.
  void Collision(const engine::Collision& collision);
  void ResetCameraVariables();

  // Builds the rig below this object the way adding the component in the editor does: a "Pivot"
  // child (reused when present) and a fresh "Camera" under it. Content builders call it before the
  // rig's creation hook runs.
  void BuildRig();

  // Half of the largest side of the box around every renderer on obj and its active descendants
  // (particle and trail effects left out); 0 when nothing is drawn.
  static float SizeMeasure(const engine::SceneObject* obj);

  // --- read-outs of the private state (dashboards, tools and tests) ----------------------------
  bool occludedNow() const { return occluded; }
  CameraMode previousMode() const { return lastCameraMode; }
  int travelDirection() const { return direction; }
  float currentZoomScroll() const { return zoomScroll; }
  float currentOrbitX() const { return orbitX; }
  float currentOrbitY() const { return orbitY; }
  float smoothedOrbitX() const { return orbitX_Smoothed; }
  float smoothedOrbitY() const { return orbitY_Smoothed; }
  float currentTiltAngle() const { return TPSTiltAngle; }
  float topLookAhead() const { return topCameraDistanceOffset; }
  const engine::Vector3& topTargetPosition() const { return targetPosition; }
  const engine::Vector3& shakeOffset() const { return collisionPos; }
  const engine::Quaternion& shakeRotation() const { return collisionRot; }

  // --- hooks -----------------------------------------------------------------------------------
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  void LateUpdate() override;
  void FixedUpdate() override;

 private:
  bool HasLiveTarget() const;
  void SetupForNewMode();
  void OrbitInput();
  void OrbitReset();
  void ChaseView();
  void HoodView();
  void FixedView();
  void CinematicView();
  void TopView();
  void OcclusionRay(const engine::Vector3& from);
  void CheckOcclusion();
  // The nearest solid hit on the line from `from` to the rig that is not part of the vehicle.
  bool BlockedLine(const engine::Vector3& from, engine::RaycastHit& hit) const;
  bool ModeAvailable(int position);
  void AttachTo(engine::SceneObject* parent);
  void Detach();
  // Off the anchor and back to the chase view when what the rig rides on goes away under it.
  void LetGoOfVanishingParent();
  engine::Routine AutoFocusTo(float size);

  static void FocusForTrailer(engine::SceneObject* trailer, engine::SceneObject* vehicle);

  CameraMode lastCameraMode = CameraMode::TPS;
  bool occluded = false;
  float autoChangeCameraTimer = 0.0f;
  float topCameraDistanceOffset = 0.0f;
  engine::Vector3 targetPosition;
  int direction = 1;
  int lastDirection = 1;
  engine::Quaternion TPSLastRotation = engine::Quaternion::identity;
  float TPSTiltAngle = 0.0f;
  float xVelocity = 0.0f;
  float yVelocity = 0.0f;
  float zVelocity = 0.0f;
  engine::Vector3 accelerationVelocity;
  engine::Vector3 collisionDirection;
  engine::Vector3 collisionPos;
  engine::Quaternion collisionRot = engine::Quaternion::identity;
  float zoomScroll = 0.0f;
  float orbitX = 0.0f;
  float orbitY = 0.0f;
  float orbitX_Smoothed = 0.0f;
  float orbitY_Smoothed = 0.0f;
  float orbitResetTimer = 0.0f;
  float oldOrbitX = 0.0f;
  float oldOrbitY = 0.0f;
  float timeSinceSpawn = 0.0f;
  // The rig hangs from a mode's anchor or camera point, not from where a designer put it.
  bool ridesModeParent_ = false;

  engine::Event<TractorController*, const engine::Collision&>::Token collisionToken_ = 0;
  engine::Event<>::Token changeCameraToken_ = 0;
  engine::Event<bool>::Token lookBackToken_ = 0;
  static inline int enabledRigs_ = 0;
};

}  // namespace game
