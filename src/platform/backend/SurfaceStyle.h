#pragma once

#include <string_view>

namespace engine {

// The kind of ground a material looks like, for the lit shader's procedural detail. Read from the
// material's name, which the scenes give in plain words ("Track Asphalt", "Field Paddy Water").
enum class SurfaceKind : int {
  Plain = 0,  // painted objects: no detail
  Asphalt = 1,
  Soil = 2,
  Grass = 3,
  Mud = 4,
  Crop = 5,
  Terrain = 6,  // blended terrain layers: soil or grass by the layer colour
};

SurfaceKind SurfaceKindOf(std::string_view materialName);

}  // namespace engine
