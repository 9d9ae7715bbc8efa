#include "platform/backend/SurfaceStyle.h"

#include <cctype>

namespace engine {

SurfaceKind SurfaceKindOf(std::string_view materialName) {
  // A case-blind search without a lower-cased copy: the queue asks once per batch per frame.
  auto has = [materialName](std::string_view word) {
    if (word.size() > materialName.size()) return false;
    for (std::size_t i = 0; i + word.size() <= materialName.size(); ++i) {
      std::size_t k = 0;
      while (k < word.size() &&
             std::tolower(static_cast<unsigned char>(materialName[i + k])) == static_cast<unsigned char>(word[k]))
        ++k;
      if (k == word.size()) return true;
    }
    return false;
  };
  // Order matters: "Field Paddy Water" is mud before it is a field, "Track Crop Green" a crop.
  struct Rule {
    std::string_view word;
    SurfaceKind kind;
  };
  static constexpr Rule kRules[] = {
      {"terrain", SurfaceKind::Terrain}, {"asphalt", SurfaceKind::Asphalt}, {"concrete", SurfaceKind::Asphalt},
      {"road", SurfaceKind::Asphalt},    {"mud", SurfaceKind::Mud},         {"paddy", SurfaceKind::Mud},
      {"puddle", SurfaceKind::Mud},      {"crop", SurfaceKind::Crop},       {"wheat", SurfaceKind::Crop},
      {"stubble", SurfaceKind::Crop},    {"straw", SurfaceKind::Crop},      {"sprout", SurfaceKind::Crop},
      {"grass", SurfaceKind::Grass},     {"lawn", SurfaceKind::Grass},      {"meadow", SurfaceKind::Grass},
      {"soil", SurfaceKind::Soil},       {"furrow", SurfaceKind::Soil},     {"ridge", SurfaceKind::Soil},
      {"dirt", SurfaceKind::Soil},       {"earth", SurfaceKind::Soil},
  };
  for (const Rule& r : kRules)
    if (has(r.word)) return r.kind;
  return SurfaceKind::Plain;
}

}  // namespace engine
