#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "platform/core/World.h"

namespace engine {

class RenderQueue;

// Figures of the last frame drawn, for profiling and tests.
struct RenderStats {
  int batches = 0;                       // instanced calls in the camera pass
  int drawCalls = 0;                     // every call, shadow pass and sky included
  int instances = 0;                     // copies drawn in the camera pass
  int culled = 0;                        // copies outside the view
  double collectMs = 0.0, drawMs = 0.0;  // scene walk, GL submission (and the GPU wait when asked)
  int particles = 0;                     // sprites drawn: particles and lamp glows
  double particleMs = 0.0;               // their share of collectMs + drawMs: layout, sort, submission
  int qualityLevel = 0;                  // Application's level the frame was drawn at
  float renderScale = 1.0f;              // the 3D view's resolution as a fraction of the window's
  int shadowMap = 0;                     // shadow-map texels a side; 0: none this frame
};

// Draws the scene held by the world with OpenGL 3.3: the main camera's view, lit by the sun with a
// shadow map (or soft patches under the vehicles on the lowest levels), the ground after what stands
// on it, the sky gradient behind, see-through surfaces last; then, as the quality level asks, the
// view scaled up to the window and smoothed with FXAA. It is the frame loop's render
// step: add it to the world after the GL context exists, and keep it only while the context lives.
class SceneRenderer : public EngineSystem {
 public:
  SceneRenderer();
  ~SceneRenderer() override;
  SceneRenderer(const SceneRenderer&) = delete;
  SceneRenderer& operator=(const SceneRenderer&) = delete;

  // Compiles the shaders and makes the GL objects; false with a one-line reason on failure.
  bool Init(std::string& error);

  // Sets Application's quality level (call after Init): `requested` >= 0 is the player's choice and
  // stays as given (clamped); below 0 the level suits the GL renderer (a CPU rasteriser gets a low
  // one) and the 3D view's resolution then drops while frames miss their budget and climbs back
  // when they have time to spare. Logs one line naming the level; returns it.
  int ChooseQuality(int requested);
  // The GL_RENDERER string of the context.
  const std::string& glRenderer() const;

  // The size of the frame being drawn (the window's drawable area), pixels.
  void SetTargetSize(int width, int height);
  // Waits for the GPU at the end of each draw so drawMs holds the whole cost (profiling).
  void SetFinishEachFrame(bool finish) { finishEachFrame_ = finish; }

  // Overlapped frames, for the play loop: with a finisher set, Render() walks the scene first, then
  // finishes the frame drawn last time (its view copied to the window, then `finish`, which draws
  // the UI over it and shows it), and only then queues this frame's 3D view and sends it off. The
  // GPU (or a software rasteriser's threads) draws it while the game runs its next frame, so a
  // frame reaches the screen one frame later. Without one (the default) Render() draws the whole
  // frame and leaves showing it to the caller. Clearing the finisher finishes what is waiting.
  void SetFrameFinisher(std::function<void()> finish);
  // Finishes the frame still waiting to be shown, if any; true when there was one.
  bool FinishPendingFrame();

  void FrameBegin() override;
  void Render() override;

  // Collects and draws the current world now, the copy to the window included (Render() calls this
  // without a finisher; tests and tools may too).
  void Draw(const World& world, float interpolationAlpha);
  const RenderStats& stats() const { return stats_; }
  const RenderQueue& queue() const;

 private:
  // A frame's CPU part (resolution, scene walk, culling, instance data) and its GL part (the
  // shadow map and the 3D view, off screen when it can be).
  void Prepare(const World& world, float interpolationAlpha);
  void SubmitView();
  // Copies the view SubmitView left waiting to the window; false when none waits.
  bool CopyWaitingView();

  struct Impl;
  std::unique_ptr<Impl> impl_;
  RenderStats stats_;
  std::function<void()> finisher_;
  std::chrono::steady_clock::time_point collected_{}, prepared_{};
  int width_ = 1280, height_ = 720;
  bool finishEachFrame_ = false;
  // What the cameras' pixel sizes were last set for (FrameBegin).
  const World* sizedWorld_ = nullptr;
  std::size_t sizedComponents_ = 0;
  int sizedW_ = 0, sizedH_ = 0;
};

}  // namespace engine
