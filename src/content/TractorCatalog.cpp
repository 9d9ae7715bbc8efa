#include "content/TractorCatalog.h"

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/app/Application.h"
#include "platform/app/Log.h"
#include "platform/app/Resources.h"

namespace game {

namespace {

std::shared_ptr<const TractorCatalog>& Cache() {
  static std::shared_ptr<const TractorCatalog> c;
  return c;
}

// The file as it was when it last failed to load: asked again, it is not read or reported again
// until it changes.
struct FailedFile {
  std::string path;
  std::optional<engine::FileStamp> stamp;  // none: the file was missing
};
std::optional<FailedFile>& LastFailure() {
  static std::optional<FailedFile> f;
  return f;
}

bool ReadVec(const engine::FieldReader& r, const char* key, engine::Vector3& out) {
  std::vector<float> v;
  if (!r.ReadInto(key, v)) return false;
  if (v.size() != 3) {
    r.Error(key, "expected three numbers");
    return false;
  }
  out = engine::Vector3(v[0], v[1], v[2]);
  return true;
}

void ReadAxle(const engine::FieldReader& r, const char* key, TractorSpec::Axle& axle) {
  auto a = r.Object(key);
  if (!a) {
    r.Error(key, "missing wheel axle");
    return;
  }
  a->ReadInto("radius", axle.radius);
  a->ReadInto("width", axle.width);
  a->ReadInto("x", axle.x);
  a->ReadInto("y", axle.y);
  a->ReadInto("z", axle.z);
}

}  // namespace

std::optional<TractorCatalog> TractorCatalog::Parse(const std::string& text, const std::string& fileName) {
  engine::ResourceContext ctx("design/tractors", fileName, text);
  nlohmann::json j;
  if (engine::JsonTextError bad; !engine::ParseJsonText(text, j, bad, /*ignoreComments=*/false)) {
    engine::Log::Error("malformed JSON in \"" + fileName + "\" at line " + std::to_string(bad.at.line));
    return std::nullopt;
  }
  TractorCatalog cat;
  engine::FieldReader root(j, ctx);
  for (const engine::FieldReader& t : root.Objects("tractors")) {
    TractorSpec s;
    t.ReadInto("name", s.name);
    if (s.name.empty()) t.Error("name", "every tractor needs a name");
    t.ReadInto("price", s.price);
    std::string hex;
    if (t.ReadInto("color", hex) && !engine::Color::TryParseHex(hex, s.color)) t.Error("color", "expected #RRGGBB");
    t.ReadInto("reference", s.reference);
    t.ReadInto("mass", s.mass);
    if (auto b = t.Object("body")) {
      ReadVec(*b, "size", s.bodySize);
      ReadVec(*b, "center", s.bodyCenter);
      ReadVec(*b, "centerOfMass", s.centerOfMass);
    }
    ReadAxle(t, "frontWheels", s.front);
    ReadAxle(t, "rearWheels", s.rear);
    if (auto su = t.Object("suspension")) {
      su->ReadInto("distance", s.suspensionDistance);
      su->ReadInto("spring", s.spring);
      su->ReadInto("damper", s.damper);
      su->ReadInto("targetPosition", s.targetPosition);
    }
    if (auto en = t.Object("engine")) {
      en->ReadInto("maxTorque", s.maxEngineTorque);
      en->ReadInto("maxTorqueAtRPM", s.maxEngineTorqueAtRPM);
      en->ReadInto("minRPM", s.minEngineRPM);
      en->ReadInto("maxRPM", s.maxEngineRPM);
      en->ReadInto("inertia", s.engineInertia);
    }
    if (auto g = t.Object("gearbox")) {
      g->ReadInto("gears", s.totalGears);
      g->ReadInto("finalRatio", s.finalRatio);
      g->ReadInto("shiftUpRPM", s.gearShiftUpRPM);
      g->ReadInto("shiftDownRPM", s.gearShiftDownRPM);
    }
    t.ReadInto("maxSpeed", s.maxspeed);
    t.ReadInto("brakeTorque", s.brakeTorque);
    t.ReadInto("steerAngle", s.steerAngle);
    t.ReadInto("drive", s.drive);
    if (s.drive && *s.drive != "FWD" && *s.drive != "RWD" && *s.drive != "AWD" && *s.drive != "BIASED")
      t.Error("drive", "expected FWD, RWD, AWD or BIASED");
    if (s.totalGears && (*s.totalGears < 1 || *s.totalGears > 8)) t.Error("gearbox.gears", "expected 1 to 8 gears");
    if (s.mass <= 0) t.Error("mass", "must be positive");
    // Values a vehicle cannot be built from are refused here rather than clamped somewhere inside.
    auto positive = [&](const std::optional<float>& v, const char* field) {
      if (v && !(*v > 0.0f)) t.Error(field, "must be positive");
    };
    positive(s.front.radius, "frontWheels.radius");
    positive(s.front.width, "frontWheels.width");
    positive(s.rear.radius, "rearWheels.radius");
    positive(s.rear.width, "rearWheels.width");
    positive(s.suspensionDistance, "suspension.distance");
    positive(s.spring, "suspension.spring");
    positive(s.maxEngineRPM, "engine.maxRPM");
    positive(s.finalRatio, "gearbox.finalRatio");
    positive(s.maxspeed, "maxSpeed");
    if (s.damper && *s.damper < 0.0f) t.Error("suspension.damper", "must not be negative");
    if (s.targetPosition && !(*s.targetPosition >= 0.0f && *s.targetPosition <= 1.0f))
      t.Error("suspension.targetPosition", "expected 0 to 1");
    if (s.minEngineRPM && s.maxEngineRPM && !(*s.minEngineRPM < *s.maxEngineRPM))
      t.Error("engine.minRPM", "must be below engine.maxRPM");
    // The controller replaces an inertia above 0.4 with its default, so such a value never drives.
    if (s.engineInertia && !(*s.engineInertia > 0.0f && *s.engineInertia <= 0.4f))
      t.Error("engine.inertia", "expected more than 0 and at most 0.4");
    if (!(s.bodySize.x > 0.0f && s.bodySize.y > 0.0f && s.bodySize.z > 0.0f)) t.Error("body.size", "must be positive");
    cat.tractors_.push_back(std::move(s));
  }
  if (cat.tractors_.empty() && !ctx.failed()) ctx.FieldError("tractors", "expected a list of at least one tractor");
  if (ctx.failed()) {
    engine::Log::Error(ctx.message());
    return std::nullopt;
  }
  return cat;
}

std::shared_ptr<const TractorCatalog> TractorCatalog::Instance() {
  if (Cache()) return Cache();
  const auto file = engine::Application::assetDir() / "design" / "tractors.json";
  const std::optional<engine::FileStamp> stamp = engine::StampOf(file);
  if (const auto& f = LastFailure(); f && f->path == file.string() && f->stamp == stamp) return nullptr;
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    engine::Log::Error("missing required asset: " + file.string());
    LastFailure() = FailedFile{file.string(), stamp};
    return nullptr;
  }
  std::ostringstream ss;
  ss << in.rdbuf();
  if (auto cat = Parse(ss.str(), file.string())) {
    Cache() = std::make_shared<const TractorCatalog>(std::move(*cat));
    LastFailure().reset();
  } else {
    LastFailure() = FailedFile{file.string(), stamp};
  }
  return Cache();
}

void TractorCatalog::Reset() {
  Cache().reset();
  LastFailure().reset();
}

const TractorSpec* TractorCatalog::Find(const std::string& name) const {
  for (const auto& t : tractors_)
    if (t.name == name) return &t;
  return nullptr;
}

std::vector<const TractorSpec*> TractorCatalog::Playable() const {
  std::vector<const TractorSpec*> out;
  for (const auto& t : tractors_)
    if (!t.reference) out.push_back(&t);
  return out;
}

}  // namespace game
