#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "camera/TractorCamera.h"
#include "camera/VMX_CinematicCamera.h"
#include "camera/VMX_FixedCamera.h"
#include "camera/VMX_HoodCamera.h"
#include "camera/VMX_WheelCamera.h"
#include "platform/core/Mathf.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "platform/render/PrimitiveMesh.h"
#include "test_support/HeadlessWorld.h"
#include "vehicle/TractorController.h"
#include "vehicle/VMX_Settings.h"
#include "vehicle/VehicleServices.h"
#include "vehicle_scene/TractorSceneManager.h"
#include "vehicle_scene/VMX_InputManager.h"

namespace camera_test {

using engine::Mathf;
using engine::Quaternion;
using engine::SceneObject;
using engine::Vector3;
using game::TractorCamera;
using game::TractorController;
using Mode = game::TractorCamera::CameraMode;

// A driving scene with a scene manager, a camera rig and a vehicle; the scene manager wires them up
// the way the game does (camera announced, vehicle announced, camera pointed at it).
class CameraTest : public ::testing::Test {
 protected:
  void SetUp() override {
    game::VMX_Settings::SetInstance(std::make_shared<game::VMX_Settings>());
    manager = game::TractorSceneManager::Instance();
  }
  void TearDown() override {
    game::VMX_Settings::SetInstance(nullptr);
    game::VehicleServices::sharedInputs = nullptr;
    game::VehicleServices::logitechHShifterUsed = nullptr;
    game::VehicleServices::logitechSteeringUsed = nullptr;
    game::VehicleServices::activePlayerVehicle = nullptr;
    // The action asset is static; dropping it here keeps it from outliving the input system's
    // own registry at program exit.
    game::VMX_InputManager::ResetInputActions();
  }

  TractorCamera* MakeRig(const std::function<void(TractorCamera*)>& author = {}) {
    TractorCamera* made = nullptr;
    w.Build("TractorCamera", [&](SceneObject* o) {
      made = o->AddComponent<TractorCamera>();
      made->BuildRig();
      if (author) author(made);
    });
    return made;
  }

  // Something that looks like a vehicle to the camera: a weightless body with a 2 x 2 x 4 m box on
  // the ground under its reference point, and a controller without wheels (so it never overwrites
  // the speed, direction and ground flag a test sets).
  TractorController* MakeStandIn(const Vector3& at = Vector3::zero, const Quaternion& rot = Quaternion::identity,
                                 const std::function<void(SceneObject*)>& extra = {}) {
    TractorController* made = nullptr;
    w.Build("Vehicle", [&](SceneObject* o) {
      o->SetPositionAndRotation(at, rot);
      auto* body = o->AddComponent<engine::Rigidbody>();
      body->useGravity = false;
      auto* box = o->AddComponent<engine::BoxCollider>();
      box->setCenter(Vector3(0, 1, 0));
      box->setSize(Vector3(2, 2, 4));
      made = o->AddComponent<TractorController>();
      if (extra) extra(o);
    });
    made->isGrounded = true;
    return made;
  }

  // Rig and stand-in, registered through the scene manager; the view has had `settle` seconds.
  void MakeScene(const std::function<void(TractorCamera*)>& author = {}, float settle = 1.0f,
                 const std::function<void(SceneObject*)>& extra = {}) {
    rig = MakeRig([&](TractorCamera* r) {
      r->TPSAutoFocus = false;  // the stand-in draws nothing, so a focus would shrink the view to 0
      if (author) author(r);
    });
    car = MakeStandIn(Vector3::zero, Quaternion::identity, extra);
    w.Step();
    if (settle > 0.0f) w.StepSeconds(settle);
  }

  // A static box.
  static SceneObject* Wall(const std::string& name, const Vector3& center, const Vector3& size) {
    SceneObject* o = SceneObject::Create(name);
    o->setPosition(center);
    o->AddComponent<engine::BoxCollider>()->setSize(size);
    return o;
  }

  // Where the chase view puts the rig for a view rotation R once the smoothing has settled.
  Vector3 ChasePoint(const Quaternion& R) const {
    const SceneObject* c = car->sceneObject();
    return c->position() + R * Vector3(0, 0, -(rig->TPSDistance + rig->currentZoomScroll())) +
           c->rotation() * rig->TPSOffset + Vector3(0, rig->TPSHeight, 0);
  }

  float RigYaw() const { return rig->sceneObject()->eulerAngles().y; }
  SceneObject* RigObject() const { return rig->sceneObject(); }
  engine::Camera* Cam() const { return rig->actualCamera.get(); }

  test::HeadlessWorld w;
  engine::PhysicsWorld physics{w.world()};
  game::TractorSceneManager* manager = nullptr;
  TractorCamera* rig = nullptr;
  TractorController* car = nullptr;
};

inline void ExpectNear(const Vector3& a, const Vector3& b, float tol, const char* what = "") {
  EXPECT_NEAR(a.x, b.x, tol) << what;
  EXPECT_NEAR(a.y, b.y, tol) << what;
  EXPECT_NEAR(a.z, b.z, tol) << what;
}

}  // namespace camera_test
