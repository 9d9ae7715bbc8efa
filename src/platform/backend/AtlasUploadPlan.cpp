/*
 * Compares the atlas with the state remembered from the last upload to choose between sending
 * nothing, a region or everything. Plan changes nothing itself, so until Done runs the same work
 * is planned again.
 */
#include "platform/backend/AtlasUploadPlan.h"

#include <algorithm>

namespace engine {

AtlasUploadPlan::Step AtlasUploadPlan::Plan(const UiAtlas& atlas) const {
  const AtlasDirtyRect whole{0, 0, atlas.width(), atlas.height()};
  if (!uploaded_ || atlas.generation() != generation_ || atlas.width() != width_ || atlas.height() != height_)
    return {Kind::Full, whole};
  if (atlas.revision() == revision_) return {};
  AtlasDirtyRect r = atlas.dirtyRect();
  // Held to the texture: a rectangle reaching outside it would make the sub-upload fail.
  const int x0 = std::clamp(r.x, 0, atlas.width()), y0 = std::clamp(r.y, 0, atlas.height());
  // Clamping corners instead of sizes trims the overhang: x -4 with width 10 spans 0 to 6.
  const int x1 = std::clamp(r.x + r.width, 0, atlas.width()), y1 = std::clamp(r.y + r.height, 0, atlas.height());
  if (x1 <= x0 || y1 <= y0) return {Kind::Full, whole};  // changed, but nobody said where
  return {Kind::Region, {x0, y0, x1 - x0, y1 - y0}};
}

int AtlasUploadPlan::TextureRows(int usedRows, int atlasHeight) {
  const int cap = std::max(1, atlasHeight);
  int rows = 256;
  while (rows < usedRows && rows < cap) rows *= 2;
  // For 900 used rows and a height of 1000, doubling reaches 1024 and this returns 1000.
  return std::min(rows, cap);
}

void AtlasUploadPlan::Done(UiAtlas& atlas) {
  uploaded_ = true;
  width_ = atlas.width();
  height_ = atlas.height();
  generation_ = atlas.generation();
  revision_ = atlas.revision();
  atlas.ClearDirty();
}

}  // namespace engine
