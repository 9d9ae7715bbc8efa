/*
 * Builds the settings from JSON and keeps one shared instance for the whole program. FromJson
 * fills the plain fields through a table, reads presets, enums, prefab names and clip names by
 * hand, and yields nothing if the context has failed by the end. LoadInstance and SetInstance both
 * change the owning cache and the raw current_ pointer together, since Instance only looks at the
 * latter. Clip names are kept beside the clips, so ResolveClips can run again once a library is
 * installed.
 */
#include "vehicle/VMX_Settings.h"

#include <array>
#include <string_view>

#include "platform/app/Resources.h"
#include "platform/audio/AudioMixerGroup.h"
#include "vehicle/FieldTableJson.h"

namespace game {

namespace {

// Owns the settings object; current_ merely points into it. Being local to the function, the cache
// is built on first use and so is ready even for a call made during static initialisation.
std::shared_ptr<VMX_Settings>& Cache() {
  static std::shared_ptr<VMX_Settings> cache;
  return cache;
}

// Enums are written either as their number or as their name ("Curve", "KMH").
template <class E, std::size_t N>
E ReadEnum(const engine::FieldReader& r, std::string_view key, const std::array<const char*, N>& names, E fallback) {
  // An absent key quietly keeps the fallback, while a bad value also records an error. The
  // position in names is cast straight to the enum, so the list must follow the enum's numbering:
  // "MPH" at position 1 and the number 1 give the same unit.
  if (!r.Has(key)) return fallback;
  const nlohmann::json& j = r.json()[std::string(key)];
  // Only whole numbers pass here. A value written as 1.0 is a floating-point number in JSON and
  // ends at the last error.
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
    // One tangent on any key makes the whole curve use authored tangents. Keys that give none then
    // keep slopes of 0 and run flat, so a curve should give tangents on every key or on none.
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

// Stores just the name. The prefab itself is looked up later by Resolve, because it may not be
// registered yet while the asset is being read.
engine::Prefab ReadPrefab(const engine::FieldReader& r, std::string_view key) {
  engine::Prefab p;
  p.name = r.Read<std::string>(key, "");
  return p;
}

// Starts from a default preset, so keys the asset leaves out keep their initialisers. Errors do
// not stop the reading; the preset is returned anyway and FromJson rejects the asset as a whole.
BehaviorType ReadBehavior(const engine::FieldReader& r) {
  BehaviorType b;
  b.behaviorName = r.Read<std::string>("behaviorName", b.behaviorName);
  b.steeringType = ReadEnum(r, "steeringType", std::array{"Curve", "Simple", "Constant"}, b.steeringType);
  // A new curve object is made for this preset alone. Without the key the preset keeps the empty
  // curve made by its initialiser.
  if (r.Has("steeringCurve")) b.steeringCurve = std::make_shared<engine::AnimationCurve>(ReadCurve(r, "steeringCurve"));
  b.comAssister = ReadEnum(r, "comAssister", std::array{"Off", "Slight", "Medium", "Opposite"}, b.comAssister);
  // Must come before the range table below, which copies the limits at the moment it is built.
  ReadFields(r, BehaviorType::Fields(), b);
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
  // Equal limits pass and pin the vehicle's value. Defaults count too: an asset that gives only
  // highSpeedSteerAngleMinimum as 12 fails, because the maximum is still 10.
  for (const auto& range : ranges)
    if (range.lo > range.hi) r.Error(range.minimum, "must not exceed its Maximum");
  // This maximum has no matching minimum, so it is checked by itself; 0 is accepted.
  if (b.gearShiftingDelayMaximum < 0.0f) r.Error("gearShiftingDelayMaximum", "must not be negative");
  return b;
}

// Each string is both the key in the asset and the key in clipNames. ResolveClips spells the same
// names again, so a new clip needs an entry in both places or its name is read and never used.
constexpr std::array<const char*, 9> kSingleClips = {"reversingClip", "windClip",    "brakeClip",
                                                     "wheelDeflateClip", "wheelInflateClip", "wheelFlatClip",
                                                     "bumpClip",      "NOSClip",     "turboClip"};
constexpr std::array<const char*, 3> kClipLists = {"gearShiftingClips", "crashClips", "blowoutClip"};

}  // namespace

// The strings are the asset's keys, so renaming one makes existing assets lose that value. The
// preset's name, enums and curve are not in the table; ReadBehavior handles them.
FieldTable<BehaviorType> BehaviorType::Fields() {
  using B = BehaviorType;
  // Static storage lets a returned view of the array outlive the call.
  static constexpr Field<B> fields[] = {
      Flag("steeringHelper", &B::steeringHelper),
      Flag("tractionHelper", &B::tractionHelper),
      Flag("angularDragHelper", &B::angularDragHelper),
      Flag("counterSteering", &B::counterSteering),
      Flag("limitSteering", &B::limitSteering),
      Flag("steeringSensitivity", &B::steeringSensitivity),
      Flag("ABS", &B::ABS),
      Flag("ESP", &B::ESP),
      Flag("TCS", &B::TCS),
      Flag("applyExternalWheelFrictions", &B::applyExternalWheelFrictions),
      Flag("applyRelativeTorque", &B::applyRelativeTorque),
      Num("highSpeedSteerAngleMinimum", &B::highSpeedSteerAngleMinimum, "deg", 0, 90),
      Num("highSpeedSteerAngleMaximum", &B::highSpeedSteerAngleMaximum, "deg", 0, 90),
      Num("highSpeedSteerAngleAtspeedMinimum", &B::highSpeedSteerAngleAtspeedMinimum, "km/h", 0, 500),
      Num("highSpeedSteerAngleAtspeedMaximum", &B::highSpeedSteerAngleAtspeedMaximum, "km/h", 0, 500),
      Num("counterSteeringMinimum", &B::counterSteeringMinimum, "", 0, 1),
      Num("counterSteeringMaximum", &B::counterSteeringMaximum, "", 0, 1),
      Num("steeringSensitivityMinimum", &B::steeringSensitivityMinimum, "", 0, 1),
      Num("steeringSensitivityMaximum", &B::steeringSensitivityMaximum, "", 0, 1),
      Num("steerHelperAngularVelStrengthMinimum", &B::steerHelperAngularVelStrengthMinimum, "", 0, 1),
      Num("steerHelperAngularVelStrengthMaximum", &B::steerHelperAngularVelStrengthMaximum, "", 0, 1),
      Num("steerHelperLinearVelStrengthMinimum", &B::steerHelperLinearVelStrengthMinimum, "", 0, 1),
      Num("steerHelperLinearVelStrengthMaximum", &B::steerHelperLinearVelStrengthMaximum, "", 0, 1),
      Num("tractionHelperStrengthMinimum", &B::tractionHelperStrengthMinimum, "", 0, 1),
      Num("tractionHelperStrengthMaximum", &B::tractionHelperStrengthMaximum, "", 0, 1),
      Num("antiRollFrontHorizontalMinimum", &B::antiRollFrontHorizontalMinimum, "N", 0),
      Num("antiRollRearHorizontalMinimum", &B::antiRollRearHorizontalMinimum, "N", 0),
      Num("gearShiftingDelayMaximum", &B::gearShiftingDelayMaximum, "s", 0),
      Num("angularDrag", &B::angularDrag, "1/s", 0),
      Num("angularDragHelperMinimum", &B::angularDragHelperMinimum, "", 0, 1),
      Num("angularDragHelperMaximum", &B::angularDragHelperMaximum, "", 0, 1),
      Num("forwardExtremumSlip", &B::forwardExtremumSlip, "", 0, 10),
      Num("forwardExtremumValue", &B::forwardExtremumValue, "", 0, 10),
      Num("forwardAsymptoteSlip", &B::forwardAsymptoteSlip, "", 0, 10),
      Num("forwardAsymptoteValue", &B::forwardAsymptoteValue, "", 0, 10),
      Num("sidewaysExtremumSlip", &B::sidewaysExtremumSlip, "", 0, 10),
      Num("sidewaysExtremumValue", &B::sidewaysExtremumValue, "", 0, 10),
      Num("sidewaysAsymptoteSlip", &B::sidewaysAsymptoteSlip, "", 0, 10),
      Num("sidewaysAsymptoteValue", &B::sidewaysAsymptoteValue, "", 0, 10),
  };
  return fields;
}

// A plain field without an entry here is never read from the asset and stays at its initialiser.
// Enums, presets, prefabs and sound names are read separately in FromJson.
FieldTable<VMX_Settings> VMX_Settings::Fields() {
  using S = VMX_Settings;
  // Refusing ranges: the frame loop lives on the step (a zero step never runs physics, a tiny one
  // runs thousands of steps a frame, a huge one lets the wheels blow up); at a pedal rate of 0 a held
  // pedal never rises (or a released one never falls). maxFPS has its own check (-1 = no cap).
  static constexpr Field<S> fields[] = {
      Num("behaviorSelectedIndex", &S::behaviorSelectedIndex, "", 0),
      Flag("overrideBehavior", &S::overrideBehavior),
      Flag("overrideFPS", &S::overrideFPS),
      Flag("overrideFixedTimeStep", &S::overrideFixedTimeStep),
      Checked("fixedTimeStep", &S::fixedTimeStep, "s", 0.001, 0.1),
      Checked("maxAngularVelocity", &S::maxAngularVelocity, "rad/s", 0.1, 1000.0),
      Num("maxFPS", &S::maxFPS, "frames/s", -1, 1000),
      Flag("useFixedWheelColliders", &S::useFixedWheelColliders),
      Flag("lockAndUnlockCursor", &S::lockAndUnlockCursor),
      Flag("autoReset", &S::autoReset),
      Flag("useTelemetry", &S::useTelemetry),
      Flag("mobileControllerEnabled", &S::mobileControllerEnabled),
      Checked("UIButtonSensitivity", &S::UIButtonSensitivity, "1/s", 0.01, 1000.0),
      Checked("UIButtonGravity", &S::UIButtonGravity, "1/s", 0.01, 1000.0),
      Checked("gyroSensitivity", &S::gyroSensitivity, "", -100.0, 100.0),  // negative: tilt steering inverted
      Flag("dontUseAnyParticleEffects", &S::dontUseAnyParticleEffects),
      Flag("dontUseSkidmarks", &S::dontUseSkidmarks),
      Checked("maxGearShiftingSoundVolume", &S::maxGearShiftingSoundVolume, "", 0.0, 1.0),
      Checked("maxCrashSoundVolume", &S::maxCrashSoundVolume, "", 0.0, 1.0),
      Checked("maxWindSoundVolume", &S::maxWindSoundVolume, "", 0.0, 1.0),
      Checked("maxBrakeSoundVolume", &S::maxBrakeSoundVolume, "", 0.0, 1.0),
  };
  return fields;
}

// The slow path of Instance, taken while current_ is null. A failed load leaves both the cache and
// current_ null, which is what sends the next call here again.
VMX_Settings* VMX_Settings::LoadInstance() {
  auto& cache = Cache();
  if (!cache) cache = engine::Resources::Load<VMX_Settings>(kResourcePath);
  current_ = cache.get();
  return current_;
}

// Drops the cache's share of the previous settings. Pointers obtained earlier from Instance or
// selectedBehaviorType stay valid only if someone else still owns that object, so they should not
// be held across this call.
void VMX_Settings::SetInstance(std::shared_ptr<VMX_Settings> settings) {
  Cache() = std::move(settings);
  current_ = Cache().get();
}

// A template that is already filled wins over its name. The name is looked up on every call, so a
// prefab registered later is picked up without reloading the settings.
engine::Prefab VMX_Settings::Resolve(const engine::Prefab& prefab) {
  if (prefab) return prefab;
  if (prefab.name.empty()) return {};
  return engine::Prefabs::Get(prefab.name);
}

// Without a library nothing is touched. With one, every clip field is overwritten, so a clip
// assigned directly is lost unless clipNames also names it: a field with no entry becomes null or
// an empty list.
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
    // Empty and unknown names are dropped, so the list holds no null clips and may be shorter than
    // the names. Three names of which one is empty and one unknown give a single clip.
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

// Every step reads on after an error, so one pass can record several mistakes before the result is
// decided at the end.
std::optional<VMX_Settings> VMX_Settings::FromJson(const nlohmann::json& json, engine::ResourceContext& context) {
  engine::FieldReader r(json, context);
  VMX_Settings s;
  // Comes first because the checks on maxFPS and behaviorSelectedIndex look at the values it
  // stores. The table alone would let a maxFPS of 5 through; the narrower check below refuses it.
  ReadFields(r, VMX_Settings::Fields(), s);
  // -1 asks for no frame cap; a cap below 10 frames a second would only freeze the picture.
  if (r.Has("maxFPS") && s.maxFPS != -1) r.InRange("maxFPS", s.maxFPS, 10, 1000);
  // The order in the asset becomes the preset index, so moving a preset changes what
  // behaviorSelectedIndex picks.
  for (const auto& b : r.Objects("behaviorTypes")) s.behaviorTypes.push_back(ReadBehavior(b));
  s.contactParticles = ReadPrefab(r, "contactParticles");
  s.scratchParticles = ReadPrefab(r, "scratchParticles");
  s.wheelDeflateParticles = ReadPrefab(r, "wheelDeflateParticles");
  s.units = ReadEnum(r, "units", std::array{"KMH", "MPH"}, s.units);
  s.mobileController =
      ReadEnum(r, "mobileController", std::array{"TouchScreen", "Gyro", "SteeringWheel", "Joystick"}, s.mobileController);
  s.VMXTelemetry = ReadPrefab(r, "VMXTelemetry");

  for (const char* field : kSingleClips) {
    std::string name;
    // A single name is stored as a list of one, so both kinds of clip share one map. An empty name
    // leaves no entry.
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

  // Decides for all the reading above. With three presets an index of 3 has failed by now, but
  // with no presets any index from 0 up passes and selectedBehaviorType returns null.
  if (context.failed()) return std::nullopt;
  // Does nothing if no library is installed yet; the names stay in clipNames for a later call.
  s.ResolveClips();
  return s;
}

}  // namespace game
