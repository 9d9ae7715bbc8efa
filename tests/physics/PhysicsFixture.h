#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/SceneObject.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/WheelCollider.h"
#include "test_support/HeadlessWorld.h"

namespace physics_test {

using engine::Quaternion;
using engine::SceneObject;
using engine::Vector3;

// A headless world whose frames are exactly one physics step long, with physics running.
struct PhysicsScene {
  test::HeadlessWorld w{0.02f};
  engine::PhysicsWorld physics{w.world()};

  void Step(int frames = 1) { w.Step(frames); }
  void StepSeconds(float s) { w.Step(static_cast<int>(s / 0.02f + 0.5f)); }
};

// A static box with its top face at height `top`.
inline SceneObject* Ground(const std::string& name, const Vector3& size, float top = 0.0f,
                           const Quaternion& rotation = Quaternion::identity, const Vector3& at = Vector3::zero) {
  SceneObject* o = SceneObject::Create(name);
  o->setRotation(rotation);
  o->setPosition(at + Vector3(0, top, 0) - rotation * Vector3(0, size.y * 0.5f, 0));
  o->AddComponent<engine::BoxCollider>()->setSize(size);
  return o;
}

inline SceneObject* Box(const std::string& name, const Vector3& pos, const Vector3& size, float mass) {
  SceneObject* o = SceneObject::Create(name);
  o->setPosition(pos);
  o->AddComponent<engine::BoxCollider>()->setSize(size);
  o->AddComponent<engine::Rigidbody>()->setMass(mass);
  return o;
}

// Records every physics hook it receives.
struct Recorder : engine::Component {
  int triggerEnter = 0, triggerExit = 0;
  int collisionEnter = 0, collisionStay = 0, collisionExit = 0;
  std::vector<engine::Collider*> enteredBy;
  engine::Collision firstEnter, lastStay;
  void OnTriggerEnter(engine::Collider* c) override {
    ++triggerEnter;
    enteredBy.push_back(c);
  }
  void OnTriggerExit(engine::Collider*) override { ++triggerExit; }
  void OnCollisionEnter(const engine::Collision& c) override {
    if (collisionEnter++ == 0) firstEnter = c;
  }
  void OnCollisionStay(const engine::Collision& c) override {
    ++collisionStay;
    lastStay = c;
  }
  void OnCollisionExit(const engine::Collision&) override { ++collisionExit; }
};

// A four-wheel test vehicle: a 1500 kg box chassis facing +z with wheels at the corners, centre of
// mass at the object's origin so the load splits evenly.
struct Vehicle {
  SceneObject* root = nullptr;
  engine::Rigidbody* body = nullptr;
  engine::WheelCollider* wheels[4] = {};  // front left, front right, rear left, rear right

  static constexpr float kMass = 1500.0f;
  static constexpr float kSpring = 45000.0f;
  static constexpr float kDamper = 2500.0f;
  static constexpr float kTravel = 0.3f;
  static constexpr float kRadius = 0.4f;

  engine::WheelCollider& fl() { return *wheels[0]; }
  engine::WheelCollider& fr() { return *wheels[1]; }
  engine::WheelCollider& rl() { return *wheels[2]; }
  engine::WheelCollider& rr() { return *wheels[3]; }

  void Brake(float torque) {
    for (auto* w : wheels) w->brakeTorque = torque;
  }
  void Drive(float rearTorque) {
    rl().motorTorque = rr().motorTorque = rearTorque;
  }
  void Steer(float degrees) { fl().steerAngle = fr().steerAngle = degrees; }
  float Speed() const { return Vector3::Dot(body->velocity(), root->forward()); }
};

// Builds the vehicle with its wheels' tops `clearance` above the ground under `at`.
inline Vehicle MakeVehicle(const Vector3& at, const Quaternion& rotation = Quaternion::identity) {
  Vehicle v;
  v.root = SceneObject::Create("Vehicle");
  v.root->SetPositionAndRotation(at + rotation * Vector3(0, 0.8f, 0), rotation);
  auto* chassis = v.root->AddComponent<engine::BoxCollider>();
  chassis->setSize(Vector3(1.8f, 0.5f, 4.0f));
  chassis->setCenter(Vector3(0, 0.5f, 0));
  v.body = v.root->AddComponent<engine::Rigidbody>();
  v.body->setMass(Vehicle::kMass);
  v.body->setCenterOfMass(Vector3::zero);
  v.body->sleepThreshold = 0.0f;  // the wheels must hold it still by themselves
  const Vector3 corners[4] = {{-0.8f, 0, 1.3f}, {0.8f, 0, 1.3f}, {-0.8f, 0, -1.3f}, {0.8f, 0, -1.3f}};
  const char* names[4] = {"FL", "FR", "RL", "RR"};
  for (int i = 0; i < 4; ++i) {
    SceneObject* wo = SceneObject::Create(names[i], v.root);
    wo->setLocalPosition(corners[i]);
    auto* wc = wo->AddComponent<engine::WheelCollider>();
    wc->radius = Vehicle::kRadius;
    wc->mass = 40.0f;
    wc->wheelDampingRate = 1.0f;
    wc->suspensionDistance = Vehicle::kTravel;
    wc->forceAppPointDistance = 0.1f;
    wc->suspensionSpring = {Vehicle::kSpring, Vehicle::kDamper, 0.5f};
    wc->forwardFriction = {0.375f, 1.0f, 0.8f, 0.5f, 1.25f};
    wc->sidewaysFriction = {0.275f, 1.0f, 0.5f, 0.75f, 1.25f};
    v.wheels[i] = wc;
  }
  return v;
}

}  // namespace physics_test
