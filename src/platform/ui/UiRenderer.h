#pragma once

#include <cstddef>
#include <vector>

#include "platform/ui/UiDrawList.h"

namespace engine {

class Canvas;

// Builds the frame's UI geometry: every active root canvas in sort order, every active enabled
// graphic depth-first (later children on top), colours multiplied by canvas-group alpha, all from
// the one atlas texture, merged into as few draw commands as possible (one, unless clipping
// differs). Glyphs and sprites are rasterised into UiAtlas::Shared() on demand while building, so
// the backend uploads the atlas after Build when its revision changed.
class UiRenderer {
 public:
  struct Stats {
    std::size_t canvases = 0;
    std::size_t graphics = 0;   // graphics that wrote geometry
    std::size_t triangles = 0;
  };

  UiDrawList& Build(int screenW, int screenH);
  const UiDrawList& drawList() const { return list_; }
  const Stats& stats() const { return stats_; }

 private:
  UiDrawList list_;
  Stats stats_;
  std::vector<Canvas*> roots_;  // kept between frames: a steady frame allocates nothing
};

}  // namespace engine
