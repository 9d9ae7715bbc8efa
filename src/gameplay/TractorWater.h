#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace engine {
class SceneObject;
}

namespace game {

// The player's hand-operated watering: while on, one crop after another shows its watered stage.
class TractorWater : public engine::Component {
 public:
  static inline engine::Ref<TractorWater> instance;
  static constexpr float kStepSeconds = 0.25f;

  // --- editor-set -------------------------------------------------------------------------------
  engine::Ref<engine::SceneObject> Waterpart;             // the water jet
  engine::Ref<engine::SceneObject> Btn;                   // watering button, with an attention animation
  std::vector<engine::Ref<engine::SceneObject>> Allfasl;  // crops still to be watered, in order

  // --- state ------------------------------------------------------------------------------------
  bool Check = false;      // a watering step is due
  bool ScndCheck = false;  // watering was stopped

  void WaterFun();  // the watering button
  void Wateroff();  // its stop button

  void Awake() override;
  void Start() override;
  void Update() override;
};

}  // namespace game
