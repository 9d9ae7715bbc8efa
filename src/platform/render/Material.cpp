/*
 * Creates the fallback material on first use and shares that instance.
 */
#include "platform/render/Material.h"

namespace engine {

const std::shared_ptr<Material>& Material::Default() {
  static const std::shared_ptr<Material> m = Create("Default");
  return m;
}

}  // namespace engine
