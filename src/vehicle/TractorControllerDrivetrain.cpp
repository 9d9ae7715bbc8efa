/*
 * Turns pedal, clutch and boost inputs into engine speed, gear changes and wheel torque. The loop
 * closes through the wheels: the sum from WheelRpmSum drives EngineSpeed and AutomaticClutch, and
 * the resulting engineRPM and clutchInput set the torque that WheelPass sends back. Gear changes
 * go through the ChangeGear routine, which holds changingGear while it waits. RevLimiter and Fuel
 * act indirectly, through cutGas and fuelInput. InitGears has to fill the gear table first, since
 * without it the ratio is 0 and no drive reaches the wheels.
 */
#include <cmath>
#include <limits>
#include <string>

#include "platform/app/Log.h"
#include "platform/app/Random.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Mathf.h"
#include "platform/physics/WheelCollider.h"
#include "vehicle/TractorController.h"
#include "vehicle/VMX_Settings.h"
#include "vehicle/VehicleServices.h"
#include "vehicle/Wheel_Colliders.h"

// Engine, clutch and gearbox: torque curve, gear table, engine speed, automatic clutch and box, the
// shift routine, rev limiter, over-speed cut, boost, turbo gauge, fuel, heat, and the wheel pass that
// hands drive, brake and steering to the wheels.

namespace game {

using engine::Mathf;

namespace {

// Ratio of the gear in use, 0 when the table does not hold it (an H-shifter may ask for any index).
float GearRatio(const std::vector<Gear>& gears, int index) {
  if (index < 0 || index >= static_cast<int>(gears.size())) return 0.0f;
  return gears[static_cast<std::size_t>(index)].maxRatio;
}

}  // namespace

// --- torque curve and gear table -------------------------------------------------------------------

void TractorController::ReCreateEngineTorqueCurve() {
  // Three keys shape the curve: half torque at minimum revs, full torque at the peak, two thirds
  // at maximum revs. A peak of 300 gives 150, 300 and 200.
  engineTorqueCurve = engine::AnimationCurve::Smooth({{minEngineRPM, maxEngineTorque * 0.5f},
                                                      {maxEngineTorqueAtRPM, maxEngineTorque},
                                                      {maxEngineRPM, maxEngineTorque / 1.5f}});
  // Keeps the four inputs this curve was built from; they have to be stored together with each
  // rebuild to stay a true record of it.
  oldEngineTorque = maxEngineTorque;
  oldMaxTorqueAtRPM = maxEngineTorqueAtRPM;
  oldMinEngineRPM = minEngineRPM;
  oldMaxEngineRPM = maxEngineRPM;
}

// Tabled for one to eight gears. A larger count gets that many zero ratios, hence gears that pass
// no torque; zero or a negative count gets an empty table.
std::vector<float> TractorController::GearRatios(int totalGears) {
  switch (totalGears) {
    case 1: return {1.0f};
    case 2: return {2.0f, 1.0f};
    case 3: return {2.0f, 1.5f, 1.0f};
    case 4: return {2.86f, 1.62f, 1.0f, 0.72f};
    case 5: return {4.23f, 2.52f, 1.66f, 1.22f, 1.0f};
    case 6: return {4.35f, 2.5f, 1.66f, 1.23f, 1.0f, 0.85f};
    case 7: return {4.5f, 2.5f, 1.66f, 1.23f, 1.0f, 0.9f, 0.8f};
    case 8: return {4.6f, 2.5f, 1.86f, 1.43f, 1.23f, 1.05f, 0.9f, 0.72f};
    default: return std::vector<float>(static_cast<std::size_t>(totalGears > 0 ? totalGears : 0), 0.0f);
  }
}

// Splits the speed range evenly over the gears. With maxspeed 240, six gears and a threshold of
// 0.75, the third gear tops out at 120 and hands over at 90; the casts drop fractions. With no
// gears the loop does not run, so the zero divisor is not used.
std::vector<Gear> TractorController::BuildGears(int totalGears, float maxspeed, float gearShiftingThreshold) {
  const std::vector<float> ratios = GearRatios(totalGears);
  std::vector<Gear> out(ratios.size());
  const float n = static_cast<float>(totalGears);
  for (std::size_t i = 0; i < out.size(); ++i) {
    const float number = static_cast<float>(i + 1);
    const int top = static_cast<int>(maxspeed / n * number);
    const int handOver = static_cast<int>(maxspeed * Mathf::Clamp01(gearShiftingThreshold) * number / n);
    out[i].SetGear(ratios[i], top, handOver);
  }
  return out;
}

void TractorController::InitGears() { gears = BuildGears(totalGears, maxspeed, gearShiftingThreshold); }

// --- engine speed ----------------------------------------------------------------------------------

float TractorController::WheelRpmSum() {
  // Absolute values let reversing wheels count like forward ones. Callers divide by poweredWheels
  // to get an average.
  float sum = 0.0f;
  for (Wheel_Colliders* w : AllWheelColliders())
    if (w->canPower)
      if (engine::WheelCollider* wc = w->WheelCollider()) sum += Mathf::Abs(wc->rpm());
  return sum;
}

// With the clutch closed, the wheels set the target on top of minEngineRPM: 800 plus 3.5 * 300 * 2
// is 2900. With it fully open and full throttle, the target is maxEngineRPM + 500. A fuelInput of
// 0 pulls the target to 0 in both cases.
void TractorController::EngineSpeed(float dt, float wheelRpmSum) {
  const float perWheel = wheelRpmSum / static_cast<float>(Mathf::Max(poweredWheels, 1));
  const float ratio = GearRatio(gears, currentGear);
  const float c = clutchInput;
  const float t = throttleInput;

  // Free revving weighted by the open share of the clutch, the wheel-driven speed by the closed share.
  const float target = fuelInput * (minEngineRPM + (maxEngineRPM + 500.0f - minEngineRPM) * Mathf::Clamp01(c * t) +
                                    (1.0f - c) * finalRatio * perWheel * ratio);
  // Smoothing time, longer with an open clutch and shorter at high revs with a closed one. At
  // maxEngineRPM it is 0.9 times engineInertia fully open and about 0.56 times closed.
  const float smoothTime = 0.75f * (engineInertia + engineInertia * c / 5.0f) *
                           (1.0f + (Mathf::Clamp(c, 0.75f, 1.0f) - 1.0f) * Mathf::Clamp01(engineRPM / maxEngineRPM));
  // Starts at zero on each call, so SmoothDamp carries no momentum from one step to the next.
  float velocity = 0.0f;
  engineRPMRaw = Mathf::SmoothDamp(engineRPMRaw, target, velocity, smoothTime, Mathf::Infinity, dt);
  // The 500 of headroom lets the revs actually reach maxEngineRPM, which RevLimiter waits for.
  engineRPMRaw = Mathf::Clamp(engineRPMRaw, 0.0f, maxEngineRPM + 500.0f);
  // A second filter on the raw value, quicker with the clutch closed: at dt 0.02 it covers half
  // the gap closed and an eighth fully open.
  engineRPM = Mathf::Lerp(engineRPM, engineRPMRaw, Mathf::Clamp01(dt * Mathf::Clamp(1.0f - c, 0.25f, 1.0f) * 25.0f));
}

// --- clutch and gearbox ----------------------------------------------------------------------------

void TractorController::AutomaticClutch(float dt, float wheelRpmSum) {
  const float k = Mathf::Clamp01(dt * 20.0f);
  // Index 0 also covers reverse, which ChangeGear stores as gear 0 with direction -1.
  if (currentGear == 0) {
    if (launched >= 0.25f) {
      const float perWheel = wheelRpmSum / static_cast<float>(Mathf::Max(poweredWheels, 1));
      const float handOver = gears.empty() ? 0.0f : static_cast<float>(gears[0].targetSpeedForNextGear);
      const float h = handOver > 0.0f ? Mathf::Clamp01(perWheel / handOver) : 1.0f;
      // Without throttle the target is 1, fully open. At full throttle it is clutchInertia * (1 -
      // h): 0.25 with h at 0.5 gives 0.125, so the clutch closes as the wheels gain speed.
      const float target = 1.0f + Mathf::Clamp01(Mathf::Abs(throttleInput)) * ((clutchInertia * (1.0f - h)) - 1.0f);
      clutchInput = Mathf::Lerp(clutchInput, target, k);
    } else {
      // Coasting in first: the clutch closes as the vehicle rolls faster than 1 km/h; at a standstill
      // the target is unbounded and the clamp below opens it fully.
      const float target = speed > 0.0f ? 1.0f / speed : std::numeric_limits<float>::infinity();
      // Infinity bypasses Lerp because a k of 0 multiplied by it would give NaN, which the clamp
      // might not remove.
      clutchInput = std::isinf(target) ? 1.0f : Mathf::Lerp(clutchInput, target, k);
    }
  } else {
    clutchInput = Mathf::Lerp(clutchInput, changingGear ? 1.0f : 0.0f, k);
  }
  // These overrides come after the smoothing so that the clutch opens at once. At 1 the drive
  // factor in WheelPass is 0.
  if (cutGas || handbrakeInput >= 0.1f) clutchInput = 1.0f;
  if (NGear) clutchInput = 1.0f;
  clutchInput = Mathf::Clamp01(clutchInput);
}

void TractorController::AutomaticGearbox() {
  const int n = static_cast<int>(gears.size());
  if (!VehicleServices::HShifterUsed()) {
    // Shifting up takes both the hand-over speed and the revs, and only when driving forward.
    // Reaching the speed alone at low revs keeps the current gear.
    if (currentGear >= 0 && currentGear < n - 1 && !changingGear && direction == 1 &&
        speed >= static_cast<float>(gears[static_cast<std::size_t>(currentGear)].targetSpeedForNextGear) &&
        engineRPM >= gearShiftUpRPM)
      StartCoroutine(ChangeGear(currentGear + 1));
    // Compares with the hand-over speed of the gear below, the same one used to shift up into this
    // gear. As those speeds do not fall with gear number in a table from BuildGears, one call
    // cannot satisfy both tests.
    if (currentGear > 0 && currentGear <= n && !changingGear && direction != -1 &&
        speed < static_cast<float>(gears[static_cast<std::size_t>(currentGear - 1)].targetSpeedForNextGear) &&
        engineRPM <= gearShiftDownRPM)
      StartCoroutine(ChangeGear(currentGear - 1));
  }
  // Outside the H-shifter test, so the reverse beep follows direction with manual shifting too.
  ReversingSoundUpdate();
}

// From reverse, the next gear up is index 0 forward, not currentGear + 1, because reverse itself
// is held as gear 0.
void TractorController::GearShiftUp() {
  if (currentGear < static_cast<int>(gears.size()) - 1 && !changingGear)
    StartCoroutine(ChangeGear(direction == -1 ? 0 : currentGear + 1));
}

// From gear 0 this asks for -1, which ChangeGear takes as reverse.
void TractorController::GearShiftDown() {
  if (currentGear >= 0) StartCoroutine(ChangeGear(currentGear - 1));
}

void TractorController::GearShiftTo(int gear) {
  if (gear >= -1 && gear < static_cast<int>(gears.size()) && gear != currentGear) StartCoroutine(ChangeGear(gear));
}

// Takes a table index, or -1 for reverse. The old gear and direction stay in force during the
// delay; changingGear meanwhile holds off automatic shifts and, above gear 0, makes
// AutomaticClutch open the clutch.
engine::Routine TractorController::ChangeGear(int gear) {
  changingGear = true;
  VMX_Settings* settings = VMX_Settings::Instance();
  if (settings && settings->useTelemetry) engine::Log::Info("Shifted to: " + std::to_string(gear));

  const auto clips = GearShiftingClips();
  if (!clips.empty()) {
    const auto& clip = clips[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(clips.size())))];
    gearShiftingSound = engine::Ref<engine::AudioSource>(
        NewAudioSource(sceneObject(), {.audioMixer = settings ? settings->audioMixer : nullptr,
                                       .localPosition = gearSoundPosition,
                                       .audioName = "Gear Shifting AudioSource",
                                       .minDistance = 1.0f,
                                       .maxDistance = 5.0f,
                                       .volume = settings ? settings->maxGearShiftingSoundVolume : 0.25f,
                                       .audioClip = clip,
                                       .destroyAfterFinished = true}));
    PlayIfIdle(gearShiftingSound.get());
  }

  co_await engine::WaitForSeconds{gearShiftingDelay};

  // Written after the wait, and NGear is read here too, so neutral chosen during the delay still
  // wins: direction becomes 0 while the gear index is kept.
  currentGear = gear == -1 ? 0 : gear;
  if (NGear)
    direction = 0;
  else
    direction = gear == -1 ? -1 : 1;
  changingGear = false;
}

// --- limits ----------------------------------------------------------------------------------------

void TractorController::RevLimiter() {
  // Two thresholds stop the cut from flickering. With maxEngineRPM 7000 it starts at 7000 and ends
  // below 6825; in between cutGas keeps its value.
  if (engineRPM >= maxEngineRPM)
    cutGas = true;
  else if (engineRPM < maxEngineRPM * 0.975f)
    cutGas = false;
}

bool TractorController::CheckOvertorque() const {
  if (speed > maxspeed || !engineRunning) return true;
  // Passing the gear's top speed is not enough; the revs must also be near the limit, 6895 for a
  // maximum of 7000. An index outside the table skips this test.
  if (currentGear >= 0 && currentGear < static_cast<int>(gears.size()) &&
      speed > static_cast<float>(gears[static_cast<std::size_t>(currentGear)].maxSpeed) &&
      engineRPM >= maxEngineRPM * 0.985f)
    return true;
  return false;
}

// --- boost, turbo, fuel, heat ----------------------------------------------------------------------

void TractorController::Boost(float dt) {
  EnsureBoostSounds();
  // Needs more than 5 left in NoS. Spending resets the timer, so refilling waits until 3 seconds
  // have built up without boost, then runs at two thirds of the consumption rate.
  if (boostInput >= 0.8f && throttleInput >= 0.8f && NoS > 5.0f) {
    NoS -= NoSConsumption * dt;
    NoSRegenerateTime = 0.0f;
    PlayIfIdle(NOSSound.get());
    return;
  }
  if (NoS < 100.0f && NoSRegenerateTime >= 3.0f) NoS += (NoSConsumption / 1.5f) * dt;
  NoSRegenerateTime += dt;
  // A boost loop still playing here means boost has just ended, so the blow-off sounds once per
  // release.
  if (IsPlaying(NOSSound.get())) {
    StopPlaying(NOSSound.get());
    PlayBlowOff();
  }
}

void TractorController::Turbo(float dt) {
  EnsureTurboSound();
  // The tenth power keeps boost low until pedal or revs are nearly full: throttle 0.9 adds about
  // 10.5, throttle 0.5 about 0.03. Both at full would give 60, hence the clamp to 30.
  const float target = Mathf::Clamp(std::pow(throttleInput, 10.0f) * 30.0f +
                                        std::pow(engineRPM / maxEngineRPM, 10.0f) * 30.0f,
                                    0.0f, 30.0f);
  // Moves at twice the rate of the turbo volume in TurboSoundUpdate; that lag is what reveals
  // falling boost there.
  turboBoost = Mathf::Lerp(turboBoost, target, Mathf::Clamp01(dt * 10.0f));
  TurboSoundUpdate(dt);
}

void TractorController::Fuel(float dt) {
  // Use scales with revs: 5000 rpm burns half of fuelConsumptionRate per second. An empty tank
  // sets fuelInput to 0, which takes the EngineSpeed target to 0.
  fuelTank -= (engineRPM / 10000.0f) * fuelConsumptionRate * dt;
  fuelTank = Mathf::Clamp(fuelTank, 0.0f, fuelTankCapacity);
  if (fuelTank <= 0.0f) fuelInput = 0.0f;
}

void TractorController::EngineHeat(float dt) {
  // Full cooling joins in only above the threshold; a tenth of it acts at any heat. With both
  // rates at 1 and 5000 rpm, heat rises by 0.4 per second below the threshold and falls by 0.6
  // above it.
  engineHeat += (engineRPM / 10000.0f) * engineHeatRate * dt;
  if (engineHeat > engineCoolingWaterThreshold) engineHeat -= engineCoolRate * dt;
  engineHeat -= (engineCoolRate / 10.0f) * dt;
  engineHeat = Mathf::Clamp(engineHeat, 15.0f, 120.0f);
}

// --- the wheel pass --------------------------------------------------------------------------------

void TractorController::WheelPass() {
  const float torqueAtRpm = engineTorqueCurve.Evaluate(engineRPM);
  const float ratio = GearRatio(gears, currentGear);
  const float shared = static_cast<float>(Mathf::Max(poweredWheels, 1));
  // Torque for one wheel. Full throttle forward, clutch closed, no boost, final ratio 3.5, torque
  // 300, gear ratio 2 and two powered wheels give 1050; boostInput at 1 doubles it. Direction -1
  // reverses the sign and neutral gives 0.
  const float drive = throttleInput * static_cast<float>(direction) * (1.0f - clutchInput) * (1.0f + boostInput) *
                      finalRatio * torqueAtRpm * ratio / shared;

  for (Wheel_Colliders* w : AllWheelColliders()) {
    if (w->canPower) w->ApplyMotorTorque(drive * w->powerMultiplier);
    if (w->canSteer) w->ApplySteering(steerInput * w->steeringMultiplier, steerAngle);

    // One branch acts per wheel, the handbrake first. A brake pedal under 0.05 counts as released,
    // which clears the brake torque unless ESPAct is set.
    if (handbrakeInput > 0.5f) {
      // Only the handbrake wheels are touched; the others keep their last brake torque.
      if (w->canHandbrake) w->ApplyBrakeTorque(brakeTorque * handbrakeInput * w->handbrakeMultiplier);
    } else if (brakeInput >= 0.05f) {
      if (w->canBrake) w->ApplyBrakeTorque(brakeInput * brakeTorque * w->brakingMultiplier);
    } else if (!ESPAct) {
      // The stability control brakes single wheels with the pedal up: leave those alone.
      w->ApplyBrakeTorque(0.0f);
    }

    // Wheels outside a role are zeroed on the collider itself, so their traction and anti-lock
    // bookkeeping is not disturbed by wheels that take no part.
    engine::WheelCollider* wc = w->WheelCollider();
    if (!w->canPower && wc) wc->motorTorque = 0.0f;
    if (!w->canBrake && wc) wc->brakeTorque = 0.0f;
    if (!w->canSteer) w->ApplySteering(0.0f, 0.0f);
  }
}

}  // namespace game
