/*
 * Passes pointer drags on to the player camera held by the scene manager. The on-screen control
 * setting is checked at creation and again on each drag, so turning it off later also stops the
 * orbit.
 */
#include "vehicle_scene/TractorDrag.h"

#include "platform/core/SceneObject.h"
#include "vehicle/VMX_Settings.h"
#include "vehicle_scene/PlayerCamera.h"
#include "vehicle_scene/TractorSceneManager.h"

namespace game {

namespace {

bool ControlsEnabled() {
  const VMX_Settings* settings = VMX_Settings::Instance();
  return settings && settings->mobileControllerEnabled;
}

}  // namespace

void TractorDrag::Awake() {
  if (!ControlsEnabled()) sceneObject()->SetActive(false);
}

void TractorDrag::OnDrag(const engine::PointerEventData& data) {
  if (!ControlsEnabled()) return;
  PlayerCamera* camera = TractorSceneManager::Instance()->activePlayerCamera.get();
  if (camera) camera->OnDrag(data.delta);
}

}  // namespace game
