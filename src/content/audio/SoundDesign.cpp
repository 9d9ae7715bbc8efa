/*
 * Reads the sound design from JSON text into plain structs and checks it before anyone uses it.
 * Load fetches the text and Parse fills the structs section by section, with small helpers for the
 * shapes that repeat. Problems in the fields are collected in one shared context and judged at the
 * end, so a caller gets either a complete design or none. ClipNames lists the names the design
 * will produce, and Parse uses it to refuse duplicates.
 */
#include "content/audio/SoundDesign.h"

#include <fstream>
#include <set>
#include <sstream>

#include "content/audio/EffectSynth.h"
#include "platform/app/Application.h"
#include "platform/app/Log.h"
#include "platform/app/Resources.h"

namespace game::sound {

namespace {

// Must stay in step with the field table in SoundLibrary::WireController: a name added only here
// would pass the check but reach no controller.
const std::set<std::string> kControllerClipFields = {"engineStartClip",   "engineClipHigh",   "engineClipMed",
                                                     "engineClipLow",     "engineClipIdle",   "engineClipHighOff",
                                                     "engineClipMedOff",  "engineClipLowOff"};

// The fields every clip has; anything else numeric tunes its recipe.
void ReadClip(const engine::FieldReader& r, ClipParams& c, bool needKind) {
  // The engine's start clip comes through here with needKind false, since its recipe is fixed and
  // no kind has to be looked up.
  r.ReadInto("name", c.name);
  if (c.name.empty()) r.Error("name", "every clip needs a name");
  if (needKind) {
    r.ReadInto("kind", c.kind);
    if (!IsKnownKind(c.kind)) r.Error("kind", "unknown kind \"" + c.kind + "\"");
  }
  // Rates OpenAL and a WAV file both take; lengths a clip could sensibly have.
  r.ReadInRange("rate", c.rate, 8000, 48000);
  r.ReadInRange("seconds", c.seconds, 0.01, 30.0);
  r.ReadInRange("peak", c.peak, 0.01, kMaxPeak);
  r.ReadInto("seed", c.seed);
  for (const auto& [key, value] : r.json().items()) {
    // The fields read above are skipped by name; a new fixed field must join this list, or it is
    // also taken for a recipe number.
    if (key == "name" || key == "kind" || key == "rate" || key == "seconds" || key == "peak" || key == "seed" ||
        key == "comment")
      continue;
    float v = 0.0f;
    // Stored only when the read succeeds, so ClipParams::Get still returns its fallback for a
    // value that was refused.
    if (r.ReadInto(key, v)) c.values[key] = v;
  }
}

void ReadColour(const engine::FieldReader& r, EngineColour& c) {
  r.ReadInRange("pulseWidth", c.pulseWidth, 0.05, 0.95);
  r.ReadInRange("pulse", c.pulse, 0.0, 10.0);
  r.ReadInRange("combustion", c.combustion, 0.0, 10.0);
  r.ReadInRange("crack", c.crack, 0.0, 10.0);
  r.ReadInRange("clatter", c.clatter, 0.0, 10.0);
  r.ReadInRange("mechanical", c.mechanical, 0.0, 10.0);
  r.ReadInRange("lowpassHz", c.lowpassHz, 100.0, 20000.0);
  r.ReadInRange("peak", c.peak, 0.01, kMaxPeak);
}

}  // namespace

std::optional<SoundDesign> SoundDesign::Load() {
  // The path starts at the application's asset folder, so the working directory does not matter.
  const auto file = engine::Application::assetDir() / "design" / "sounds.json";
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    engine::Log::Error("missing sound design: " + file.string() + " (the game runs silent)");
    return std::nullopt;
  }
  std::ostringstream ss;
  ss << in.rdbuf();
  return Parse(ss.str(), file.string());
}

std::optional<SoundDesign> SoundDesign::Parse(const std::string& text, const std::string& fileName) {
  nlohmann::json j;
  // Broken JSON leaves no fields to check, so this error is logged at once, with its position,
  // instead of going through the context below.
  if (engine::JsonTextError bad; !engine::ParseJsonText(text, j, bad, /*ignoreComments=*/false)) {
    engine::Log::Error("malformed JSON in \"" + fileName + "\" at line " + std::to_string(bad.at.line) + ", column " +
                       std::to_string(bad.at.column) + ": " + bad.detail);
    return std::nullopt;
  }
  engine::ResourceContext ctx("design/sounds", fileName, text);
  engine::FieldReader root(j, ctx);
  SoundDesign d;
  root.ReadInto("version", d.version);

  if (auto e = root.Object("engine")) {
    // A reference into the result: everything read below lands directly in d.
    EngineDesign& en = d.engine;
    e->ReadInRange("rate", en.rate, 8000, 48000);
    e->ReadInRange("cylinders", en.cylinders, 1, 16);
    e->ReadInRange("loopSeconds", en.loopSeconds, 0.1, 10.0);
    e->ReadInto("cylinderBalance", en.cylinderBalance);
    if (en.cylinderBalance.empty()) e->Error("cylinderBalance", "expected one level per cylinder");
    e->ReadInRange("jitter", en.jitter, 0.0, 0.5);
    for (const auto& r : e->Objects("resonances")) {
      Resonance res;
      r.ReadInRange("hz", res.hz, 10.0, 20000.0);
      r.ReadInRange("q", res.q, 0.1, 50.0);
      r.ReadInRange("gain", res.gain, 0.0, 10.0);
      en.resonances.push_back(res);
    }
    e->ReadInto("clatterHz", en.clatterHz);
    // Both colours are optional; a missing one keeps the defaults of EngineColour.
    if (auto c = e->Object("on")) ReadColour(*c, en.on);
    if (auto c = e->Object("off")) ReadColour(*c, en.off);
    e->ReadInto("offSuffix", en.offSuffix);
    for (const auto& l : e->Objects("loops")) {
      EngineLoop loop;
      l.ReadInto("name", loop.name);
      if (loop.name.empty()) l.Error("name", "every loop needs a name");
      l.ReadInRange("rpm", loop.rpm, 100.0, 10000.0);
      en.loops.push_back(loop);
    }
    // Without a start section the clip's name stays empty, which ClipNames and
    // SoundLibrary::MakeEffects take as no start clip.
    if (auto s = e->Object("start")) ReadClip(*s, en.start, false);
  } else {
    // A missing engine section is an error of its own, whereas the music and vehicle sections may
    // be left out and keep their defaults.
    root.Error("engine", "missing the engine section");
  }

  for (const auto& c : root.Objects("effects")) {
    ClipParams p;
    ReadClip(c, p, true);
    d.effects.push_back(std::move(p));
  }

  if (auto m = root.Object("music")) {
    m->ReadInto("soundfont", d.music.soundfont);
    m->ReadInRange("gain", d.music.gain, 0.01, 5.0);
    m->ReadInRange("tailSeconds", d.music.tailSeconds, 0.0, 10.0);
    m->ReadInRange("peak", d.music.peak, 0.01, kMaxPeak);
    m->ReadInto("reverb", d.music.reverb);
    for (const auto& p : m->Objects("pieces")) {
      MusicPiece piece;
      p.ReadInto("name", piece.name);
      p.ReadInto("file", piece.file);
      if (piece.name.empty() || piece.file.empty()) p.Error("name", "every piece needs a name and a file");
      d.music.pieces.push_back(std::move(piece));
    }
  }

  if (auto v = root.Object("vehicle")) {
    v->ReadInto("audioType", d.vehicle.audioType);
    // The spelling must match exactly, because WireController compares the same four words and
    // leaves the controller's type alone for anything else.
    if (d.vehicle.audioType != "OneSource" && d.vehicle.audioType != "TwoSource" &&
        d.vehicle.audioType != "ThreeSource" && d.vehicle.audioType != "Off")
      v->Error("audioType", "expected OneSource, TwoSource, ThreeSource or Off");
    v->ReadInto("autoCreateEngineOffSounds", d.vehicle.autoCreateEngineOffSounds);
    if (auto clips = v->Object("clips"))
      for (const auto& [field, value] : clips->json().items()) {
        // The key names a controller field and the value a clip: "engineClipIdle" with
        // "EngineIdle" gives that field the clip EngineIdle.
        std::string name;
        if (!kControllerClipFields.count(field))
          clips->Error(field, "not a controller clip field");
        else if (clips->ReadInto(field, name))
          d.vehicle.clips[field] = name;
      }
  }

  // Names are how the assets find clips: two clips of one name would hide one of them.
  std::set<std::string> seen;
  // Generated names count too: a loop "EngineIdle" with the suffix "Off" also claims
  // "EngineIdleOff", so an effect of that name is refused. Empty names are passed over here
  // because they were reported where they were read.
  for (const std::string& name : d.ClipNames())
    if (!name.empty() && !seen.insert(name).second) root.Error("effects", "clip name \"" + name + "\" is used twice");

  // The single exit for all field errors; a partly read design never leaves this function.
  if (ctx.failed()) {
    engine::Log::Error(ctx.message());
    return std::nullopt;
  }
  return d;
}

// Follows the order in which MakeEffects queues its clips, so change both together. Loops A and B
// with the suffix "Off" give A, AOff, B, BOff, then the start clip, the effects and the music.
std::vector<std::string> SoundDesign::ClipNames() const {
  std::vector<std::string> names;
  for (const auto& l : engine.loops) {
    names.push_back(l.name);
    names.push_back(l.name + engine.offSuffix);
  }
  if (!engine.start.name.empty()) names.push_back(engine.start.name);
  for (const auto& e : effects) names.push_back(e.name);
  for (const auto& p : music.pieces) names.push_back(p.name);
  return names;
}

}  // namespace game::sound
