#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// A packed rectangle of the UI atlas. u/v are texture coordinates (0..1, v counted down from the
// atlas's top row); width and height are the region's size in pixels; the borders are the 9-slice
// insets in pixels (0 when the art has none). For a sprite, width, height and borders are the art's
// own pixels (its SVG size), whatever size it was rasterised at: `scale` texels per art pixel.
struct AtlasRegion {
  float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
  int width = 0, height = 0;
  float borderL = 0, borderR = 0, borderT = 0, borderB = 0;
  float scale = 1.0f;
};

// The screen size a sprite is drawn at, so it can be rasterised texel for pixel: either the size in
// screen pixels of the box it fills (`fitInside`: the art keeps its aspect inside the box, else it
// is stretched over it), or, when width or height is 0, `scale` screen pixels per art pixel.
struct SpriteFit {
  float width = 0, height = 0;
  bool fitInside = false;
  float scale = 1.0f;
};

// The part of the atlas written since the last ClearDirty(), so the backend can upload just that.
struct AtlasDirtyRect {
  int x = 0, y = 0, width = 0, height = 0;  // pixels, row 0 = top; width 0 = nothing changed
};

// One RGBA8 texture (straight alpha) holding every UI sprite and glyph, so the whole HUD draws from
// a single texture. Sprites are our SVG art (assets/ui/<name>.svg) rasterised with librsvg on first
// use: at the size they are drawn at on screen when the caller says (a software renderer samples a
// texture 1:1 far faster than a shrunk one, and the art stays crisp), else at spriteScale() times
// the pixel size of their width/height. Glyphs are added by Font. Packing is a skyline
// packer; when a region no longer fits, one line is logged and nullptr is returned (the caller draws
// nothing for it) rather than overwriting other regions. Main thread.
//
// 9-slice borders come from an attribute on the SVG root element,
//   data-border="T R B L"  (or one value for all four sides; pixels of the viewBox, CSS order),
// so the art file carries its own slicing.
class UiAtlas {
 public:
  explicit UiAtlas(int width = 2048, int height = 2048);
  ~UiAtlas();
  UiAtlas(const UiAtlas&) = delete;
  UiAtlas& operator=(const UiAtlas&) = delete;

  static UiAtlas& Shared();

  int width() const { return width_; }
  int height() const { return height_; }
  const std::vector<std::uint8_t>& pixels() const { return pixels_; }  // RGBA8, row 0 = top
  std::uint64_t revision() const { return revision_; }                 // bumps whenever pixels change

  AtlasDirtyRect dirtyRect() const { return dirty_; }
  // Rows from the top that hold any block; the rows below are still empty.
  int usedHeight() const {
    int h = 0;
    for (const SkylineNode& n : skyline_) h = n.y > h ? n.y : h;
    return h;
  }
  void ClearDirty() { dirty_ = {}; }

  // A small opaque white block for plain coloured quads; its u/v lie inside the block so linear
  // filtering never picks up a neighbour.
  const AtlasRegion& White();

  // The sprite of assets/ui/<name>.svg (name may contain '/' for subfolders), rasterised on first
  // use and cached. nullptr, with one log line per name, when the file is absent, unreadable or does
  // not fit; later calls for the same name return nullptr quietly.
  const AtlasRegion* Sprite(std::string_view name);
  // The same for drawing at `fit`: rasterised at that size on first use. A sprite rasterised without
  // a size is redone at the first size asked for; one drawn larger than its raster is redone at the
  // larger size (a few times at most, so an animated size cannot fill the atlas); one drawn smaller
  // keeps its raster. The region handed out before a redo stays valid (it keeps the old pixels).
  const AtlasRegion* Sprite(std::string_view name, const SpriteFit& fit);
  // Texels per art pixel for sprites asked for without a size (1 until set); the UI overlay sets
  // the canvas's scale for the window. Sprites already rasterised keep theirs.
  void SetSpriteScale(float scale);
  float spriteScale() const { return spriteScale_; }
  // Sprites rasterised so far (each name counted once).
  std::size_t spriteCount() const;
  // True when the sprite file exists (nothing is rasterised or logged).
  bool HasSprite(std::string_view name) const;

  // Packs a w x h block of straight-alpha RGBA8 pixels (rows top first; nullptr = transparent).
  // nullptr when it does not fit (logged once per atlas until Clear).
  const AtlasRegion* Allocate(int w, int h, const std::uint8_t* rgba);

  // Forgets every region (sprites, glyphs) and clears the pixels. Regions handed out before become
  // dangling, so only tests, a full reload and the overlay on a new window size (to rasterise the
  // art at the new scale) call this; `generation()` tells caches to drop theirs.
  void Clear();
  std::uint64_t generation() const { return generation_; }

  // Where sprites are read from; defaults to <Application::assetDir()>/ui.
  void SetSpriteDir(const std::filesystem::path& dir);
  std::filesystem::path spriteDir() const;

 private:
  struct SkylineNode {
    int x = 0, y = 0, width = 0;  // a run of columns filled down to row y
  };
  struct SpriteEntry {
    const AtlasRegion* region = nullptr;  // nullptr = known missing
    bool sized = false;                   // rasterised for a screen size
    int redos = 0;
  };
  bool Pack(int w, int h, int& outX, int& outY);
  void MarkDirty(int x, int y, int w, int h);
  // Rasterises the sprite's file; the scale comes from `fit` (nullptr: spriteScale_). nullptr when
  // it cannot be drawn or does not fit, logged when `log`.
  const AtlasRegion* Rasterise(std::string_view name, const SpriteFit* fit, bool log);

  int width_;
  int height_;
  std::vector<std::uint8_t> pixels_;
  std::uint64_t revision_ = 1;
  std::uint64_t generation_ = 1;
  AtlasDirtyRect dirty_;
  std::vector<SkylineNode> skyline_;
  bool loggedFull_ = false;
  const AtlasRegion* white_ = nullptr;
  std::vector<std::unique_ptr<AtlasRegion>> regions_;  // stable addresses
  std::map<std::string, SpriteEntry, std::less<>> sprites_;
  float spriteScale_ = 1.0f;
  std::filesystem::path spriteDir_;
};

}  // namespace engine
