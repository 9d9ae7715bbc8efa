#include "vehicle/VMX_Settings.h"

#include <array>
#include <string_view>

#include "platform/app/Resources.h"
#include "platform/audio/AudioMixerGroup.h"

namespace game {

namespace {

std::shared_ptr<VMX_Settings>& Cache() {
  static std::shared_ptr<VMX_Settings> cache;
  return cache;
}

// Enums are written either as their number or as their name ("Curve", "KMH").
template <class E, std::size_t N>
E ReadEnum(const engine::FieldReader& r, std::string_view key, const std::array<const char*, N>& names, E fallback) {
  if (!r.Has(key)) return fallback;
  const nlohmann::json& j = r.json()[std::string(key)];
  if (j.is_number_integer()) {
    const auto v = j.get<std::int64_t>();
    if (v >= 0 && v < static_cast<std::int64_t>(N)) return static_cast<E>(v);
    r.Error(key, "value " + std::to_string(v) + " out of range");
    return fallback;
  }
  if (j.is_string()) {
    const std::string s = j.get<std::string>();
    for (std::size_t i = 0; i < N; ++i)
      if (s == names[i]) return static_cast<E>(i);
    r.Error(key, "unknown name \"" + s + "\"");
    return fallback;
  }
  r.Error(key, "expected a name or a number");
  return fallback;
}

// A curve as a list of keys {time, value, inTangent, outTangent}; keys without tangents get smooth
// ones.
engine::AnimationCurve ReadCurve(const engine::FieldReader& r, std::string_view key) {
  std::vector<engine::FieldReader> keys = r.Objects(key);
  bool anyTangent = false;
  std::vector<engine::Keyframe> frames;
  for (const auto& k : keys) {
    engine::Keyframe f;
    f.time = k.Read("time", 0.0f);
    f.value = k.Read("value", 0.0f);
    anyTangent = anyTangent || k.Has("inTangent") || k.Has("outTangent");
    f.inTangent = k.Read("inTangent", 0.0f);
    f.outTangent = k.Read("outTangent", 0.0f);
    frames.push_back(f);
  }
  if (anyTangent) return engine::AnimationCurve(std::move(frames));
  std::vector<std::pair<float, float>> points;
  for (const auto& f : frames) points.emplace_back(f.time, f.value);
  return engine::AnimationCurve::Smooth(points);
}

engine::Prefab ReadPrefab(const engine::FieldReader& r, std::string_view key) {
  engine::Prefab p;
  p.name = r.Read<std::string>(key, "");
  return p;
}

BehaviorType ReadBehavior(const engine::FieldReader& r) {
  BehaviorType b;
  b.behaviorName = r.Read<std::string>("behaviorName", b.behaviorName);
  r.ReadInto("steeringHelper", b.steeringHelper);
  r.ReadInto("tractionHelper", b.tractionHelper);
  r.ReadInto("angularDragHelper", b.angularDragHelper);
  r.ReadInto("counterSteering", b.counterSteering);
  r.ReadInto("limitSteering", b.limitSteering);
  r.ReadInto("steeringSensitivity", b.steeringSensitivity);
  r.ReadInto("ABS", b.ABS);
  r.ReadInto("ESP", b.ESP);
  r.ReadInto("TCS", b.TCS);
  r.ReadInto("applyExternalWheelFrictions", b.applyExternalWheelFrictions);
  r.ReadInto("applyRelativeTorque", b.applyRelativeTorque);
  b.steeringType = ReadEnum(r, "steeringType", std::array{"Curve", "Simple", "Constant"}, b.steeringType);
  if (r.Has("steeringCurve")) b.steeringCurve = std::make_shared<engine::AnimationCurve>(ReadCurve(r, "steeringCurve"));
  b.comAssister = ReadEnum(r, "comAssister", std::array{"Off", "Slight", "Medium", "Opposite"}, b.comAssister);
  r.ReadInto("highSpeedSteerAngleMinimum", b.highSpeedSteerAngleMinimum);
  r.ReadInto("highSpeedSteerAngleMaximum", b.highSpeedSteerAngleMaximum);
  r.ReadInto("highSpeedSteerAngleAtspeedMinimum", b.highSpeedSteerAngleAtspeedMinimum);
  r.ReadInto("highSpeedSteerAngleAtspeedMaximum", b.highSpeedSteerAngleAtspeedMaximum);
  r.ReadInto("counterSteeringMinimum", b.counterSteeringMinimum);
  r.ReadInto("counterSteeringMaximum", b.counterSteeringMaximum);
  r.ReadInto("steeringSensitivityMinimum", b.steeringSensitivityMinimum);
  r.ReadInto("steeringSensitivityMaximum", b.steeringSensitivityMaximum);
  r.ReadInto("steerHelperAngularVelStrengthMinimum", b.steerHelperAngularVelStrengthMinimum);
  r.ReadInto("steerHelperAngularVelStrengthMaximum", b.steerHelperAngularVelStrengthMaximum);
  r.ReadInto("steerHelperLinearVelStrengthMinimum", b.steerHelperLinearVelStrengthMinimum);
  r.ReadInto("steerHelperLinearVelStrengthMaximum", b.steerHelperLinearVelStrengthMaximum);
  r.ReadInto("tractionHelperStrengthMinimum", b.tractionHelperStrengthMinimum);
  r.ReadInto("tractionHelperStrengthMaximum", b.tractionHelperStrengthMaximum);
  r.ReadInto("antiRollFrontHorizontalMinimum", b.antiRollFrontHorizontalMinimum);
  r.ReadInto("antiRollRearHorizontalMinimum", b.antiRollRearHorizontalMinimum);
  r.ReadInto("gearShiftingDelayMaximum", b.gearShiftingDelayMaximum);
  r.ReadInto("angularDrag", b.angularDrag);
  r.ReadInto("angularDragHelperMinimum", b.angularDragHelperMinimum);
  r.ReadInto("angularDragHelperMaximum", b.angularDragHelperMaximum);
  r.ReadInto("forwardExtremumSlip", b.forwardExtremumSlip);
  r.ReadInto("forwardExtremumValue", b.forwardExtremumValue);
  r.ReadInto("forwardAsymptoteSlip", b.forwardAsymptoteSlip);
  r.ReadInto("forwardAsymptoteValue", b.forwardAsymptoteValue);
  r.ReadInto("sidewaysExtremumSlip", b.sidewaysExtremumSlip);
  r.ReadInto("sidewaysExtremumValue", b.sidewaysExtremumValue);
  r.ReadInto("sidewaysAsymptoteSlip", b.sidewaysAsymptoteSlip);
  r.ReadInto("sidewaysAsymptoteValue", b.sidewaysAsymptoteValue);
  // A vehicle's own values are clamped into these ranges, so each must be a range.
  const struct {
    const char* minimum;
    float lo, hi;
  } ranges[] = {
      {"highSpeedSteerAngleMinimum", b.highSpeedSteerAngleMinimum, b.highSpeedSteerAngleMaximum},
      {"highSpeedSteerAngleAtspeedMinimum", b.highSpeedSteerAngleAtspeedMinimum, b.highSpeedSteerAngleAtspeedMaximum},
      {"counterSteeringMinimum", b.counterSteeringMinimum, b.counterSteeringMaximum},
      {"steeringSensitivityMinimum", b.steeringSensitivityMinimum, b.steeringSensitivityMaximum},
      {"steerHelperAngularVelStrengthMinimum", b.steerHelperAngularVelStrengthMinimum,
       b.steerHelperAngularVelStrengthMaximum},
      {"steerHelperLinearVelStrengthMinimum", b.steerHelperLinearVelStrengthMinimum,
       b.steerHelperLinearVelStrengthMaximum},
      {"tractionHelperStrengthMinimum", b.tractionHelperStrengthMinimum, b.tractionHelperStrengthMaximum},
      {"angularDragHelperMinimum", b.angularDragHelperMinimum, b.angularDragHelperMaximum},
  };
  for (const auto& range : ranges)
    if (range.lo > range.hi) r.Error(range.minimum, "must not exceed its Maximum");
  if (b.gearShiftingDelayMaximum < 0.0f) r.Error("gearShiftingDelayMaximum", "must not be negative");
  return b;
}

constexpr std::array<const char*, 9> kSingleClips = {"reversingClip", "windClip",    "brakeClip",
                                                     "wheelDeflateClip", "wheelInflateClip", "wheelFlatClip",
                                                     "bumpClip",      "NOSClip",     "turboClip"};
constexpr std::array<const char*, 3> kClipLists = {"gearShiftingClips", "crashClips", "blowoutClip"};

}  // namespace

VMX_Settings* VMX_Settings::Instance() {
  auto& cache = Cache();
  if (!cache) cache = engine::Resources::Load<VMX_Settings>(kResourcePath);
  return cache.get();
}

void VMX_Settings::SetInstance(std::shared_ptr<VMX_Settings> settings) { Cache() = std::move(settings); }

BehaviorType* VMX_Settings::selectedBehaviorType() {
  if (!overrideBehavior) return nullptr;
  // The selection keeps the index in range; a stale one must still not reach past the list.
  if (behaviorSelectedIndex < 0 || behaviorSelectedIndex >= static_cast<int>(behaviorTypes.size())) return nullptr;
  return &behaviorTypes[static_cast<std::size_t>(behaviorSelectedIndex)];
}

engine::Prefab VMX_Settings::Resolve(const engine::Prefab& prefab) {
  if (prefab) return prefab;
  if (prefab.name.empty()) return {};
  return engine::Prefabs::Get(prefab.name);
}

void VMX_Settings::ResolveClips() {
  if (!clipLibrary) return;
  auto one = [&](const char* field) -> std::shared_ptr<engine::AudioClip> {
    auto it = clipNames.find(field);
    if (it == clipNames.end() || it->second.empty() || it->second.front().empty()) return nullptr;
    return clipLibrary(it->second.front());
  };
  auto many = [&](const char* field) {
    std::vector<std::shared_ptr<engine::AudioClip>> out;
    auto it = clipNames.find(field);
    if (it == clipNames.end()) return out;
    for (const auto& name : it->second)
      if (auto clip = name.empty() ? nullptr : clipLibrary(name)) out.push_back(std::move(clip));
    return out;
  };
  reversingClip = one("reversingClip");
  windClip = one("windClip");
  brakeClip = one("brakeClip");
  wheelDeflateClip = one("wheelDeflateClip");
  wheelInflateClip = one("wheelInflateClip");
  wheelFlatClip = one("wheelFlatClip");
  bumpClip = one("bumpClip");
  NOSClip = one("NOSClip");
  turboClip = one("turboClip");
  gearShiftingClips = many("gearShiftingClips");
  crashClips = many("crashClips");
  blowoutClip = many("blowoutClip");
}

std::optional<VMX_Settings> VMX_Settings::FromJson(const nlohmann::json& json, engine::ResourceContext& context) {
  engine::FieldReader r(json, context);
  VMX_Settings s;
  r.ReadInto("behaviorSelectedIndex", s.behaviorSelectedIndex);
  r.ReadInto("overrideBehavior", s.overrideBehavior);
  r.ReadInto("overrideFPS", s.overrideFPS);
  r.ReadInto("overrideFixedTimeStep", s.overrideFixedTimeStep);
  // The frame loop lives on these: a zero step never runs physics, a tiny one runs thousands of
  // steps a frame, a huge one lets the wheels blow up.
  r.ReadInRange("fixedTimeStep", s.fixedTimeStep, 0.001, 0.1);
  r.ReadInRange("maxAngularVelocity", s.maxAngularVelocity, 0.1, 1000.0);
  // -1 asks for no frame cap; a cap below 10 frames a second would only freeze the picture.
  if (r.ReadInto("maxFPS", s.maxFPS) && s.maxFPS != -1) r.InRange("maxFPS", s.maxFPS, 10, 1000);
  r.ReadInto("useFixedWheelColliders", s.useFixedWheelColliders);
  r.ReadInto("lockAndUnlockCursor", s.lockAndUnlockCursor);
  for (const auto& b : r.Objects("behaviorTypes")) s.behaviorTypes.push_back(ReadBehavior(b));
  r.ReadInto("autoReset", s.autoReset);
  s.contactParticles = ReadPrefab(r, "contactParticles");
  s.scratchParticles = ReadPrefab(r, "scratchParticles");
  s.wheelDeflateParticles = ReadPrefab(r, "wheelDeflateParticles");
  s.units = ReadEnum(r, "units", std::array{"KMH", "MPH"}, s.units);
  r.ReadInto("useTelemetry", s.useTelemetry);
  s.mobileController =
      ReadEnum(r, "mobileController", std::array{"TouchScreen", "Gyro", "SteeringWheel", "Joystick"}, s.mobileController);
  r.ReadInto("mobileControllerEnabled", s.mobileControllerEnabled);
  // Rates of the on-screen pedals: at 0 a held pedal never rises (or a released one never falls).
  r.ReadInRange("UIButtonSensitivity", s.UIButtonSensitivity, 0.01, 1000.0);
  r.ReadInRange("UIButtonGravity", s.UIButtonGravity, 0.01, 1000.0);
  r.ReadInRange("gyroSensitivity", s.gyroSensitivity, -100.0, 100.0);  // negative: tilt steering inverted
  s.VMXTelemetry = ReadPrefab(r, "VMXTelemetry");
  r.ReadInto("dontUseAnyParticleEffects", s.dontUseAnyParticleEffects);
  r.ReadInto("dontUseSkidmarks", s.dontUseSkidmarks);
  r.ReadInRange("maxGearShiftingSoundVolume", s.maxGearShiftingSoundVolume, 0.0, 1.0);
  r.ReadInRange("maxCrashSoundVolume", s.maxCrashSoundVolume, 0.0, 1.0);
  r.ReadInRange("maxWindSoundVolume", s.maxWindSoundVolume, 0.0, 1.0);
  r.ReadInRange("maxBrakeSoundVolume", s.maxBrakeSoundVolume, 0.0, 1.0);

  for (const char* field : kSingleClips) {
    std::string name;
    if (r.ReadInto(field, name) && !name.empty()) s.clipNames[field] = {name};
  }
  for (const char* field : kClipLists) {
    std::vector<std::string> names;
    if (r.ReadInto(field, names)) s.clipNames[field] = std::move(names);
  }
  // The mixer group is named in the asset; made here once so every vehicle sound shares it.
  s.audioMixerName = r.Read<std::string>("audioMixer", "");
  if (!s.audioMixerName.empty()) s.audioMixer = engine::AudioMixerGroup::Create(s.audioMixerName);

  // The selection holds the index inside the list; an asset must start out that way too.
  if (s.behaviorSelectedIndex < 0 ||
      (!s.behaviorTypes.empty() && s.behaviorSelectedIndex >= static_cast<int>(s.behaviorTypes.size())))
    r.Error("behaviorSelectedIndex", "index " + std::to_string(s.behaviorSelectedIndex) + " is not a behaviour preset");

  if (context.failed()) return std::nullopt;
  s.ResolveClips();
  return s;
}

}  // namespace game
