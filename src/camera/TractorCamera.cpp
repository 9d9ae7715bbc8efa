/*
 * Drives one camera rig (root, "Pivot" child, engine camera below) that follows a vehicle in
 * several view modes. Changing the mode just stores it; LateUpdate notices the difference from
 * lastCameraMode and calls SetupForNewMode, which resets the view state and hangs the rig from an
 * anchor or sets it free. FixedUpdate measures acceleration and occlusion, Update smooths input
 * and field of view, and LateUpdate runs the view of the current mode. Since the rig may ride on
 * part of a vehicle, OnDisable also has to handle that parent disappearing.
 */
#include "camera/TractorCamera.h"

#include "camera/VMX_CinematicCamera.h"
#include "camera/VMX_FixedCamera.h"
#include "camera/VMX_HoodCamera.h"
#include "camera/VMX_WheelCamera.h"
#include "platform/audio/AudioListener.h"
#include "platform/core/Mathf.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "vehicle/TractorController.h"
#include "vehicle/VMX_TruckTrailer.h"
#include "vehicle_scene/TractorSceneManager.h"
#include "vehicle_scene/VMX_InputManager.h"

namespace game {

using engine::Mathf;
using engine::Quaternion;
using engine::SceneObject;
using engine::Time;
using engine::Vector3;

// --- target ---------------------------------------------------------------------------------------

float TractorCamera::CameraTarget::Speed() const {
  const TractorController* v = playerVehicle.get();
  return v ? v->speed : 0.0f;
}

// The result is in the vehicle's own frame, so z is the forward speed whatever the heading;
// FixedUpdate depends on that. Without a vehicle or body it is zero.
Vector3 TractorCamera::CameraTarget::Velocity() const {
  TractorController* v = playerVehicle.get();
  if (!v) return Vector3::zero;
  engine::Rigidbody* body = v->Rigid();
  if (!body) return Vector3::zero;
  return v->transform()->InverseTransformDirection(body->velocity());
}

VMX_HoodCamera* TractorCamera::CameraTarget::HoodCamera() {
  TractorController* v = playerVehicle.get();
  if (!v) return nullptr;
  // Searched again when the remembered anchor is gone. A vehicle without one is searched on each
  // call, since a miss leaves nothing to remember.
  if (!_hoodCamera.exists()) _hoodCamera = v->GetComponentInChildren<VMX_HoodCamera>();
  return _hoodCamera.get();
}

VMX_WheelCamera* TractorCamera::CameraTarget::WheelCamera() {
  TractorController* v = playerVehicle.get();
  if (!v) return nullptr;
  if (!_wheelCamera.exists()) _wheelCamera = v->GetComponentInChildren<VMX_WheelCamera>();
  return _wheelCamera.get();
}

// --- rig ------------------------------------------------------------------------------------------

TractorCamera::TractorCamera() = default;
TractorCamera::~TractorCamera() = default;

// Sets up the rig's own hierarchy, reusing an existing "Pivot". It also fills `pivot`, which makes
// Awake leave the hierarchy alone.
void TractorCamera::BuildRig() {
  SceneObject* root = transform();
  if (!root) return;
  SceneObject* p = root->Find("Pivot");
  if (!p) p = SceneObject::Create("Pivot", root);
  p->setLocalPosition(Vector3::zero);
  p->setLocalRotation(Quaternion::identity);
  pivot = p;

  // One engine camera per rig: whatever camera was below it goes.
  // Held by Ref: destroying one holder may take cameras nested below it along.
  std::vector<engine::Ref<engine::Camera>> olds;
  for (engine::Camera* c : root->GetComponentsInChildren<engine::Camera>(true)) olds.emplace_back(c);
  for (const auto& ref : olds) {
    engine::Camera* old = ref.get();
    if (!old) continue;
    SceneObject* holder = old->sceneObject();
    // On the root or the pivot the camera component alone is destroyed; destroying the object
    // would take the rig or its pivot with it.
    if (holder == root || holder == p)
      engine::DestroyImmediate(old);
    else
      engine::DestroyImmediate(holder);
  }

  SceneObject* camObject = SceneObject::Create("Camera", p);
  camObject->setLocalPosition(Vector3::zero);
  camObject->setLocalRotation(Quaternion::identity);
  camObject->setTag("MainCamera");
  actualCamera = camObject->AddComponent<engine::Camera>();
  camObject->AddComponent<engine::AudioListener>();
}

void TractorCamera::Awake() {
  SceneObject* root = transform();
  // Looked up before the pivot check, so `actualCamera` is refreshed even when the rest of Awake
  // has nothing to do.
  actualCamera = root->GetComponentInChildren<engine::Camera>(true);
  if (pivot.exists()) return;

  SceneObject* p = root->Find("Pivot");
  if (!p) p = SceneObject::Create("Pivot", root);
  p->SetParent(root, false);
  p->setLocalPosition(Vector3::zero);
  p->setLocalRotation(Quaternion::identity);
  pivot = p;
  if (engine::Camera* cam = actualCamera.get()) {
    SceneObject* holder = cam->sceneObject();
    // A camera on the root or the pivot itself stays where it is (it cannot hang below itself).
    if (holder != root && holder != p) holder->SetParent(p, true);
  }
}

void TractorCamera::OnEnable() {
  ResetCameraVariables();
  OnKTWCameraSpawned.Raise(sceneObject());

  // Dropping any old subscription first keeps a repeated enable from leaving two handlers, which
  // would make one key press advance the camera twice. The handlers capture `this`, so OnDisable
  // must remove them.
  TractorController::OnVMXPlayerCollision.Unsubscribe(&collisionToken_);
  VMX_InputManager::OnChangeCamera.Unsubscribe(&changeCameraToken_);
  VMX_InputManager::OnLookBack.Unsubscribe(&lookBackToken_);
  collisionToken_ = TractorController::OnVMXPlayerCollision.Subscribe(
      [this](TractorController*, const engine::Collision& c) { Collision(c); });
  changeCameraToken_ = VMX_InputManager::OnChangeCamera.Subscribe([this] { ChangeCamera(); });
  lookBackToken_ = VMX_InputManager::OnLookBack.Subscribe([this](bool state) { lookBackNow = state; });

  // The trailer asks "the" chase camera to frame it; that is the scene manager's camera.
  if (enabledRigs_++ == 0) VMX_TruckTrailer::cameraFocus = &TractorCamera::FocusForTrailer;
}

void TractorCamera::OnDisable() {
  TractorController::OnVMXPlayerCollision.Unsubscribe(&collisionToken_);
  VMX_InputManager::OnChangeCamera.Unsubscribe(&changeCameraToken_);
  VMX_InputManager::OnLookBack.Unsubscribe(&lookBackToken_);
  // Counterpart of the increment in OnEnable: the hook is cleared when the last enabled rig goes.
  // The check for > 0 keeps the count from going negative on a disable without an enable.
  if (enabledRigs_ > 0 && --enabledRigs_ == 0) VMX_TruckTrailer::cameraFocus = nullptr;
  // Last: letting go re-enables the rig at once, which subscribes everything again.
  LetGoOfVanishingParent();
}

void TractorCamera::LetGoOfVanishingParent() {
  // Switched off although neither the rig nor this component was: the hood or wheel anchor (or a
  // camera point) we ride on is being destroyed or deactivated, the vehicle usually with it. Going
  // down with it would leave the scene without a main camera, so step off and wait in the chase view.
  if (!ridesModeParent_ || !enabled() || destroyRequested()) return;
  // If the rig object itself was switched off or is being destroyed, that was meant for the rig,
  // and it stays where it is.
  SceneObject* self = sceneObject();
  if (!self || !self->activeSelf() || self->destroyRequested()) return;
  // Only for that cause: a rig component destroyed on its own also passes through here.
  bool going = false;
  // The cause may sit any number of levels up, for example the vehicle root above a hood anchor,
  // so the whole parent chain is searched.
  for (SceneObject* a = self->parent(); a && !going; a = a->parent())
    going = a->destroyRequested() || !a->activeSelf();
  if (!going) return;
  // Both mode fields are set, so LateUpdate sees no change and does not run SetupForNewMode. Its
  // chase steps are therefore done here by hand, and before Detach, because the rig's OnEnable can
  // run inside that call.
  cameraMode = CameraMode::TPS;
  lastCameraMode = CameraMode::TPS;
  cameraSwitchCount = 0;
  targetFieldOfView = TPSMinimumFOV;
  if (VMX_FixedCamera::HasInstance()) VMX_FixedCamera::Instance()->canTrackNow = false;
  Detach();
}

// Null when the active player camera is of another type, or when there is none.
TractorCamera* TractorCamera::SceneCamera() {
  return dynamic_cast<TractorCamera*>(TractorSceneManager::Instance()->activePlayerCamera.get());
}

void TractorCamera::FocusForTrailer(SceneObject* trailer, SceneObject* vehicle) {
  TractorCamera* rig = SceneCamera();
  // The request is dropped silently here; an inactive rig is left out as well, so no coroutine is
  // started on it.
  if (!rig || !rig->TPSAutoFocus || !rig->isActiveAndEnabled()) return;
  if (trailer && vehicle)
    rig->StartCoroutine(rig->AutoFocus(trailer, vehicle));
  else
    rig->StartCoroutine(rig->AutoFocus());
}

// Runs on enable and on each mode set-up. cameraMode, the target field of view and the smoothed
// orbit values are left alone, so the smoothed orbit glides back to zero in OrbitInput instead of
// jumping.
void TractorCamera::ResetCameraVariables() {
  TPSTiltAngle = 0.0f;
  collisionPos = Vector3::zero;
  collisionDirection = Vector3::zero;
  collisionRot = Quaternion::identity;
  if (engine::Camera* cam = actualCamera.get()) {
    cam->transform()->setLocalPosition(Vector3::zero);
    cam->transform()->setLocalRotation(Quaternion::identity);
    cam->orthographic = false;
  }
  if (SceneObject* p = pivot.get()) {
    p->setLocalPosition(Vector3::zero);
    p->setLocalRotation(Quaternion::identity);
  }
  zoomScroll = 0.0f;
  occluded = false;
  orbitResetTimer = 0.0f;
  orbitX = 0.0f;
  orbitY = 0.0f;
  lookBackNow = false;
  direction = 1;
  lastDirection = 1;
  autoChangeCameraTimer = 0.0f;
  acceleration = Vector3::zero;
  lastVelocity = Vector3::zero;
  targetPosition = Vector3::zero;
}

// A vehicle that exists but is inactive does not count, so LateUpdate and FixedUpdate leave the
// rig still while it is switched off.
bool TractorCamera::HasLiveTarget() const {
  const TractorController* v = cameraTarget.playerVehicle.get();
  return v && v->sceneObject()->activeInHierarchy();
}

// --- operations -----------------------------------------------------------------------------------

void TractorCamera::SetTarget(TractorController* player) {
  // A fresh CameraTarget drops the hood and wheel anchors remembered from the previous vehicle.
  // This must come before SetupForNewMode, which would otherwise attach to the old ones.
  cameraTarget = CameraTarget{};
  cameraTarget.playerVehicle = player;
  if (TPSAutoFocus && player) StartCoroutine(AutoFocus());
  SetupForNewMode();
  if (player) TPSLastRotation = player->transform()->rotation();
}

void TractorCamera::RemoveTarget() {
  // Stepping off comes first, so the rig is not left hanging from a vehicle it no longer follows.
  Detach();
  cameraTarget.playerVehicle.reset();
}

void TractorCamera::ChangeCamera() {
  // Position 0 is always available, so this ends within one lap (from any stored count).
  do {
    // With the hood and wheel modes unavailable, a count of 0 tries 1 and 2 and stops at 3 if the
    // fixed camera can be used; a count of 5 wraps to 0.
    ++cameraSwitchCount;
    if (cameraSwitchCount >= 6) cameraSwitchCount = 0;
  } while (!ModeAvailable(cameraSwitchCount));
  // The cast needs the CameraMode values to follow the order of positions in ModeAvailable.
  cameraMode = static_cast<CameraMode>(cameraSwitchCount);
}

bool TractorCamera::ModeAvailable(int position) {
  switch (position) {
    case 0: return true;
    case 1: return useHoodCameraMode && cameraTarget.HoodCamera();
    case 2: return useWheelCameraMode && cameraTarget.WheelCamera();
    case 3: return useFixedCameraMode && VMX_FixedCamera::Instance();
    case 4: return useCinematicCameraMode && VMX_CinematicCamera::Instance();
    case 5: return useTopCameraMode;
    default: return false;
  }
}

// No availability check is made and cameraSwitchCount stays as it was, so the next cycling step
// continues from the stored count. SetupForNewMode copes with a missing hood or wheel anchor.
void TractorCamera::ChangeCamera(CameraMode mode) { cameraMode = mode; }

void TractorCamera::ToggleCamera(bool state) { isRendering = state; }

void TractorCamera::OnDrag(const engine::Vector2& pointerDelta) {
  orbitX += pointerDelta.x * orbitXSpeed / 1000.0f;
  // May leave the allowed range for a moment; OrbitInput clamps it on a later Update.
  orbitY -= pointerDelta.y * orbitYSpeed / 1000.0f;
  orbitResetTimer = 0.0f;
}

// The divisor is 10 instead of 1000, so an input of 1 turns the view as far as a pointer delta of
// 100 in the other overload.
void TractorCamera::OnDrag(float x, float y) {
  orbitX += x * orbitXSpeed / 10.0f;
  orbitY -= y * orbitYSpeed / 10.0f;
  orbitResetTimer = 0.0f;
}

// --- mode set-up ----------------------------------------------------------------------------------

void TractorCamera::AttachTo(SceneObject* parent) {
  SceneObject* self = transform();
  if (!parent) return;
  // Tells LetGoOfVanishingParent that the rig hangs from an anchor. It is set before the parent
  // changes because a change of parent can run the enable hooks at once. A null parent changes
  // nothing.
  ridesModeParent_ = true;
  self->SetParent(parent, false);
  self->setLocalPosition(Vector3::zero);
  self->setLocalRotation(Quaternion::identity);
}

void TractorCamera::Detach() {
  ridesModeParent_ = false;
  transform()->SetParent(nullptr, true);
}

void TractorCamera::SetupForNewMode() {
  // Must come first: it zeroes targetPosition, which the TOP case then fills in.
  ResetCameraVariables();
  VMX_FixedCamera* fixedCamera = VMX_FixedCamera::Instance();
  if (fixedCamera) fixedCamera->canTrackNow = false;

  TractorController* vehicle = cameraTarget.playerVehicle.get();
  switch (cameraMode) {
    case CameraMode::TPS:
      Detach();
      targetFieldOfView = TPSMinimumFOV;
      break;
    // A mode chosen directly may lack its anchor on this vehicle: the rig then stays free rather
    // than riding on whatever it hung from before (which may belong to a vehicle about to go).
    case CameraMode::FPS:
      if (VMX_HoodCamera* hood = cameraTarget.HoodCamera()) {
        AttachTo(hood->transform());
        hood->FixShake();
      } else {
        Detach();
      }
      targetFieldOfView = hoodCameraFOV;
      break;
    case CameraMode::WHEEL:
      if (VMX_WheelCamera* wheel = cameraTarget.WheelCamera())
        AttachTo(wheel->transform());
      else
        Detach();
      targetFieldOfView = wheelCameraFOV;
      break;
    case CameraMode::FIXED:
      if (fixedCamera) {
        AttachTo(fixedCamera->transform());
        fixedCamera->BeginTracking();
      }
      targetFieldOfView = 60.0f;
      break;
    case CameraMode::CINEMATIC:
      if (VMX_CinematicCamera* cinematic = VMX_CinematicCamera::Instance()) AttachTo(cinematic->Pivot());
      targetFieldOfView = 30.0f;
      break;
    case CameraMode::TOP:
      Detach();
      targetFieldOfView = minimumOrtSize;
      if (SceneObject* p = pivot.get()) {
        p->setLocalPosition(Vector3::zero);
        p->setLocalRotation(Quaternion::identity);
      }
      if (vehicle) {
        SceneObject* car = vehicle->transform();
        // The aim point lies ahead of the vehicle: at z = 100, facing +z with an offset of 10, it
        // is z = 110. The rig itself starts at the vehicle's position.
        targetPosition = car->position() + car->forward() * topCameraDistanceOffset;
        transform()->setPosition(car->position());
      }
      break;
  }
}

// --- hooks ----------------------------------------------------------------------------------------

void TractorCamera::Update() {
  const float dt = Time::deltaTime;
  timeSinceSpawn += dt;
  // FixedUpdate changes `acceleration` in steps; smoothing it here over about 0.3 s keeps those
  // steps from showing in the view.
  acceleration_Smoothed = Vector3::SmoothDamp(acceleration_Smoothed, acceleration, accelerationVelocity, 0.3f,
                                              Mathf::Infinity, dt);

  engine::Camera* cam = actualCamera.get();
  if (isRendering) {
    if (cam) {
      SceneObject* camObject = cam->sceneObject();
      if (!camObject->activeSelf()) camObject->SetActive(true);
      if (camObject == sceneObject() && !cam->enabled()) cam->setEnabled(true);
      // Closes a share of the gap per frame: at dt = 0.02 that is 10 percent, so going from 60 to
      // 30 starts with 3 degrees. The clamp prevents overshoot on frames longer than 0.2 s.
      cam->fieldOfView += (targetFieldOfView - cam->fieldOfView) * Mathf::Clamp01(dt * 5.0f);
    }
    if (cameraTarget.playerVehicle.exists()) OrbitInput();
  } else if (cam) {
    SceneObject* camObject = cam->sceneObject();
    // A camera on the rig's own object is switched off as a component: deactivating the rig would
    // stop the very hook that switches it back on.
    if (camObject == sceneObject())
      cam->setEnabled(false);
    else if (camObject->activeSelf())
      camObject->SetActive(false);
  }
}

void TractorCamera::OrbitInput() {
  // The first second belongs to the spawn pose: stray drags from the loading screen are ignored.
  if (timeSinceSpawn < 1.0f) return;
  const float dt = Time::deltaTime;
  std::shared_ptr<VMX_Inputs> in = VMX_InputManager::Instance()->inputs;
  if (in) {
    // Yaw is left unclamped so that the view can circle the vehicle; pitch is held between its
    // limits, also without inputs, because OnDrag can change it too.
    orbitX += in->orbitX;
    orbitY = Mathf::Clamp(orbitY - in->orbitY, minOrbitY, maxOrbitY);
  } else {
    orbitY = Mathf::Clamp(orbitY, minOrbitY, maxOrbitY);
  }
  orbitX_Smoothed += (orbitX - orbitX_Smoothed) * Mathf::Clamp01(dt * orbitSmooth);
  orbitY_Smoothed += (orbitY - orbitY_Smoothed) * Mathf::Clamp01(dt * orbitSmooth);
  const float scroll = in ? in->scroll.y : 0.0f;
  zoomScroll = Mathf::Clamp(zoomScroll + scroll * zoomScrollMultiplier, minimumScroll, maximumScroll);
}

void TractorCamera::LateUpdate() {
  // While time is stopped nothing below runs, so a mode chosen during a pause is set up once time
  // moves again.
  if (!HasLiveTarget() || Time::timeScale <= 0.0f) return;

  switch (cameraMode) {
    case CameraMode::TPS:
      if (useOrbitInTPSCameraMode) OrbitReset();
      ChaseView();
      break;
    case CameraMode::FPS:
      if (useOrbitInHoodCameraMode) OrbitReset();
      HoodView();
      break;
    case CameraMode::WHEEL:
      // `occluded` comes from the physics step. The change of mode is picked up by the comparison
      // below in this same call, and the reset there clears the flag.
      if (useOcclusion && occluded) cameraMode = CameraMode::TPS;
      break;
    case CameraMode::FIXED:
      FixedView();
      break;
    case CameraMode::CINEMATIC:
      CinematicView();
      break;
    case CameraMode::TOP:
      TopView();
      break;
  }

  if (cameraMode != lastCameraMode) SetupForNewMode();
  lastCameraMode = cameraMode;

  if (useAutoChangeCamera) {
    // SetupForNewMode zeroes this timer, so a view picked by hand also gets its full ten seconds.
    // The ChangeCamera call below comes after lastCameraMode is stored and so takes effect on the
    // next LateUpdate.
    autoChangeCameraTimer += Time::deltaTime;
    if (autoChangeCameraTimer >= 10.0f) {
      autoChangeCameraTimer = 0.0f;
      ChangeCamera();
    }
  }
}

void TractorCamera::FixedUpdate() {
  if (!HasLiveTarget()) return;
  CheckOcclusion();

  const Vector3 v = cameraTarget.Velocity();
  // The fallback of 0.02 s avoids a division by zero when no fixed step is set.
  const float step = Time::fixedDeltaTime > 0.0f ? Time::fixedDeltaTime : 0.02f;
  acceleration = (v - lastVelocity) / step;
  lastVelocity = v;
  // Only the forward pull matters to the chase distance, and a crash must not fling the view.
  acceleration.x = 0.0f;
  acceleration.y = 0.0f;
  // Stopping from 20 to 0 within one step of 0.02 s would give -1000; it is cut to -10.
  acceleration = Vector3::ClampMagnitude(acceleration, 10.0f);
}

}  // namespace game
