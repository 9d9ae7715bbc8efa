#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class UiAtlas;

enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };
enum class FontStyle { Normal, Bold };

struct TextSettings {
  std::string text;  // UTF-8; "\n" breaks a line
  float fontSize = 14;
  FontStyle style = FontStyle::Normal;
  TextAnchor alignment = TextAnchor::UpperLeft;
  bool wrap = true;                 // word-wrap at rectWidth (when rectWidth > 0)
  bool overflowHorizontal = false;  // true: never wrap, lines may run past the rect
  bool overflowVertical = false;    // false: lines that do not fit rectHeight (when > 0) are not drawn
  float lineSpacing = 1.0f;
  float rectWidth = 0, rectHeight = 0;  // canvas units
  float rasterScale = 1.0f;  // canvas scale: glyphs are rasterised at fontSize*rasterScale px
};

struct GlyphQuad {
  float x0, y0, x1, y1;  // canvas units relative to the rect's top-left, y DOWN
  float u0, v0, u1, v1;
};

// One laid-out line: the UTF-8 bytes [firstByte, endByte) of the text (the break character
// excluded), its left edge after alignment, the top of its box and its width (canvas units).
struct TextLine {
  std::size_t firstByte = 0, endByte = 0;
  float x = 0, top = 0, width = 0;
};

struct TextLayout {
  std::vector<GlyphQuad> quads;
  int lineCount = 0;          // lines as laid out (wrapped), truncated ones included
  float preferredWidth = 0;   // widest line when only "\n" breaks (the width the text asks for)
  float preferredHeight = 0;  // height of all lines as laid out (wrapped at rectWidth)
  float width = 0;            // widest line as laid out
  std::vector<TextLine> lines;
};

// Text metrics and glyphs from FreeType. Layout works in font units scaled linearly to fontSize,
// unhinted, so every number it returns depends only on the font file and the settings, never on
// rasterScale: a headless test sees the sizes the player sees. Glyph bitmaps are rendered on demand
// at round(fontSize*rasterScale) pixels into the atlas and cached per (glyph, pixel size, style).
// A missing font file logs "missing required asset: <file>" once and lays text out with a fixed
// advance so nothing else breaks. Main thread.
class Font {
 public:
  // The game's font: DejaVu Sans and DejaVu Sans Bold, drawing into UiAtlas::Shared().
  static Font& Default();
  // Where Default() reads its faces from (before first use; later calls reload it).
  static void SetDefaultPaths(const std::filesystem::path& regular, const std::filesystem::path& bold);
  static std::filesystem::path DefaultRegularPath();
  static std::filesystem::path DefaultBoldPath();

  Font(const std::filesystem::path& regular, const std::filesystem::path& bold, UiAtlas* atlas = nullptr);
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  TextLayout Layout(const TextSettings& settings);  // wraps at rectWidth when wrap
  // The same into `out`, reusing its vectors' storage (a label whose text changes every frame
  // allocates nothing once they have grown).
  void Layout(const TextSettings& settings, TextLayout& out);
  // Width of a single line of text ("\n" starts a new line; the widest counts), canvas units.
  float PreferredWidth(std::string_view text, float fontSize, FontStyle style = FontStyle::Normal);
  // Advance from the start of `text` to its byte `byteIndex` on one line (for carets).
  float PrefixWidth(std::string_view text, std::size_t byteIndex, float fontSize, FontStyle style = FontStyle::Normal);
  // Distance between baselines at lineSpacing 1.
  float LineHeight(float fontSize) const;
  float Ascent(float fontSize) const;  // baseline below the top of a line

  bool loaded(FontStyle style = FontStyle::Normal) const;
  UiAtlas& atlas() const { return *atlas_; }

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  UiAtlas* atlas_;
};

// Decodes one UTF-8 code point at `i` and advances `i`; invalid or truncated sequences yield
// U+FFFD and consume one byte; at or past the end it returns 0 and leaves `i` alone.
char32_t DecodeUtf8(std::string_view text, std::size_t& i);

}  // namespace engine
