#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/core/Color.h"

namespace engine {

// Surface look shared by renderers through std::shared_ptr<Material>. Identity matters: renderers
// holding the same material are drawn in one instanced batch, and changing its colour recolours
// them all (the crop material of a field is shared this way on purpose). Copy it for a private tint.
class Material {
 public:
  Material() = default;
  explicit Material(std::string name, const Color& color = Color::white, bool transparent = false)
      : name(std::move(name)), color(color), transparent(transparent) {}
  Material(const Material&) = default;
  Material& operator=(const Material&) = default;
  virtual ~Material() = default;

  static std::shared_ptr<Material> Create(std::string name, const Color& color = Color::white,
                                          bool transparent = false) {
    return std::make_shared<Material>(std::move(name), color, transparent);
  }
  // The plain white material renderers fall back to.
  static const std::shared_ptr<Material>& Default();

  std::string name = "Default";
  Color color = Color::white;
  // A second tint for two-tone surfaces (stripes, glowing lamp lenses) when the shader uses one.
  std::optional<Color> secondaryColor;
  // Blended with what is behind it (alpha from color.a and the vertex colours), drawn after opaque ones.
  bool transparent = false;
};

using MaterialRef = std::shared_ptr<Material>;

}  // namespace engine
