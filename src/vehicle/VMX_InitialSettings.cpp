/*
 * Reads the starting values for new wheels and bodies from JSON and keeps one shared instance.
 * FromJson starts from the class defaults, reads the numbers through the field table and handles
 * interpolation by itself, as it is an enum. Instance loads into the cache while that is empty,
 * and SetInstance replaces its content.
 */
#include "vehicle/VMX_InitialSettings.h"

#include "platform/app/Resources.h"
#include "vehicle/FieldTableJson.h"

namespace game {

namespace {
std::shared_ptr<VMX_InitialSettings>& Cache() {
  static std::shared_ptr<VMX_InitialSettings> cache;
  return cache;
}
}  // namespace

VMX_InitialSettings* VMX_InitialSettings::Instance() {
  auto& cache = Cache();
  // A load that yields nothing leaves the cache empty, so the next call loads again. The cache
  // keeps ownership; callers get a plain pointer.
  if (!cache) cache = engine::Resources::Load<VMX_InitialSettings>(kResourcePath);
  return cache.get();
}

void VMX_InitialSettings::SetInstance(std::shared_ptr<VMX_InitialSettings> settings) { Cache() = std::move(settings); }

FieldTable<VMX_InitialSettings> VMX_InitialSettings::Fields() {
  using S = VMX_InitialSettings;
  // The trailing numbers are the limits; an entry with just one, such as suspensionSpring, has a
  // lower limit only.
  static constexpr Field<S> fields[] = {
      Num("forwardExtremumSlip", &S::forwardExtremumSlip, "", 0, 10),
      Num("forwardExtremumValue", &S::forwardExtremumValue, "", 0, 10),
      Num("forwardAsymptoteSlip", &S::forwardAsymptoteSlip, "", 0, 10),
      Num("forwardAsymptoteValue", &S::forwardAsymptoteValue, "", 0, 10),
      Num("forwardStiffness", &S::forwardStiffness, "", 0, 10),
      Num("sidewaysExtremumSlip", &S::sidewaysExtremumSlip, "", 0, 10),
      Num("sidewaysExtremumValue", &S::sidewaysExtremumValue, "", 0, 10),
      Num("sidewaysAsymptoteSlip", &S::sidewaysAsymptoteSlip, "", 0, 10),
      Num("sidewaysAsymptoteValue", &S::sidewaysAsymptoteValue, "", 0, 10),
      Num("sidewaysStiffness", &S::sidewaysStiffness, "", 0, 10),
      Num("suspensionSpring", &S::suspensionSpring, "N/m", 0),
      Num("suspensionDamping", &S::suspensionDamping, "N*s/m", 0),
      Num("suspensionDistance", &S::suspensionDistance, "m", 0),
      Num("forceAppPoint", &S::forceAppPoint, "m", 0, 1),
      Num("mass", &S::mass, "kg", 0),
      Num("drag", &S::drag, "1/s", 0),
      Num("angularDrag", &S::angularDrag, "1/s", 0),
  };
  return fields;
}

std::optional<VMX_InitialSettings> VMX_InitialSettings::FromJson(const nlohmann::json& json,
                                                                 engine::ResourceContext& context) {
  engine::FieldReader r(json, context);
  VMX_InitialSettings s;
  ReadFields(r, VMX_InitialSettings::Fields(), s);
  // Without this key the default, Interpolate, stays.
  if (r.Has("interpolation")) {
    const nlohmann::json& j = json["interpolation"];
    // Names must match exactly, so "none" is an error. Whole numbers are accepted from 0 to 2, and
    // that range is tested before the cast so no other value gets into the enum.
    if (j.is_string() && j.get<std::string>() == "None") s.interpolation = engine::RigidbodyInterpolation::None;
    else if (j.is_string() && j.get<std::string>() == "Interpolate") s.interpolation = engine::RigidbodyInterpolation::Interpolate;
    else if (j.is_string() && j.get<std::string>() == "Extrapolate") s.interpolation = engine::RigidbodyInterpolation::Extrapolate;
    else if (j.is_number_integer() && j.get<int>() >= 0 && j.get<int>() <= 2) s.interpolation = static_cast<engine::RigidbodyInterpolation>(j.get<int>());
    else r.Error("interpolation", "expected None, Interpolate or Extrapolate");
  }
  if (context.failed()) return std::nullopt;
  return s;
}

}  // namespace game
