#pragma once

#include "content/FieldTunables.h"
#include "platform/core/SceneObject.h"

namespace game {

// The implements hung behind one tractor, each an inactive object named after the tractor
// component's field ("Hull", "WaterMachne", ...), carrying a trigger box collider with the task's
// tag and, as its first child, the tool effect (dust, water jet, falling seed, spray mist, chaff),
// inactive until a patch switches it on. The motion objects ("Chona", "hal", "kyar", "sed") carry a
// disabled Animation with a looping clip.
struct ImplementSet {
  engine::SceneObject* Hull = nullptr;
  engine::SceneObject* WaterMachine = nullptr;  // "WaterMachne" / "Watrmchn" / "WaterMachine" by side
  engine::SceneObject* SeedsMachine = nullptr;
  engine::SceneObject* SprayMachine = nullptr;
  engine::SceneObject* CuttMachine = nullptr;
  engine::SceneObject* KiyariMachine = nullptr;  // corn only
  engine::SceneObject* Chona = nullptr;          // rice only
  engine::SceneObject* hal = nullptr;            // corn only
  engine::SceneObject* kyar = nullptr;           // corn only
  engine::SceneObject* sed = nullptr;            // corn player only
};

// Builds the field's implements under `tractor`, their front edge at local z = `hitchZ` (the
// tractor's rear). The rice rival's colliders carry the "AI" tags; the corn rival's the player's.
ImplementSet BuildImplements(engine::SceneObject* tractor, RaceField field, bool rival, float hitchZ);

}  // namespace game
