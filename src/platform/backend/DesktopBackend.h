#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/backend/Screenshot.h"

namespace engine {

// What the desktop window is asked to be.
struct WindowOptions {
  int width = 1280;
  int height = 720;
  bool fullscreen = false;
  bool vsync = true;
  // Multisampled edges (0 or 1: off). Falls back to none when the driver has no such format.
  int samples = 0;
  // A depth buffer for the window itself. The scene draws off screen with its own and the UI needs
  // none; without one a software renderer puts the finished view on the window with a fast copy.
  bool depthBuffer = false;
  // On-screen controls: the left mouse button acts as a finger (touch id 0) instead of a mouse.
  bool mouseAsTouch = false;
  std::string title = "Furrow";
};

// The desktop platform: an SDL2 window with an OpenGL 3.3 core context, and the real devices
// (keyboard, mouse, game controllers, touch screens) written into the engine's input snapshot.
// It is the only place that talks to SDL; the renderer draws into its context.
class DesktopBackend {
 public:
  DesktopBackend();
  ~DesktopBackend();
  DesktopBackend(const DesktopBackend&) = delete;
  DesktopBackend& operator=(const DesktopBackend&) = delete;

  // Opens the window. Without a display, or without OpenGL 3.3, returns false with a one-line
  // reason in error.
  bool Open(const WindowOptions& options, std::string& error);
  bool isOpen() const;
  void SetVSync(bool on);

  // Reads every pending window and device event into the input snapshot (call once per frame,
  // before the frame runs). Returns false once the window was closed.
  bool PumpEvents();
  bool quitRequested() const { return quit_; }

  // Shows the frame just drawn.
  void Present();

  // The window's title bar (the game shows its pause there until it has a pause panel).
  void SetTitle(const std::string& title);

  // The drawable area in pixels (what the renderer draws into and the game sees as the screen).
  int drawableWidth() const { return drawableW_; }
  int drawableHeight() const { return drawableH_; }

  // The frame drawn so far (call before Present).
  bool Capture(Screenshot& out) const;

 private:
  struct Impl;
  void UpdateSize();
  void ApplyCursor();  // the pointer lock and visibility in force now
  std::unique_ptr<Impl> impl_;
  bool quit_ = false;
  int drawableW_ = 0, drawableH_ = 0;
};

}  // namespace engine
