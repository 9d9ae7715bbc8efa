/*
 * Checks a rectangle built from a corner and a size: its edges, setters, containment, overlap and
 * mapping to and from normalized coordinates. Containment runs once per listed point, and the
 * other tests build their own rectangles.
 */
#include <gtest/gtest.h>

#include "platform/core/Rect.h"

using engine::Rect;
using engine::Vector2;

namespace {

TEST(Rect, EdgesCentreSize) {
  const Rect r(10, 20, 30, 40);
  EXPECT_EQ(r.xMin(), 10.0f);
  EXPECT_EQ(r.xMax(), 40.0f);
  EXPECT_EQ(r.yMin(), 20.0f);
  EXPECT_EQ(r.yMax(), 60.0f);
  EXPECT_EQ(r.center(), Vector2(25, 40));
  EXPECT_EQ(r.size(), Vector2(30, 40));
  EXPECT_EQ(r.position(), Vector2(10, 20));
  EXPECT_EQ(Rect::MinMaxRect(10, 20, 40, 60), r);
  EXPECT_EQ(Rect(Vector2(10, 20), Vector2(30, 40)), r);
}

TEST(Rect, SettersMoveOneEdge) {
  Rect r(10, 20, 30, 40);
  // Only the left edge moves, so the width grows from 30 to 40.
  r.setXMin(0);
  EXPECT_EQ(r, Rect(0, 20, 40, 40));  // xMax stays 40
  r.setYMax(100);
  EXPECT_EQ(r, Rect(0, 20, 40, 80));
  // Centring keeps the size: 0 - 40 / 2 = -20 and 0 - 80 / 2 = -40.
  r.setCenter(Vector2(0, 0));
  EXPECT_EQ(r, Rect(-20, -40, 40, 80));
  r.setSize(Vector2(2, 2));
  r.setPosition(Vector2(1, 1));
  EXPECT_EQ(r, Rect(1, 1, 2, 2));
}

struct ContainsCase {
  Vector2 point;
  bool inside;
};

class RectContainsTest : public testing::TestWithParam<ContainsCase> {};

TEST_P(RectContainsTest, MinInclusiveMaxExclusive) {
  const Rect r(0, 0, 10, 5);
  EXPECT_EQ(r.Contains(GetParam().point), GetParam().inside) << GetParam().point;
}

// Points on the minimum edges count as inside and points on the maximum edges do not, so two
// rectangles sharing an edge never both contain a point on it.
INSTANTIATE_TEST_SUITE_P(Rect, RectContainsTest,
                         testing::Values(ContainsCase{{5, 2}, true}, ContainsCase{{0, 0}, true},
                                         ContainsCase{{10, 2}, false}, ContainsCase{{5, 5}, false},
                                         ContainsCase{{-0.1f, 2}, false}, ContainsCase{{9.99f, 4.99f}, true}));

TEST(Rect, Overlaps) {
  const Rect a(0, 0, 10, 10);
  EXPECT_TRUE(a.Overlaps(Rect(5, 5, 10, 10)));
  EXPECT_TRUE(a.Overlaps(Rect(2, 2, 1, 1)));   // inside
  EXPECT_FALSE(a.Overlaps(Rect(10, 0, 5, 5)));  // touching edge only
  EXPECT_FALSE(a.Overlaps(Rect(20, 20, 5, 5)));
}

TEST(Rect, NormalizedPoints) {
  const Rect r(10, 20, 30, 40);
  // 10 + 0.5 * 30 = 25 and 20 + 0.25 * 40 = 30.
  EXPECT_EQ(r.NormalizedToPoint(Vector2(0.5f, 0.25f)), Vector2(25, 30));
  EXPECT_EQ(r.PointToNormalized(Vector2(25, 30)), Vector2(0.5f, 0.25f));
  // Unclamped this would be (90 / 30, -120 / 40) = (3, -3).
  EXPECT_EQ(r.PointToNormalized(Vector2(100, -100)), Vector2(1, 0));  // clamped
}

}  // namespace
