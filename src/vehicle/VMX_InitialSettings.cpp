#include "vehicle/VMX_InitialSettings.h"

#include "platform/app/Resources.h"

namespace game {

namespace {
std::shared_ptr<VMX_InitialSettings>& Cache() {
  static std::shared_ptr<VMX_InitialSettings> cache;
  return cache;
}
}  // namespace

VMX_InitialSettings* VMX_InitialSettings::Instance() {
  auto& cache = Cache();
  if (!cache) cache = engine::Resources::Load<VMX_InitialSettings>(kResourcePath);
  return cache.get();
}

void VMX_InitialSettings::SetInstance(std::shared_ptr<VMX_InitialSettings> settings) { Cache() = std::move(settings); }

std::optional<VMX_InitialSettings> VMX_InitialSettings::FromJson(const nlohmann::json& json,
                                                                 engine::ResourceContext& context) {
  engine::FieldReader r(json, context);
  VMX_InitialSettings s;
  r.ReadInto("forwardExtremumSlip", s.forwardExtremumSlip);
  r.ReadInto("forwardExtremumValue", s.forwardExtremumValue);
  r.ReadInto("forwardAsymptoteSlip", s.forwardAsymptoteSlip);
  r.ReadInto("forwardAsymptoteValue", s.forwardAsymptoteValue);
  r.ReadInto("forwardStiffness", s.forwardStiffness);
  r.ReadInto("sidewaysExtremumSlip", s.sidewaysExtremumSlip);
  r.ReadInto("sidewaysExtremumValue", s.sidewaysExtremumValue);
  r.ReadInto("sidewaysAsymptoteSlip", s.sidewaysAsymptoteSlip);
  r.ReadInto("sidewaysAsymptoteValue", s.sidewaysAsymptoteValue);
  r.ReadInto("sidewaysStiffness", s.sidewaysStiffness);
  r.ReadInto("suspensionSpring", s.suspensionSpring);
  r.ReadInto("suspensionDamping", s.suspensionDamping);
  r.ReadInto("suspensionDistance", s.suspensionDistance);
  r.ReadInto("forceAppPoint", s.forceAppPoint);
  r.ReadInto("mass", s.mass);
  r.ReadInto("drag", s.drag);
  r.ReadInto("angularDrag", s.angularDrag);
  if (r.Has("interpolation")) {
    const nlohmann::json& j = json["interpolation"];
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
