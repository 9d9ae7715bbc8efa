#pragma once

#include <string_view>

#include "platform/ui/Text.h"

namespace engine {

// The text-mesh flavour of a label: the same layout, plus measuring any string without showing it
// (GetPreferredValues), as the alert dialog and menus size boxes to text.
class TextMeshLabel : public Text {
 public:
  TextMeshLabel();
  // Preferred (width, height) of text with this label's font settings, unbounded (lines break
  // only at "\n").
  Vector2 GetPreferredValues(std::string_view text);
  // The same, wrapped at the given width (0: no wrapping).
  Vector2 GetPreferredValues(std::string_view text, float width, float height);
};

}  // namespace engine
