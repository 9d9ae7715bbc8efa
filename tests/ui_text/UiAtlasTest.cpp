/*
 * Checks the shared texture that holds UI sprites and glyph images: loading art by name, reserving
 * blocks and refusing what does not fit. Sprites are looked up by file stem and cached, while raw
 * blocks are reserved with a size and optional pixels. Both draw on the same space, so filling it
 * with one starves the other. Failures give a null pointer and a log message that is not repeated,
 * which the tests count through a log capture.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/app/Log.h"
#include "platform/ui/UiAtlas.h"

using engine::AtlasRegion;
using engine::Log;
using engine::UiAtlas;

namespace {

// Turns the region's u/v back into pixels and steps x, y inside it. Adding 0.5 before the cast
// rounds to the nearest pixel, since a product such as 101.9999 would otherwise be cut to 101. The
// result points at four bytes, with red first and alpha last, inside the atlas's own storage.
const std::uint8_t* PixelAt(const UiAtlas& atlas, const AtlasRegion& r, int x, int y) {
  const int ax = static_cast<int>(r.u0 * atlas.width() + 0.5f) + x;
  const int ay = static_cast<int>(r.v0 * atlas.height() + 0.5f) + y;
  return &atlas.pixels()[(static_cast<std::size_t>(ay) * atlas.width() + ax) * 4];
}

TEST(UiAtlasTest, SpritesLoadAtTheirPixelSizeWithBorders) {
  UiAtlas atlas;
  struct Case {
    const char* name;
    int w, h;
    float border;
  } cases[] = {
      {"pedal_gas", 160, 240, 0}, {"steering_wheel", 384, 384, 0}, {"gauge_rev", 384, 384, 0},
      {"panel", 128, 128, 32},    {"slider_track", 64, 32, 16},
  };
  for (const Case& c : cases) {
    const AtlasRegion* r = atlas.Sprite(c.name);
    ASSERT_NE(r, nullptr) << c.name;
    EXPECT_EQ(r->width, c.w) << c.name;
    EXPECT_EQ(r->height, c.h) << c.name;
    EXPECT_FLOAT_EQ(r->borderL, c.border) << c.name;
    EXPECT_FLOAT_EQ(r->borderT, c.border) << c.name;
    EXPECT_NEAR((r->u1 - r->u0) * atlas.width(), c.w, 1e-3) << c.name;
    // The same pointer, not merely an equal region, shows that the second request reuses the first
    // load.
    EXPECT_EQ(atlas.Sprite(c.name), r);  // cached
  }
  // The white panel stays white where its corners fade out: straight alpha, not premultiplied.
  const AtlasRegion* panel = atlas.Sprite("panel");
  const std::uint8_t* centre = PixelAt(atlas, *panel, 64, 64);
  EXPECT_EQ(centre[0], 255);
  EXPECT_EQ(centre[3], 255);
  bool sawPartial = false;
  // Walks the diagonal in from the corner, across the rounded edge. Premultiplied white at half
  // alpha would store about 128 in red, where straight alpha keeps it near 255.
  for (int i = 0; i < 20; ++i) {
    const std::uint8_t* p = PixelAt(atlas, *panel, i, i);
    if (p[3] > 0 && p[3] < 255) {
      sawPartial = true;
      EXPECT_GE(p[0], 250) << "corner pixel " << i;
    }
  }
  // Without at least one half-transparent pixel the colour check above would never have run.
  EXPECT_TRUE(sawPartial);
  // The white block is opaque white everywhere its u/v reach.
  const AtlasRegion& white = atlas.White();
  EXPECT_EQ(PixelAt(atlas, white, 0, 0)[3], 255);
}

// Every piece of art fits the shared atlas at once, with room left for text.
TEST(UiAtlasTest, AllArtFitsWithRoomForGlyphs) {
  UiAtlas atlas;
  Log::Capture log;
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(atlas.spriteDir())) {
    if (entry.path().extension() != ".svg") continue;
    EXPECT_NE(atlas.Sprite(entry.path().stem().string()), nullptr) << entry.path();
    ++count;
  }
  // Keeps the test from passing on an empty or wrong directory, where the loop would check
  // nothing.
  EXPECT_GT(count, 50);
  // Checked before the glyph boxes go in, so it speaks for the art alone: nothing was missing or
  // refused.
  EXPECT_EQ(log.size(), 0u);
  for (int i = 0; i < 200; ++i) {  // as many 48 px glyph boxes as several font sizes need
    std::vector<std::uint8_t> glyph(40 * 48 * 4, 255);
    ASSERT_NE(atlas.Allocate(40, 48, glyph.data()), nullptr) << i;
  }
}

TEST(UiAtlasTest, MissingOrRefusedSpriteLogsOnceAndReturnsNull) {
  UiAtlas atlas;
  Log::Capture log;
  for (int i = 0; i < 3; ++i) EXPECT_EQ(atlas.Sprite("no_such_sprite"), nullptr);
  EXPECT_EQ(log.CountContaining("missing UI sprite"), 1u);
  // A name that climbs out of the sprite folder is refused, and it logs a message of its own,
  // which makes two in all.
  EXPECT_EQ(atlas.Sprite("../ui/panel"), nullptr);
  EXPECT_EQ(log.size(), 2u);
  EXPECT_FALSE(atlas.HasSprite("no_such_sprite"));
  EXPECT_TRUE(atlas.HasSprite("panel"));
}

TEST(UiAtlasTest, FullAtlasRefusesWithoutOverwriting) {
  UiAtlas atlas(256, 256);
  Log::Capture log;
  std::vector<std::uint8_t> red(100 * 100 * 4, 0);
  // Sets red and alpha in each four-byte pixel, giving opaque red that is easy to recognise later.
  for (std::size_t i = 0; i < red.size(); i += 4) red[i] = red[i + 3] = 255;
  std::vector<const AtlasRegion*> got;
  for (int i = 0; i < 8; ++i) got.push_back(atlas.Allocate(100, 100, red.data()));
  EXPECT_NE(got[0], nullptr);
  EXPECT_NE(got[3], nullptr);
  EXPECT_EQ(got[4], nullptr);  // 2 x 2 blocks of 102 px fit in 256
  EXPECT_EQ(atlas.Sprite("steering_wheel"), nullptr);
  // Four blocks and a sprite were turned away, yet only one message was logged.
  EXPECT_EQ(log.CountContaining("UI atlas full"), 1u);
  // The last block that fitted is still red after the refusals, so none of them wrote over it.
  EXPECT_EQ(PixelAt(atlas, *got[3], 50, 50)[0], 255);
  // Regions never overlap.
  for (int a = 0; a < 4; ++a) {
    for (int b = a + 1; b < 4; ++b) {
      // Two rectangles are apart if one ends before the other starts along u or along v; sharing
      // an edge counts as apart.
      const bool apart = got[a]->u1 <= got[b]->u0 || got[b]->u1 <= got[a]->u0 || got[a]->v1 <= got[b]->v0 ||
                         got[b]->v1 <= got[a]->v0;
      EXPECT_TRUE(apart) << a << " " << b;
    }
  }
  const std::uint64_t before = atlas.revision();
  // Two rows of 102 use 204 of the 256 pixels, which leaves 52, too few for a height of 60.
  EXPECT_EQ(atlas.Allocate(200, 60, nullptr), nullptr);  // no shelf left that tall
  // A refused request changes no pixels, so the revision must not rise either.
  EXPECT_EQ(atlas.revision(), before);
}

}  // namespace
