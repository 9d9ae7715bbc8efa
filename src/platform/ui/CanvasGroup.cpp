/*
 * Combines the settings of the enabled groups from an object upwards; without a group the result
 * is alpha 1, interactable and blocking.
 */
#include "platform/ui/CanvasGroup.h"

#include "platform/core/SceneObject.h"

namespace engine {

namespace {
// Walks obj and its ancestors, calling f(group) for each enabled group until one ignores its parents.
template <class F>
void ForEachGroup(const SceneObject* obj, F&& f) {
  for (const SceneObject* o = obj; o; o = o->parent()) {
    bool stop = false;
    for (CanvasGroup* g : o->GetComponents<CanvasGroup>()) {
      if (!g->enabled()) continue;
      f(*g);
      // Ends the climb only after this object's remaining groups have been applied, since they
      // share its level.
      stop = stop || g->ignoreParentGroups;
    }
    if (stop) return;
  }
}
}  // namespace

float CanvasGroup::AlphaOf(const SceneObject* obj) {
  float a = 1.0f;
  // Nested groups at 0.5 and 0.5 give 0.25.
  ForEachGroup(obj, [&](const CanvasGroup& g) { a *= g.alpha; });
  return a;
}

bool CanvasGroup::InteractableAt(const SceneObject* obj) {
  bool on = true;
  ForEachGroup(obj, [&](const CanvasGroup& g) { on = on && g.interactable; });
  return on;
}

bool CanvasGroup::BlocksRaycastsAt(const SceneObject* obj) {
  bool on = true;
  ForEachGroup(obj, [&](const CanvasGroup& g) { on = on && g.blocksRaycasts; });
  return on;
}

}  // namespace engine
