#include "platform/ui/UiTexelRuns.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

namespace {

// The texel shift (in texels, u then v) that puts the pixel centres of triangle a-b-c on texel
// centres, or false when the triangle does not show its texture texel for pixel.
bool ExactShift(const UiVertex& a, const UiVertex& b, const UiVertex& c, float W, float H, float& du, float& dv) {
  const float e1x = b.x - a.x, e1y = b.y - a.y, e2x = c.x - a.x, e2y = c.y - a.y;
  const float det = e1x * e2y - e2x * e1y;
  if (!(std::fabs(det) > 1e-6f)) return false;
  const float f1x = (b.u - a.u) * W, f1y = (b.v - a.v) * H, f2x = (c.u - a.u) * W, f2y = (c.v - a.v) * H;
  const float inv = 1.0f / det;
  // Texels per pixel: T(p) = J p + t.
  const float j00 = (f1x * e2y - f2x * e1y) * inv, j01 = (f2x * e1x - f1x * e2x) * inv;
  const float j10 = (f1y * e2y - f2y * e1y) * inv, j11 = (f2y * e1x - f1y * e2x) * inv;
  const float sx = j00 >= 0.0f ? 1.0f : -1.0f, sy = j11 >= 0.0f ? 1.0f : -1.0f;
  const float extX = std::max({a.x, b.x, c.x}) - std::min({a.x, b.x, c.x});
  const float extY = std::max({a.y, b.y, c.y}) - std::min({a.y, b.y, c.y});
  // Off one texel per pixel by less than half a texel over the triangle, so from its centre no
  // pixel strays a quarter texel from the texel it should show.
  if (std::fabs(j00 - sx) * extX + std::fabs(j01) * extY > 0.5f) return false;
  if (std::fabs(j11 - sy) * extY + std::fabs(j10) * extX > 0.5f) return false;
  // Pixel centres sit at k + 0.5; with T = s p + t they land on texel centres when t is whole.
  const float px = (a.x + b.x + c.x) / 3.0f, py = (a.y + b.y + c.y) / 3.0f;
  const float tx = (a.u + b.u + c.u) / 3.0f * W - sx * px, ty = (a.v + b.v + c.v) / 3.0f * H - sy * py;
  du = std::round(tx) - tx;
  dv = std::round(ty) - ty;
  return true;
}

}  // namespace

bool UiTexelRuns::Uniform(const UiAtlas& atlas, int x0, int y0, int x1, int y1) {
  const std::uint64_t key = (static_cast<std::uint64_t>(x0) << 48) | (static_cast<std::uint64_t>(y0) << 32) |
                            (static_cast<std::uint64_t>(x1) << 16) | static_cast<std::uint64_t>(y1);
  if (auto it = uniform_.find(key); it != uniform_.end()) return it->second;
  const std::vector<std::uint8_t>& px = atlas.pixels();
  const auto w = static_cast<std::size_t>(atlas.width());
  const std::uint8_t* first = &px[(static_cast<std::size_t>(y0) * w + static_cast<std::size_t>(x0)) * 4];
  bool same = true;
  for (int y = y0; y < y1 && same; ++y) {
    const std::uint8_t* row = &px[static_cast<std::size_t>(y) * w * 4];
    for (int x = x0; x < x1 && same; ++x) same = std::equal(first, first + 4, row + static_cast<std::size_t>(x) * 4);
  }
  return uniform_.emplace(key, same).first->second;
}

std::size_t UiTexelRuns::Split(UiDrawList& list, const UiAtlas& atlas) {
  const int atlasWidth = atlas.width(), atlasHeight = atlas.height();
  if (atlasWidth <= 0 || atlasHeight <= 0 || atlasWidth > 65535 || atlasHeight > 65535) return 0;
  if (&atlas != atlas_ || atlas.generation() != generation_ || atlas.revision() != revision_) {
    // New pixels may have gone where a rectangle was empty: measure again (rare after start-up).
    uniform_.clear();
    atlas_ = &atlas;
    generation_ = atlas.generation();
    revision_ = atlas.revision();
  }
  const auto W = static_cast<float>(atlasWidth), H = static_cast<float>(atlasHeight);
  // The texel box a triangle samples, a texel of filtering margin included, when it is one colour.
  const auto plain = [&](const UiVertex (&p)[3]) {
    const float u0 = std::min({p[0].u, p[1].u, p[2].u}) * W, u1 = std::max({p[0].u, p[1].u, p[2].u}) * W;
    const float v0 = std::min({p[0].v, p[1].v, p[2].v}) * H, v1 = std::max({p[0].v, p[1].v, p[2].v}) * H;
    const int x0 = std::clamp(static_cast<int>(std::floor(u0 - 0.5f)), 0, atlasWidth - 1);
    const int x1 = std::clamp(static_cast<int>(std::ceil(u1 + 0.5f)), x0 + 1, atlasWidth);
    const int y0 = std::clamp(static_cast<int>(std::floor(v0 - 0.5f)), 0, atlasHeight - 1);
    const int y1 = std::clamp(static_cast<int>(std::ceil(v1 + 0.5f)), y0 + 1, atlasHeight);
    // Only small boxes are worth scanning; a big one holding one colour is rare.
    if (static_cast<long>(x1 - x0) * (y1 - y0) > 128L * 128L) return false;
    return Uniform(atlas, x0, y0, x1, y1);
  };
  std::vector<UiVertex>& v = list.vertices;
  const std::vector<std::uint32_t>& idx = list.indices;
  // Per vertex: the shift it has had (texels), or "free" (infinity) while no triangle fixed it.
  shift_.assign(v.size() * 2, std::numeric_limits<float>::infinity());
  commands_.clear();
  std::size_t exact = 0;
  // The triangles of one quad see slightly different shifts when their map is not exactly one
  // texel per pixel; the first shift given to a shared vertex is the one they all take.
  const auto agree = [&](const std::uint32_t (&k)[3], float& du, float& dv) {
    const std::uint32_t* set = nullptr;
    for (const std::uint32_t& q : k)
      if (!std::isinf(shift_[q * 2])) {
        set = &q;
        break;
      }
    if (!set) return true;
    const float su = shift_[*set * 2], sv = shift_[*set * 2 + 1];
    const float ou = du - su, ov = dv - sv;  // compared on the texel grid: a whole texel apart is the same
    if (std::fabs(ou - std::round(ou)) > 0.3f || std::fabs(ov - std::round(ov)) > 0.3f) return false;
    du = su;
    dv = sv;
    for (std::uint32_t q : k)
      if (!std::isinf(shift_[q * 2]) && (std::fabs(shift_[q * 2] - su) > 1e-3f || std::fabs(shift_[q * 2 + 1] - sv) > 1e-3f))
        return false;
    return true;
  };
  for (const UiDrawCmd& cmd : list.commands) {
    const std::size_t begin = std::min<std::size_t>(idx.size(), cmd.firstIndex);
    const std::size_t end = std::min<std::size_t>(idx.size(), begin + cmd.indexCount);
    UiDrawCmd run = cmd;
    bool open = false;
    for (std::size_t i = begin; i < end; i += 3) {
      bool isExact = false;
      if (i + 3 <= end && idx[i] < v.size() && idx[i + 1] < v.size() && idx[i + 2] < v.size()) {
        const std::uint32_t k[3] = {idx[i], idx[i + 1], idx[i + 2]};
        float du = 0.0f, dv = 0.0f;
        // Measured on the coordinates as built: undo what earlier triangles shifted.
        UiVertex p[3] = {v[k[0]], v[k[1]], v[k[2]]};
        for (int j = 0; j < 3; ++j)
          if (!std::isinf(shift_[k[j] * 2])) {
            p[j].u -= shift_[k[j] * 2] / W;
            p[j].v -= shift_[k[j] * 2 + 1] / H;
          }
        isExact = ExactShift(p[0], p[1], p[2], W, H, du, dv) && agree(k, du, dv);
        if (!isExact && plain(p)) {
          du = dv = 0.0f;
          isExact = agree(k, du, dv);
        }
        for (std::uint32_t q : k) {
          if (!std::isinf(shift_[q * 2])) continue;
          if (isExact) {
            v[q].u += du / W;
            v[q].v += dv / H;
            shift_[q * 2] = du;
            shift_[q * 2 + 1] = dv;
          } else {
            shift_[q * 2] = shift_[q * 2 + 1] = 0.0f;  // a filtered triangle keeps it where it is
          }
        }
        if (isExact) ++exact;
      }
      if (!open) {
        run.firstIndex = static_cast<std::uint32_t>(i);
        run.texelExact = isExact;
        open = true;
      } else if (isExact != run.texelExact) {
        run.indexCount = static_cast<std::uint32_t>(i) - run.firstIndex;
        commands_.push_back(run);
        run.firstIndex = static_cast<std::uint32_t>(i);
        run.texelExact = isExact;
      }
    }
    if (open) {
      run.indexCount = static_cast<std::uint32_t>(end) - run.firstIndex;
      commands_.push_back(run);
    }
  }
  Merge(list);
  return exact;
}

int UiTexelRuns::Group(const UiDrawList& list) {
  const std::vector<UiVertex>& v = list.vertices;
  const std::vector<std::uint32_t>& idx = list.indices;
  runs_.clear();
  groups_.clear();
  groupBoxes_.clear();
  for (const UiDrawCmd& cmd : commands_) {
    // A pixel of margin: filtering reaches past a triangle's edge.
    Run r{1e30f, 1e30f, -1e30f, -1e30f, -1, 0.0f};
    for (std::uint32_t i = cmd.firstIndex; i < cmd.firstIndex + cmd.indexCount && i < idx.size(); ++i) {
      if (idx[i] >= v.size()) continue;
      const UiVertex& p = v[idx[i]];
      r.x0 = std::min(r.x0, p.x - 1.0f);
      r.y0 = std::min(r.y0, p.y - 1.0f);
      r.x1 = std::max(r.x1, p.x + 1.0f);
      r.y1 = std::max(r.y1, p.y + 1.0f);
    }
    for (std::uint32_t i = cmd.firstIndex; i + 2 < cmd.firstIndex + cmd.indexCount && i + 2 < idx.size(); i += 3) {
      if (idx[i] >= v.size() || idx[i + 1] >= v.size() || idx[i + 2] >= v.size()) continue;
      const UiVertex &a = v[idx[i]], &b = v[idx[i + 1]], &c = v[idx[i + 2]];
      r.area += std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) * 0.5f;
    }
    int join = -1;
    for (int g = static_cast<int>(groups_.size()) - 1; g >= 0; --g) {
      const UiDrawCmd& gc = groups_[static_cast<std::size_t>(g)];
      if (gc.texelExact == cmd.texelExact && gc.clip == cmd.clip) {
        join = g;
        break;
      }
      const Run& b = groupBoxes_[static_cast<std::size_t>(g)];
      if (r.x0 < b.x1 && b.x0 < r.x1 && r.y0 < b.y1 && b.y0 < r.y1) break;  // it would cover this one
    }
    if (join < 0) {
      join = static_cast<int>(groups_.size());
      groups_.push_back(cmd);
      groupBoxes_.push_back(r);
    } else {
      Run& b = groupBoxes_[static_cast<std::size_t>(join)];
      b.x0 = std::min(b.x0, r.x0);
      b.y0 = std::min(b.y0, r.y0);
      b.x1 = std::max(b.x1, r.x1);
      b.y1 = std::max(b.y1, r.y1);
    }
    r.group = join;
    runs_.push_back(r);
  }
  return static_cast<int>(groups_.size());
}

void UiTexelRuns::Merge(UiDrawList& list) {
  // Over budget: the smallest texel-exact runs are filtered instead (their coordinates sit on texel
  // centres, so filtering shows the same picture), which lets their neighbours join.
  while (Group(list) > kMaxDraws) {
    std::size_t pick = runs_.size();
    for (std::size_t k = 0; k < runs_.size(); ++k)
      if (commands_[k].texelExact && (pick == runs_.size() || runs_[k].area < runs_[pick].area)) pick = k;
    if (pick == runs_.size()) break;  // all filtered already: clips alone make the draws
    commands_[pick].texelExact = false;
    // Neighbours of one kind and clip are one run again.
    std::size_t out = 0;
    for (std::size_t k = 0; k < commands_.size(); ++k) {
      if (out > 0 && commands_[out - 1].texelExact == commands_[k].texelExact && commands_[out - 1].clip == commands_[k].clip &&
          commands_[out - 1].firstIndex + commands_[out - 1].indexCount == commands_[k].firstIndex) {
        commands_[out - 1].indexCount += commands_[k].indexCount;
      } else {
        commands_[out++] = commands_[k];
      }
    }
    commands_.resize(out);
  }
  const std::vector<std::uint32_t>& idx = list.indices;
  indices_.clear();
  indices_.reserve(idx.size());
  list.commands.clear();
  for (std::size_t g = 0; g < groups_.size(); ++g) {
    UiDrawCmd out = groups_[g];
    out.firstIndex = static_cast<std::uint32_t>(indices_.size());
    for (std::size_t k = 0; k < runs_.size(); ++k) {
      if (runs_[k].group != static_cast<int>(g)) continue;
      const UiDrawCmd& c = commands_[k];
      for (std::uint32_t i = c.firstIndex; i < c.firstIndex + c.indexCount && i < idx.size(); ++i) indices_.push_back(idx[i]);
    }
    out.indexCount = static_cast<std::uint32_t>(indices_.size()) - out.firstIndex;
    list.commands.push_back(out);
  }
  list.indices.swap(indices_);
}

}  // namespace engine
