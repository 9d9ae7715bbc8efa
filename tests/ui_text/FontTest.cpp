/*
 * Checks how the font turns text into lines, widths and glyph quads, and how it decodes UTF-8 and
 * shares an atlas for its glyph pixels. Most tests fill a settings object, lay it out and compare
 * the result with widths the font itself measures, so few numbers depend on the typeface.
 * Measuring and drawing are held apart throughout: a full atlas, a short rect or a missing font
 * file may cost quads, but lines and preferred sizes still come out. Glyph caching is watched
 * through the atlas revision, which rises when new glyphs are added.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/app/Log.h"
#include "platform/ui/Font.h"
#include "platform/ui/UiAtlas.h"

using engine::DecodeUtf8;
using engine::Font;
using engine::FontStyle;
using engine::Log;
using engine::TextAnchor;
using engine::TextLayout;
using engine::TextSettings;
using engine::UiAtlas;

namespace {

// Each test gets its own atlas so revisions and fullness do not leak between tests.
struct FontTest : ::testing::Test {
  // Must stay declared before font, which is given its address: members are built in this order
  // and destroyed in reverse, so the atlas outlives the font.
  UiAtlas atlas{1024, 1024};
  Font font{Font::DefaultRegularPath(), Font::DefaultBoldPath(), &atlas};

  // A width of 0, the default here, leaves the text unwrapped.
  TextSettings Settings(std::string text, float size = 20, float w = 0, float h = 0) {
    TextSettings s;
    s.text = std::move(text);
    s.fontSize = size;
    s.rectWidth = w;
    s.rectHeight = h;
    return s;
  }
  // Line offsets are bytes into the text, with endByte one past the last. Pass the same settings
  // the layout was made from, or the slices will not match.
  std::vector<std::string> LineTexts(const TextSettings& s, const TextLayout& l) {
    std::vector<std::string> out;
    for (const auto& line : l.lines) out.push_back(s.text.substr(line.firstByte, line.endByte - line.firstByte));
    return out;
  }
};

TEST_F(FontTest, WidthIsStableScalesWithSizeAndIgnoresRasterScale) {
  ASSERT_TRUE(font.loaded(FontStyle::Normal));
  ASSERT_TRUE(font.loaded(FontStyle::Bold));
  const float w20 = font.PreferredWidth("Speed 62 km/h", 20);
  EXPECT_GT(w20, 100.0f);
  EXPECT_LT(w20, 160.0f);
  EXPECT_FLOAT_EQ(font.PreferredWidth("Speed 62 km/h", 20), w20);
  EXPECT_NEAR(font.PreferredWidth("Speed 62 km/h", 40), 2.0f * w20, 1e-3f);
  EXPECT_GT(font.PreferredWidth("Speed 62 km/h", 20, FontStyle::Bold), w20);
  // The line height is linear in the font size: 20 * 2384 / 2048 is about 23.28.
  EXPECT_NEAR(font.LineHeight(20), 20 * 2384.0f / 2048.0f, 1e-3f);  // DejaVu's ascender - descender

  // The numbers a headless test sees are the ones a 720p or 4K window sees.
  TextSettings s = Settings("Tractor ready to plough the rice field", 28, 300);
  const TextLayout base = font.Layout(s);
  for (float scale : {0.5f, 0.6667f, 2.0f}) {
    // Only the resolution of the glyph images changes here; line breaks and preferred sizes must
    // not, or text would wrap differently from one window size to another.
    s.rasterScale = scale;
    const TextLayout l = font.Layout(s);
    EXPECT_EQ(l.lineCount, base.lineCount);
    EXPECT_FLOAT_EQ(l.preferredWidth, base.preferredWidth);
    EXPECT_FLOAT_EQ(l.preferredHeight, base.preferredHeight);
    ASSERT_EQ(l.quads.size(), base.quads.size());
    // Glyph boxes differ only by rounding of the raster size.
    EXPECT_NEAR(l.quads[3].x0, base.quads[3].x0, 2.0f);
  }
}

TEST_F(FontTest, WordWrapBreaksAtSpacesAndSplitsLongWords) {
  const std::string text = "one two three four";
  const float oneTwoThree = font.PreferredWidth("one two three", 20);
  const float oneTwo = font.PreferredWidth("one two", 20);
  // Each width is half a unit above or below a measured phrase, so it sits just on one side of a
  // break point. Just under "one two three", the word "three" no longer fits and moves down to
  // join "four".
  struct Case {
    float width;
    std::vector<std::string> lines;
  } cases[] = {
      {0, {"one two three four"}},  // no width: no wrapping
      {1000, {"one two three four"}},
      {oneTwoThree + 0.5f, {"one two three", "four"}},
      {oneTwoThree - 0.5f, {"one two", "three four"}},
      {oneTwo - 0.5f, {"one", "two", "three", "four"}},
  };
  for (const Case& c : cases) {
    TextSettings s = Settings(text, 20, c.width);
    const TextLayout l = font.Layout(s);
    EXPECT_EQ(LineTexts(s, l), c.lines) << "width " << c.width;
    EXPECT_EQ(l.lineCount, static_cast<int>(c.lines.size()));
    EXPECT_FLOAT_EQ(l.preferredWidth, font.PreferredWidth(text, 20));  // the unwrapped width
    // With no width there is nothing to stay within, so a huge number stands in as the limit.
    EXPECT_LE(l.width, c.width > 0 ? c.width : 1e9f);
  }
  // A word wider than the rect breaks between letters instead of running out of it.
  TextSettings s = Settings("Ploughing", 20, font.PreferredWidth("Plou", 20) + 0.5f);
  const TextLayout split = font.Layout(s);
  const std::vector<std::string> parts = LineTexts(s, split);
  // "Plou" takes the first line, and the five letters left are wider than the rect again, so they
  // need at least two more lines.
  ASSERT_GE(parts.size(), 3u);
  EXPECT_EQ(parts[0], "Plou");
  std::string joined;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    joined += parts[i];
    EXPECT_LE(split.lines[i].width, s.rectWidth);
  }
  // Joining the parts gives the word back, so no letter is lost or doubled at a break.
  EXPECT_EQ(joined, "Ploughing");
  // Overflow and wrap off keep one line.
  s = Settings(text, 20, 40);
  s.overflowHorizontal = true;
  EXPECT_EQ(font.Layout(s).lineCount, 1);
  // Switched back first, so that turning wrap off is shown to be enough by itself.
  s.overflowHorizontal = false;
  s.wrap = false;
  EXPECT_EQ(font.Layout(s).lineCount, 1);
}

TEST_F(FontTest, ExplicitBreaksLineSpacingAndTruncation) {
  TextSettings s = Settings("62\nKMH\n\nend", 20);
  TextLayout l = font.Layout(s);
  // Two newlines in a row make an empty line, which counts towards the height like the others.
  EXPECT_EQ(LineTexts(s, l), (std::vector<std::string>{"62", "KMH", "", "end"}));
  const float lh = font.LineHeight(20);
  EXPECT_NEAR(l.preferredHeight, 4 * lh, 1e-3f);
  // The preferred width is that of the widest line, not of the lines added up.
  EXPECT_FLOAT_EQ(l.preferredWidth, font.PreferredWidth("KMH", 20));
  EXPECT_FLOAT_EQ(font.PreferredWidth(s.text, 20), font.PreferredWidth("KMH", 20));
  EXPECT_NEAR(l.lines[1].top - l.lines[0].top, lh, 1e-3f);

  s.lineSpacing = 1.5f;
  l = font.Layout(s);
  // Spacing stretches the three steps between lines while the last line keeps its plain height: 3
  // * 1.5 + 1 = 5.5 line heights.
  EXPECT_NEAR(l.preferredHeight, 3 * 1.5f * lh + lh, 1e-3f);

  // A rect two lines tall draws two lines' glyphs unless vertical overflow is on.
  s = Settings("aa\nbb\ncc\ndd", 20, 0, 2 * lh + 1);
  // The lambda changes a copy, so s keeps vertical overflow off for the layout that follows.
  const std::size_t all = font.Layout([&] { auto o = s; o.overflowVertical = true; return o; }()).quads.size();
  l = font.Layout(s);
  EXPECT_EQ(all, 8u);
  // Two of the four lines fit, with two glyphs each. The line count still reports 4, because
  // truncation drops quads and not lines.
  EXPECT_EQ(l.quads.size(), 4u);
  EXPECT_EQ(l.lineCount, 4);
  // A rect shorter than one line still shows that line.
  s.rectHeight = lh * 0.5f;
  EXPECT_EQ(font.Layout(s).quads.size(), 2u);
  EXPECT_TRUE(font.Layout(Settings("", 20)).quads.empty());
  // Empty text has no lines at all, unlike an empty line between two breaks, which does count.
  EXPECT_EQ(font.Layout(Settings("", 20)).lineCount, 0);
}

TEST_F(FontTest, AlignmentOffsetsLinesAndBlock) {
  const float W = 400, H = 200;
  const float lw = font.PreferredWidth("Gear", 30);
  const float th = font.LineHeight(30);
  struct Case {
    TextAnchor anchor;
    float x, top;
  } cases[] = {
      {TextAnchor::UpperLeft, 0, 0},
      {TextAnchor::UpperCenter, (W - lw) / 2, 0},
      {TextAnchor::MiddleRight, W - lw, (H - th) / 2},
      {TextAnchor::LowerCenter, (W - lw) / 2, H - th},
      {TextAnchor::LowerRight, W - lw, H - th},
  };
  // Serves as the zero point: a quad starts at an offset of its own within the line, and
  // subtracting this layout's quads leaves only the shift caused by alignment.
  const TextLayout left = font.Layout(Settings("Gear", 30, W, H));
  for (const Case& c : cases) {
    TextSettings s = Settings("Gear", 30, W, H);
    s.alignment = c.anchor;
    const TextLayout l = font.Layout(s);
    ASSERT_EQ(l.lines.size(), 1u);
    EXPECT_NEAR(l.lines[0].x, c.x, 1e-3f);
    EXPECT_NEAR(l.lines[0].top, c.top, 1e-3f);
    ASSERT_EQ(l.quads.size(), left.quads.size());
    EXPECT_NEAR(l.quads[0].x0 - left.quads[0].x0, c.x, 1e-3f);
    EXPECT_NEAR(l.quads[0].y0 - left.quads[0].y0, c.top, 1e-3f);
  }
  // Centred lines of different widths each centre on their own.
  TextSettings s = Settings("62\nKMH", 30, W, H);
  s.alignment = TextAnchor::MiddleCenter;
  const TextLayout l = font.Layout(s);
  EXPECT_NEAR(l.lines[0].x, (W - font.PreferredWidth("62", 30)) / 2, 1e-3f);
  EXPECT_NEAR(l.lines[1].x, (W - font.PreferredWidth("KMH", 30)) / 2, 1e-3f);
  // Vertically the two lines are centred as one block, so the first starts at half the space left
  // over by both.
  EXPECT_NEAR(l.lines[0].top, (H - 2 * th) / 2, 1e-3f);
}

TEST_F(FontTest, Utf8MultiByteAndBrokenSequences) {
  // Two-, three- and four-byte sequences each make one glyph.
  const std::string text = "Gr\xC3\xBCn \xE2\x82\xAC \xF0\x9F\x9A\x9C";  // "Grün € " + U+1F69C
  std::size_t i = 0;
  std::vector<char32_t> cps;
  while (i < text.size()) cps.push_back(DecodeUtf8(text, i));
  // DecodeUtf8 moves i past what it read, which is what ends the loop. The 14 bytes give 8 code
  // points.
  EXPECT_EQ(cps, (std::vector<char32_t>{U'G', U'r', 0xFC, U'n', U' ', 0x20AC, U' ', 0x1F69C}));
  const TextLayout l = font.Layout(Settings(text, 20));
  // The two spaces take up width but produce no quad, so 8 code points leave 6.
  EXPECT_EQ(l.quads.size(), 6u);
  EXPECT_EQ(l.lines[0].endByte, text.size());
  // The prefix length is in bytes: 5 bytes cover the four letters of "Grün".
  EXPECT_NEAR(font.PrefixWidth(text, 5, 20), font.PreferredWidth("Gr\xC3\xBCn", 20), 1e-4f);

  // Broken input decodes to U+FFFD one byte at a time and never reads past the end.
  struct Bad {
    std::string bytes;
    // Number of U+FFFD expected, one for each byte: a three-byte sequence cut off after two bytes
    // gives 2.
    std::size_t count;
  } bad[] = {
      {"\xC3", 1}, {"\xE2\x82", 2}, {"\xC0\xAF", 2} /* overlong */, {"\xED\xA0\x80", 3} /* surrogate */, {"\xFF", 1},
  };
  for (const Bad& b : bad) {
    std::size_t k = 0, n = 0;
    while (k < b.bytes.size()) {
      EXPECT_EQ(DecodeUtf8(b.bytes, k), char32_t{0xFFFD});
      ++n;
    }
    EXPECT_EQ(n, b.count);
    EXPECT_GT(font.PreferredWidth(b.bytes, 20), 0.0f);
  }
}

TEST_F(FontTest, GlyphsAreCachedPerPixelSize) {
  TextSettings s = Settings("Recording 123", 24);
  font.Layout(s);
  const std::uint64_t afterFirst = atlas.revision();
  const TextLayout again = font.Layout(s);
  EXPECT_EQ(atlas.revision(), afterFirst);
  // "Recording 123" has 13 characters, and the space draws nothing.
  EXPECT_EQ(again.quads.size(), 12u);
  s.text = "123 Recording";  // same glyphs, same size
  font.Layout(s);
  EXPECT_EQ(atlas.revision(), afterFirst);
  s.rasterScale = 1.5f;  // a bigger window needs sharper glyphs
  font.Layout(s);
  // The scale raises the raster size from 24 to 36 pixels, and glyphs cached at 24 do not serve
  // for that.
  EXPECT_GT(atlas.revision(), afterFirst);
}

TEST_F(FontTest, FullAtlasDrawsNothingMoreButKeepsLayout) {
  UiAtlas tiny(64, 64);
  Font small(Font::DefaultRegularPath(), Font::DefaultBoldPath(), &tiny);
  Log::Capture log;
  TextSettings s = Settings("ABCDEFGHIJKLMNOPQRSTUVWXYZ", 48, 500);
  const TextLayout l = small.Layout(s);
  // The fixture's larger atlas holds the whole alphabet and so gives the reference layout.
  const TextLayout full = font.Layout(s);
  EXPECT_LT(l.quads.size(), full.quads.size());
  EXPECT_FLOAT_EQ(l.preferredWidth, full.preferredWidth);
  EXPECT_EQ(l.lineCount, full.lineCount);
  EXPECT_EQ(log.CountContaining("UI atlas full"), 1u);
  small.Layout(s);
  // Many glyphs were refused and the text is laid out twice, yet the message appears once, so
  // drawing every frame does not flood the log.
  EXPECT_EQ(log.CountContaining("UI atlas full"), 1u);
  EXPECT_EQ(tiny.Allocate(60, 60, nullptr), nullptr);
}

TEST_F(FontTest, MissingFontLogsOnceAndStillLaysOut) {
  // Capture has to start before the font is built, because the missing file is reported during
  // construction.
  Log::Capture log;
  Font none("/nonexistent/Regular.ttf", "/nonexistent/Bold.ttf", &atlas);
  EXPECT_EQ(log.CountContaining("missing required asset: /nonexistent/Regular.ttf"), 1u);
  EXPECT_FALSE(none.loaded());
  const TextLayout l = none.Layout(Settings("two words", 20, 60));
  // The text still wraps at a width of 60, so characters keep some width even without a font file.
  EXPECT_EQ(l.lineCount, 2);
  EXPECT_GT(l.preferredWidth, 0.0f);
  EXPECT_TRUE(l.quads.empty());
}

}  // namespace
