#pragma once

#include <string>

#include "platform/ui/Font.h"
#include "platform/ui/Graphic.h"

namespace engine {

enum class HorizontalWrapMode { Wrap, Overflow };
enum class VerticalWrapMode { Truncate, Overflow };

// A text label laid out by Font::Default() (DejaVu Sans) in its rectangle: the same numbers
// headless and windowed. Fields are plain; the layout is redone whenever any of them or the
// rectangle's size changes (checked on use, so setting `text` every frame costs nothing when it
// does not change).
class Text : public Graphic {
 public:
  std::string text;
  float fontSize = 14.0f;
  FontStyle fontStyle = FontStyle::Normal;
  TextAnchor alignment = TextAnchor::UpperLeft;
  HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
  VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
  float lineSpacing = 1.0f;

  Text();

  // Width the text asks for on one line per "\n" (canvas units).
  float preferredWidth();
  // Height of the text as laid out in the rectangle's width (canvas units).
  float preferredHeight();
  int lineCount();
  // Redoes the layout now (the alert dialog measures right after changing text or size).
  void ForceMeshUpdate();
  void ForceLayoutUpdate() { ForceMeshUpdate(); }
  // The current layout (redone first when out of date).
  const TextLayout& layout();

  void Populate(UiMeshBuilder& builder, float rasterScale) override;

 protected:
  TextSettings CurrentSettings(float rasterScale) const;
  // The raster scale measurements use: the last draw's, else the rectangle's screen scale.
  float measureScale() const;

 private:
  void EnsureLayout(float rasterScale);
  void FillSettings(float rasterScale, TextSettings& s) const;
  TextSettings cachedSettings_;
  TextSettings probe_;  // this frame's settings, compared with the cached ones; keeps its string's storage
  TextLayout layout_;
  float unwrappedWidth_ = 0.0f;
  bool valid_ = false;
  std::uint64_t atlasGeneration_ = 0;
};

}  // namespace engine
