/*
 * Holds the rival's side of the corn race: implement objects, one of which is shown at the start
 * according to the level, and the count at which the rival wins.
 */
#pragma once

#include "gameplay/RaceTractor.h"
#include "platform/core/Ref.h"

namespace engine {
class SceneObject;
}

namespace game {

// The rival's tractor in the corn field.
class CornAiTractor : public RaceTractor<CornAiTractor> {
 public:
  // Compared with the rival's counter once Check is set; the player finishes at 185, so the rival
  // must work six more patches.
  static constexpr int kTarget = 191;

  // --- editor-set -------------------------------------------------------------------------------
  engine::Ref<engine::SceneObject> Hull;
  engine::Ref<engine::SceneObject> SprayMachine;
  engine::Ref<engine::SceneObject> SeedsMachine;
  engine::Ref<engine::SceneObject> CuttMachine;
  engine::Ref<engine::SceneObject> WaterMachine;
  engine::Ref<engine::SceneObject> KiyariMachine;
  engine::Ref<engine::SceneObject> hal;
  engine::Ref<engine::SceneObject> kyar;

  void Start() override;
  void Update() override;
  void OnTriggerEnter(engine::Collider* other) override;
};

}  // namespace game
