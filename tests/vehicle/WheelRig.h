/*
 * Sets up a small, self-contained driving scene for wheel tests. Constructing a Rig installs its
 * settings and ground table as the shared instances; a test then lays a Ground, places a Vehicle
 * over it and calls Step so the wheels drop and settle. A slab and a table row are linked by the
 * material that SurfaceMaterial gives for the same name. Because those instances are global and
 * the destructor clears them, two Rigs must not be alive at once.
 */
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/core/SceneObject.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/WheelCollider.h"
#include "test_support/HeadlessWorld.h"
#include "vehicle/TractorController.h"
#include "vehicle/VMX_GroundMaterials.h"
#include "vehicle/VMX_Settings.h"
#include "vehicle/Wheel_Colliders.h"

// A running physics world with a four-wheel vehicle of our own and settings and ground materials
// of our own, so the wheel tests do not depend on the game's assets.
namespace wheel_test {

using engine::SceneObject;
using engine::Vector3;

// Ground 0 is the default; 1 asphalt, 2 mud, 3 a field terrain's second layer, 4 nails (flattens).
inline std::shared_ptr<game::VMX_GroundMaterials> TestGrounds() {
  auto g = std::make_shared<game::VMX_GroundMaterials>();
  // Appends one row, so the order of the calls below fixes the ground indexes that the tests
  // compare against. Add new grounds at the end.
  auto add = [&](const char* material, float fwd, float side, float slip, float damp, bool deflate = false) {
    game::GroundMaterialFrictions f;
    f.groundMaterial = game::VMX_GroundMaterials::SurfaceMaterial(material);
    f.forwardStiffness = fwd;
    f.sidewaysStiffness = side;
    f.slip = slip;
    f.damp = damp;
    f.deflate = deflate;
    g->frictions.push_back(f);
  };
  add("", 1.0f, 1.0f, 0.25f, 1.0f);
  add("Asphalt", 1.2f, 1.1f, 0.3f, 0.5f);
  add("Mud", 0.7f, 0.6f, 0.5f, 3.0f);
  add("Stubble", 0.9f, 0.8f, 0.4f, 2.0f);
  add("Nails", 1.0f, 1.0f, 0.25f, 1.0f, true);
  game::TerrainFrictions field;
  field.groundMaterial = game::VMX_GroundMaterials::SurfaceMaterial("Field");
  // The inner numbers are positions in `frictions`, so reordering the rows above would remap the
  // terrain layers too.
  field.splatmapIndexes = {{2}, {3}};  // layer 0 reads as mud, layer 1 as stubble
  g->terrainFrictions.push_back(field);
  return g;
}

struct Rig {
  test::HeadlessWorld w{0.02f};  // one physics step per frame
  // Must stay below `w`: it is built from that world, and members are destroyed in reverse order,
  // so it goes first.
  engine::PhysicsWorld physics{w.world()};
  std::shared_ptr<game::VMX_Settings> settings = std::make_shared<game::VMX_Settings>();
  // The installed instance is this same object, so a test can change a row or add one through
  // `grounds`.
  std::shared_ptr<game::VMX_GroundMaterials> grounds = TestGrounds();

  Rig() {
    settings->overrideBehavior = false;  // no preset unless a test selects one
    game::VMX_Settings::SetInstance(settings);
    game::VMX_GroundMaterials::SetInstance(grounds);
  }
  ~Rig() {
    game::VMX_Settings::SetInstance(nullptr);
    game::VMX_GroundMaterials::SetInstance(nullptr);
  }

  static engine::PhysicMaterialRef Material(const char* name) { return game::VMX_GroundMaterials::SurfaceMaterial(name); }

  // A static slab with its top at y = 0 and the given surface material.
  SceneObject* Ground(const char* material, const Vector3& centre = {20, 0, 20}, const Vector3& size = {60, 1, 60}) {
    return w.Build("Ground", [&](SceneObject* o) {
      // `centre` is the middle of the top face, not of the box: with a height of 1 the box centre
      // goes to y = -0.5. The defaults cover -10 to 50 in x and z.
      o->setPosition(centre - Vector3(0, size.y * 0.5f, 0));
      auto* box = o->AddComponent<engine::BoxCollider>();
      box->setSize(size);
      box->material = Material(material);
    });
  }

  // A 1500 kg vehicle facing +z at `at`, its wheels dropping onto the ground below. `author` sets
  // editor values before the hooks run.
  game::TractorController* Vehicle(const Vector3& at, const std::function<void(game::TractorController*)>& author = {}) {
    game::TractorController* car = nullptr;
    w.Build("Tractor", [&](SceneObject* root) {
      // With `at` on the ground the hubs start at 0.8 m. Radius 0.4 plus suspension travel 0.3
      // reaches 0.7 m down, leaving a 0.1 m drop.
      root->setPosition(at + Vector3(0, 0.8f, 0));
      auto* chassis = root->AddComponent<engine::BoxCollider>();
      chassis->setSize({1.8f, 0.5f, 4.0f});
      // Puts the box's underside 0.25 m above the root, so the wheels and not the chassis meet the
      // ground.
      chassis->setCenter({0, 0.5f, 0});
      root->AddComponent<engine::Rigidbody>()->setMass(1500.0f);
      SceneObject* com = SceneObject::Create("COM", root);
      // `corners`, `names`, `models` and `wheels` share one index order: front left, front right,
      // rear left, rear right. Negative x is the left side.
      const Vector3 corners[4] = {{-0.8f, 0, 1.3f}, {0.8f, 0, 1.3f}, {-0.8f, 0, -1.3f}, {0.8f, 0, -1.3f}};
      const char* names[4] = {"FL", "FR", "RL", "RR"};
      engine::Ref<SceneObject> models[4];
      engine::Ref<game::Wheel_Colliders> wheels[4];
      SceneObject* holder = SceneObject::Create("Wheel Colliders", root);
      for (int i = 0; i < 4; ++i) {
        SceneObject* model = SceneObject::Create(std::string(names[i]) + " model", root);
        // 0.15 is half the 0.3 m suspension travel set below.
        model->setLocalPosition(corners[i] - Vector3(0, 0.15f, 0));
        models[i] = model;
        SceneObject* wo = SceneObject::Create(names[i], holder);
        wo->setLocalPosition(corners[i]);
        auto* wc = wo->AddComponent<engine::WheelCollider>();
        wc->radius = 0.4f;
        wc->mass = 40.0f;
        wc->wheelDampingRate = 1.0f;
        wc->suspensionDistance = 0.3f;
        wc->forceAppPointDistance = 0.1f;
        wc->suspensionSpring = {45000.0f, 2500.0f, 0.5f};
        // Slip and value at the peak, slip and value at the tail, then stiffness. On the ground
        // the 1.25 is replaced by a stiffness derived from the ground's row.
        wc->forwardFriction = {0.375f, 1.0f, 0.8f, 0.5f, 1.25f};
        wc->sidewaysFriction = {0.275f, 1.0f, 0.5f, 0.75f, 1.25f};
        wheels[i] = wo->AddComponent<game::Wheel_Colliders>();
      }
      car = root->AddComponent<game::TractorController>();
      car->COM = com;
      car->FrontLeftWheelTransform = models[0];
      car->FrontRightWheelTransform = models[1];
      car->RearLeftWheelTransform = models[2];
      car->RearRightWheelTransform = models[3];
      car->FrontLeftWheelCollider = wheels[0];
      car->FrontRightWheelCollider = wheels[1];
      car->RearLeftWheelCollider = wheels[2];
      car->RearRightWheelCollider = wheels[3];
      // Runs after the references are assigned, so it can reach wheels through FL() and the like,
      // or clear a reference to test its absence.
      if (author) author(car);
    });
    return car;
  }

  // At 0.02 s a frame, 50 frames simulate one second.
  void Step(int frames = 1) { w.Step(frames); }
};

inline game::Wheel_Colliders* FL(game::TractorController* c) { return c->FrontLeftWheelCollider.get(); }
inline game::Wheel_Colliders* FR(game::TractorController* c) { return c->FrontRightWheelCollider.get(); }
inline game::Wheel_Colliders* RL(game::TractorController* c) { return c->RearLeftWheelCollider.get(); }
inline game::Wheel_Colliders* RR(game::TractorController* c) { return c->RearRightWheelCollider.get(); }

}  // namespace wheel_test
