/*
 * Turns the lamp state of the vehicle above it into the brightness of one light. Each Update works
 * out a target share of full intensity, moves share_ towards it and writes the product with
 * defaultIntensity to the light. Start has to come first, because it records the authored
 * intensity before darkening the light. The lamp rules sit in one template, so a filled-in
 * LampState and a live controller give the same answer.
 */
#include "vehicle/VMX_Light.h"

#include <cmath>

#include "platform/core/Mathf.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/render/Light.h"
#include "vehicle/TractorController.h"

namespace game {

using engine::Mathf;

// Runs while the cached reference is empty or its target is gone. A failed search is not
// remembered, so a lamp with no controller above it searches again on each call.
TractorController* VMX_Light::FindCarController() {
  carController_ = GetComponentInParent<TractorController>();
  return carController_.get();
}

engine::Light* VMX_Light::FindLightSource() {
  light_ = GetComponent<engine::Light>();
  return light_.get();
}

engine::Color VMX_Light::color() {
  engine::Light* l = LightSource();
  return l ? l->color : engine::Color::white;
}

void VMX_Light::setColor(const engine::Color& c) {
  if (engine::Light* l = LightSource()) l->color = c;
}

namespace {

// The lamp rules over either a filled-in LampState or the controller itself: a lamp reads only the
// inputs its type needs, every frame, for every lamp.
template <class State>
inline float ShareOf(VMX_Light::LightType type, VMX_Light::IndicatorSide side, const State& s, float brakeThreshold,
                     float tailLightFactor) {
  using LightType = VMX_Light::LightType;
  using IndicatorSide = VMX_Light::IndicatorSide;
  switch (type) {
    case LightType::HeadLight:
      return s.lowBeam() ? 1.0f : 0.0f;
    case LightType::HighBeamHeadLight:
      return s.highBeam() ? 1.0f : 0.0f;
    case LightType::ParkLight:
      return (s.lowBeam() || s.highBeam()) ? 1.0f : 0.0f;
    case LightType::BrakeLight:
      // The rear lamps double as tail lights: dim with the headlights on, full when braking.
      if (s.brakeInput() >= brakeThreshold) return 1.0f;
      return s.lowBeam() ? tailLightFactor : 0.0f;
    case LightType::ReverseLight:
      return s.reversing() ? 1.0f : 0.0f;
    case LightType::Indicator: {
      // The controller's numbers put right at 1 and left at 2, while IndicatorSide starts with
      // left, so the sides are matched by name and never cast into each other.
      const IndicatorsOn on = static_cast<IndicatorsOn>(s.indicators());
      const bool mine = on == IndicatorsOn::All || (on == IndicatorsOn::Left && side == IndicatorSide::Left) ||
                        (on == IndicatorsOn::Right && side == IndicatorSide::Right);
      if (!mine) return 0.0f;
      // On for the first half of each second of the controller's blink clock.
      return Mathf::Repeat(s.indicatorTimer(), 1.0f) < 0.5f ? 1.0f : 0.0f;
    }
  }
  // Reached only by a number outside LightType; such a lamp stays dark.
  return 0.0f;
}

struct FromLampState {
  const VMX_Light::LampState& s;
  bool lowBeam() const { return s.lowBeam; }
  bool highBeam() const { return s.highBeam; }
  int indicators() const { return s.indicators; }
  float indicatorTimer() const { return s.indicatorTimer; }
  float brakeInput() const { return s.brakeInput; }
  bool reversing() const { return s.reversing; }
};

struct FromController {
  const TractorController& c;
  bool lowBeam() const { return c.lowBeamHeadLightsOn; }
  bool highBeam() const { return c.highBeamHeadLightsOn; }
  int indicators() const { return static_cast<int>(c.indicatorsOn); }
  float indicatorTimer() const { return c.indicatorTimer; }
  float brakeInput() const { return c.brakeInput; }
  bool reversing() const { return c.direction == -1; }
};

}  // namespace

float VMX_Light::TargetShare(LightType type, IndicatorSide side, const LampState& s, float brakeThreshold,
                             float tailLightFactor) {
  return ShareOf(type, side, FromLampState{s}, brakeThreshold, tailLightFactor);
}

// Must not run twice: the second run would read back the zero intensity set below and keep the
// lamp dark for good.
void VMX_Light::Start() {
  if (engine::Light* l = LightSource()) defaultIntensity = l->intensity;
  if (!overrideSide) {
    TractorController* c = CarController();
    // A lamp may hang several levels down, so its position is taken in the vehicle's space. Its
    // own local position serves only without a controller or when both share one object. An x of
    // exactly 0 counts as right.
    const float x = (c && c->sceneObject() != sceneObject())
                        ? c->sceneObject()->InverseTransformPoint(sceneObject()->position()).x
                        : sceneObject()->localPosition().x;
    indicatorSide = x < 0.0f ? IndicatorSide::Left : IndicatorSide::Right;
  }
  share_ = 0.0f;
  if (engine::Light* l = LightSource()) {
    l->intensity = 0.0f;
    l->setEnabled(false);
  }
}

void VMX_Light::Update() {
  TractorController* c = CarController();
  if (!c) return;
  // A broken lamp fades out like one switched off. The fade covers 0 to 1 in inertia seconds: at
  // 0.05 with 0.02 s frames the step is 0.4, giving 0.4, 0.8, 1.
  targetShare_ = broken ? 0.0f : ShareOf(lightType, indicatorSide, FromController{*c}, brakeThreshold, tailLightFactor);

  // Indicators snap (a blinker that fades reads as a dimmer); bulbs fade over `inertia`.
  if (lightType == LightType::Indicator || inertia <= 0.0f)
    share_ = targetShare_;
  else
    share_ = Mathf::MoveTowards(share_, targetShare_, engine::Time::deltaTime / inertia);

  if (engine::Light* l = LightSource()) {
    l->intensity = defaultIntensity * share_;
    const bool lit = share_ > 0.0f;
    if (l->enabled() != lit) l->setEnabled(lit);
  }
}

}  // namespace game
