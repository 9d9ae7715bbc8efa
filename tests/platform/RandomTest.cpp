/*
 * Checks that the generator repeats itself for a given seed, gives known raw outputs, and keeps
 * integer and float draws within their bounds. The generator's state is static, so tests that
 * compare exact values call InitState first and then draw in a fixed order; an extra draw would
 * shift everything after it.
 */
#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <vector>

#include "platform/app/Random.h"

using engine::Random;

namespace {

// Mixes integer and float draws so that a change in either mapping shows. Floats are scaled and
// truncated, so 1.2345 is compared as 1234.
std::vector<int> Draws(std::uint32_t seed) {
  Random::InitState(seed);
  std::vector<int> out;
  for (int i = 0; i < 50; ++i) out.push_back(Random::Range(0, 9));
  for (int i = 0; i < 20; ++i) out.push_back(static_cast<int>(Random::Range(-5.0f, 5.0f) * 1000.0f));
  return out;
}

TEST(RandomTest, SameSeedSameSequence) {
  EXPECT_EQ(Draws(1234), Draws(1234));
  EXPECT_NE(Draws(1234), Draws(1235));
}

// The generator and our range mapping are fixed algorithms, so these hold on every platform.
TEST(RandomTest, SequenceIsFixedAcrossPlatforms) {
  Random::InitState(5489);  // std::mt19937's default seed, whose first output the standard gives
  EXPECT_EQ(Random::NextUInt(), 3499211612u);
  Random::InitState(42);
  EXPECT_EQ(Random::NextUInt(), 1608637542u);
  // Reseeding restarts the sequence: the raw output 1608637542 just checked, modulo the width 100,
  // gives the 42 expected first.
  Random::InitState(42);
  std::vector<int> ints;
  for (int i = 0; i < 8; ++i) ints.push_back(Random::Range(0, 100));
  EXPECT_EQ(ints, (std::vector<int>{42, 67, 76, 14, 26, 35, 20, 24}));
  EXPECT_FLOAT_EQ(Random::value(), 0.15601863f);
  EXPECT_FLOAT_EQ(Random::value(), 0.445832759f);
  EXPECT_FLOAT_EQ(Random::Range(-5.0f, 5.0f), 0.15599449f * 10.0f - 5.0f);
}

TEST(RandomTest, IntegerRangeExcludesMaxAndCoversEveryValue) {
  Random::InitState(7);
  std::set<int> seen;
  for (int i = 0; i < 2000; ++i) {
    const int v = Random::Range(-3, 4);
    ASSERT_GE(v, -3);
    ASSERT_LT(v, 4);
    seen.insert(v);
  }
  // The half-open range from -3 to 4 holds seven integers, -3 to 3.
  EXPECT_EQ(seen.size(), 7u);
}

TEST(RandomTest, EmptyOrReversedIntegerRangeGivesMin) {
  struct Case {
    int min, max;
  };
  for (const Case c : {Case{5, 5}, Case{5, 4}, Case{0, -100}, Case{INT_MAX, INT_MIN}}) {
    EXPECT_EQ(Random::Range(c.min, c.max), c.min) << c.min << " " << c.max;
  }
  EXPECT_EQ(Random::Range(9, 10), 9);
  // The widest range does not overflow.
  for (int i = 0; i < 100; ++i) {
    // Here max - min is 2^32 - 1, too large for an int.
    const int v = Random::Range(INT_MIN, INT_MAX);
    EXPECT_LT(v, INT_MAX);
  }
}

TEST(RandomTest, FloatRangesStayInsideTheirClosedInterval) {
  Random::InitState(99);
  for (int i = 0; i < 5000; ++i) {
    const float v = Random::value();
    ASSERT_GE(v, 0.0f);
    ASSERT_LE(v, 1.0f);
    const float r = Random::Range(-2.5f, 7.25f);
    ASSERT_GE(r, -2.5f);
    ASSERT_LE(r, 7.25f);
    // Reversed float bounds still span the interval, unlike reversed integer bounds, which give
    // min.
    const float reversed = Random::Range(3.0f, 1.0f);
    ASSERT_GE(reversed, 1.0f);
    ASSERT_LE(reversed, 3.0f);
  }
  EXPECT_EQ(Random::Range(2.0f, 2.0f), 2.0f);
}

}  // namespace
