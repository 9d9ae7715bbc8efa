/*
 * Turns UTF-8 text into line boxes and textured quads, with FreeType supplying metrics and bitmaps
 * and a UiAtlas holding the pixels. Layout decodes the text to code points, breaks them into lines
 * in unscaled font units, then positions the lines and emits a quad for each visible glyph that
 * has a bitmap. PreferredWidth and PrefixWidth share its decode and measure steps. Metrics are
 * cached per face, while bitmaps are cached per pixel size and dropped when the atlas generation
 * changes. Each of these calls overwrites the Font's working buffers, so one Font must not be used
 * from two threads at once.
 */
#include "platform/ui/Font.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "platform/app/Log.h"
#include "platform/ui/UiAtlas.h"

namespace engine {

// Reads one code point at i and moves i past it. Malformed input gives U+FFFD and moves i by a
// single byte, so a loop over the text always advances and picks up again at the next valid lead
// byte.
char32_t DecodeUtf8(std::string_view text, std::size_t& i) {
  if (i >= text.size()) return 0;  // past the end: nothing to read, nothing consumed
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char b0 = byte(i);
  if (b0 < 0x80) {
    ++i;
    return b0;
  }
  int extra = 0;
  char32_t cp = 0;
  // The smallest value that needs a sequence of this length. The bytes C0 AF would decode to 0x2F,
  // which is below 0x80 and so is rejected.
  char32_t minimum = 0;
  if ((b0 & 0xE0) == 0xC0) {
    extra = 1, cp = b0 & 0x1F, minimum = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    extra = 2, cp = b0 & 0x0F, minimum = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    extra = 3, cp = b0 & 0x07, minimum = 0x10000;
  } else {
    // A continuation byte with no lead, or a lead byte of 0xF8 and above, ends up here.
    ++i;
    return 0xFFFD;
  }
  for (int k = 1; k <= extra; ++k) {
    // Only the lead byte is consumed when a sequence is cut short, so C3 41 gives U+FFFD followed
    // by 'A' and the letter is kept.
    if (i + k >= text.size() || (byte(i + k) & 0xC0) != 0x80) {
      ++i;
      return 0xFFFD;
    }
    // Each continuation byte adds six bits. For E2 82 AC, cp goes from 0x2 to 0x82 to 0x20AC.
    cp = (cp << 6) | (byte(i + k) & 0x3F);
  }
  // Overlong forms, surrogates and values past Unicode are not text.
  if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++i;
    return 0xFFFD;
  }
  i += static_cast<std::size_t>(extra) + 1;
  return cp;
}

namespace {

// Without a font file, text still lays out (in em fractions) so screens keep their shape.
constexpr float kFallbackUnitsPerEm = 2048.0f;
// At font size 20 every character without a font is 0.6 * 20 = 12 units wide.
constexpr float kFallbackAdvance = 0.6f * kFallbackUnitsPerEm;
// Bigger glyphs are rasterised at this size and scaled up, so one huge label cannot fill the atlas.
constexpr int kMaxRasterPixels = 256;

struct GlyphMetric {
  FT_UInt index = 0;
  float advance = 0;  // font units
};

// A null region means there is nothing to draw, and the entry is cached all the same so the glyph
// is not tried again on each layout. The region pointer is good only for the atlas generation it
// was made in.
struct Raster {
  const AtlasRegion* region = nullptr;
  int left = 0, top = 0, width = 0, height = 0;  // pixels of the raster size
};

// The defaults stand when no scalable face is loaded. The descender is negative, so the height is
// 0.928 + 0.236 = 1.164 em.
struct FaceData {
  FT_Face face = nullptr;
  float unitsPerEm = kFallbackUnitsPerEm;
  float ascender = 0.928f * kFallbackUnitsPerEm;
  float descender = -0.236f * kFallbackUnitsPerEm;
  float height = 1.164f * kFallbackUnitsPerEm;
  bool kerning = false;
  std::unordered_map<char32_t, GlyphMetric> metrics;
  std::unordered_map<std::uint64_t, Raster> rasters;
};

// A code point of the text being laid out, with its bytes and metrics.
struct Cp {
  char32_t c = 0;
  // Offsets into the source text. They differ from the position in cps once a character takes
  // several bytes or a carriage return is dropped.
  std::size_t byte = 0, endByte = 0;
  FT_UInt index = 0;
  float advance = 0;  // font units
};

// A laid-out line as code points [a, b).
struct LineRange {
  std::size_t a, b;
};

// These characters are where a line may wrap, and they are never drawn. A no-break space is not
// among them, so it holds its words together.
bool IsSpace(char32_t c) { return c == U' ' || c == U'\t' || c == 0x3000; }

}  // namespace

struct Font::Impl {
  FT_Library library = nullptr;
  FaceData faces[2];
  std::uint64_t atlasGeneration = 0;
  // Working storage kept between calls, so laying out and measuring text allocates nothing once
  // these have grown to the longest text.
  std::vector<Cp> cps;
  std::vector<LineRange> lines;

  FaceData& face(FontStyle style) {
    FaceData& f = faces[style == FontStyle::Bold ? 1 : 0];
    // A missing bold face borrows the regular one rather than falling back to boxes.
    if (!f.face && style == FontStyle::Bold && faces[0].face) return faces[0];
    return f;
  }

  void Open(FaceData& f, const std::filesystem::path& path) {
    if (!library) return;
    std::error_code ec;
    if (path.empty() || !std::filesystem::is_regular_file(path, ec) ||
        FT_New_Face(library, path.c_str(), 0, &f.face) != 0) {
      // The rest of the code tests this pointer to choose the fallback metrics, so it must be null
      // after any failure.
      f.face = nullptr;
      Log::Error("missing required asset: " + path.string());
      return;
    }
    if (FT_IS_SCALABLE(f.face) && f.face->units_per_EM > 0) {
      f.unitsPerEm = static_cast<float>(f.face->units_per_EM);
      f.ascender = static_cast<float>(f.face->ascender);
      f.descender = static_cast<float>(f.face->descender);
      f.height = static_cast<float>(f.face->height);
      if (f.height <= 0) f.height = f.ascender - f.descender;
    }
    f.kerning = FT_HAS_KERNING(f.face);
  }

  GlyphMetric Metric(FaceData& f, char32_t c) {
    if (auto it = f.metrics.find(c); it != f.metrics.end()) return it->second;
    GlyphMetric m;
    if (f.face) {
      // A character the font lacks maps to glyph 0, the font's missing-glyph shape, which is
      // measured and drawn like any other.
      m.index = FT_Get_Char_Index(f.face, c);
      // Unscaled advances keep layout independent of any pixel size.
      if (FT_Load_Glyph(f.face, m.index, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) == 0) {
        m.advance = static_cast<float>(f.face->glyph->advance.x);
      }
    } else {
      m.advance = kFallbackAdvance;
    }
    f.metrics.emplace(c, m);
    return m;
  }

  float Kerning(FaceData& f, FT_UInt left, FT_UInt right) {
    // Index 0 stands for a missing glyph, a newline or text without a font, none of which is
    // kerned.
    if (!f.kerning || !left || !right) return 0.0f;
    FT_Vector delta{0, 0};
    if (FT_Get_Kerning(f.face, left, right, FT_KERNING_UNSCALED, &delta) != 0) return 0.0f;
    return static_cast<float>(delta.x);
  }

  void Decode(FaceData& f, std::string_view text, std::vector<Cp>& out) {
    out.clear();
    // A code point takes at least one byte, so the byte count is enough room.
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
      Cp cp;
      cp.byte = i;
      cp.c = DecodeUtf8(text, i);
      cp.endByte = i;
      if (cp.c == U'\r') continue;  // CRLF text breaks on the LF
      if (cp.c != U'\n') {
        // A tab borrows the space's glyph and is four spaces wide. Newlines stay in the output
        // with zero advance, for the callers to split on.
        const GlyphMetric m = Metric(f, cp.c == U'\t' ? U' ' : cp.c);
        cp.index = m.index;
        cp.advance = cp.c == U'\t' ? m.advance * 4.0f : m.advance;
      }
      out.push_back(cp);
    }
  }

  // Width in font units of cps[a, b) as one line, kerning included.
  float Measure(FaceData& f, const std::vector<Cp>& cps, std::size_t a, std::size_t b) {
    float w = 0;
    for (std::size_t k = a; k < b; ++k) {
      // Only pairs inside the range are kerned, so the first glyph of a line takes nothing from
      // the end of the line before.
      if (k > a) w += Kerning(f, cps[k - 1].index, cps[k].index);
      w += cps[k].advance;
    }
    return w;
  }

  const Raster& RasterFor(FaceData& f, int styleBit, FT_UInt index, int px, UiAtlas& atlas) {
    // A new generation makes the stored regions stale. Both faces are cleared together because
    // they share this one counter.
    if (atlasGeneration != atlas.generation()) {
      for (FaceData& fd : faces) fd.rasters.clear();
      atlasGeneration = atlas.generation();
    }
    // The glyph index fills the low 32 bits, the pixel size sits above it and the style takes the
    // top bit. Layout limits px to 256, so the size cannot reach bit 63.
    const std::uint64_t key = (static_cast<std::uint64_t>(styleBit) << 63) | (static_cast<std::uint64_t>(px) << 32) | index;
    if (auto it = f.rasters.find(key); it != f.rasters.end()) return it->second;
    Raster r;
    if (f.face && FT_Set_Pixel_Sizes(f.face, 0, static_cast<FT_UInt>(px)) == 0 &&
        FT_Load_Glyph(f.face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) == 0) {
      const FT_GlyphSlot slot = f.face->glyph;
      const FT_Bitmap& bm = slot->bitmap;
      // Glyphs with no ink have an empty bitmap and keep a null region.
      if (bm.width > 0 && bm.rows > 0 && bm.pixel_mode == FT_PIXEL_MODE_GRAY) {
        r.width = static_cast<int>(bm.width);
        r.height = static_cast<int>(bm.rows);
        r.left = slot->bitmap_left;
        r.top = slot->bitmap_top;
        // White glyphs with coverage in alpha: the vertex colour tints them.
        std::vector<std::uint8_t> rgba(static_cast<std::size_t>(r.width) * r.height * 4, 255);
        for (int y = 0; y < r.height; ++y) {
          // Rows are stepped by pitch and not by width, as FreeType may pad them.
          const unsigned char* row = bm.buffer + static_cast<std::ptrdiff_t>(y) * bm.pitch;
          for (int x = 0; x < r.width; ++x) rgba[(static_cast<std::size_t>(y) * r.width + x) * 4 + 3] = row[x];
        }
        r.region = atlas.Allocate(r.width, r.height, rgba.data());
      }
    }
    // References to unordered_map elements survive later inserts, so the result stays valid until
    // the rasters are cleared.
    return f.rasters.emplace(key, r).first->second;
  }
};

namespace {

std::filesystem::path& DefaultRegular() {
  static std::filesystem::path p = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  return p;
}
std::filesystem::path& DefaultBold() {
  static std::filesystem::path p = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
  return p;
}
std::unique_ptr<Font>& DefaultFont() {
  static std::unique_ptr<Font> font;
  return font;
}

}  // namespace

Font& Font::Default() {
  std::unique_ptr<Font>& font = DefaultFont();
  if (!font) font = std::make_unique<Font>(DefaultRegular(), DefaultBold());
  return *font;
}

void Font::SetDefaultPaths(const std::filesystem::path& regular, const std::filesystem::path& bold) {
  DefaultRegular() = regular;
  DefaultBold() = bold;
  // The next Default() call builds a font from the new paths. This destroys the current one, so a
  // reference from an earlier Default() must not be used afterwards.
  DefaultFont().reset();
}

std::filesystem::path Font::DefaultRegularPath() { return DefaultRegular(); }
std::filesystem::path Font::DefaultBoldPath() { return DefaultBold(); }

// The atlas is borrowed, not owned, and must outlive the font. Passing null selects the shared
// one.
Font::Font(const std::filesystem::path& regular, const std::filesystem::path& bold, UiAtlas* atlas)
    : impl_(std::make_unique<Impl>()), atlas_(atlas ? atlas : &UiAtlas::Shared()) {
  if (FT_Init_FreeType(&impl_->library) != 0) {
    impl_->library = nullptr;
    Log::Error("FreeType could not start: text is laid out without a font");
  }
  impl_->Open(impl_->faces[0], regular);
  impl_->Open(impl_->faces[1], bold);
}

Font::~Font() {
  // Faces go first, because FT_Done_FreeType also destroys any faces still open and they must not
  // be released twice.
  for (FaceData& f : impl_->faces) {
    if (f.face) FT_Done_Face(f.face);
  }
  if (impl_->library) FT_Done_FreeType(impl_->library);
}

// Reports on the style's own file, so it can be false for bold while bold text is drawn with the
// regular face.
bool Font::loaded(FontStyle style) const { return impl_->faces[style == FontStyle::Bold ? 1 : 0].face != nullptr; }

float Font::LineHeight(float fontSize) const {
  // Uses the regular face, or the bold one when only that is loaded. With neither, the fallback
  // proportions of faces[0] apply.
  const FaceData& f = impl_->faces[0].face || !impl_->faces[1].face ? impl_->faces[0] : impl_->faces[1];
  return f.height / f.unitsPerEm * fontSize;
}

float Font::Ascent(float fontSize) const {
  const FaceData& f = impl_->faces[0].face || !impl_->faces[1].face ? impl_->faces[0] : impl_->faces[1];
  return f.ascender / f.unitsPerEm * fontSize;
}

float Font::PreferredWidth(std::string_view text, float fontSize, FontStyle style) {
  FaceData& f = impl_->face(style);
  std::vector<Cp>& cps = impl_->cps;
  impl_->Decode(f, text, cps);
  float widest = 0;
  std::size_t start = 0;
  // k runs one past the end so that the last line is closed without a newline. "ab\ncde" measures
  // [0, 2) at k = 2 and [3, 6) at k = 6.
  for (std::size_t k = 0; k <= cps.size(); ++k) {
    if (k == cps.size() || cps[k].c == U'\n') {
      widest = std::max(widest, impl_->Measure(f, cps, start, k));
      start = k + 1;
    }
  }
  return widest / f.unitsPerEm * fontSize;
}

// Measures from the last newline before byteIndex and takes no account of wrapping. byteIndex
// should lie between characters, since the bytes of a cut one are measured as U+FFFD.
float Font::PrefixWidth(std::string_view text, std::size_t byteIndex, float fontSize, FontStyle style) {
  byteIndex = std::min(byteIndex, text.size());
  std::string_view prefix = text.substr(0, byteIndex);
  if (const std::size_t nl = prefix.rfind('\n'); nl != std::string_view::npos) prefix = prefix.substr(nl + 1);
  FaceData& f = impl_->face(style);
  std::vector<Cp>& cps = impl_->cps;
  impl_->Decode(f, prefix, cps);
  return impl_->Measure(f, cps, 0, cps.size()) / f.unitsPerEm * fontSize;
}

TextLayout Font::Layout(const TextSettings& s) {
  TextLayout out;
  Layout(s, out);
  return out;
}

void Font::Layout(const TextSettings& s, TextLayout& out) {
  out.quads.clear();
  out.lines.clear();
  out.lineCount = 0;
  out.preferredWidth = out.preferredHeight = out.width = 0;
  // The negated comparison also turns away a NaN size, which a plain "<= 0" test would let
  // through.
  if (s.text.empty() || !(s.fontSize > 0.0f) || !std::isfinite(s.fontSize)) return;
  FaceData& f = impl_->face(s.style);
  std::vector<Cp>& cps = impl_->cps;
  impl_->Decode(f, s.text, cps);

  const float scale = s.fontSize / f.unitsPerEm;  // canvas units per font unit
  const bool wrapping = s.wrap && !s.overflowHorizontal && s.rectWidth > 0.0f;
  // At size 32 with 2048 units per em the scale is 1/64, so a rect 100 wide allows 6400.01 font
  // units.
  const float limit = s.rectWidth / scale + 0.01f;  // in font units, with a hair for rounding

  std::vector<LineRange>& lines = impl_->lines;
  lines.clear();
  std::size_t start = 0;
  for (std::size_t k = 0; k <= cps.size(); ++k) {
    if (k < cps.size() && cps[k].c != U'\n') continue;
    const float full = impl_->Measure(f, cps, start, k);
    out.preferredWidth = std::max(out.preferredWidth, full * scale);
    if (!wrapping || full <= limit) {
      // An empty line is stored as an empty range, so "a\n\nb" makes three lines and the blank one
      // keeps its height.
      lines.push_back({start, k});
    } else {
      // Greedy word wrap: break at the last space that keeps the line inside the width; a word
      // longer than the width breaks between characters.
      std::size_t lineStart = start;
      // With room for five equal characters, "ab cdef" overflows at 'e' (end = 5) with breakAt =
      // 2. The first line becomes [0, 2), the space is skipped and the next line starts at 3 with
      // "cdef".
      while (lineStart < k) {
        float pen = 0;
        std::size_t breakAt = k;  // last space in this line
        std::size_t end = k;
        for (std::size_t i = lineStart; i < k; ++i) {
          if (i > lineStart) pen += impl_->Kerning(f, cps[i - 1].index, cps[i].index);
          // Spaces add to the pen but never cause a break, so trailing ones may hang past the
          // limit.
          if (IsSpace(cps[i].c)) {
            breakAt = i;
            pen += cps[i].advance;
            continue;
          }
          // The i > lineStart test gives every line at least one character, so the loop moves on
          // even when the rect is narrower than a glyph.
          if (pen + cps[i].advance > limit && i > lineStart) {
            end = i;
            break;
          }
          pen += cps[i].advance;
        }
        if (end == k) {
          lines.push_back({lineStart, k});
          break;
        }
        std::size_t lineEnd = end, next = end;
        if (breakAt < end && breakAt > lineStart) {
          lineEnd = breakAt;
          next = breakAt;
        }
        while (lineEnd > lineStart && IsSpace(cps[lineEnd - 1].c)) --lineEnd;  // spaces end with the line
        while (next < k && IsSpace(cps[next].c)) ++next;                       // and do not start the next
        if (lineEnd == lineStart) lineEnd = next;  // only spaces before the break: keep them
        lines.push_back({lineStart, lineEnd});
        lineStart = next;
      }
    }
    start = k + 1;
  }

  const float lineHeight = f.height * scale;
  const float step = lineHeight * s.lineSpacing;
  const float ascent = f.ascender * scale;
  out.lineCount = static_cast<int>(lines.size());
  // The last line counts its full height and not a step. Three lines of height 20 at spacing 1.5
  // need 2 * 30 + 20 = 80.
  out.preferredHeight = lines.empty() ? 0.0f : (lines.size() - 1) * step + lineHeight;

  // Lines past the rect's bottom are cut unless vertical overflow is on; the first line always shows
  // so a label a little shorter than its font does not go blank.
  std::size_t visible = lines.size();
  if (!s.overflowVertical && s.rectHeight > 0.0f && lines.size() > 1) {
    // The loop asks whether one more line fits. With those three lines and a rect 60 high, two
    // need 50 and fit but three need 80, so two are shown.
    visible = 1;
    while (visible < lines.size() && visible * step + lineHeight <= s.rectHeight + 0.01f) ++visible;
  }
  // Alignment uses the visible lines only. The offset goes negative when the block is taller than
  // the rect, which spreads a centred overflow evenly above and below.
  const float blockHeight = visible == 0 ? 0.0f : (visible - 1) * step + lineHeight;
  float offsetY = 0;
  switch (s.alignment) {
    case TextAnchor::MiddleLeft:
    case TextAnchor::MiddleCenter:
    case TextAnchor::MiddleRight:
      offsetY = (s.rectHeight - blockHeight) * 0.5f;
      break;
    case TextAnchor::LowerLeft:
    case TextAnchor::LowerCenter:
    case TextAnchor::LowerRight:
      offsetY = s.rectHeight - blockHeight;
      break;
    default:
      break;
  }
  // Depends on TextAnchor listing left, centre and right in that order within each row.
  const int column = static_cast<int>(s.alignment) % 3;  // 0 left, 1 centre, 2 right

  const float rasterScale = (s.rasterScale > 0.0f && std::isfinite(s.rasterScale)) ? s.rasterScale : 1.0f;
  const int px = std::clamp(static_cast<int>(std::lround(s.fontSize * rasterScale)), 1, kMaxRasterPixels);
  // Converts bitmap pixels back to canvas units. Size 24 at raster scale 2 gives px = 48 and 0.5
  // units per pixel; size 600 at scale 1 is held at 256 pixels and each covers about 2.34 units.
  const float unitsPerPixel = s.fontSize / static_cast<float>(px);
  const int styleBit = (&f == &impl_->faces[1]) ? 1 : 0;

  out.lines.reserve(lines.size());
  for (std::size_t li = 0; li < lines.size(); ++li) {
    const LineRange& r = lines[li];
    const float width = impl_->Measure(f, cps, r.a, r.b) * scale;
    out.width = std::max(out.width, width);
    float x = 0;
    if (column == 1) x = (s.rectWidth - width) * 0.5f;
    if (column == 2) x = s.rectWidth - width;
    TextLine line;
    // A trailing newline leaves an empty last line that starts at cps.size(), where there is no
    // code point to ask, so the end of the text is used.
    line.firstByte = r.a < cps.size() ? cps[r.a].byte : s.text.size();
    line.endByte = r.b > r.a ? cps[r.b - 1].endByte : line.firstByte;
    line.x = x;
    line.top = offsetY + li * step;
    line.width = width;
    out.lines.push_back(line);
    // Cut lines still appear in out.lines and count towards out.width; they just get no quads.
    // Text without a font stops here as well.
    if (li >= visible || !f.face) continue;

    const float baseline = line.top + ascent;
    float pen = 0;
    for (std::size_t k = r.a; k < r.b; ++k) {
      if (k > r.a) pen += impl_->Kerning(f, cps[k - 1].index, cps[k].index) * scale;
      const Cp& cp = cps[k];
      if (!IsSpace(cp.c)) {
        const Raster& g = impl_->RasterFor(f, styleBit, cp.index, px, *atlas_);
        if (g.region) {
          GlyphQuad q;
          q.x0 = x + pen + g.left * unitsPerPixel;
          // y grows downwards here, while top is the bitmap's height above the baseline, hence the
          // subtraction.
          q.y0 = baseline - g.top * unitsPerPixel;
          q.x1 = q.x0 + g.width * unitsPerPixel;
          q.y1 = q.y0 + g.height * unitsPerPixel;
          q.u0 = g.region->u0, q.v0 = g.region->v0, q.u1 = g.region->u1, q.v1 = g.region->v1;
          out.quads.push_back(q);
        }
      }
      // The pen moves on for spaces and for glyphs without a bitmap too, which keeps positions in
      // step with Measure.
      pen += cp.advance * scale;
    }
  }
}

}  // namespace engine
