// Mip levels made on the CPU: sizes, block means and odd edges.
#ifdef FURROW_HAVE_BACKEND

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/backend/MipChain.h"

namespace {

using engine::MipLevel;

// Worked sums for the table: in the first case the left block is (0+4+8+0)/4 = 3 and the right one
// (10+20+30+40)/4 = 25. In the rounding case 3/4 gives 1, where cutting off would give 0. Five
// texels in a row split as 2 and 3, so the last result is (10+20+30)/3 = 20.
TEST(MipChain, EachTexelIsTheMeanOfItsBlockAndOddEdgesFoldIn) {
  struct Case {
    const char* what;
    int channels;
    MipLevel in;
    MipLevel want;
  };
  const Case cases[] = {
      {"2x2 blocks", 1, {4, 2, {0, 4, 10, 20, 8, 0, 30, 40}}, {2, 1, {3, 25}}},
      {"rounds to nearest", 1, {2, 2, {1, 1, 1, 0}}, {1, 1, {1}}},
      {"odd width and height: one 3x3 block", 1, {3, 3, {9, 9, 9, 0, 0, 0, 0, 0, 0}}, {1, 1, {3}}},
      {"odd last column joins its neighbours", 1, {5, 1, {0, 2, 10, 20, 30}}, {2, 1, {1, 20}}},
      {"a one-texel-wide column stays one wide", 1, {1, 4, {0, 10, 100, 200}}, {1, 2, {5, 150}}},
      {"channels stay apart", 2, {2, 1, {0, 255, 100, 255}}, {1, 1, {50, 255}}},
  };
  for (const Case& c : cases) {
    const MipLevel got = engine::HalveMipLevel(c.in, c.channels);
    EXPECT_EQ(got.width, c.want.width) << c.what;
    EXPECT_EQ(got.height, c.want.height) << c.what;
    EXPECT_EQ(got.pixels, c.want.pixels) << c.what;
  }
}

// By hand: the 2x3 blocks give 800/6, 600/6 and 400/6, rounded to 133, 100 and 67, and their mean
// is 100. The tolerance of 2 leaves room for the rounding at both steps.
TEST(MipChain, HalvingEndsAtOneTexelWithTheImageMean) {
  MipLevel level{6, 3, std::vector<std::uint8_t>(18, 0)};
  for (int i = 0; i < 9; ++i) level.pixels[static_cast<std::size_t>(i)] = 200;  // top half bright
  int steps = 0;
  while (level.width > 1 || level.height > 1) {
    level = engine::HalveMipLevel(level, 1);
    ++steps;
  }
  EXPECT_EQ(steps, 2);  // 6x3, 3x1, 1x1
  ASSERT_EQ(level.pixels.size(), 1u);
  EXPECT_NEAR(level.pixels[0], 100, 2);
}

}  // namespace

#endif
