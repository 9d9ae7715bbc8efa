#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace engine {
class ParticleSystem;
}

namespace game {

// Rain over the view: a sheet of falling streaks (the "Rain" effect) that keeps above and a little
// ahead of the main camera, so it rains wherever one looks while the drops themselves fall in the
// world. Scenes switch it with `raining`; `intensity` scales the downpour.
class RainEmitter : public engine::Component {
 public:
  bool raining = false;
  float intensity = 1.0f;  // 1: the effect's own rate
  float height = 13.0f;    // m above the camera where drops start
  float ahead = 9.0f;      // m in front of the camera, where most of the view is

  engine::ParticleSystem* rain() { return rain_.get(); }

  void Awake() override;
  void LateUpdate() override;

 private:
  engine::Ref<engine::ParticleSystem> rain_;
  float baseRate_ = 0.0f;
};

}  // namespace game
