/*
 * Turns the engine's state, throttle and revs into settings for a smoke and a flame effect each
 * frame. Start looks up effects that were not assigned and switches both off. Update reads the
 * controller above this object and changes nothing while there is none.
 */
#include "vehicle/VMX_Exhaust.h"

#include "platform/core/Mathf.h"
#include "platform/core/SceneObject.h"
#include "platform/particles/ParticleSystem.h"
#include "vehicle/TractorController.h"

namespace game {

using engine::Mathf;

namespace {

engine::ParticleSystem* ChildEffect(engine::SceneObject* self, const char* name) {
  engine::SceneObject* o = self->FindDeep(name);
  return o ? o->GetComponentInChildren<engine::ParticleSystem>(true) : nullptr;
}

void SetEmitting(engine::ParticleSystem* ps, bool on) {
  if (!ps) return;
  ps->emission.enabled = on;
  // Update comes here every frame, so Play goes only to an effect that is not emitting yet.
  if (on && !ps->isEmitting()) ps->Play();
}

}  // namespace

float VMX_Exhaust::Load(bool engineRunning, float throttle, bool permanentGas) {
  if (!engineRunning) return 0.0f;
  return permanentGas ? 1.0f : Mathf::Clamp01(throttle);
}

TractorController* VMX_Exhaust::FindCarController() {
  carController_ = GetComponentInParent<TractorController>();
  return carController_.get();
}

void VMX_Exhaust::Start() {
  if (!smoke.exists()) smoke = ChildEffect(sceneObject(), "ExhaustSmoke");
  if (!flame.exists()) flame = ChildEffect(sceneObject(), "ExhaustFlame");
  SetEmitting(smoke.get(), false);
  SetEmitting(flame.get(), false);
}

void VMX_Exhaust::Update() {
  TractorController* c = CarController();
  if (!c) return;
  const bool running = c->engineRunning;
  load_ = Load(running, c->throttleInput, c->permanentGas);
  // A maximum of zero gives a share of 0 instead of a division by zero.
  const float revs = c->maxEngineRPM > 0.0f ? Mathf::Clamp01(c->engineRPM / c->maxEngineRPM) : 0.0f;

  if (engine::ParticleSystem* ps = smoke.get()) {
    SetEmitting(ps, running);
    // Soot grows faster than the load: a light pedal stays clean, a full one blackens the plume.
    const float soot = load_ * load_;
    // At load 0.5 the default rate is 13.5 puffs per second, while soot is 0.25, only a quarter of
    // the way to the dark colour.
    ps->emission.setRateOverTimeMultiplier(Mathf::Lerp(minEmission, maxEmission, load_));
    ps->main.startSize = Mathf::Lerp(minSize, maxSize, load_);
    ps->main.startSpeed = Mathf::Lerp(minSpeed, maxSpeed, revs);
    ps->main.startColor = engine::Color::Lerp(lightSmoke, darkSmoke, soot);
  }

  // The preview overrides every engine condition, even a stopped engine.
  flaming_ = previewFlames || (running && c->useExhaustFlame && load_ >= flameThrottle && revs >= flameRPMShare);
  SetEmitting(flame.get(), flaming_);
}

}  // namespace game
