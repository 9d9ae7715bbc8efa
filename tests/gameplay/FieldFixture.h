#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gameplay/Manager.h"
#include "platform/animation/Animation.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/Slider.h"
#include "test_support/HeadlessWorld.h"

namespace fields_test {

using engine::SceneObject;
using engine::Vector3;

inline bool Active(const SceneObject* o) { return o && o->activeSelf(); }
inline bool Active(const engine::Ref<SceneObject>& o) { return Active(o.get()); }

// A race scene cut down to what the field tasks touch: a manager holding the two counters, the
// finish panels, the controls, and the two lists of patches. The manager's object stays inactive so
// only the pieces under test run; its fields are what the tasks read.
struct RaceScene {
  test::HeadlessWorld w;
  engine::PhysicsWorld physics{w.world()};
  game::Manager* manager = nullptr;
  std::vector<SceneObject*> playerPatches, rivalPatches;

  explicit RaceScene(float frameTime = 0.02f) : w(frameTime) {
    engine::SettingsStore::OpenInMemory();
    SceneObject* holder = SceneObject::Create("Manager");
    holder->SetActive(false);
    manager = holder->AddComponent<game::Manager>();
    game::Manager::Instance = manager;
    manager->Progress = Counter("Progress");
    manager->AiProgress = Counter("AiProgress");
    manager->Complete = Panel("Complete", false);
    manager->FailLevel = Panel("FailLevel", false);
    manager->DisplayP = Panel("DisplayP", false);
    manager->ControlerBtn = Panel("ControlerBtn", true);
    manager->NewMat = engine::Material::Create("Crop", engine::Color(0.2f, 0.6f, 0.2f, 1));
  }
  ~RaceScene() { engine::SettingsStore::OpenInMemory(); }

  static engine::Slider* Counter(const std::string& name) {
    auto* s = SceneObject::Create(name)->AddComponent<engine::Slider>();
    s->maxValue = 1000;
    s->wholeNumbers = true;
    return s;
  }
  static SceneObject* Panel(const std::string& name, bool active) {
    SceneObject* o = SceneObject::Create(name);
    o->SetActive(active);
    return o;
  }

  // A patch: a 1.6 m trigger box with nine stages (stage 0 showing); a corn patch's stage 2 holds
  // crop rows with colliders and its stage 3 the seeds.
  template <class Kind>
  SceneObject* AddPatch(const Vector3& at, bool rival, bool corn = false) {
    auto& list = rival ? rivalPatches : playerPatches;
    SceneObject* p = w.Build((rival ? "AiPatch" : "Patch") + std::to_string(list.size()), [&](SceneObject* o) {
      o->setPosition(at);
      auto* box = o->AddComponent<engine::BoxCollider>();
      box->setSize({1.6f, 1, 1.6f});
      box->setIsTrigger(true);
      for (int i = 0; i < 9; ++i) {
        SceneObject* stage = SceneObject::Create("Stage" + std::to_string(i), o);
        stage->SetActive(i == 0);
        if (corn && i == 2)
          for (int r = 0; r < 2; ++r) SceneObject::Create("Row" + std::to_string(r), stage)->AddComponent<engine::BoxCollider>();
        if (corn && i == 3)
          for (int s = 0; s < 2; ++s) SceneObject::Create("Seed" + std::to_string(s), stage)->AddComponent<engine::MeshRenderer>();
      }
      o->AddComponent<Kind>();
    });
    list.push_back(p);
    (rival ? manager->AiFasl : manager->PlyrFasl).push_back(p);
    return p;
  }

  static bool Stage(const SceneObject* patch, int i) { return Active(patch->GetChild(i)); }
  static bool Worked(const SceneObject* patch) {
    auto* box = patch->GetComponent<engine::BoxCollider>();
    return !box->enabled();
  }

  float PlayerCount() const { return manager->Progress->value(); }
  float RivalCount() const { return manager->AiProgress->value(); }
};

// An implement: a tagged trigger box with its tool effect as first child (off until it works).
inline SceneObject* Implement(const std::string& tag, SceneObject* parent, const Vector3& local = Vector3::zero) {
  SceneObject* o = SceneObject::Create(tag + "Implement", parent);
  o->setLocalPosition(local);
  o->setTag(tag);
  auto* box = o->AddComponent<engine::BoxCollider>();
  box->setSize({0.6f, 0.6f, 0.6f});
  box->setIsTrigger(true);
  SceneObject::Create("Effect", o)->SetActive(false);
  return o;
}

// A tractor body moved by setting its pose (kinematic), like the rival on its path.
inline SceneObject* KinematicTractor(const std::string& name, const Vector3& at) {
  SceneObject* t = SceneObject::Create(name);
  t->setPosition(at);
  auto* rb = t->AddComponent<engine::Rigidbody>();
  rb->useGravity = false;
  rb->setIsKinematic(true);
  t->AddComponent<engine::BoxCollider>()->setSize({1, 0.5f, 1});
  return t;
}

// An object with a stopped animation, like Chona, hal, kyar and sed.
inline SceneObject* AnimatedPart(const std::string& name) {
  SceneObject* o = SceneObject::Create(name);
  o->AddComponent<engine::Animation>()->setEnabled(false);
  return o;
}

inline bool Playing(const SceneObject* part) {
  auto* a = part->GetComponent<engine::Animation>();
  return a && a->enabled();
}

// Drives a kinematic body in a straight line, one physics step per frame.
inline void DriveX(RaceScene& s, SceneObject* tractor, float metres, float perFrame = 0.1f) {
  const int frames = static_cast<int>(std::abs(metres) / perFrame + 0.5f);
  const float dir = metres >= 0 ? 1.0f : -1.0f;
  for (int i = 0; i < frames; ++i) {
    tractor->setPosition(tractor->position() + Vector3(perFrame * dir, 0, 0));
    s.w.Step();
  }
}

}  // namespace fields_test
