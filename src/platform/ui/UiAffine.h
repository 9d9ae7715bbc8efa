#pragma once

#include "platform/core/Vector2.h"

namespace engine {

// A 2D affine map (x' = a x + c y + tx, y' = b x + d y + ty): a rectangle's local space to screen
// pixels, with rotation and scale of every ancestor folded in.
struct UiAffine {
  float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

  constexpr Vector2 Apply(Vector2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  constexpr Vector2 ApplyVector(Vector2 v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
  constexpr float determinant() const { return a * d - b * c; }
  // The inverse map; a degenerate one (zero scale) maps everything to the origin.
  constexpr UiAffine Inverse() const {
    const float det = determinant();
    if (det == 0.0f) return {0, 0, 0, 0, 0, 0};
    const float ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
    return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
  }
  // this after o: (this * o)(p) = this(o(p)).
  constexpr UiAffine operator*(const UiAffine& o) const {
    return {a * o.a + c * o.b, b * o.a + d * o.b, a * o.c + c * o.d, b * o.c + d * o.d,
            a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
  }
  static constexpr UiAffine Translate(Vector2 t) { return {1, 0, 0, 1, t.x, t.y}; }
  static constexpr UiAffine Scale(float s) { return {s, 0, 0, s, 0, 0}; }
};

}  // namespace engine
