#pragma once

#include <string>

namespace CLI {
class App;
}

namespace furrow {

// `furrow lab`: drives one vehicle on a test track with scripted inputs, headless, and writes a CSV
// trace (one row per physics step), an optional SVG plot and a summary of what it measured.
struct LabOptions {
  std::string vehicle = "reference";
  std::string track = "flat";
  std::string ground = "Asphalt";  // the flat track's surface
  std::string inputs;
  std::string keys;
  double seconds = -1;
  std::string trace;
  std::string plot;
  std::string dataDir;  // empty: a private temporary folder removed after the run
  bool camera = false;
  std::string audioOut;  // WAV of the run's sound, heard from the camera
};

void AddLabCommand(CLI::App& app, LabOptions& options);
int RunLab(const LabOptions& options);

}  // namespace furrow
