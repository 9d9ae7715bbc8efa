/*
 * Loads the tractor list from JSON, checks it, and keeps one shared, read-only catalogue for the
 * whole program. Instance reads the file and hands its text to Parse, which fills one spec per
 * entry and holds the numbers to the range table. Errors are gathered over the whole file, and a
 * single one rejects the entire catalogue, so callers never see a partly valid list. A success
 * stays cached until Reset, while a failure is remembered with the file's stamp so that it is
 * retried only after the file changes.
 */
#include "content/TractorCatalog.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/app/Application.h"
#include "platform/app/Log.h"
#include "platform/app/Resources.h"

namespace game {

namespace {

// Holders of the shared pointer keep their catalogue alive even after Reset clears this one.
std::shared_ptr<const TractorCatalog>& Cache() {
  static std::shared_ptr<const TractorCatalog> c;
  return c;
}

// The file as it was when it last failed to load: asked again, it is not read or reported again
// until it changes.
struct FailedFile {
  std::string path;
  // Two empty stamps compare equal, so a file that stays missing counts as unchanged, and one that
  // appears later does not.
  std::optional<engine::FileStamp> stamp;  // none: the file was missing
};
std::optional<FailedFile>& LastFailure() {
  static std::optional<FailedFile> f;
  return f;
}

// Wide enough for any tractor a designer might add (a garden tractor to a 20-tonne articulated one),
// narrow enough that no value in them breaks the simulation: a final ratio of 1e6 spins the wheels
// past any top speed, 1e21 overflows the engine speed into NaN.
const std::vector<TractorFieldRange> kRanges = {
    {"price", 0, 1000000, "coins"},
    {"mass", 200, 50000, "kg"},
    {"body.size", 0.2, 10, "m"},
    {"body.center", -10, 10, "m"},
    {"body.centerOfMass", -10, 10, "m"},
    {"frontWheels.radius", 0.1, 2, "m"},
    {"frontWheels.width", 0.05, 1.5, "m"},
    {"frontWheels.x", 0.1, 5, "m"},
    {"frontWheels.y", 0, 5, "m"},
    {"frontWheels.z", -10, 10, "m"},
    {"rearWheels.radius", 0.1, 2, "m"},
    {"rearWheels.width", 0.05, 1.5, "m"},
    {"rearWheels.x", 0.1, 5, "m"},
    {"rearWheels.y", 0, 5, "m"},
    {"rearWheels.z", -10, 10, "m"},
    {"suspension.distance", 0.01, 1, "m"},
    {"suspension.spring", 1000, 2000000, "N/m"},
    {"suspension.damper", 0, 500000, "N*s/m"},
    {"suspension.targetPosition", 0, 1, "fraction of the travel"},
    {"engine.maxTorque", 10, 10000, "N*m"},
    {"engine.maxTorqueAtRPM", 100, 10000, "rpm"},
    {"engine.minRPM", 100, 10000, "rpm"},
    {"engine.maxRPM", 500, 10000, "rpm"},
    // The controller replaces an inertia above 0.4 with its default, so such a value never drives.
    {"engine.inertia", 0.01, 0.4, "kg*m^2"},
    {"gearbox.gears", 1, 8, "gears"},
    {"gearbox.finalRatio", 1, 50, "ratio"},
    {"gearbox.shiftUpRPM", 100, 10000, "rpm"},
    {"gearbox.shiftDownRPM", 100, 10000, "rpm"},
    {"maxSpeed", 1, 200, "km/h"},
    {"brakeTorque", 0, 100000, "N*m"},
    {"steerAngle", 1, 60, "degrees"},
};

// Compares the text of the name, not the pointer. A field that is read without a row in the table
// ends the program, so add the row together with the read.
const TractorFieldRange& RangeOf(std::string_view field) {
  for (const auto& r : kRanges)
    if (field == r.field) return r;
  std::abort();  // every field read below has a row above
}

// Reads `key` of `r`, whose full field name is `field`, held to that field's range.
template <class T>
void ReadRanged(const engine::FieldReader& r, const char* key, std::string_view field, T& value) {
  const TractorFieldRange& range = RangeOf(field);
  r.ReadInRange(key, value, range.min, range.max);
}

// Sets `out` only when all three numbers pass, so a failed read leaves the default whole. With
// body.size held to 0.2..10, [1.8, 0.8, 4.2] is taken, but [1.8, 0.1, 4.2] changes nothing.
bool ReadVec(const engine::FieldReader& r, const char* key, std::string_view field, engine::Vector3& out) {
  std::vector<float> v;
  if (!r.ReadInto(key, v)) return false;
  if (v.size() != 3) {
    r.Error(key, "expected three numbers");
    return false;
  }
  const TractorFieldRange& range = RangeOf(field);
  for (float x : v)
    if (!r.InRange(key, x, static_cast<float>(range.min), static_cast<float>(range.max))) return false;
  out = engine::Vector3(v[0], v[1], v[2]);
  return true;
}

// Both axles are required, unlike the body, suspension, engine and gearbox blocks, which may be
// left out.
void ReadAxle(const engine::FieldReader& r, const char* key, TractorSpec::Axle& axle) {
  auto a = r.Object(key);
  if (!a) {
    r.Error(key, "missing wheel axle");
    return;
  }
  // The key is also the prefix of the table's names: "frontWheels" gives "frontWheels.radius",
  // which must match a row exactly.
  const std::string base(key);
  ReadRanged(*a, "radius", base + ".radius", axle.radius);
  ReadRanged(*a, "width", base + ".width", axle.width);
  ReadRanged(*a, "x", base + ".x", axle.x);
  ReadRanged(*a, "y", base + ".y", axle.y);
  ReadRanged(*a, "z", base + ".z", axle.z);
}

}  // namespace

const std::vector<TractorFieldRange>& TractorCatalog::Ranges() { return kRanges; }

// Malformed JSON stops at once, since there is nothing to walk. Field errors do not: they collect
// in the context, so one run reports the mistakes of every tractor together.
std::optional<TractorCatalog> TractorCatalog::Parse(const std::string& text, const std::string& fileName) {
  engine::ResourceContext ctx("design/tractors", fileName, text);
  nlohmann::json j;
  if (engine::JsonTextError bad; !engine::ParseJsonText(text, j, bad, /*ignoreComments=*/false)) {
    engine::Log::Error("malformed JSON in \"" + fileName + "\" at line " + std::to_string(bad.at.line) + ", column " +
                       std::to_string(bad.at.column) + ": " + bad.detail);
    return std::nullopt;
  }
  TractorCatalog cat;
  engine::FieldReader root(j, ctx);
  for (const engine::FieldReader& t : root.Objects("tractors")) {
    TractorSpec s;
    t.ReadInto("name", s.name);
    // The entry is still read to its end after an error; the check on the context below the loop
    // throws the result away.
    if (s.name.empty()) t.Error("name", "every tractor needs a name");
    ReadRanged(t, "price", "price", s.price);
    std::string hex;
    // A missing colour keeps the default grey; only text that is present but unreadable is an
    // error.
    if (t.ReadInto("color", hex) && !engine::Color::TryParseHex(hex, s.color)) t.Error("color", "expected #RRGGBB");
    t.ReadInto("reference", s.reference);
    ReadRanged(t, "mass", "mass", s.mass);
    if (auto b = t.Object("body")) {
      ReadVec(*b, "size", "body.size", s.bodySize);
      ReadVec(*b, "center", "body.center", s.bodyCenter);
      ReadVec(*b, "centerOfMass", "body.centerOfMass", s.centerOfMass);
    }
    ReadAxle(t, "frontWheels", s.front);
    ReadAxle(t, "rearWheels", s.rear);
    if (auto su = t.Object("suspension")) {
      ReadRanged(*su, "distance", "suspension.distance", s.suspensionDistance);
      ReadRanged(*su, "spring", "suspension.spring", s.spring);
      ReadRanged(*su, "damper", "suspension.damper", s.damper);
      ReadRanged(*su, "targetPosition", "suspension.targetPosition", s.targetPosition);
    }
    if (auto en = t.Object("engine")) {
      ReadRanged(*en, "maxTorque", "engine.maxTorque", s.maxEngineTorque);
      ReadRanged(*en, "maxTorqueAtRPM", "engine.maxTorqueAtRPM", s.maxEngineTorqueAtRPM);
      ReadRanged(*en, "minRPM", "engine.minRPM", s.minEngineRPM);
      ReadRanged(*en, "maxRPM", "engine.maxRPM", s.maxEngineRPM);
      ReadRanged(*en, "inertia", "engine.inertia", s.engineInertia);
    }
    if (auto g = t.Object("gearbox")) {
      ReadRanged(*g, "gears", "gearbox.gears", s.totalGears);
      ReadRanged(*g, "finalRatio", "gearbox.finalRatio", s.finalRatio);
      ReadRanged(*g, "shiftUpRPM", "gearbox.shiftUpRPM", s.gearShiftUpRPM);
      ReadRanged(*g, "shiftDownRPM", "gearbox.shiftDownRPM", s.gearShiftDownRPM);
    }
    ReadRanged(t, "maxSpeed", "maxSpeed", s.maxspeed);
    ReadRanged(t, "brakeTorque", "brakeTorque", s.brakeTorque);
    ReadRanged(t, "steerAngle", "steerAngle", s.steerAngle);
    t.ReadInto("drive", s.drive);
    // An absent drive is valid and stays unset, leaving the choice to the component's default.
    if (s.drive && *s.drive != "FWD" && *s.drive != "RWD" && *s.drive != "AWD" && *s.drive != "BIASED")
      t.Error("drive", "expected FWD, RWD, AWD or BIASED");
    // Pairs that only make sense one way round.
    if (s.minEngineRPM && s.maxEngineRPM && !(*s.minEngineRPM < *s.maxEngineRPM))
      t.Error("engine.minRPM", "must be below engine.maxRPM");
    // Compared only when both are given, and equal values fail too: down at 1200 with up at 1200
    // is rejected. A lone value is not checked against the component's default for the other.
    if (s.gearShiftDownRPM && s.gearShiftUpRPM && !(*s.gearShiftDownRPM < *s.gearShiftUpRPM))
      t.Error("gearbox.shiftDownRPM", "must be below gearbox.shiftUpRPM");
    cat.tractors_.push_back(std::move(s));
  }
  // Reported only if nothing else failed, so an earlier error is not followed by a second,
  // misleading one about an empty list.
  if (cat.tractors_.empty() && !ctx.failed()) ctx.FieldError("tractors", "expected a list of at least one tractor");
  if (ctx.failed()) {
    engine::Log::Error(ctx.message());
    return std::nullopt;
  }
  return cat;
}

// Returns null on failure, and callers must check for that. Once loaded, later edits to the file
// are not noticed until Reset.
std::shared_ptr<const TractorCatalog> TractorCatalog::Instance() {
  if (Cache()) return Cache();
  const auto file = engine::Application::assetDir() / "design" / "tractors.json";
  // Taken before the file is read: if the file changes in between, the remembered stamp is the
  // older one and the next call tries again.
  const std::optional<engine::FileStamp> stamp = engine::StampOf(file);
  // The path is compared as well, so a different asset directory gets its own attempt. The failure
  // was logged the first time, hence the silent return.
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
  // Still null when parsing failed.
  return Cache();
}

// Forgetting the failure as well makes the next Instance read the file, and report its errors,
// even if it has not changed.
void TractorCatalog::Reset() {
  Cache().reset();
  LastFailure().reset();
}

// The pointer leads into this catalogue's own list, so keep the shared pointer for as long as the
// spec is used. The match is exact, and the first entry wins if two share a name.
const TractorSpec* TractorCatalog::Find(const std::string& name) const {
  for (const auto& t : tractors_)
    if (t.name == name) return &t;
  return nullptr;
}

// In file order; these pointers too live only as long as the catalogue.
std::vector<const TractorSpec*> TractorCatalog::Playable() const {
  std::vector<const TractorSpec*> out;
  for (const auto& t : tractors_)
    if (!t.reference) out.push_back(&t);
  return out;
}

}  // namespace game
