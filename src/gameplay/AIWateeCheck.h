#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace engine {
class SceneObject;
}

namespace game {

// The rival's watering: from the moment it is enabled it waters without pause.
class AIWateeCheck : public engine::Component {
 public:
  static constexpr float kStepSeconds = 0.4f;

  // --- editor-set -------------------------------------------------------------------------------
  engine::Ref<engine::SceneObject> Waterpart;
  std::vector<engine::Ref<engine::SceneObject>> Allfasl;

  // --- state ------------------------------------------------------------------------------------
  bool FaslCheck = false;  // a watering step is due
  bool ScndCheck = false;  // watering stopped (nothing sets it yet)

  void OnEnable() override;
  void Update() override;
};

}  // namespace game
