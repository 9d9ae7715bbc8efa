#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"
#include "platform/input/InputDevices.h"
#include "platform/input/InputSystem.h"
#include "test_support/HeadlessWorld.h"

namespace input_test {

// Runs a function in Update, to look at input the way game code does in the middle of a frame.
class UpdateProbe : public engine::Component {
 public:
  std::function<void()> onUpdate;
  void Update() override {
    if (onUpdate) onUpdate();
  }
};

// A headless world with the input system in its frame loop and a fresh device snapshot.
class InputFixture : public ::testing::Test {
 protected:
  InputFixture() {
    devices().Clear();
    world_.world().AddSystem(&system_);
  }
  ~InputFixture() override {
    world_.world().RemoveSystem(&system_);
    devices().Clear();
  }

  static engine::InputDevices& devices() { return engine::InputDevices::current(); }
  void Step(int frames = 1) { world_.Step(frames); }
  // Calls `fn` in the Update of every frame from now on.
  void EveryUpdate(std::function<void()> fn) {
    world_.Build("probe", [&](engine::SceneObject* obj) { obj->AddComponent<UpdateProbe>()->onUpdate = std::move(fn); });
  }

  test::HeadlessWorld world_;
  engine::InputSystem system_;
};

}  // namespace input_test
