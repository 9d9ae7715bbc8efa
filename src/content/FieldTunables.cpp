/*
 * Turns one race field's object in the design JSON into the numbers a race scene is built from.
 * Load reads the file and hands its text to Parse, which starts from the built-in defaults, writes
 * the checked values over them and returns nothing once a check has failed. Load then answers with
 * fresh defaults, so values from a refused file do not leak into the race.
 */
#include "content/FieldTunables.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "platform/app/Application.h"
#include "platform/app/Log.h"
#include "platform/app/Resources.h"

namespace game {

namespace {

FieldTunables Defaults(RaceField field) {
  FieldTunables t;
  // Five levels for rice, six for corn, all at one speed; the other numbers come from the member
  // initialisers.
  t.rivalSpeed.assign(field == RaceField::Rice ? 5 : 6, 2.2f);
  return t;
}

}  // namespace

float FieldTunables::RivalSpeed(int level) const {
  if (rivalSpeed.empty()) return 2.2f;
  // The clamp covers both ends: with five speeds, level 7 reads index 4 and level -1 reads index
  // 0. It needs a non-empty list, hence the test above.
  return rivalSpeed[static_cast<std::size_t>(std::clamp(level, 0, static_cast<int>(rivalSpeed.size()) - 1))];
}

std::optional<FieldTunables> FieldTunables::Parse(const std::string& text, RaceField field,
                                                  const std::string& fileName) {
  engine::ResourceContext ctx("design/fields", fileName, text);
  nlohmann::json j;
  if (engine::JsonTextError bad; !engine::ParseJsonText(text, j, bad, /*ignoreComments=*/false)) {
    engine::Log::Error("malformed JSON in \"" + fileName + "\" at line " + std::to_string(bad.at.line) + ", column " +
                       std::to_string(bad.at.column) + ": " + bad.detail);
    return std::nullopt;
  }
  const char* key = field == RaceField::Rice ? "rice" : "corn";
  FieldTunables t = Defaults(field);
  engine::FieldReader root(j, ctx);
  if (auto f = root.Object(key)) {
    // A grid too small for either side's target would make the race unwinnable; too large costs frames.
    f->ReadInRange("columns", t.columns, 1, 60);
    f->ReadInRange("rows", t.rows, 1, 60);
    f->ReadInRange("spacing", t.spacing, 0.5, 10.0);
    f->ReadInRange("patchSize", t.patchSize, 0.2, 10.0);
    f->ReadInRange("stripGap", t.stripGap, 0.0, 100.0);
    f->ReadInRange("rivalLaneSpacing", t.rivalLaneSpacing, 0.5, 20.0);
    f->ReadInRange("rivalTurnRate", t.rivalTurnRate, 1.0, 100000.0);
    std::vector<float> speeds;
    if (f->ReadInto("rivalSpeed", speeds)) {
      if (speeds.empty()) f->Error("rivalSpeed", "expected at least one speed");
      // The range test is negated as a whole so that NaN, which fails both comparisons, is refused
      // too.
      for (float s : speeds)
        if (!(s > 0.0f && s < 100.0f)) f->Error("rivalSpeed", "expected speeds above 0 and below 100");
      t.rivalSpeed = speeds;
    }
    if (t.patchSize > t.spacing) f->Error("patchSize", "must not exceed spacing (patches would overlap)");
  } else if (!ctx.failed()) {
    ctx.FieldError(key, "expected the field's object");
  }
  if (ctx.failed()) {
    engine::Log::Error(ctx.message());
    return std::nullopt;
  }
  return t;
}

FieldTunables FieldTunables::Load(RaceField field) {
  const auto file = engine::Application::assetDir() / "design" / "fields.json";
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    engine::Log::Error("missing asset " + file.string() + ": the race field uses its built-in layout");
    return Defaults(field);
  }
  std::ostringstream ss;
  ss << in.rdbuf();
  // Parse has already logged its reason, so this fallback adds no second line.
  if (auto t = Parse(ss.str(), field, file.string())) return *t;
  return Defaults(field);
}

}  // namespace game
