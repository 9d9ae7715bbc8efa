/*
 * Turns a catalogue entry into a complete tractor object tree and offers the same build as a
 * prefab under a string key. The prefab's factory looks the entry up by name and passes it to the
 * builder, which adds body, wheels, controller, sounds and looks in that order. The looks come
 * last because they find the wheel models by the object names given here. Optional values missing
 * from the entry leave the component's own default in place.
 */
#include "content/TractorPrefab.h"

#include "content/TractorVisuals.h"
#include "content/audio/SoundLibrary.h"
#include "platform/core/World.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/WheelCollider.h"
#include "vehicle/TractorController.h"
#include "vehicle/Wheel_Colliders.h"

namespace game {

using engine::SceneObject;
using engine::Vector3;

namespace {

// One row per wheel. The axle pointer borrows from the spec passed to BuildTractor, so a slot must
// not outlive that call.
struct WheelSlot {
  const char* name;
  const TractorSpec::Axle* axle;
  float side;  // -1 left, +1 right
};

// The match is exact and case-sensitive; any other text, "RWD" included, falls through to
// rear-wheel drive.
WheelType DriveOf(const std::string& s) {
  if (s == "FWD") return WheelType::FWD;
  if (s == "AWD") return WheelType::AWD;
  if (s == "BIASED") return WheelType::BIASED;
  return WheelType::RWD;
}

}  // namespace

SceneObject* BuildTractor(const TractorSpec& spec, SceneObject* parent) {
  engine::ActivationBatch batch;  // every field below is in place before the first hook runs
  SceneObject* root = SceneObject::Create("Tractor " + spec.name, parent);
  root->setTag("Player");

  auto* body = root->AddComponent<engine::Rigidbody>();
  body->setMass(spec.mass);
  body->interpolation = engine::RigidbodyInterpolation::Interpolate;
  auto* hull = root->AddComponent<engine::BoxCollider>();
  hull->setCenter(spec.bodyCenter);
  hull->setSize(spec.bodySize);

  SceneObject* com = SceneObject::Create("COM", root);
  com->setLocalPosition(spec.centerOfMass);

  SceneObject* models = SceneObject::Create("Wheel Models", root);
  SceneObject* colliders = SceneObject::Create("Wheel Colliders", root);
  // This order fixes the indexes used below: 0 front left, 1 front right, 2 rear left, 3 rear
  // right. The controller wiring relies on it.
  const WheelSlot slots[4] = {{"FrontLeft", &spec.front, -1}, {"FrontRight", &spec.front, 1},
                              {"RearLeft", &spec.rear, -1}, {"RearRight", &spec.rear, 1}};
  engine::Ref<SceneObject> modelRefs[4];
  engine::Ref<Wheel_Colliders> wheelRefs[4];
  for (int i = 0; i < 4; ++i) {
    const auto& axle = *slots[i].axle;
    // Both wheels of an axle share one spec; side mirrors x, so an axle.x of 0.9 gives -0.9 and
    // +0.9.
    const Vector3 at(axle.x * slots[i].side, axle.y, axle.z);
    SceneObject* model = SceneObject::Create(std::string(slots[i].name) + "Wheel", models);
    model->setLocalPosition(at);
    modelRefs[i] = model;

    SceneObject* w = SceneObject::Create(std::string(slots[i].name) + "Wheel", colliders);
    auto* wc = w->AddComponent<engine::WheelCollider>();
    // AddTractorVisuals falls back on its own constants for a missing radius or width, so those
    // must agree with the component defaults.
    if (axle.radius) wc->radius = *axle.radius;
    // Distance and target position must be set before the object is placed below, which reads them
    // back from the collider so that defaults count too. Distance 0.3 with target 0.5 raises it by
    // 0.3 * (1 - 0.5) = 0.15.
    if (spec.suspensionDistance) wc->suspensionDistance = *spec.suspensionDistance;
    if (spec.spring) wc->suspensionSpring.spring = *spec.spring;
    if (spec.damper) wc->suspensionSpring.damper = *spec.damper;
    if (spec.targetPosition) wc->suspensionSpring.targetPosition = *spec.targetPosition;
    // The collider's centre is the top of the travel; the wheel meets its model at the rest point.
    w->setLocalPosition(at + Vector3(0, wc->suspensionDistance * (1.0f - wc->suspensionSpring.targetPosition), 0));
    auto* wheel = w->AddComponent<Wheel_Colliders>();
    wheel->wheelModel = model;
    if (axle.width) wheel->wheelWidth = *axle.width;
    wheelRefs[i] = wheel;
  }

  auto* car = root->AddComponent<TractorController>();
  car->COM = com;
  car->useExhaustFlame = false;  // a diesel tractor smokes; it does not spit flames
  car->FrontLeftWheelTransform = modelRefs[0];
  car->FrontRightWheelTransform = modelRefs[1];
  car->RearLeftWheelTransform = modelRefs[2];
  car->RearRightWheelTransform = modelRefs[3];
  car->FrontLeftWheelCollider = wheelRefs[0];
  car->FrontRightWheelCollider = wheelRefs[1];
  car->RearLeftWheelCollider = wheelRefs[2];
  car->RearRightWheelCollider = wheelRefs[3];
  if (spec.maxEngineTorque) car->maxEngineTorque = *spec.maxEngineTorque;
  if (spec.maxEngineTorqueAtRPM) car->maxEngineTorqueAtRPM = *spec.maxEngineTorqueAtRPM;
  if (spec.minEngineRPM) car->minEngineRPM = *spec.minEngineRPM;
  if (spec.maxEngineRPM) car->maxEngineRPM = *spec.maxEngineRPM;
  if (spec.engineInertia) car->engineInertia = *spec.engineInertia;
  if (spec.totalGears) car->totalGears = *spec.totalGears;
  if (spec.finalRatio) car->finalRatio = *spec.finalRatio;
  if (spec.gearShiftUpRPM) car->gearShiftUpRPM = *spec.gearShiftUpRPM;
  if (spec.gearShiftDownRPM) car->gearShiftDownRPM = *spec.gearShiftDownRPM;
  if (spec.maxspeed) car->maxspeed = *spec.maxspeed;
  if (spec.brakeTorque) car->brakeTorque = *spec.brakeTorque;
  if (spec.steerAngle) car->steerAngle = *spec.steerAngle;
  // An entry without a drive keeps the controller's default, whereas an unrecognised one becomes
  // RWD.
  if (spec.drive) car->wheelTypeChoise = DriveOf(*spec.drive);
  // Its voice: the engine loops every tractor shares; the wheels and the shared settings find their
  // clips (skids, bumps, crashes, wind...) by name through the same library.
  SoundLibrary& sounds = SoundLibrary::Instance();
  sounds.InstallForVehicles();
  sounds.WireController(*car);
  // A designed vehicle ships with the torque curve and the gear table of its own engine and gearbox.
  car->ReCreateEngineTorqueCurve();
  // Runs after the overrides above, so the controller already holds this entry's gear count and
  // ratios.
  car->InitGears();
  AddTractorVisuals(root, spec);
  return root;
}

// An unknown name returns an empty prefab and registers nothing, so a later request consults the
// catalogue again.
engine::Prefab TractorPrefab(const std::string& name) {
  const std::string key = "Tractor/" + name;
  if (auto p = engine::Prefabs::Get(key)) return p;
  auto catalog = TractorCatalog::Instance();
  if (!catalog || !catalog->Find(name)) return {};
  // Catalogue handle and name are captured by value because the factory runs after this call has
  // returned.
  engine::Prefabs::Register(key, [catalog, name](SceneObject* parent) {
    // The lookup is repeated for each instance instead of keeping a spec pointer; a name no longer
    // found yields null.
    const TractorSpec* spec = catalog->Find(name);
    return spec ? BuildTractor(*spec, parent) : nullptr;
  });
  return engine::Prefabs::Get(key);
}

}  // namespace game
