#pragma once

#include <string>

namespace furrow {

// `furrow play`: the game in a window.
struct PlayOptions {
  std::string scene;  // a scene index ("0".."3") or name; empty: the flat test track
  int width = 1280;   // window size in points
  int height = 720;
  bool fullscreen = false;
  bool touch = false;      // on-screen controls; the mouse acts as a finger
  std::string dataDir;     // empty: the default save folder
  long frames = -1;        // >= 0: draw this many frames as fast as possible, print fps, exit
  std::string screenshot;  // PNG of the last frame, written at exit
  bool profile = false;    // print the mean frame cost split into simulation and drawing, and the UI's share
  bool drawUi = true;      // false: no canvas is drawn (measuring the frame without the HUD)
  int volume = 100;        // master volume in percent (0-100); the M key mutes and unmutes
  int quality = -1;        // graphics quality level; -1: picked from the GL renderer, 3D scale follows the budget
  std::string autopilot;   // "good" or "slow": the demo driver races for the player
};

// The window sizes `play` accepts, in points.
inline constexpr int kMinWindowSide = 64;
inline constexpr int kMaxWindowSide = 16384;

// "1280x720" -> 1280, 720. False (outputs untouched) unless both are whole numbers in
// kMinWindowSide..kMaxWindowSide; then `why` (when given) says whether the form is wrong or which
// side is out of range.
bool ParseWindowSize(const std::string& text, int& width, int& height, std::string* why = nullptr);

// Scene names `play` accepts besides indices: "track"/"flat", "hill", "terrain" (test tracks) and
// "splash", "menu", "rice", "corn" (the game's scenes) and "ads" (the ads test scene). False for
// anything else. An empty name is the flat test track.
bool ResolvePlayScene(const std::string& name, int& index);
// The names above, for help texts and messages.
inline constexpr const char* kSceneNames = "0-3, splash, menu, rice, corn, track, hill, terrain, ads";

// "low", "medium", "high" (and "very-low", "very-high", "ultra", any case, spaces or dashes) or a
// level number -> the quality level; "auto" or "" -> -1 (the renderer picks). False for anything else.
bool ParseQuality(const std::string& text, int& level);

// Runs the windowed game. Exit codes: 0 done, 1 no display or a runtime failure (one line on
// stderr), 2 bad options. With frames >= 0 the last line on stdout is "fps: F".
int RunPlay(const PlayOptions& options);

}  // namespace furrow
