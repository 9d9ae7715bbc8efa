#pragma once

#include <epoxy/gl.h>

#include <string>

#include "platform/backend/GLProgram.h"

namespace engine {

// The 3D view drawn off screen and then put on the window: at a lower resolution than the window
// when the quality level or the frame budget asks for it (scaled up with a bilinear filter), and
// with FXAA smoothing its edges when the level has it. The UI is drawn afterwards straight onto the
// window, so it stays sharp whatever the 3D view's scale.
class PostProcess {
 public:
  PostProcess() = default;
  ~PostProcess();
  PostProcess(const PostProcess&) = delete;
  PostProcess& operator=(const PostProcess&) = delete;

  bool Init(std::string& error);

  // Binds an off-screen colour and depth target of this size (made or resized as needed) and sets
  // the viewport to it. False when the driver cannot make one: then draw straight to the window.
  bool Begin(int width, int height);
  // Draws the off-screen view over the whole window (framebuffer 0) at its size in one draw call,
  // and flushes, so what is drawn next (the UI) starts a new batch of the driver's work.
  void Present(int windowWidth, int windowHeight, bool fxaa);

  int width() const { return width_; }
  int height() const { return height_; }

 private:
  void Release();
  GLProgram copy_, fxaa_;
  GLuint fbo_ = 0, color_ = 0, depth_ = 0, vao_ = 0;
  int width_ = 0, height_ = 0;
};

}  // namespace engine
