#pragma once

#include <string>

namespace engine {

// What one graphics quality level (Application's level, 0 = lowest) asks of the renderer.
struct RenderQualityProfile {
  int shadowMapSize = 0;        // texels per side of the sun's shadow map; 0: no shadow map
  int shadowTaps = 1;           // filtered lookups per shaded pixel (1, 4 or 9), each a 2x2 blend
  float shadowDistance = 35.0f; // metres from the camera that receive map shadows
  bool blobShadows = false;     // a soft dark patch under each vehicle instead of the map
  bool fxaa = false;            // edge smoothing pass over the finished 3D view (at full scale; a
                                // scaled view is smoothed by its bilinear enlargement)
  float renderScale = 1.0f;     // 3D resolution as a fraction of the window's, 0.25..1
  float minRenderScale = 1.0f;  // how far the frame-budget guard may lower it
  int groundDetail = 2;         // procedural ground detail: 0 none, 1 grain only, 2 grain, patches,
                                // crop rows and puddles
  bool highlights = true;       // the sun's glint on painted parts
};

// The profile of a level; levels out of range are clamped.
RenderQualityProfile QualityProfile(int level);

// True for renderers that rasterise on the CPU (Mesa's llvmpipe and softpipe, OpenSWR).
bool IsSoftwareRenderer(const std::string& glRenderer);

// The level a GL renderer gets when the player has not chosen one: a CPU rasteriser is treated as
// the weakest of GPUs (level 0), anything else starts at High and lets the frame budget lower the
// 3D resolution.
int PickQualityLevel(const std::string& glRenderer);

}  // namespace engine
