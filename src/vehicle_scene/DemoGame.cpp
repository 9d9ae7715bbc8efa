/*
 * Handlers for a demo menu: the behavior choice is stored first and applied by InitBehavior, while
 * control scheme and quality are passed on at once.
 */
#include "vehicle_scene/DemoGame.h"

#include "platform/app/Application.h"
#include "platform/core/SceneObject.h"
#include "vehicle/TractorController.h"
#include "vehicle/VehicleTypes.h"
#include "vehicle_scene/MainAllController.h"
#include "vehicle_scene/TractorSceneManager.h"

namespace game {

void DemoGame::Spawn() {
  TractorSceneManager* scene = TractorSceneManager::Instance();
  if (!scene) return;
  if (TractorController* vehicle = scene->activePlayerVehicle.get()) engine::Destroy(vehicle->sceneObject());
}

void DemoGame::InitBehavior() { MainAllController::SetBehavior(selectedBehaviorIndex); }

void DemoGame::SetMobileController(int index) {
  // Checked before the cast, so no number without a scheme becomes an enum value; -1 or 4 leaves
  // the current scheme in place.
  if (index < 0 || index > 3) return;
  MainAllController::SetMobileController(static_cast<MobileController>(index));
}

void DemoGame::SetQuality(int index) { engine::Application::SetQualityLevel(index); }

void DemoGame::Quit() { engine::Application::Quit(); }

}  // namespace game
