#pragma once

// Shared set-up of the vehicle-scene tests: a headless world with a fresh settings asset, lightweight
// vehicles (a controller alone, enough for the registry) and the real reference tractor on physics.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "content/TractorCatalog.h"
#include "content/TractorPrefab.h"
#include "platform/core/SceneObject.h"
#include "platform/input/InputDevices.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "test_support/HeadlessWorld.h"
#include "vehicle/TractorController.h"
#include "vehicle/VMX_GroundMaterials.h"
#include "vehicle/VMX_Settings.h"
#include "vehicle/VehicleServices.h"
#include "vehicle_scene/InterfaceButton.h"
#include "vehicle_scene/TractorSceneManager.h"
#include "vehicle_scene/VMX_InputManager.h"

namespace scene_test {

class SceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    settings = std::make_shared<game::VMX_Settings>();
    // Creation must not change the frame loop's step unless a test asks.
    settings->overrideFixedTimeStep = false;
    settings->overrideFPS = false;
    settings->lockAndUnlockCursor = false;
    game::VMX_Settings::SetInstance(settings);
    game::VMX_GroundMaterials::SetInstance(std::make_shared<game::VMX_GroundMaterials>());
    engine::InputDevices::current().Clear();
    *game::InterfaceButton::mobileInputs = game::VMX_Inputs{};
  }

  void TearDown() override {
    physics.reset();
    game::VehicleServices::sharedInputs = nullptr;
    game::VehicleServices::logitechSteeringUsed = nullptr;
    game::VehicleServices::logitechHShifterUsed = nullptr;
    game::VehicleServices::activePlayerVehicle = nullptr;
    game::VMX_Settings::SetInstance(nullptr);
    game::VMX_GroundMaterials::SetInstance(nullptr);
    engine::InputDevices::current().Clear();
  }

  void StartPhysics() { physics = std::make_unique<engine::PhysicsWorld>(w.world()); }

  game::TractorSceneManager* Manager(const std::function<void(game::TractorSceneManager*)>& author = {}) {
    game::TractorSceneManager* made = nullptr;
    w.Build("Scene Manager", [&](engine::SceneObject* o) {
      made = o->AddComponent<game::TractorSceneManager>();
      if (author) author(made);
    });
    return made;
  }

  // A controller without body or wheels: it announces itself and carries the flags, nothing more.
  game::TractorController* Vehicle(const std::string& name) {
    game::TractorController* made = nullptr;
    w.Build(name, [&](engine::SceneObject* o) { made = o->AddComponent<game::TractorController>(); });
    return made;
  }

  // The reference tractor standing on a ground slab, settled.
  game::TractorController* Tractor(const engine::Vector3& at = {0.0f, 0.2f, 0.0f}) {
    const auto catalog = game::TractorCatalog::Instance();
    EXPECT_TRUE(catalog);
    if (!catalog) return nullptr;
    const game::TractorSpec* spec = catalog->Find("reference");
    EXPECT_NE(spec, nullptr);
    if (!spec) return nullptr;
    engine::SceneObject* root = nullptr;
    {
      engine::ActivationBatch batch;
      root = game::BuildTractor(*spec);
      root->setPosition(at);
    }
    return root->GetComponent<game::TractorController>();
  }

  void Ground() {
    w.Build("Ground", [](engine::SceneObject* g) {
      g->setPosition({0.0f, -0.5f, 0.0f});
      g->AddComponent<engine::BoxCollider>()->setSize({600.0f, 1.0f, 600.0f});
    });
  }

  test::HeadlessWorld w;
  std::shared_ptr<game::VMX_Settings> settings;
  std::unique_ptr<engine::PhysicsWorld> physics;
};

}  // namespace scene_test
