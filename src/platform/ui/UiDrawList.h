#pragma once

#include <cstdint>
#include <vector>

namespace engine {

// Integer rectangle in screen pixels (bottom-left origin); width 0 means "no clipping".
struct RectInt {
  int x = 0, y = 0, width = 0, height = 0;
  friend bool operator==(const RectInt&, const RectInt&) = default;
};

struct UiVertex {
  float x, y;  // screen pixels, bottom-left origin
  float u, v;  // atlas texture coords 0..1, v down from the atlas top row
  std::uint8_t r, g, b, a;  // straight alpha
};

// A run of triangles drawn with the atlas texture under one scissor rectangle.
struct UiDrawCmd {
  std::uint32_t firstIndex = 0, indexCount = 0;
  RectInt clip;  // screen px; width 0 = none
  // Every triangle shows its texture texel for pixel, on texel centres: nearest sampling draws it
  // exactly as filtering would (set by UiTexelRuns).
  bool texelExact = false;
};

// Everything the UI draws this frame, all canvases in sort order, in as few commands as possible.
struct UiDrawList {
  std::vector<UiVertex> vertices;
  std::vector<std::uint32_t> indices;
  std::vector<UiDrawCmd> commands;
  void Clear() {
    vertices.clear();
    indices.clear();
    commands.clear();
  }
};

}  // namespace engine

#include "platform/core/Color.h"
#include "platform/ui/UiAffine.h"

namespace engine {

// What a Graphic writes its geometry through: points in its rectangle's local space (canvas units),
// mapped to screen pixels by `transform`, coloured by `color` (already tinted and faded).
class UiMeshBuilder {
 public:
  explicit UiMeshBuilder(UiDrawList& list) : list_(list) {}
  UiAffine transform;
  Color32 color{255, 255, 255, 255};

  // Returns the vertex's index for AddTriangle.
  std::uint32_t AddVertex(Vector2 local, float u, float v) {
    const Vector2 p = transform.Apply(local);
    list_.vertices.push_back({p.x, p.y, u, v, color.r, color.g, color.b, color.a});
    return static_cast<std::uint32_t>(list_.vertices.size() - 1);
  }
  void AddTriangle(std::uint32_t i0, std::uint32_t i1, std::uint32_t i2) {
    list_.indices.push_back(i0);
    list_.indices.push_back(i1);
    list_.indices.push_back(i2);
  }
  // An axis-aligned local rectangle (x0,y0)-(x1,y1), y up, with texture coords u0..u1 left to right
  // and v0 at the TOP edge, v1 at the bottom (atlas v runs down).
  void AddQuad(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1) {
    const std::uint32_t bl = AddVertex({x0, y0}, u0, v1);
    const std::uint32_t tl = AddVertex({x0, y1}, u0, v0);
    const std::uint32_t tr = AddVertex({x1, y1}, u1, v0);
    const std::uint32_t br = AddVertex({x1, y0}, u1, v1);
    AddTriangle(bl, tl, tr);
    AddTriangle(tr, br, bl);
  }
  std::size_t vertexCount() const { return list_.vertices.size(); }

 private:
  UiDrawList& list_;
};

}  // namespace engine
