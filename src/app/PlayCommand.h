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
  bool profile = false;    // print the mean frame cost split into simulation and drawing
};

// "1280x720" -> 1280, 720. False (outputs untouched) unless both are whole numbers in 64..16384.
bool ParseWindowSize(const std::string& text, int& width, int& height);

// Scene names `play` accepts besides indices: "track"/"flat", "hill", "terrain" (test tracks) and
// "splash", "menu", "rice", "corn" (the game's scenes). False for anything else.
bool ResolvePlayScene(const std::string& name, int& index);

// Runs the windowed game. Exit codes: 0 done, 1 no display or a runtime failure (one line on
// stderr), 2 bad options. With frames >= 0 the last line on stdout is "fps: F".
int RunPlay(const PlayOptions& options);

}  // namespace furrow
