/*
 * Lays out a label's text on demand and turns the result into quads. Measuring and drawing both go
 * through EnsureLayout(), which gathers the current fields into probe_ and calls the font only
 * when those settings or the atlas generation differ from the cached ones. Populate() then maps
 * the stored glyph quads into the rectangle, so a frame in which nothing changed costs one
 * comparison.
 */
#include "platform/ui/Text.h"

#include <utility>

#include "platform/ui/RectTransform.h"
#include "platform/ui/UiAtlas.h"

namespace engine {

namespace {
// Every field that FillSettings() writes must be compared here, or a change to it would leave a
// stale layout in use.
bool Same(const TextSettings& a, const TextSettings& b) {
  return a.text == b.text && a.fontSize == b.fontSize && a.style == b.style && a.alignment == b.alignment &&
         a.wrap == b.wrap && a.overflowHorizontal == b.overflowHorizontal && a.overflowVertical == b.overflowVertical &&
         a.lineSpacing == b.lineSpacing && a.rectWidth == b.rectWidth && a.rectHeight == b.rectHeight &&
         a.rasterScale == b.rasterScale;
}
}  // namespace

Text::Text() = default;

TextSettings Text::CurrentSettings(float rasterScale) const {
  TextSettings s;
  FillSettings(rasterScale, s);
  return s;
}

void Text::FillSettings(float rasterScale, TextSettings& s) const {
  s.text.assign(text);  // reuses the string's storage
  // These zeros remain when there is no RectTransform; probe_ is reused, so an old size would
  // otherwise linger.
  s.rectWidth = s.rectHeight = 0;
  s.fontSize = fontSize;
  s.style = fontStyle;
  s.alignment = alignment;
  s.wrap = horizontalOverflow == HorizontalWrapMode::Wrap;
  s.overflowHorizontal = horizontalOverflow == HorizontalWrapMode::Overflow;
  s.overflowVertical = verticalOverflow == VerticalWrapMode::Overflow;
  s.lineSpacing = lineSpacing;
  if (const RectTransform* rt = rectTransform()) {
    const Vector2 size = rt->size();
    s.rectWidth = Mathf::Max(size.x, 0.0f);
    s.rectHeight = Mathf::Max(size.y, 0.0f);
  }
  s.rasterScale = rasterScale > 0.0f ? rasterScale : 1.0f;
}

void Text::EnsureLayout(float rasterScale) {
  FillSettings(rasterScale, probe_);
  // UiAtlas::Clear() raises the generation, which invalidates glyph texture coordinates even when
  // the settings are equal.
  const std::uint64_t gen = UiAtlas::Shared().generation();
  if (valid_ && gen == atlasGeneration_ && Same(probe_, cachedSettings_)) return;
  Font::Default().Layout(probe_, layout_);
  // Swapping after the layout keeps both strings' storage alive for reuse.
  std::swap(cachedSettings_, probe_);
  atlasGeneration_ = gen;
  valid_ = true;
}

// Measuring reuses the raster scale of the last draw, so it does not rasterise a second size.
float Text::measureScale() const {
  if (valid_ && cachedSettings_.rasterScale > 0.0f) return cachedSettings_.rasterScale;
  const RectTransform* rt = rectTransform();
  const float s = rt ? rt->screenScale() : 1.0f;
  return s > 0.0f ? s : 1.0f;
}

const TextLayout& Text::layout() {
  EnsureLayout(measureScale());
  return layout_;
}

float Text::preferredWidth() { return layout().preferredWidth; }
float Text::preferredHeight() { return layout().preferredHeight; }
int Text::lineCount() { return layout().lineCount; }

void Text::ForceMeshUpdate() {
  // With valid_ cleared, measureScale() takes the rectangle's screen scale.
  valid_ = false;
  layout();
}

void Text::Populate(UiMeshBuilder& b, float rasterScale) {
  if (text.empty()) return;
  const RectTransform* rt = rectTransform();
  if (!rt) return;
  EnsureLayout(rasterScale);
  const Rect r = rt->rect();
  // Quad y runs down from the top edge: with yMax 100, y0 10 and y1 22 give 78 to 90.
  for (const GlyphQuad& q : layout_.quads)
    b.AddQuad(r.xMin() + q.x0, r.yMax() - q.y1, r.xMin() + q.x1, r.yMax() - q.y0, q.u0, q.v0, q.u1, q.v1);
}

}  // namespace engine
