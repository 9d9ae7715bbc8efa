#pragma once

#include <memory>
#include <string>

#include "platform/render/Material.h"

namespace engine {

// The sky behind everything: a vertical gradient from bottom through horizon to top. The weather
// swaps between these ("sunny", "rainy") through RenderSettings::skybox.
class SkyMaterial : public Material {
 public:
  SkyMaterial() { name = "sky"; }
  SkyMaterial(std::string name, const Color& top, const Color& horizon, const Color& bottom)
      : Material(std::move(name), horizon), topColor(top), horizonColor(horizon), bottomColor(bottom) {}

  static std::shared_ptr<SkyMaterial> Create(std::string name, const Color& top, const Color& horizon,
                                             const Color& bottom) {
    return std::make_shared<SkyMaterial>(std::move(name), top, horizon, bottom);
  }

  Color topColor{0.32f, 0.55f, 0.90f, 1.0f};
  Color horizonColor{0.75f, 0.85f, 0.95f, 1.0f};
  Color bottomColor{0.35f, 0.33f, 0.30f, 1.0f};
};

}  // namespace engine
