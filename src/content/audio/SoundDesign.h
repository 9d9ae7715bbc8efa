#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

// The tunables of every sound the game makes, read from assets/design/sounds.json.

namespace game::sound {

// Loudest sample any clip may hold: -1 dBFS.
inline constexpr float kMaxPeak = 0.891f;

// One synthesised effect: its kind picks the recipe, the numbers tune it.
struct ClipParams {
  std::string name;
  std::string kind;
  int rate = 44100;
  float seconds = 1.0f;
  float peak = 0.7f;
  std::uint32_t seed = 1;
  std::map<std::string, float> values;  // recipe-specific numbers ("hz", "ring", ...)

  float Get(const std::string& key, float fallback) const {
    auto it = values.find(key);
    return it == values.end() ? fallback : it->second;
  }
};

// How hard the engine works in a loop: on the throttle it fires hard and clatters, off it mostly
// pumps air.
struct EngineColour {
  float pulseWidth = 0.35f;  // share of the firing period the pressure pulse lasts
  float pulse = 1.0f;        // pressure pulses (the fundamental and its low harmonics)
  float combustion = 0.3f;   // combustion noise riding on each firing
  float crack = 0.5f;        // the sharp edge of combustion that gives the chug its bark
  float clatter = 0.3f;      // the metallic knock of diesel injection
  float mechanical = 0.05f;  // steady gear and valve noise
  float lowpassHz = 6000.0f;
  float peak = 0.8f;
};

struct Resonance {
  float hz = 100.0f;
  float q = 2.0f;
  float gain = 1.0f;
};

struct EngineLoop {
  std::string name;  // the on-throttle loop; the off-throttle one gets offSuffix appended
  float rpm = 800.0f;
};

struct EngineDesign {
  int rate = 44100;
  int cylinders = 4;
  float loopSeconds = 1.0f;
  std::vector<float> cylinderBalance{1.0f, 0.93f, 1.04f, 0.9f};  // uneven cylinders make it lope
  float jitter = 0.06f;                                          // firing-to-firing level spread
  std::vector<Resonance> resonances;                             // exhaust and block
  std::vector<float> clatterHz{2600.0f, 3900.0f, 5300.0f};      // ringing of the injection knock
  EngineColour on, off;
  std::string offSuffix = "Off";
  std::vector<EngineLoop> loops;
  // The starter cranking, the engine catching, a flare and the settle to idle.
  ClipParams start;
};

struct MusicPiece {
  std::string name;
  std::string file;  // under the asset folder ("audio/menu.mid")
};

struct MusicDesign {
  std::string soundfont;
  float gain = 0.35f;
  float tailSeconds = 3.0f;  // ringing past the loop's end, folded back onto its start
  float peak = 0.7f;
  bool reverb = true;
  std::vector<MusicPiece> pieces;
};

struct SoundDesign {
  int version = 1;
  EngineDesign engine;
  std::vector<ClipParams> effects;
  MusicDesign music;
  // What every tractor's controller gets: its layering and its clips by controller field
  // ("engineClipIdle" -> "EngineIdle").
  struct Vehicle {
    std::string audioType = "ThreeSource";
    bool autoCreateEngineOffSounds = false;
    std::map<std::string, std::string> clips;
  } vehicle;

  // Reads assets/design/sounds.json; none (with one error line logged) when it is missing or bad.
  static std::optional<SoundDesign> Load();
  static std::optional<SoundDesign> Parse(const std::string& text, const std::string& fileName);

  // Every clip name the design makes, engine loops first, music last.
  std::vector<std::string> ClipNames() const;
};

}  // namespace game::sound
