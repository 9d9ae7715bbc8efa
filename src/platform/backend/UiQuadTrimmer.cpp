#include "platform/backend/UiQuadTrimmer.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

bool Near(float a, float b) { return std::fabs(a - b) <= 1e-3f * std::max(1.0f, std::max(std::fabs(a), std::fabs(b))); }

bool SameColour(const UiVertex& p, const UiVertex& q) { return p.r == q.r && p.g == q.g && p.b == q.b && p.a == q.a; }

struct P {
  float x, y;
};

// Keeps the part of a convex polygon where a*x + b*y <= c.
std::vector<P> Clip(const std::vector<P>& poly, float a, float b, float c) {
  std::vector<P> out;
  for (std::size_t i = 0; i < poly.size(); ++i) {
    const P& p = poly[i];
    const P& q = poly[(i + 1) % poly.size()];
    const float dp = a * p.x + b * p.y - c, dq = a * q.x + b * q.y - c;
    if (dp <= 0.0f) out.push_back(p);
    if ((dp < 0.0f && dq > 0.0f) || (dp > 0.0f && dq < 0.0f)) {
      const float k = dp / (dp - dq);
      out.push_back({p.x + k * (q.x - p.x), p.y + k * (q.y - p.y)});
    }
  }
  return out;
}

float PolygonArea(const std::vector<P>& poly) {
  float a = 0.0f;
  for (std::size_t i = 0; i < poly.size(); ++i) {
    const P& p = poly[i];
    const P& q = poly[(i + 1) % poly.size()];
    a += p.x * q.y - q.x * p.y;
  }
  return std::fabs(a) * 0.5f;
}

float TriangleArea(const UiVertex& a, const UiVertex& b, const UiVertex& c) {
  return std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) * 0.5f;
}

}  // namespace

const UiQuadTrimmer::Shape& UiQuadTrimmer::ShapeOf(const UiAtlas& atlas, int x0, int y0, int x1, int y1) {
  const std::uint64_t key = (static_cast<std::uint64_t>(x0) << 48) | (static_cast<std::uint64_t>(y0) << 32) |
                            (static_cast<std::uint64_t>(x1) << 16) | static_cast<std::uint64_t>(y1);
  if (auto it = shapes_.find(key); it != shapes_.end()) return it->second;
  // Bounds of the visible texels: the box, and the two diagonals (x + y, x - y) of texel squares.
  int bx0 = x1, by0 = y1, bx1 = x0, by1 = y0;
  int sumMin = 1 << 30, sumMax = -(1 << 30), difMin = 1 << 30, difMax = -(1 << 30);
  const std::vector<std::uint8_t>& px = atlas.pixels();
  const auto w = static_cast<std::size_t>(atlas.width());
  for (int y = y0; y < y1; ++y) {
    const std::uint8_t* row = &px[static_cast<std::size_t>(y) * w * 4];
    for (int x = x0; x < x1; ++x) {
      if (row[static_cast<std::size_t>(x) * 4 + 3] == 0) continue;
      bx0 = std::min(bx0, x);
      bx1 = std::max(bx1, x + 1);
      by0 = std::min(by0, y);
      by1 = std::max(by1, y + 1);
      sumMin = std::min(sumMin, x + y);
      sumMax = std::max(sumMax, x + y + 2);
      difMin = std::min(difMin, x - y - 1);
      difMax = std::max(difMax, x - y + 1);
    }
  }
  Shape s;
  if (bx1 > bx0 && by1 > by0) {
    // One texel of margin all round: linear filtering reads the neighbours of edge texels.
    const float l = static_cast<float>(std::max(bx0 - 1, x0)), r = static_cast<float>(std::min(bx1 + 1, x1));
    const float t = static_cast<float>(std::max(by0 - 1, y0)), b = static_cast<float>(std::min(by1 + 1, y1));
    std::vector<P> poly{{l, t}, {r, t}, {r, b}, {l, b}};
    const float boxArea = PolygonArea(poly);
    std::vector<P> oct = Clip(poly, 1.0f, 1.0f, static_cast<float>(sumMax + 2));
    oct = Clip(oct, -1.0f, -1.0f, -static_cast<float>(sumMin - 2));
    oct = Clip(oct, 1.0f, -1.0f, static_cast<float>(difMax + 2));
    oct = Clip(oct, -1.0f, 1.0f, -static_cast<float>(difMin - 2));
    // The corners are worth cutting only when they hold a fair share of the box.
    if (oct.size() >= 3 && oct.size() <= 8 && PolygonArea(oct) < 0.92f * boxArea) poly = oct;
    s.count = static_cast<int>(poly.size());
    for (std::size_t i = 0; i < poly.size(); ++i) {
      s.xy[i * 2] = poly[i].x;
      s.xy[i * 2 + 1] = poly[i].y;
    }
  }
  return shapes_.emplace(key, s).first->second;
}

double UiQuadTrimmer::Trim(UiDrawList& list, const UiAtlas& atlas) {
  if (&atlas != atlas_ || atlas.generation() != generation_) {
    shapes_.clear();
    atlas_ = &atlas;
    generation_ = atlas.generation();
  }
  const int W = atlas.width(), H = atlas.height();
  if (W <= 0 || H <= 0 || W > 65535 || H > 65535) return 0.0;
  std::vector<UiVertex>& v = list.vertices;
  const std::vector<std::uint32_t>& idx = list.indices;
  uses_.assign(v.size(), 0);
  for (std::uint32_t i : idx)
    if (i < uses_.size() && uses_[i] < 255) ++uses_[i];

  indices_.clear();
  indices_.reserve(idx.size());
  double removed = 0.0;
  for (UiDrawCmd& cmd : list.commands) {
    const std::size_t begin = std::min<std::size_t>(idx.size(), cmd.firstIndex);
    const std::size_t end = std::min<std::size_t>(idx.size(), begin + cmd.indexCount);
    const auto first = static_cast<std::uint32_t>(indices_.size());
    std::size_t i = begin;
    while (i < end) {
      const auto copyTriangle = [&] {
        for (std::size_t k = i; k < std::min(i + 3, end); ++k) indices_.push_back(idx[k]);
        i += 3;
      };
      const std::uint32_t a = idx[i];
      // The two triangles of a quad written corner by corner: (bl, tl, tr), (tr, br, bl), and
      // nothing else uses its corners (bl and tr are in both triangles, tl and br in one).
      if (i + 6 > end || std::size_t{a} + 3 >= v.size() || idx[i + 1] != a + 1 || idx[i + 2] != a + 2 ||
          idx[i + 3] != a + 2 || idx[i + 4] != a + 3 || idx[i + 5] != a || uses_[a] != 2 || uses_[a + 1] != 1 ||
          uses_[a + 2] != 2 || uses_[a + 3] != 1) {
        copyTriangle();
        continue;
      }
      const UiVertex bl = v[a], tl = v[a + 1], tr = v[a + 2], br = v[a + 3];
      const float du = br.u - bl.u, dv = tl.v - bl.v;
      // An axis-aligned texture rectangle over a parallelogram (texture and screen map affinely),
      // in one colour (a gradient would shift with its corners), larger than a glyph.
      const bool plain = Near(bl.u, tl.u) && Near(tr.u, br.u) && Near(tl.v, tr.v) && Near(bl.v, br.v) &&
                         Near(bl.x + tr.x, tl.x + br.x) && Near(bl.y + tr.y, tl.y + br.y) && SameColour(bl, tl) &&
                         SameColour(bl, tr) && SameColour(bl, br) && std::fabs(du) * W >= 4.0f &&
                         std::fabs(dv) * H >= 4.0f;
      const int tx0 = std::clamp(static_cast<int>(std::floor(std::min(bl.u, br.u) * W + 1e-3f)), 0, W);
      const int tx1 = std::clamp(static_cast<int>(std::ceil(std::max(bl.u, br.u) * W - 1e-3f)), 0, W);
      const int ty0 = std::clamp(static_cast<int>(std::floor(std::min(bl.v, tl.v) * H + 1e-3f)), 0, H);
      const int ty1 = std::clamp(static_cast<int>(std::ceil(std::max(bl.v, tl.v) * H - 1e-3f)), 0, H);
      if (!plain || tx1 <= tx0 || ty1 <= ty0) {
        copyTriangle();
        copyTriangle();
        continue;
      }
      const Shape& shape = ShapeOf(atlas, tx0, ty0, tx1, ty1);
      const float before = 2.0f * TriangleArea(bl, tl, tr);
      i += 6;
      if (shape.count == 0) {
        removed += before;  // nothing visible: dropped
        continue;
      }
      // Texel corner -> the quad's own parameters -> screen and texture coordinates.
      const float ex = br.x - bl.x, ey = br.y - bl.y, fx = tl.x - bl.x, fy = tl.y - bl.y;
      auto corner = [&](int k) {
        const float s = std::clamp((shape.xy[k * 2] / W - bl.u) / du, 0.0f, 1.0f);
        const float t = std::clamp((shape.xy[k * 2 + 1] / H - bl.v) / dv, 0.0f, 1.0f);
        UiVertex out = bl;
        out.x = bl.x + s * ex + t * fx;
        out.y = bl.y + s * ey + t * fy;
        out.u = bl.u + s * du;
        out.v = bl.v + t * dv;
        return out;
      };
      // The quad's four slots take the first corners; an octagon adds the rest at the end.
      std::uint32_t ids[8];
      for (int k = 0; k < shape.count; ++k) {
        if (k < 4) {
          ids[k] = a + static_cast<std::uint32_t>(k);
          v[ids[k]] = corner(k);
        } else {
          ids[k] = static_cast<std::uint32_t>(v.size());
          v.push_back(corner(k));
        }
      }
      float after = 0.0f;
      for (int k = 1; k + 1 < shape.count; ++k) {
        indices_.push_back(ids[0]);
        indices_.push_back(ids[k]);
        indices_.push_back(ids[k + 1]);
        after += TriangleArea(v[ids[0]], v[ids[k]], v[ids[k + 1]]);
      }
      removed += before - after;
    }
    cmd.firstIndex = first;
    cmd.indexCount = static_cast<std::uint32_t>(indices_.size()) - first;
  }
  list.indices.swap(indices_);
  return removed;
}

}  // namespace engine
