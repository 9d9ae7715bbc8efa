#pragma once

#include <cstdint>

#include "platform/ui/UiAtlas.h"

namespace engine {

// Decides how much of the UI atlas has to go to the GPU this frame. The whole atlas is 16 MB at
// 2048x2048, so after the first upload only the part written since the last one is sent (new
// glyphs, a sprite rasterised late). A cleared atlas (new generation) or a revision bump without a
// dirty rectangle sends everything, so the texture never shows stale pixels.
class AtlasUploadPlan {
 public:
  enum class Kind { None, Full, Region };
  struct Step {
    Kind kind = Kind::None;
    AtlasDirtyRect rect;  // what to send (the whole atlas for Full); row 0 = top
  };

  // What to send for the atlas as it is now.
  Step Plan(const UiAtlas& atlas) const;
  // Call after the step was sent: remembers the atlas state and clears its dirty rectangle.
  void Done(UiAtlas& atlas);
  // The texture was lost (context gone, resized atlas): the next plan is a full upload.
  void Invalidate() { uploaded_ = false; }

  // Rows of texture storage for an atlas whose top `usedRows` hold something: a power of two (so a
  // software renderer keeps one shader variant), at least 256, at most the atlas's height. A HUD
  // rasterised at its screen size fills a few hundred rows of 2048, and making and filling the
  // storage for all of them would cost the first frame several milliseconds for nothing.
  static int TextureRows(int usedRows, int atlasHeight);

 private:
  bool uploaded_ = false;
  int width_ = 0, height_ = 0;
  std::uint64_t generation_ = 0, revision_ = 0;
};

}  // namespace engine
