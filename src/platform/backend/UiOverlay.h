#pragma once

#include <memory>
#include <string>

#include "platform/backend/UiQuadTrimmer.h"
#include "platform/core/World.h"
#include "platform/ui/UiRenderer.h"
#include "platform/ui/UiTexelRuns.h"

namespace engine {

// Figures of the last UI frame, for profiling and tests.
struct UiOverlayStats {
  double buildMs = 0.0;      // CPU: walking the canvases into the draw list
  double submitMs = 0.0;     // GL: atlas upload, buffers, draws (and the GPU wait when asked)
  int drawCalls = 0;
  std::size_t vertices = 0, triangles = 0;
  std::size_t uploadBytes = 0;  // atlas pixels sent this frame
  double uploadMs = 0.0;        // of submitMs
  double trimmedPixels = 0.0;   // screen area the quad trimming spared
  std::size_t exactTriangles = 0;  // drawn texel for pixel, sampled nearest
};

// Draws every active canvas over the 3D view: the frame's UiDrawList from UiRenderer, one atlas
// texture, one streamed vertex and index buffer, one draw per command (scissored when it clips),
// straight alpha blending, no depth, no face culling (radial fills wind either way). It is a render
// step: add it to the world after the SceneRenderer so it draws on top, and keep it only while the
// GL context lives.
//
// On a software renderer the HUD costs the texels it samples, so the art is drawn texel for pixel:
// sprites are rasterised at the size they cover on screen (the atlas's default sprite scale follows
// the canvas scale for the target size, and a new target size rasterises everything again), and the
// runs of triangles that show their texture 1:1 are sampled nearest (UiTexelRuns), the rest
// (rotated needles, stretched middles) filtered.
class UiOverlay : public EngineSystem {
 public:
  UiOverlay();
  ~UiOverlay() override;
  UiOverlay(const UiOverlay&) = delete;
  UiOverlay& operator=(const UiOverlay&) = delete;

  // Compiles the shader and makes the GL objects; false with a one-line reason on failure.
  bool Init(std::string& error);

  void SetTargetSize(int width, int height);
  // Off: nothing is built or drawn (measuring the frame without the UI).
  void SetEnabled(bool on) { enabled_ = on; }
  bool enabled() const { return enabled_; }
  // Waits for the GPU after the UI's draws so submitMs holds its whole cost (profiling).
  void SetFinishEachFrame(bool finish) { finishEachFrame_ = finish; }
  // Cuts the transparent margins off sprite quads before drawing (on by default).
  void SetTrimQuads(bool trim) { trimQuads_ = trim; }
  // Samples texel-for-pixel runs nearest (on by default; off filters everything, for comparing).
  void SetNearestWhereExact(bool on) { nearestWhereExact_ = on; }

  // Overlapped frames, for the play loop: Render() only builds the draw list (CPU work), and
  // SubmitBuilt() draws it when the frame is finished, just before it is shown. Off (the default):
  // Render() builds and draws at once.
  void SetDeferSubmit(bool defer) { deferSubmit_ = defer; }
  // Draws the list the last Render() built and left waiting; nothing when none waits.
  void SubmitBuilt();

  void Render() override;
  // Builds and draws the UI now (Render() calls this unless the submit is deferred).
  void Draw();

  const UiOverlayStats& stats() const { return stats_; }
  const UiRenderer& builder() const { return builder_; }

 private:
  void Build();   // the draw list, trimmed and split (CPU)
  void Submit();  // the atlas upload and the draws of the list built last
  void ApplyTargetSize();

  struct Impl;
  std::unique_ptr<Impl> impl_;
  UiRenderer builder_;
  UiQuadTrimmer trimmer_;
  UiTexelRuns runs_;
  UiOverlayStats stats_;
  int width_ = 1280, height_ = 720;
  int drawnWidth_ = 0, drawnHeight_ = 0;  // the target size the atlas's sprites were drawn for
  int builtWidth_ = 0, builtHeight_ = 0;  // the target size the list was built for
  bool waiting_ = false;                   // a list built and not yet drawn
  bool deferSubmit_ = false;
  bool enabled_ = true;
  bool finishEachFrame_ = false;
  bool trimQuads_ = true;
  bool nearestWhereExact_ = true;
};

}  // namespace engine
