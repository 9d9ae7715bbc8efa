#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace engine {
class SceneObject;
class Text;
}  // namespace engine

namespace game {

// The versus panel: the player against the rival before the start. On a field's first level it
// draws the rival's avatar and name and stores them for the later levels of the run.
class MissionStart : public engine::Component {
 public:
  static inline engine::Ref<MissionStart> instance;

  // --- editor-set -------------------------------------------------------------------------------
  engine::Ref<engine::Text> UserCoins;
  engine::Ref<engine::Text> AiCoins;
  std::vector<engine::Ref<engine::SceneObject>> Avatar;  // player's avatars, by "avatar"
  engine::Ref<engine::Text> uName;
  std::vector<engine::Ref<engine::SceneObject>> AiAvatar;
  std::vector<engine::Ref<engine::SceneObject>> AiName;

  // --- state ------------------------------------------------------------------------------------
  engine::Ref<engine::SceneObject> oa;  // rival avatar drawn on a first level
  engine::Ref<engine::SceneObject> on;  // rival name drawn on a first level
  int aI = 0;
  int nI = 0;

  void Awake() override;
  void OnEnable() override;
  void OnDestroy() override;
};

}  // namespace game
