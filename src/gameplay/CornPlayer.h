#pragma once

#include "gameplay/RaceTractor.h"
#include "platform/core/Ref.h"

namespace engine {
class SceneObject;
}

namespace game {

// The player's tractor in the corn field: fits the implement of the level, starts the implement
// motions at the "animators" zones and ends the race when the player's count reaches the target first.
class CornPlayer : public RaceTractor<CornPlayer> {
 public:
  static constexpr int kTarget = 185;  // worked patches the player needs on the corn field

  // --- editor-set -------------------------------------------------------------------------------
  engine::Ref<engine::SceneObject> Hull;
  engine::Ref<engine::SceneObject> SprayMachine;
  engine::Ref<engine::SceneObject> SeedsMachine;
  engine::Ref<engine::SceneObject> CuttMachine;
  engine::Ref<engine::SceneObject> WaterMachine;
  engine::Ref<engine::SceneObject> KiyariMachine;
  engine::Ref<engine::SceneObject> hal;   // plough motion
  engine::Ref<engine::SceneObject> kyar;  // Kayari motion
  engine::Ref<engine::SceneObject> sed;   // seeder motion

  void Start() override;
  void Update() override;
  void OnTriggerEnter(engine::Collider* other) override;
};

}  // namespace game
