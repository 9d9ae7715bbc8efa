/*
 * Turns a sprite, a rectangle and the fill settings into quads and triangles. Populate picks an
 * atlas region for the on-screen size, pairs local coordinates with texture coordinates in a Box,
 * then takes one path: nine patches, a whole quad, a bar or a radial fan. Bars and fans work in
 * normalized box coordinates, 0..1 from the bottom left, which Box maps to position and texture
 * alike, so a partial fill crops the sprite instead of squeezing it.
 */
#include "platform/ui/Image.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "platform/ui/RectTransform.h"
#include "platform/ui/UiAtlas.h"

namespace engine {

namespace {

struct Box {
  float x0, y0, x1, y1;  // local rect
  float u0, v0, u1, v1;  // v0 = top row
  Vector2 Pos(Vector2 n) const { return {x0 + (x1 - x0) * n.x, y0 + (y1 - y0) * n.y}; }
  float U(float nx) const { return u0 + (u1 - u0) * nx; }
  // Local y grows upwards but v grows downwards, so ny 0 must give v1 and ny 1 must give v0.
  float V(float ny) const { return v1 - (v1 - v0) * ny; }  // ny 0 = bottom
};

void AddNormalized(UiMeshBuilder& b, const Box& box, Vector2 n0, Vector2 n1) {
  const Vector2 p0 = box.Pos(n0), p1 = box.Pos(n1);
  b.AddQuad(p0.x, p0.y, p1.x, p1.y, box.U(n0.x), box.V(n1.y), box.U(n1.x), box.V(n0.y));
}

// A pie sweep of the box for radial fills. Angles are measured in a space where the box, seen
// from the pivot, spans -1..1 on its long sides, so the sweep spreads evenly over the edges.
void AddRadial(UiMeshBuilder& b, const Box& box, Vector2 pivot, float startDeg, float sign, float sweepDeg) {
  if (sweepDeg <= 0.0f) return;
  // sx and sy are the longer distances from pivot to edge on each axis. A centre pivot gives 0.5
  // and a box of -1..1; the corner (0, 0) gives 1 and a box of 0..1, so 45 degrees points at the
  // opposite corner whatever the aspect ratio.
  const float sx = Mathf::Max(pivot.x, 1.0f - pivot.x), sy = Mathf::Max(pivot.y, 1.0f - pivot.y);
  const float bx0 = -pivot.x / sx, bx1 = (1.0f - pivot.x) / sx;
  const float by0 = -pivot.y / sy, by1 = (1.0f - pivot.y) / sy;
  // Follows a ray from the pivot to the nearest edge it heads for, the smallest t. At 45 degrees
  // in a centred box both edges give t = 1.414, which lands on (1, 1).
  auto boundary = [&](float deg) {
    const float r = deg * Mathf::Deg2Rad;
    const Vector2 d{std::cos(r), std::sin(r)};
    float t = 1e9f;
    // The thresholds absorb rounding: cos of 90 degrees comes out near -4e-8, and with the pivot
    // on the left edge (bx0 = 0) that would give t = 0 and collapse the point onto the pivot.
    if (d.x > 1e-6f) t = Mathf::Min(t, bx1 / d.x);
    if (d.x < -1e-6f) t = Mathf::Min(t, bx0 / d.x);
    if (d.y > 1e-6f) t = Mathf::Min(t, by1 / d.y);
    if (d.y < -1e-6f) t = Mathf::Min(t, by0 / d.y);
    if (t > 1e8f || t < 0.0f) t = 0.0f;
    return Vector2(d.x * t, d.y * t);
  };
  // Fan: the start edge point, the box corners strictly inside the sweep, the end edge point.
  // At most six points, so they live on the stack.
  std::pair<float, Vector2> pts[6];
  std::size_t count = 0;
  pts[count++] = {0.0f, boundary(startDeg)};
  const Vector2 corners[4] = {{bx0, by0}, {bx1, by0}, {bx1, by1}, {bx0, by1}};
  for (const Vector2& c : corners) {
    // A corner pivot coincides with one box corner, which has no direction to measure.
    if (c.sqrMagnitude() < 1e-8f) continue;
    const float deg = std::atan2(c.y, c.x) * Mathf::Rad2Deg;
    // Degrees travelled from the start in the sweep's direction. Clockwise from 90, a corner at 45
    // gives -1 * (45 - 90) = 45.
    float off = Mathf::Repeat(sign * (deg - startDeg), 360.0f);
    // A corner lying on either edge ray is left out, since the edge point already stands there and
    // would form an empty triangle.
    if (off > 1e-3f && off < sweepDeg - 1e-3f) pts[count++] = {off, c};
  }
  pts[count++] = {sweepDeg, boundary(startDeg + sign * sweepDeg)};
  // The corners between the two edge points, by angle (insertion sort: at most four).
  for (std::size_t i = 2; i + 1 < count; ++i)
    for (std::size_t j = i; j > 1 && pts[j].first < pts[j - 1].first; --j) std::swap(pts[j], pts[j - 1]);

  auto toN = [&](Vector2 q) { return Vector2(pivot.x + q.x * sx, pivot.y + q.y * sy); };
  const std::uint32_t centre = b.AddVertex(box.Pos(pivot), box.U(pivot.x), box.V(pivot.y));
  std::uint32_t prev = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const Vector2 n = toN(pts[i].second);
    const std::uint32_t v = b.AddVertex(box.Pos(n), box.U(n.x), box.V(n.y));
    if (i > 0) b.AddTriangle(centre, prev, v);
    prev = v;
  }
}

}  // namespace

const AtlasRegion& Image::region() const {
  UiAtlas& atlas = UiAtlas::Shared();
  if (!sprite.empty())
    if (const AtlasRegion* r = atlas.Sprite(sprite)) return *r;
  return atlas.White();
}

void Image::SetNativeSize() {
  RectTransform* rt = rectTransform();
  if (!rt || sprite.empty()) return;
  const AtlasRegion& r = region();
  // A multiplier of zero or less counts as 1, which keeps the division valid. At 2, a sprite 64
  // pixels wide becomes 32 units wide.
  const float ppu = pixelsPerUnitMultiplier > 0.0f ? pixelsPerUnitMultiplier : 1.0f;
  rt->setSize({r.width / ppu, r.height / ppu});
}

void Image::Populate(UiMeshBuilder& b, float rasterScale) {
  RectTransform* rt = rectTransform();
  if (!rt) return;
  const Rect r = rt->rect();
  // Negated comparisons also reject NaN sizes, which a plain <= 0 test would let through.
  if (!(r.width > 0.0f) || !(r.height > 0.0f)) return;  // nothing to draw, nothing to rasterise
  // The sprite is rasterised at the size it covers on screen: a sliced one at its borders' scale,
  // any other at its box's.
  UiAtlas& atlas = UiAtlas::Shared();
  const AtlasRegion* sized = nullptr;
  if (!sprite.empty()) {
    SpriteFit fit;
    if (type == ImageType::Sliced) {
      // Borders shrink on screen as the multiplier grows: rasterScale 3 with multiplier 2 needs a
      // scale of 1.5.
      fit.scale = rasterScale / (pixelsPerUnitMultiplier > 0.0f ? pixelsPerUnitMultiplier : 1.0f);
    } else {
      fit.width = r.width * rasterScale;
      fit.height = r.height * rasterScale;
      fit.fitInside = preserveAspect;
    }
    sized = atlas.Sprite(sprite, fit);
  }
  const AtlasRegion& reg = sized ? *sized : atlas.White();
  Box box{r.xMin(), r.yMin(), r.xMax(), r.yMax(), reg.u0, reg.v0, reg.u1, reg.v1};
  if (box.x1 <= box.x0 || box.y1 <= box.y0) return;

  // Narrows the box on its longer side and shares the spare room by the pivot. A square sprite in
  // a 200 x 100 box has 2 > 1, so nw = 100 and pivot x 0.5 leaves 50 on either side.
  if (preserveAspect && type != ImageType::Sliced && reg.width > 0 && reg.height > 0) {
    const float want = static_cast<float>(reg.width) / static_cast<float>(reg.height);
    const float w = box.x1 - box.x0, h = box.y1 - box.y0;
    if (w / h > want) {
      const float nw = h * want, cx = box.x0 + (w - nw) * rt->pivot.x;
      box.x0 = cx;
      box.x1 = cx + nw;
    } else {
      const float nh = w / want, cy = box.y0 + (h - nh) * rt->pivot.y;
      box.y0 = cy;
      box.y1 = cy + nh;
    }
  }

  if (type == ImageType::Sliced && reg.width > 0 && reg.height > 0 &&
      (reg.borderL > 0 || reg.borderR > 0 || reg.borderT > 0 || reg.borderB > 0)) {
    const float ppu = pixelsPerUnitMultiplier > 0.0f ? pixelsPerUnitMultiplier : 1.0f;
    float bl = reg.borderL / ppu, br = reg.borderR / ppu, bt = reg.borderT / ppu, bb = reg.borderB / ppu;
    const float w = box.x1 - box.x0, h = box.y1 - box.y0;
    // Opposite borders that do not fit shrink by one factor, so they meet instead of crossing.
    // With bl = 30, br = 10 and w = 20, k is 0.5 and they become 15 and 5.
    if (bl + br > w) {
      const float k = w / (bl + br);
      bl *= k;
      br *= k;
    }
    if (bt + bb > h) {
      const float k = h / (bt + bb);
      bt *= k;
      bb *= k;
    }
    const float du = box.u1 - box.u0, dv = box.v1 - box.v0;
    const float xs[4] = {box.x0, box.x0 + bl, box.x1 - br, box.x1};
    // The texture cuts use the sprite's unshrunk borders, so a squeezed corner still shows its
    // whole image.
    const float us[4] = {box.u0, box.u0 + du * reg.borderL / reg.width, box.u1 - du * reg.borderR / reg.width, box.u1};
    const float ys[4] = {box.y0, box.y0 + bb, box.y1 - bt, box.y1};
    const float vs[4] = {box.v1, box.v1 - dv * reg.borderB / reg.height, box.v0 + dv * reg.borderT / reg.height, box.v0};
    for (int iy = 0; iy < 3; ++iy)
      for (int ix = 0; ix < 3; ++ix) {
        if (ix == 1 && iy == 1 && !fillCenter) continue;
        // Drops patches without area: a side with no border, or a middle used up by shrunken
        // borders.
        if (xs[ix + 1] - xs[ix] <= 0.0f || ys[iy + 1] - ys[iy] <= 0.0f) continue;
        b.AddQuad(xs[ix], ys[iy], xs[ix + 1], ys[iy + 1], us[ix], vs[iy + 1], us[ix + 1], vs[iy]);
      }
    return;
  }

  // A sliced sprite that has no borders also arrives here and is stretched as one quad.
  if (type != ImageType::Filled) {
    b.AddQuad(box.x0, box.y0, box.x1, box.y1, box.u0, box.v0, box.u1, box.v1);
    return;
  }

  const float amount = Mathf::Clamp01(fillAmount);
  if (amount <= 0.0f) return;
  switch (fillMethod) {
    case FillMethod::Horizontal:
      // Origin Right with amount 0.25 covers 0.75..1; other origin values fill from the left.
      if (fillOrigin == FillOrigin::Right) AddNormalized(b, box, {1.0f - amount, 0.0f}, {1.0f, 1.0f});
      else AddNormalized(b, box, {0.0f, 0.0f}, {amount, 1.0f});
      return;
    case FillMethod::Vertical:
      if (fillOrigin == FillOrigin::Top) AddNormalized(b, box, {0.0f, 1.0f - amount}, {1.0f, 1.0f});
      else AddNormalized(b, box, {0.0f, 0.0f}, {1.0f, amount});
      return;
    case FillMethod::Radial90: {
      static const Vector2 pivots[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
      static const float mids[4] = {45.0f, -45.0f, -135.0f, 135.0f};
      // Wraps an origin outside 0..3, negatives included: -1 % 4 is -1, and (-1 + 4) % 4 is 3.
      const int o = ((fillOrigin % 4) + 4) % 4;
      // mids point from the corner into the box, so 45 degrees to one side lies along an edge.
      // BottomLeft clockwise starts at 90, up the left edge, and reaches 0 when full.
      const float start = fillClockwise ? mids[o] + 45.0f : mids[o] - 45.0f;
      AddRadial(b, box, pivots[o], start, fillClockwise ? -1.0f : 1.0f, amount * 90.0f);
      return;
    }
    case FillMethod::Radial180: {
      static const Vector2 pivots[4] = {{0.5f, 0}, {0, 0.5f}, {0.5f, 1}, {1, 0.5f}};
      static const float normals[4] = {90.0f, 0.0f, -90.0f, 180.0f};
      const int o = ((fillOrigin % 4) + 4) % 4;
      // normals point inwards from the middle of a side. Bottom clockwise starts at 180, along the
      // bottom edge to the left; amount 0.5 stops at 90, straight up.
      const float start = fillClockwise ? normals[o] + 90.0f : normals[o] - 90.0f;
      AddRadial(b, box, pivots[o], start, fillClockwise ? -1.0f : 1.0f, amount * 180.0f);
      return;
    }
    case FillMethod::Radial360: {
      static const float starts[4] = {-90.0f, 0.0f, 90.0f, 180.0f};
      const int o = ((fillOrigin % 4) + 4) % 4;
      // A full turn covers the whole box, so one quad replaces the fan.
      if (amount >= 1.0f) {
        b.AddQuad(box.x0, box.y0, box.x1, box.y1, box.u0, box.v0, box.u1, box.v1);
        return;
      }
      AddRadial(b, box, {0.5f, 0.5f}, starts[o], fillClockwise ? -1.0f : 1.0f, amount * 360.0f);
      return;
    }
  }
}

}  // namespace engine
