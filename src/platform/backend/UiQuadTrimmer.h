#pragma once

#include <array>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/ui/UiAtlas.h"
#include "platform/ui/UiDrawList.h"

namespace engine {

// Cuts each plain sprite quad of a draw list down to the part of its image that is not fully
// transparent. On a CPU rasteriser the UI costs the pixels it covers, and much of the art is empty
// margin: a gauge face is a disc in a square, a needle a sliver on a square as large as its face.
// A quad becomes the octagon (the bounding box with its corners cut at 45 degrees) around its
// visible texels, or that box alone when the corners hold little; a wholly transparent quad
// collapses to nothing. The cut keeps the texture mapping of every remaining pixel and a texel of
// margin for linear filtering, so the picture does not change.
//
// Only quads written as four corners of an axis-aligned atlas rectangle over a parallelogram, in
// one colour, using vertices nothing else uses, are touched; fans, 9-slice grids and the rest pass
// as they are. The shape of each atlas rectangle is measured once and kept until the atlas is
// cleared.
class UiQuadTrimmer {
 public:
  // Rewrites the list in place; returns the screen area (pixels) no longer covered.
  double Trim(UiDrawList& list, const UiAtlas& atlas);
  std::size_t cachedRects() const { return shapes_.size(); }

 private:
  struct Shape {
    int count = 0;  // 0: nothing visible; 4: a box; up to 8: an octagon
    std::array<float, 16> xy{};  // corners in texels, counter-clockwise
  };
  const Shape& ShapeOf(const UiAtlas& atlas, int x0, int y0, int x1, int y1);

  std::unordered_map<std::uint64_t, Shape> shapes_;
  const UiAtlas* atlas_ = nullptr;
  std::uint64_t generation_ = 0;
  std::vector<std::uint8_t> uses_;  // per vertex: how many triangle corners use it (capped)
  std::vector<std::uint32_t> indices_;
};

}  // namespace engine
