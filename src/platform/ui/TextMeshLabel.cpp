/*
 * Measures any string on a scratch copy of the label's settings, so neither its shown text nor its
 * cached layout changes.
 */
#include "platform/ui/TextMeshLabel.h"

namespace engine {

TextMeshLabel::TextMeshLabel() = default;

Vector2 TextMeshLabel::GetPreferredValues(std::string_view t) { return GetPreferredValues(t, 0.0f, 0.0f); }

Vector2 TextMeshLabel::GetPreferredValues(std::string_view t, float width, float height) {
  TextSettings s = CurrentSettings(measureScale());
  // Style, line spacing and wrap mode still come from the label.
  s.text = std::string(t);
  s.rectWidth = Mathf::Max(width, 0.0f);
  s.rectHeight = Mathf::Max(height, 0.0f);
  s.overflowVertical = true;
  const TextLayout l = Font::Default().Layout(s);
  return {l.preferredWidth, l.preferredHeight};
}

}  // namespace engine
