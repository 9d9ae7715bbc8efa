#pragma once

#include "platform/core/Component.h"

namespace engine {

class SceneObject;

// Fades and gates a subtree: alpha multiplies every graphic's alpha below it; interactable false
// makes every widget below non-interactable; blocksRaycasts false lets pointers pass through the
// subtree to whatever lies under it. Groups multiply down the hierarchy unless one ignores its
// parents. A disabled group has no effect.
class CanvasGroup : public Component {
 public:
  float alpha = 1.0f;
  bool interactable = true;
  bool blocksRaycasts = true;
  bool ignoreParentGroups = false;

  // The combined effect of the enabled groups on obj and its ancestors.
  static float AlphaOf(const SceneObject* obj);
  static bool InteractableAt(const SceneObject* obj);
  static bool BlocksRaycastsAt(const SceneObject* obj);
};

}  // namespace engine
