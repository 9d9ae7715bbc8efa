#pragma once

#include "gameplay/RaceTractor.h"
#include "platform/core/Ref.h"

namespace engine {
class SceneObject;
}

namespace game {

// The player's tractor in the rice field: fits the implement of the level and ends the race when
// the player's count reaches the target first.
class PlayerTractor : public RaceTractor<PlayerTractor> {
 public:
  static constexpr int kTarget = 200;  // worked patches the player needs on the rice field

  // --- editor-set -------------------------------------------------------------------------------
  engine::Ref<engine::SceneObject> Hull;          // plough
  engine::Ref<engine::SceneObject> SprayMachine;
  engine::Ref<engine::SceneObject> SeedsMachine;
  engine::Ref<engine::SceneObject> CuttMachine;
  engine::Ref<engine::SceneObject> WaterMachne;   // watering implement
  engine::Ref<engine::SceneObject> Chona;         // rice-seeding motion, its animation starts disabled

  void Start() override;
  void Update() override;
};

}  // namespace game
