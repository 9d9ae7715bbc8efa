#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace engine {

// Physics layer names (0..31) and bit masks over them. Layers 0 "Default", 1 "TransparentFX",
// 2 "Ignore Raycast", 4 "Water", 5 "UI" exist from the start; content defines the rest by name.
struct LayerMask {
  static constexpr int kDefaultRaycastLayers = ~(1 << 2);
  static constexpr int kAllLayers = ~0;

  static int NameToLayer(std::string_view name);  // -1 when unknown
  static std::string LayerToName(int layer);      // "" when unnamed
  static int GetMask(std::initializer_list<std::string_view> names);
  static void Define(int layer, std::string name);
  static void ResetToDefaults();
};

}  // namespace engine
