#pragma once

#include <iosfwd>

#include "platform/core/Vector2.h"
#include "platform/core/Vector3.h"

namespace engine {

// Axis-aligned rectangle from (x, y) with width and height (UI and screen space). Setting a min
// or max edge moves that edge only, as Unity.
struct Rect {
  float x = 0.0f;
  float y = 0.0f;
  float width = 0.0f;
  float height = 0.0f;

  constexpr Rect() = default;
  constexpr Rect(float x_, float y_, float w, float h) : x(x_), y(y_), width(w), height(h) {}
  constexpr Rect(const Vector2& position, const Vector2& size) : x(position.x), y(position.y), width(size.x), height(size.y) {}

  static constexpr Rect MinMaxRect(float xmin, float ymin, float xmax, float ymax) {
    return {xmin, ymin, xmax - xmin, ymax - ymin};
  }
  static const Rect zero;

  // As Unity, xMin is x and xMax is x + width even for a negative width.
  constexpr float xMin() const { return x; }
  constexpr float xMax() const { return x + width; }
  constexpr float yMin() const { return y; }
  constexpr float yMax() const { return y + height; }
  constexpr void setXMin(float v) { const float old = x + width; x = v; width = old - x; }
  constexpr void setXMax(float v) { width = v - x; }
  constexpr void setYMin(float v) { const float old = y + height; y = v; height = old - y; }
  constexpr void setYMax(float v) { height = v - y; }

  constexpr Vector2 position() const { return {x, y}; }
  constexpr void setPosition(const Vector2& p) { x = p.x; y = p.y; }
  constexpr Vector2 size() const { return {width, height}; }
  constexpr void setSize(const Vector2& s) { width = s.x; height = s.y; }
  constexpr Vector2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  constexpr void setCenter(const Vector2& c) { x = c.x - width * 0.5f; y = c.y - height * 0.5f; }
  constexpr Vector2 min() const { return {xMin(), yMin()}; }
  constexpr Vector2 max() const { return {xMax(), yMax()}; }

  // Min edges inclusive, max edges exclusive.
  constexpr bool Contains(const Vector2& p) const {
    return p.x >= xMin() && p.x < xMax() && p.y >= yMin() && p.y < yMax();
  }
  constexpr bool Contains(const Vector3& p) const { return Contains(Vector2(p.x, p.y)); }
  // True when the interiors intersect (touching edges do not overlap).
  constexpr bool Overlaps(const Rect& o) const {
    return o.xMax() > xMin() && o.xMin() < xMax() && o.yMax() > yMin() && o.yMin() < yMax();
  }

  // Point at normalized coordinates (0..1, clamped) inside the rect, and its inverse.
  constexpr Vector2 NormalizedToPoint(const Vector2& n) const {
    return {Mathf::Lerp(x, x + width, n.x), Mathf::Lerp(y, y + height, n.y)};
  }
  constexpr Vector2 PointToNormalized(const Vector2& p) const {
    return {Mathf::InverseLerp(x, x + width, p.x), Mathf::InverseLerp(y, y + height, p.y)};
  }

  friend constexpr bool operator==(const Rect&, const Rect&) = default;  // exact, as Unity
};

inline constexpr Rect Rect::zero{0.0f, 0.0f, 0.0f, 0.0f};

std::ostream& operator<<(std::ostream& os, const Rect& r);

}  // namespace engine
