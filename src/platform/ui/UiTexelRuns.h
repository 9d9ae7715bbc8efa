#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/ui/UiAtlas.h"
#include "platform/ui/UiDrawList.h"

namespace engine {

// Splits the draw commands of a UI draw list into runs of triangles that show their texture texel
// for pixel (axis-aligned, one texel per screen pixel: text, and sprites rasterised at the size they
// are drawn) and runs of the rest (rotated needles, stretched 9-slice middles, art drawn smaller or
// larger than its raster). The first kind can be sampled nearest, which a software rasteriser does
// much faster than bilinear filtering; to look the same, their texture coordinates are moved (by at
// most half a texel) so that pixel centres land on texel centres. The picture's layering is kept:
// a run only moves past runs it does not overlap, to join one of its kind.
//
// A triangle counts as texel for pixel when its texture map drifts less than half a pixel from one
// texel per pixel over its extent. A vertex shared with a triangle that needs another shift (or
// none) keeps the triangle filtered. Storage is kept between frames: a steady frame allocates nothing.
class UiTexelRuns {
 public:
  // At most this many commands come out (fewer when clips do not force more): past it, the
  // smallest texel-exact runs are filtered like their neighbours.
  static constexpr int kMaxDraws = 6;

  // Rewrites list.commands (and the texture coordinates of texel-exact triangles); returns the
  // number of triangles marked texel-exact. Triangles whose texels are all one colour (plain quads
  // on the white block, the flat middle of a stretched 9-slice panel) count too: every sampling
  // gives that colour.
  std::size_t Split(UiDrawList& list, const UiAtlas& atlas);

 private:
  struct Run {
    float x0, y0, x1, y1;  // screen box of its triangles
    int group;
    float area;  // screen pixels
  };
  // Puts each run of commands_ into the group of the last earlier run of its kind (same sampling,
  // same clip) when it overlaps none of the groups it passes; returns the number of groups.
  int Group(const UiDrawList& list);
  // Groups the runs within the draw budget and writes them back to the list, one command a group.
  void Merge(UiDrawList& list);

  std::vector<UiDrawCmd> commands_;
  std::vector<Run> runs_;
  std::vector<UiDrawCmd> groups_;
  std::vector<Run> groupBoxes_;
  std::vector<std::uint32_t> indices_;
  // Whether an atlas rectangle (texels x0, y0, x1, y1 packed) holds one colour, per atlas state.
  std::unordered_map<std::uint64_t, bool> uniform_;
  const UiAtlas* atlas_ = nullptr;
  std::uint64_t generation_ = 0, revision_ = 0;
  bool Uniform(const UiAtlas& atlas, int x0, int y0, int x1, int y1);
  std::vector<float> shift_;  // per vertex: the texel shift applied (u, v); infinity = none yet
};

}  // namespace engine
