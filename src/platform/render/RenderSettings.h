#pragma once

#include <memory>

#include "platform/core/Color.h"
#include "platform/render/SkyMaterial.h"

namespace engine {

// Scene-wide lighting and sky. Scenes set it when they load; the weather swaps the sky.
struct RenderSettings {
  static inline std::shared_ptr<SkyMaterial> skybox;  // none: cameras clear to their background colour
  static inline Color ambientLight{0.42f, 0.45f, 0.50f, 1.0f};
  static inline bool fog = false;
  static inline Color fogColor{0.5f, 0.5f, 0.5f, 1.0f};
  static inline float fogDensity = 0.01f;  // exponential-squared fog

  static void Reset() {
    skybox.reset();
    ambientLight = Color(0.42f, 0.45f, 0.50f, 1.0f);
    fog = false;
    fogColor = Color(0.5f, 0.5f, 0.5f, 1.0f);
    fogDensity = 0.01f;
  }
};

}  // namespace engine
