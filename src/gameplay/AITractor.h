#pragma once

#include "gameplay/RaceTractor.h"
#include "platform/core/Ref.h"

namespace engine {
class SceneObject;
}

namespace game {

// The rival's tractor in the rice field: fits the implement of the level and ends the race when
// the rival's count reaches its target first.
class AITractor : public RaceTractor<AITractor> {
 public:
  static constexpr int kTarget = 208;

  // --- editor-set -------------------------------------------------------------------------------
  engine::Ref<engine::SceneObject> Hull;
  engine::Ref<engine::SceneObject> SprayMachine;
  engine::Ref<engine::SceneObject> SeedsMachine;
  engine::Ref<engine::SceneObject> CuttMachine;
  engine::Ref<engine::SceneObject> Watrmchn;
  engine::Ref<engine::SceneObject> Chona;

  void Start() override;
  void Update() override;
};

}  // namespace game
