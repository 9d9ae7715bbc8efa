/*
 * Checks the engine's colour type through exact and near comparisons: hex text in and out, named
 * constants, arithmetic, conversion to bytes, and hue-saturation-value conversion. Two
 * parameterised suites feed strings to the hex parser, one with text it must accept and one with
 * text it must refuse without touching the output. The plain tests below them share no state, so
 * they can run in any order.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/core/Color.h"

using engine::Color;
using engine::Color32;

namespace {

struct HexCase {
  std::string text;
  Color expected;
};

class ColorHexTest : public testing::TestWithParam<HexCase> {};

TEST_P(ColorHexTest, Parses) {
  const auto& c = GetParam();
  // Starts from a colour that no case expects, so a parser that returned true without writing the
  // output would still fail.
  Color out = Color::magenta;
  ASSERT_TRUE(Color::TryParseHex(c.text, out)) << c.text;
  EXPECT_EQ(out, c.expected) << c.text;
}

// Six digits mean opaque and eight carry alpha. In the short forms each digit is doubled: "#369"
// reads as 33 66 99, and 0x33 is 51, so red is 51 / 255 = 0.2. The last case shows that the
// leading # is optional.
INSTANTIATE_TEST_SUITE_P(Color, ColorHexTest,
                         testing::Values(HexCase{"#FF0000", Color::red}, HexCase{"#00ff00", Color::green},
                                         HexCase{"#0000FFFF", Color::blue}, HexCase{"#00000000", Color::clear},
                                         HexCase{"#336699", Color(0.2f, 0.4f, 0.6f, 1.0f)},
                                         HexCase{"#33669980", Color(0.2f, 0.4f, 0.6f, 128 / 255.0f)},
                                         HexCase{"#369", Color(0.2f, 0.4f, 0.6f, 1.0f)},
                                         HexCase{"#3690", Color(0.2f, 0.4f, 0.6f, 0.0f)},
                                         HexCase{"FFFFFF", Color::white}));

class ColorBadHexTest : public testing::TestWithParam<std::string> {};

TEST_P(ColorBadHexTest, RefusesAndLeavesOutputAlone) {
  Color out = Color::magenta;
  EXPECT_FALSE(Color::TryParseHex(GetParam(), out)) << GetParam();
  EXPECT_EQ(out, Color::magenta);
}

// Most entries have a wrong digit count. "red" has the length of a short form but r is no hex
// digit, and "##FF0000" shows that only one # is skipped.
INSTANTIATE_TEST_SUITE_P(Color, ColorBadHexTest,
                         testing::Values("", "#", "#12", "#12345", "#1234567", "#GG0000", "#12 456", "red",
                                         "#FF0000FF00", "##FF0000"));

TEST(Color, ConstantsMatchUnity) {
  EXPECT_EQ(Color::white, Color(1, 1, 1, 1));
  EXPECT_EQ(Color::black, Color(0, 0, 0, 1));
  EXPECT_EQ(Color::clear, Color(0, 0, 0, 0));
  EXPECT_EQ(Color::gray, Color::grey);
  EXPECT_EQ(Color::gray, Color(0.5f, 0.5f, 0.5f, 1));
  EXPECT_EQ(Color::cyan, Color(0, 1, 1, 1));
  EXPECT_EQ(Color::magenta, Color(1, 0, 1, 1));
  EXPECT_EQ(Color::yellow, Color(1, 235 / 255.0f, 4 / 255.0f, 1));  // Unity's (1, 0.92, 0.016), not (1, 1, 0)
  EXPECT_EQ(Color(0.1f, 0.2f, 0.3f).a, 1.0f);  // alpha defaults to opaque
}

TEST(Color, Arithmetic) {
  EXPECT_EQ(Color::Lerp(Color::black, Color::white, 0.5f), Color(0.5f, 0.5f, 0.5f, 1));
  EXPECT_EQ(Color::Lerp(Color::black, Color::white, 3.0f), Color::white);
  // Neither the factor nor the result is clamped: 0 + (1 - 0) * 2 gives 2 in each channel.
  EXPECT_EQ(Color::LerpUnclamped(Color::clear, Color(1, 1, 1, 1), 2.0f), Color(2, 2, 2, 2));
  // Alpha takes part in the sum like the other channels, hence 1 + 1 = 2.
  EXPECT_EQ(Color::red + Color::blue, Color(1, 0, 1, 2));
  EXPECT_EQ(Color::white * Color(0.5f, 0.25f, 1, 0.5f), Color(0.5f, 0.25f, 1, 0.5f));
  EXPECT_EQ(Color::white * 0.5f, Color(0.5f, 0.5f, 0.5f, 0.5f));
  EXPECT_EQ(0.5f * Color::white, Color(0.5f, 0.5f, 0.5f, 0.5f));
  EXPECT_EQ(Color::white / 2.0f, Color(0.5f, 0.5f, 0.5f, 0.5f));
  EXPECT_EQ(Color::white - Color::red, Color(0, 1, 1, 0));
  EXPECT_NEAR(Color::white.grayscale(), 1.0f, 1e-5f);
  EXPECT_EQ(Color(0.2f, 0.9f, 0.4f).maxColorComponent(), 0.9f);
}

TEST(Color, Color32AndHexOut) {
  // 0.5 * 255 is 127.5, which rounds up to 128, and the alpha of 2 is cut to 1 before scaling.
  const Color32 c(Color(1, 0.5f, 0, 2));
  EXPECT_EQ(c, Color32(255, 128, 0, 255));  // clamped and rounded
  EXPECT_EQ(static_cast<Color>(Color32(255, 0, 51, 255)), Color(1, 0, 0.2f, 1));
  EXPECT_EQ(Color(0.2f, 0.4f, 0.6f, 1).ToHex(), "#336699FF");
  Color back;
  ASSERT_TRUE(Color::TryParseHex(Color::cyan.ToHex(), back));
  EXPECT_EQ(back, Color::cyan);
}

TEST(Color, Hsv) {
  EXPECT_EQ(Color::HSVToRGB(0, 1, 1), Color::red);
  EXPECT_EQ(Color::HSVToRGB(1.0f / 3, 1, 1), Color::green);
  EXPECT_EQ(Color::HSVToRGB(2.0f / 3, 1, 1), Color::blue);
  // With zero saturation the hue has no effect and the value fills all three channels.
  EXPECT_EQ(Color::HSVToRGB(0.5f, 0, 0.5f), Color::gray);
  float h, s, v;
  Color::RGBToHSV(Color(0.2f, 0.4f, 0.6f), h, s, v);
  // Hue is a fraction of a full turn. Blue is largest at 0.6 and the spread is 0.4, so the hue is
  // 60 * (4 + (0.2 - 0.4) / 0.4) = 210 degrees, and the saturation is 0.4 / 0.6.
  EXPECT_NEAR(h, 210.0f / 360, 1e-5f);
  EXPECT_NEAR(s, 2.0f / 3, 1e-5f);
  EXPECT_NEAR(v, 0.6f, 1e-5f);
  EXPECT_EQ(Color::HSVToRGB(h, s, v), Color(0.2f, 0.4f, 0.6f));
}

}  // namespace
