/*
 * Packs sprites and glyphs into one pixel buffer and hands out pointers to their regions. A sprite
 * request looks in the name cache, and on a miss Rasterise() draws the SVG and Allocate() finds
 * room through Pack(), copies the pixels with their gutter and marks them dirty. The skyline only
 * grows, so a redone sprite takes new space and the old block stays until Clear(). Clear() frees
 * all regions and raises the generation, which is how holders of pointers or texture coordinates
 * learn to drop them.
 */
#include "platform/ui/UiAtlas.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/app/Application.h"
#include "platform/app/Log.h"
#include "platform/ui/SvgRaster.h"

namespace engine {

namespace {

// Every region gets a one-pixel gutter filled with its own edge pixels, so bilinear sampling at a
// region's edge never blends in a neighbour.
constexpr int kGutter = 1;

// Sprites drawn within this fraction of their raster's size keep it.
constexpr float kScaleTolerance = 0.03f;
// How often a sprite drawn ever larger is rasterised again before it keeps the last one.
constexpr int kMaxRedos = 4;

float ClampSpriteScale(float s) {
  // Written as !(s > 0) so that NaN fails too; zero, negatives and infinity also give 1. In range,
  // 0.01 becomes 0.0625 and 6 becomes 4.
  if (!(s > 0.0f) || !std::isfinite(s)) return 1.0f;
  return std::clamp(s, 1.0f / 16.0f, 4.0f);
}

// Texels per art pixel that make a w x h piece of art cover `fit` on screen.
float ScaleFor(const SpriteFit& fit, int w, int h) {
  // For 100x50 art in a 200x200 box, sx is 2 and sy is 4. Fitting inside takes 2; stretching takes
  // 4, so the more enlarged axis still has a texel per pixel.
  if (fit.width > 0.0f && fit.height > 0.0f && w > 0 && h > 0) {
    const float sx = fit.width / static_cast<float>(w), sy = fit.height / static_cast<float>(h);
    return fit.fitInside ? std::min(sx, sy) : std::max(sx, sy);
  }
  return fit.scale;
}

// Names become file paths below the sprite folder, so absolute paths, backslashes, NUL bytes and
// "." or ".." parts are refused.
bool SafeSpriteName(std::string_view name) {
  if (name.empty() || name.front() == '/' || name.find('\\') != std::string_view::npos ||
      name.find('\0') != std::string_view::npos) {
    return false;
  }
  std::size_t start = 0;
  // The <= lets a trailing slash yield one last empty part, so "menu/" is refused like
  // "menu//icon".
  while (start <= name.size()) {
    const std::size_t end = std::min(name.find('/', start), name.size());
    const std::string_view part = name.substr(start, end - start);
    if (part.empty() || part == "." || part == "..") return false;
    start = end + 1;
  }
  return true;
}

// The root element's data-border="T R B L" (or 1 or 2 values, CSS shorthand), in viewBox pixels.
void ReadBorder(const std::filesystem::path& file, float scale, AtlasRegion& region) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  const std::string text = ss.str();
  const std::size_t root = text.find("<svg");
  if (root == std::string::npos) return;
  const std::size_t rootEnd = text.find('>', root);
  const std::string_view tag = std::string_view(text).substr(root, rootEnd == std::string::npos ? std::string::npos : rootEnd - root);
  const std::size_t at = tag.find("data-border=\"");
  if (at == std::string_view::npos) return;
  // 13 is the length of data-border=" with its opening quote.
  const std::size_t valueStart = at + 13;
  const std::size_t valueEnd = tag.find('"', valueStart);
  if (valueEnd == std::string_view::npos) return;
  std::istringstream values(std::string(tag.substr(valueStart, valueEnd - valueStart)));
  std::vector<float> v;
  float f = 0;
  while (values >> f) v.push_back(std::max(0.0f, f * scale));
  float t = 0, r = 0, b = 0, l = 0;
  // "8 12" gives 8 for top and bottom and 12 for left and right. Three values, or none, leave the
  // borders at zero.
  if (v.size() == 1) {
    t = r = b = l = v[0];
  } else if (v.size() == 2) {
    t = b = v[0];
    r = l = v[1];
  } else if (v.size() >= 4) {
    t = v[0], r = v[1], b = v[2], l = v[3];
  } else {
    return;
  }
  // Borders wider than the sprite would make the centre negative; keep them within it.
  const float maxH = region.width * 0.5f, maxV = region.height * 0.5f;
  // Each side is capped at half the region, so a 20-pixel-wide sprite has at most 10 on the left
  // and 10 on the right. The region's width and height must therefore be set before this runs.
  region.borderT = std::min(t, maxV);
  region.borderB = std::min(b, maxV);
  region.borderL = std::min(l, maxH);
  region.borderR = std::min(r, maxH);
}

}  // namespace

UiAtlas::UiAtlas(int width, int height)
    : width_(std::max(8, width)), height_(std::max(8, height)),
      pixels_(static_cast<std::size_t>(width_) * height_ * 4, 0) {}

UiAtlas::~UiAtlas() = default;

UiAtlas& UiAtlas::Shared() {
  static UiAtlas atlas;
  return atlas;
}

void UiAtlas::MarkDirty(int x, int y, int w, int h) {
  // Width 0 marks an empty rectangle; joining with it would wrongly stretch the area to the
  // origin. Otherwise the result is the bounding box: {0,0,6,6} and {10,0,6,6} become {0,0,16,6}.
  if (dirty_.width == 0) {
    dirty_ = {x, y, w, h};
  } else {
    const int x0 = std::min(dirty_.x, x), y0 = std::min(dirty_.y, y);
    const int x1 = std::max(dirty_.x + dirty_.width, x + w), y1 = std::max(dirty_.y + dirty_.height, y + h);
    dirty_ = {x0, y0, x1 - x0, y1 - y0};
  }
  ++revision_;
}

// Skyline bottom-left packing: each block goes where its bottom edge ends highest up, which keeps
// mixed sprite and glyph sizes dense without a separate pass.
bool UiAtlas::Pack(int w, int h, int& outX, int& outY) {
  if (w > width_ || h > height_) return false;
  // The first run, the full width at row 0, is made on demand, so Clear() only has to empty the
  // list.
  if (skyline_.empty()) skyline_.push_back({0, 0, width_});
  int bestIndex = -1, bestBottom = 0, bestWidth = 0, bestY = 0;
  for (std::size_t i = 0; i < skyline_.size(); ++i) {
    const int x = skyline_[i].x;
    // Runs are ordered by x, so once one start is too far right, all later ones are too.
    if (x + w > width_) break;
    int y = 0, left = w;
    std::size_t j = i;
    bool fits = true;
    while (left > 0) {
      if (j >= skyline_.size()) {
        fits = false;
        break;
      }
      // The block rests on the deepest run it spans. With runs {0,2,3} and {3,0,5} (x, y, width),
      // a 5x2 block at x 0 would start at row 2 and end at 4, while at x 3 it starts at row 0 and
      // ends at 2, so x 3 wins.
      y = std::max(y, skyline_[j].y);
      if (y + h > height_) {
        fits = false;
        break;
      }
      left -= skyline_[j].width;
      ++j;
    }
    if (!fits) continue;
    // Equal bottoms go to the narrower run, which leaves wide runs free for wide blocks.
    if (bestIndex < 0 || y + h < bestBottom || (y + h == bestBottom && skyline_[i].width < bestWidth)) {
      bestIndex = static_cast<int>(i);
      bestBottom = y + h;
      bestWidth = skyline_[i].width;
      bestY = y;
    }
  }
  if (bestIndex < 0) return false;
  outX = skyline_[bestIndex].x;
  outY = bestY;

  skyline_.insert(skyline_.begin() + bestIndex, SkylineNode{outX, bestY + h, w});
  // The new run covers the start of the runs after it.
  for (std::size_t k = bestIndex + 1; k < skyline_.size();) {
    // Placing a 3x2 block on {0,0,8} inserts {0,2,3} before it, and the overlap of 3 trims the old
    // run to {3,0,5}. A run covered completely is erased and k stays put, so the next one is
    // checked against the same new run.
    const SkylineNode& prev = skyline_[k - 1];
    SkylineNode& node = skyline_[k];
    const int overlap = prev.x + prev.width - node.x;
    if (overlap <= 0) break;
    node.x += overlap;
    node.width -= overlap;
    if (node.width > 0) break;
    skyline_.erase(skyline_.begin() + static_cast<std::ptrdiff_t>(k));
  }
  // Neighbours at equal depth are joined, so the list stays short and each start offers its full
  // width: {0,2,3} and {3,2,5} become {0,2,8}.
  for (std::size_t k = 0; k + 1 < skyline_.size();) {
    if (skyline_[k].y == skyline_[k + 1].y) {
      skyline_[k].width += skyline_[k + 1].width;
      skyline_.erase(skyline_.begin() + static_cast<std::ptrdiff_t>(k + 1));
    } else {
      ++k;
    }
  }
  return true;
}

const AtlasRegion* UiAtlas::Allocate(int w, int h, const std::uint8_t* rgba) {
  if (w <= 0 || h <= 0) return nullptr;
  int x = 0, y = 0;
  if (!Pack(w + 2 * kGutter, h + 2 * kGutter, x, y)) {
    // The flag limits this to one line until Clear(), since callers may ask again every frame.
    if (!loggedFull_) {
      loggedFull_ = true;
      Log::Warning("UI atlas full (" + std::to_string(width_) + "x" + std::to_string(height_) + "): no room for " +
                   std::to_string(w) + "x" + std::to_string(h) + ", drawn as nothing");
    }
    return nullptr;
  }
  const int bw = w + 2 * kGutter, bh = h + 2 * kGutter;
  for (int by = 0; by < bh; ++by) {
    // Clamping repeats the edge rows into the gutter: for h 4, by 0 to 5 reads source rows 0, 0,
    // 1, 2, 3, 3.
    const int sy = std::clamp(by - kGutter, 0, h - 1);
    std::uint8_t* dst = pixels_.data() + (static_cast<std::size_t>(y + by) * width_ + x) * 4;
    for (int bx = 0; bx < bw; ++bx) {
      const int sx = std::clamp(bx - kGutter, 0, w - 1);
      if (rgba) {
        std::memcpy(dst + bx * 4, rgba + (static_cast<std::size_t>(sy) * w + sx) * 4, 4);
      } else {
        std::memset(dst + bx * 4, 0, 4);
      }
    }
  }
  MarkDirty(x, y, bw, bh);
  auto region = std::make_unique<AtlasRegion>();
  // Texture coordinates leave the gutter out; it is there only for the filter to read.
  region->u0 = static_cast<float>(x + kGutter) / width_;
  region->v0 = static_cast<float>(y + kGutter) / height_;
  region->u1 = static_cast<float>(x + kGutter + w) / width_;
  region->v1 = static_cast<float>(y + kGutter + h) / height_;
  region->width = w;
  region->height = h;
  // Each region is its own heap object, so pointers already handed out survive growth of the
  // vector.
  regions_.push_back(std::move(region));
  return regions_.back().get();
}

const AtlasRegion& UiAtlas::White() {
  if (!white_) {
    std::vector<std::uint8_t> block(4 * 4 * 4, 255);
    const AtlasRegion* r = Allocate(4, 4, block.data());
    if (r) {
      // Sample only the middle texels: filtering then sees white all round.
      auto* inner = const_cast<AtlasRegion*>(r);
      // One texel is cut from each side of the 4x4 block, leaving the middle 2x2.
      const float du = (inner->u1 - inner->u0) / 4.0f, dv = (inner->v1 - inner->v0) / 4.0f;
      inner->u0 += du, inner->u1 -= du, inner->v0 += dv, inner->v1 -= dv;
      white_ = r;
    } else {
      // An all-zero region stands in when the atlas is full. It is not stored in white_, so the
      // next call tries to allocate again.
      static const AtlasRegion none{};
      return none;
    }
  }
  return *white_;
}

void UiAtlas::SetSpriteDir(const std::filesystem::path& dir) { spriteDir_ = dir; }

std::filesystem::path UiAtlas::spriteDir() const {
  return spriteDir_.empty() ? Application::assetDir() / "ui" : spriteDir_;
}

bool UiAtlas::HasSprite(std::string_view name) const {
  if (!SafeSpriteName(name)) return false;
  // With the error code overload, a file system error counts as absent instead of throwing.
  std::error_code ec;
  return std::filesystem::is_regular_file(spriteDir() / (std::string(name) + ".svg"), ec);
}

const AtlasRegion* UiAtlas::Rasterise(std::string_view name, const SpriteFit* fit, bool log) {
  if (!SafeSpriteName(name)) {
    if (log) Log::Warning("UI sprite name refused: " + Log::Quote(name));
    return nullptr;
  }
  const std::filesystem::path file = spriteDir() / (std::string(name) + ".svg");
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) {
    if (log) Log::Warning("missing UI sprite: " + file.string());
    return nullptr;
  }
  RgbaImage image;
  std::string error;
  int artW = 0, artH = 0;
  const auto choose = [&](int w, int h) { return fit ? ClampSpriteScale(ScaleFor(*fit, w, h)) : spriteScale_; };
  if (!RasteriseSvg(file, image, error, choose, &artW, &artH)) {
    if (log) Log::Warning("UI sprite " + file.string() + " could not be drawn: " + error);
    return nullptr;
  }
  auto* region = const_cast<AtlasRegion*>(Allocate(image.width, image.height, image.pixels.data()));
  if (!region) return nullptr;
  // Measured in the art's own pixels, so layout (native size, 9-slice borders) never depends on the
  // size the sprite happens to be rasterised at.
  region->width = std::max(1, artW);
  region->height = std::max(1, artH);
  // Taken from the real raster, which is in whole pixels, not from the scale requested: art 24
  // wide drawn 36 wide gives 1.5.
  region->scale = static_cast<float>(image.width) / static_cast<float>(region->width);
  // Scale 1 keeps the borders in art pixels, the same unit as the width and height set above.
  ReadBorder(file, 1.0f, *region);
  return region;
}

const AtlasRegion* UiAtlas::Sprite(std::string_view name) {
  if (auto it = sprites_.find(name); it != sprites_.end()) return it->second.region;
  const AtlasRegion* result = Rasterise(name, nullptr, true);
  // Failures are cached as nullptr as well, so a missing file is looked up and logged once.
  sprites_.emplace(std::string(name), SpriteEntry{result, false, 0});
  return result;
}

const AtlasRegion* UiAtlas::Sprite(std::string_view name, const SpriteFit& fit) {
  auto it = sprites_.find(name);
  if (it == sprites_.end()) {
    const AtlasRegion* result = Rasterise(name, &fit, true);
    sprites_.emplace(std::string(name), SpriteEntry{result, true, 0});
    return result;
  }
  SpriteEntry& e = it->second;
  // A sprite that failed on first use is not tried again until Clear().
  if (!e.region) return nullptr;
  const float want = ClampSpriteScale(ScaleFor(fit, e.region->width, e.region->height));
  const float have = e.region->scale > 0.0f ? e.region->scale : 1.0f;
  // A raster made for a size is replaced only by a larger one: at scale 1, a wish for 1.02 keeps
  // it and 1.05 redraws it. One made without a size is replaced in either direction beyond the
  // tolerance.
  const bool redo = e.sized ? want > have * (1.0f + kScaleTolerance) && e.redos < kMaxRedos
                            : std::fabs(want / have - 1.0f) > kScaleTolerance;
  if (redo) {
    if (const AtlasRegion* r = Rasterise(name, &fit, false)) {
      e.region = r;
      // The first fit of an unsized sprite is not counted, so growth still has all its redos.
      if (e.sized) ++e.redos;
    } else {
      e.redos = kMaxRedos;  // no room (logged by Allocate): keep the raster there is
    }
    // Set even after a failed redo, so the spent redo count above takes effect and later calls
    // stop trying.
    e.sized = true;
  } else if (!e.sized) {
    e.sized = true;  // already the size asked for
  }
  return e.region;
}

void UiAtlas::SetSpriteScale(float scale) { spriteScale_ = ClampSpriteScale(scale); }

std::size_t UiAtlas::spriteCount() const {
  std::size_t n = 0;
  for (const auto& [name, entry] : sprites_) n += entry.region ? 1 : 0;
  return n;
}

void UiAtlas::Clear() {
  std::fill(pixels_.begin(), pixels_.end(), std::uint8_t{0});
  // Everything pointing into regions_ is reset along with it: white_ and the sprite cache would
  // otherwise dangle. The sprite folder and sprite scale are kept.
  skyline_.clear();
  loggedFull_ = false;
  white_ = nullptr;
  regions_.clear();
  sprites_.clear();
  ++generation_;
  // The whole texture is marked, so the backend also uploads the areas that are now blank.
  MarkDirty(0, 0, width_, height_);
}

}  // namespace engine
