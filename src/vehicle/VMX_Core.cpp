/*
 * Builds the parts a vehicle is made of and applies its handling preset. The argument-list forms
 * of NewAudioSource pack their values into an AudioSourceDef and pass it to the one function that
 * creates the player. CreateWheelColliders measures the wheel models, makes a collider for each
 * and stores the results in the controller's slots, relying on one fixed wheel order from start to
 * end. SetBehavior writes the selected preset into the controller, where the steering code of each
 * frame reads it.
 */
#include "vehicle/VMX_Core.h"

#include <algorithm>

#include "platform/app/Log.h"
#include "platform/audio/AudioHighPassFilter.h"
#include "platform/audio/AudioLowPassFilter.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Mathf.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/WheelCollider.h"
#include "platform/render/Renderer.h"
#include "vehicle/TractorController.h"
#include "vehicle/VMX_InitialSettings.h"
#include "vehicle/VMX_Settings.h"
#include "vehicle/Wheel_Colliders.h"

namespace game {

using engine::Mathf;

engine::AudioSource* VMX_Core::NewAudioSource(engine::SceneObject* go, const AudioSourceDef& def) {
  if (!engine::Exists(go)) return nullptr;
  // The holder is looked up by name, so the first sound creates it and later ones share it. The
  // name here and in Create must stay the same, or each sound would get a holder of its own.
  engine::SceneObject* holder = go->Find("All Audio Sources");
  if (!holder) {
    holder = engine::SceneObject::Create("All Audio Sources", go);
    holder->setLocalPosition(engine::Vector3::zero);
    holder->setLocalRotation(engine::Quaternion::identity);
  }
  engine::SceneObject* obj = engine::SceneObject::Create(def.audioName, holder);
  obj->SetPositionAndRotation(go->position(), go->rotation());
  // This replaces only the position; the rotation taken from the owner stays. The holder sits at
  // the owner's origin without rotation, so an offset in its space is an offset from the owner.
  if (def.localPosition) obj->setLocalPosition(*def.localPosition);

  auto* source = obj->AddComponent<engine::AudioSource>();
  if (def.audioMixer) source->outputAudioMixerGroup = def.audioMixer;
  source->setMinDistance(def.minDistance);
  source->setMaxDistance(def.maxDistance);
  source->setVolume(def.volume);
  source->setClip(def.audioClip);
  source->loop = def.loop;
  source->setDopplerLevel(0.5f);
  // Vehicle sounds pause with the listener and follow its volume (a new player does already).
  source->ignoreListenerPause = false;
  source->ignoreListenerVolume = false;
  // Distances of 5 and 20 give a blend of 1, fully positional. Only when both are exactly 0 is the
  // sound flat.
  source->setSpatialBlend(def.minDistance == 0.0f && def.maxDistance == 0.0f ? 0.0f : 1.0f);

  source->playOnAwake = def.playNow;
  // Playing comes after the clip, volume, distances and blend are set, so the sound starts with
  // its final settings.
  if (def.playNow) source->Play();

  // The delay is one clip length, so a 2-second clip takes its object with it after 2 seconds. The
  // pointer returned below then no longer refers to a live player; a caller that keeps it should
  // hold it in a Ref, as the crash sound does.
  if (def.destroyAfterFinished) engine::Destroy(obj, def.audioClip ? def.audioClip->length() : 0.0f);
  return source;
}

// The braces fill AudioSourceDef by position, here and in the other forms. Swapping two fields of
// the same type in the struct, such as minDistance and maxDistance, would still compile but mix up
// the values.
engine::AudioSource* VMX_Core::NewAudioSource(std::shared_ptr<engine::AudioMixerGroup> audioMixer, engine::SceneObject* go,
                                              const engine::Vector3& localPosition, const std::string& audioName,
                                              float minDistance, float maxDistance, float volume,
                                              std::shared_ptr<engine::AudioClip> audioClip, bool loop, bool playNow,
                                              bool destroyAfterFinished) {
  return NewAudioSource(go, {std::move(audioMixer), localPosition, audioName, minDistance, maxDistance, volume,
                             std::move(audioClip), loop, playNow, destroyAfterFinished});
}

// The empty position leaves the player at the owner's own pose.
engine::AudioSource* VMX_Core::NewAudioSource(std::shared_ptr<engine::AudioMixerGroup> audioMixer, engine::SceneObject* go,
                                              const std::string& audioName, float minDistance, float maxDistance,
                                              float volume, std::shared_ptr<engine::AudioClip> audioClip, bool loop,
                                              bool playNow, bool destroyAfterFinished) {
  return NewAudioSource(go, {std::move(audioMixer), std::nullopt, audioName, minDistance, maxDistance, volume,
                             std::move(audioClip), loop, playNow, destroyAfterFinished});
}

// With a null mixer the new source's output group is left as it was created.
engine::AudioSource* VMX_Core::NewAudioSource(engine::SceneObject* go, const std::string& audioName, float minDistance,
                                              float maxDistance, float volume,
                                              std::shared_ptr<engine::AudioClip> audioClip, bool loop, bool playNow,
                                              bool destroyAfterFinished) {
  return NewAudioSource(go, {nullptr, std::nullopt, audioName, minDistance, maxDistance, volume, std::move(audioClip),
                             loop, playNow, destroyAfterFinished});
}

// Told apart from the form above by the vector in second place.
engine::AudioSource* VMX_Core::NewAudioSource(engine::SceneObject* go, const engine::Vector3& localPosition,
                                              const std::string& audioName, float minDistance, float maxDistance,
                                              float volume, std::shared_ptr<engine::AudioClip> audioClip, bool loop,
                                              bool playNow, bool destroyAfterFinished) {
  return NewAudioSource(go, {nullptr, localPosition, audioName, minDistance, maxDistance, volume, std::move(audioClip),
                             loop, playNow, destroyAfterFinished});
}

// The filter goes on the same object as the player, so it also disappears with it when the player
// was made to be destroyed after its clip. It does not look for a filter already there.
engine::AudioLowPassFilter* VMX_Core::NewLowPassFilter(engine::AudioSource* source, float freq) {
  if (!engine::Exists(source) || !source->sceneObject()) return nullptr;
  auto* filter = source->sceneObject()->AddComponent<engine::AudioLowPassFilter>();
  filter->setCutoffFrequency(freq);
  return filter;
}

// Works like the low-pass form; level is passed on as the filter's resonance.
engine::AudioHighPassFilter* VMX_Core::NewHighPassFilter(engine::AudioSource* source, float freq, int level) {
  if (!engine::Exists(source) || !source->sceneObject()) return nullptr;
  auto* filter = source->sceneObject()->AddComponent<engine::AudioHighPassFilter>();
  filter->setCutoffFrequency(freq);
  filter->setHighpassResonanceQ(static_cast<float>(level));
  return filter;
}

// --- building wheel colliders ------------------------------------------------------------------------

void VMX_Core::CreateWheelColliders(TractorController* carController) {
  if (!engine::Exists(carController) || !carController->sceneObject()) return;
  // This order is a contract with the slot assignment at the end, which reads the first four
  // results by index and treats the rest as extra rear wheels.
  std::vector<engine::SceneObject*> models = {carController->FrontLeftWheelTransform.get(),
                                              carController->FrontRightWheelTransform.get(),
                                              carController->RearLeftWheelTransform.get(),
                                              carController->RearRightWheelTransform.get()};
  for (const auto& extra : carController->ExtraRearWheelsTransform) models.push_back(extra.get());
  // Checked before anything is created or turned, so a missing model, extras included, leaves the
  // vehicle untouched. It also ensures that at least four colliders exist when the slots are
  // filled.
  if (std::any_of(models.begin(), models.end(), [](engine::SceneObject* m) { return m == nullptr; })) {
    engine::Log::Error(
        "You haven't choosen your Wheel Models. Please select all of your Wheel Models before creating Wheel "
        "Colliders. Script needs to know their sizes and positions, aye?");
    return;
  }

  engine::SceneObject* vehicle = carController->sceneObject();
  // Measured at identity so the bounds are the model's own extents, not the vehicle's current pose.
  const engine::Quaternion savedRotation = vehicle->rotation();
  // A wheel 1 high and 0.3 wide on a vehicle rolled by 90 degrees would otherwise measure 0.3 high
  // and get a radius of 0.15, not 0.5.
  vehicle->setRotation(engine::Quaternion::identity);

  engine::SceneObject* holder = engine::SceneObject::Create("Wheel Colliders", vehicle);
  holder->setLocalPosition(engine::Vector3::zero);
  holder->setLocalRotation(engine::Quaternion::identity);
  holder->setLocalScale(engine::Vector3::one);

  const VMX_InitialSettings* initial = VMX_InitialSettings::Instance();
  // Stands in when there is no settings instance. It has to live as long as s, which may refer to
  // it.
  const VMX_InitialSettings defaults;
  const VMX_InitialSettings& s = initial ? *initial : defaults;

  std::vector<Wheel_Colliders*> created;
  for (engine::SceneObject* model : models) {
    // The renderer that is deepest along z is the tyre itself (hubs and nuts are thinner).
    engine::Bounds widest{model->position(), engine::Vector3::zero};
    // Starting below zero lets the first renderer win even when its depth is 0.
    float depth = -1.0f;
    bool any = false;
    for (engine::Renderer* r : model->GetComponentsInChildren<engine::Renderer>(true)) {
      const engine::Bounds b = r->bounds();
      if (b.size().z > depth) {
        depth = b.size().z;
        widest = b;
      }
      any = true;
    }
    // Two measures are kept apart: the widest renderer gives the radius, while the union of all
    // renderers gives the centre. Starting from widest keeps the union free of a stray point.
    engine::Bounds all = widest;
    for (engine::Renderer* r : model->GetComponentsInChildren<engine::Renderer>(true))
      all = engine::Renderer::Union(all, r->bounds());

    engine::SceneObject* wheelObject = engine::SceneObject::Create(model->name(), holder);
    // A model without renderers has no bounds to centre on, so its own position is used.
    wheelObject->setPosition(any ? all.center : model->position());
    wheelObject->setRotation(engine::Quaternion::identity);

    auto* collider = wheelObject->AddComponent<engine::WheelCollider>();
    // Render bounds are in world units, while the radius is scaled by the vehicle. A tyre 1.2 high
    // on a vehicle scaled by 2 gives 1.2 / 2 / 2 = 0.3. A scale of 0 counts as 1 to avoid dividing
    // by zero.
    const float verticalScale = vehicle->localScale().y != 0.0f ? vehicle->localScale().y : 1.0f;
    // Without renderers the collider keeps its default radius.
    if (any) collider->radius = widest.size().y / 2.0f / verticalScale;
    collider->suspensionSpring.spring = s.suspensionSpring;
    collider->suspensionSpring.damper = s.suspensionDamping;
    collider->suspensionSpring.targetPosition = 0.5f;
    collider->suspensionDistance = s.suspensionDistance;
    collider->forceAppPointDistance = s.forceAppPoint;
    collider->mass = 40.0f;
    collider->wheelDampingRate = 1.0f;
    collider->forwardFriction = {s.forwardExtremumSlip, s.forwardExtremumValue, s.forwardAsymptoteSlip,
                                 s.forwardAsymptoteValue, s.forwardStiffness};
    collider->sidewaysFriction = {s.sidewaysExtremumSlip, s.sidewaysExtremumValue, s.sidewaysAsymptoteSlip,
                                  s.sidewaysAsymptoteValue, s.sidewaysStiffness};
    // Added after the WheelCollider, so that one is already on the object. Pushing one entry per
    // model keeps created in the same order as models.
    created.push_back(wheelObject->AddComponent<Wheel_Colliders>());
  }

  carController->FrontLeftWheelCollider = engine::Ref<Wheel_Colliders>(created[0]);
  carController->FrontRightWheelCollider = engine::Ref<Wheel_Colliders>(created[1]);
  carController->RearLeftWheelCollider = engine::Ref<Wheel_Colliders>(created[2]);
  carController->RearRightWheelCollider = engine::Ref<Wheel_Colliders>(created[3]);
  // Cleared first so that extras from an earlier build do not stay in the list. With six models,
  // entries 4 and 5 become the extra rear wheels.
  carController->ExtraRearWheelsCollider.clear();
  for (std::size_t i = 4; i < created.size(); ++i) carController->ExtraRearWheelsCollider.emplace_back(created[i]);

  // The colliders are children of the vehicle, so turning it back carries them along with the
  // wheel models. Any early exit added after the turn to identity must restore this rotation too.
  vehicle->setRotation(savedRotation);
}

// --- imposing a behaviour preset ---------------------------------------------------------------------

void VMX_Core::SetBehavior(TractorController* c) {
  VMX_Settings* settings = VMX_Settings::Instance();
  // Without settings or a selected preset, the vehicle keeps its own tuning.
  if (!engine::Exists(c) || !settings) return;
  const BehaviorType* p = settings->selectedBehaviorType();
  if (!p) return;

  c->steeringHelper = p->steeringHelper;
  c->tractionHelper = p->tractionHelper;
  c->angularDragHelper = p->angularDragHelper;

  c->useSteeringLimiter = p->limitSteering;
  c->useSteeringSensitivity = p->steeringSensitivity;
  // A clamp keeps the vehicle's own value when it fits: with a range of 0.5 to 1, 0.7 stays and
  // 1.3 becomes 1. The result overwrites the old value, so a wider preset chosen later does not
  // bring 1.3 back.
  c->steeringSensitivityFactor =
      Mathf::Clamp(c->steeringSensitivityFactor, p->steeringSensitivityMinimum, p->steeringSensitivityMaximum);

  c->steeringType = p->steeringType;
  c->COMAssister = p->comAssister;
  // For other steering types the controller's own curve is left as it is.
  if (p->steeringType == SteeringType::Curve) c->steerAngleCurve = p->steeringCurve;

  c->useCounterSteering = p->counterSteering;
  c->ABS = p->ABS;
  c->ESP = p->ESP;
  c->TCS = p->TCS;

  c->highspeedsteerAngle = Mathf::Clamp(c->highspeedsteerAngle, p->highSpeedSteerAngleMinimum, p->highSpeedSteerAngleMaximum);
  c->highspeedsteerAngleAtspeed =
      Mathf::Clamp(c->highspeedsteerAngleAtspeed, p->highSpeedSteerAngleAtspeedMinimum, p->highSpeedSteerAngleAtspeedMaximum);

  // SteeringInputFilter adds this to the driver's steering, and SteeringAssistance refreshes it
  // only while counter steering is on. Without the reset, a preset that turns counter steering off
  // would leave the last correction pulling on the wheel.
  c->counterSteerInput = 0.0f;
  c->counterSteeringFactor = Mathf::Clamp(c->counterSteeringFactor, p->counterSteeringMinimum, p->counterSteeringMaximum);

  c->steerHelperAngularVelStrength = Mathf::Clamp(c->steerHelperAngularVelStrength, p->steerHelperAngularVelStrengthMinimum,
                                                  p->steerHelperAngularVelStrengthMaximum);
  c->steerHelperLinearVelStrength = Mathf::Clamp(c->steerHelperLinearVelStrength, p->steerHelperLinearVelStrengthMinimum,
                                                 p->steerHelperLinearVelStrengthMaximum);
  c->tractionHelperStrength =
      Mathf::Clamp(c->tractionHelperStrength, p->tractionHelperStrengthMinimum, p->tractionHelperStrengthMaximum);

  // Only a lower bound applies to the anti-roll values, so a vehicle that is already stiffer keeps
  // its setting.
  c->antiRollFrontHorizontal = Mathf::Max(c->antiRollFrontHorizontal, p->antiRollFrontHorizontalMinimum);
  c->antiRollRearHorizontal = Mathf::Max(c->antiRollRearHorizontal, p->antiRollRearHorizontalMinimum);

  // The preset gives only a maximum; the fixed lower bound of 0 turns a negative delay into none.
  c->gearShiftingDelay = Mathf::Clamp(c->gearShiftingDelay, 0.0f, p->gearShiftingDelayMaximum);

  // This value goes to the physics body and not to the controller, so it takes effect only if the
  // body exists when the preset is applied.
  if (engine::Rigidbody* rb = c->Rigid()) rb->angularDrag = p->angularDrag;

  c->angularDragHelperStrength =
      Mathf::Clamp(c->angularDragHelperStrength, p->angularDragHelperMinimum, p->angularDragHelperMaximum);
}

}  // namespace game
