/*
 * Assembles the tools that hang behind a tractor out of primitive shapes, one object per field
 * task. Each tool is made in the same order: the tagged object, its effect, its trigger, then the
 * visible parts, some of them under a motion object that an animation clip moves. Field and side
 * decide the names, the tags and which motion objects exist; members that do not apply stay null.
 * Everything is parented under the tractor, and the returned set only points at it. Tools, effects
 * and animations all start switched off and are switched on separately.
 */
#include "content/Implements.h"

#include "content/MeshKit.h"
#include "platform/animation/Animation.h"
#include "platform/animation/AnimationClip.h"
#include "platform/physics/Collider.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/PrimitiveMesh.h"
#include "platform/scene/Prefab.h"

namespace game {

using engine::Color;
using engine::MaterialRef;
using engine::PrimitiveType;
using engine::SceneObject;
using engine::Vector3;

namespace {

// The name is the key into the shared material table, so the ploughs of both tractors draw with
// one material.
MaterialRef Paint() { return SharedMaterial("Implement Paint", Color(0.86f, 0.30f, 0.12f)); }
MaterialRef Steel() { return SharedMaterial("Implement Steel", Color(0.55f, 0.57f, 0.6f)); }
MaterialRef Tank() { return SharedMaterial("Implement Tank", Color(0.18f, 0.42f, 0.78f)); }
MaterialRef Hopper() { return SharedMaterial("Implement Hopper", Color(0.95f, 0.78f, 0.16f)); }

SceneObject* Part(SceneObject* parent, PrimitiveType type, const MaterialRef& m, const Vector3& pos, const Vector3& scale) {
  SceneObject* o = engine::PrimitiveMesh::CreateObject(type, "Part", parent, m);
  o->setLocalPosition(pos);
  o->setLocalScale(scale);
  return o;
}

// The tool effect: a registered particle effect when there is one, else a light see-through shape.
SceneObject* Effect(SceneObject* implement, const char* particles, const Color& look, const Vector3& pos,
                    const Vector3& scale) {
  SceneObject* fx = SceneObject::Create("ToolEffect", implement);
  fx->setLocalPosition(pos);
  if (particles) {
    // A name with no registered prefab leaves the effect object without particles, but it still
    // exists and can be switched on and off.
    if (engine::Prefab p = engine::Prefabs::Get(particles)) engine::Instantiate(p, fx);
  }
  // Alpha alone decides on the sphere, whatever the lookup gave: callers that name particles pass
  // 0 and get none, callers that pass nullptr give a visible colour.
  if (look.a > 0.0f) {
    // The implement's name is part of the material's key, so each tool's effect keeps its own
    // colour; one shared key would give them all the first colour asked for.
    SceneObject* s = Part(fx, PrimitiveType::Sphere, SharedMaterial(std::string("Effect ") + implement->name(), look, true),
                          Vector3(0, 0, 0), scale);
    if (auto* r = s->GetComponent<engine::MeshRenderer>()) r->castShadows = false;
  }
  fx->SetActive(false);
  return fx;
}

SceneObject* Implement(SceneObject* tractor, const std::string& name, const std::string& tag, float z) {
  SceneObject* o = SceneObject::Create(name, tractor);
  o->setLocalPosition(Vector3(0, 0, z));
  o->setTag(tag);
  return o;
}

// The trigger that works the patches: one patch column wide, reaching down to the ground.
void Trigger(SceneObject* implement, float width) {
  auto* box = implement->AddComponent<engine::BoxCollider>();
  box->setIsTrigger(true);
  // In the implement's space the box spans y 0 to 0.8 and z -1.1 to -0.1, so it trails just behind
  // the mounting point.
  box->setCenter(Vector3(0, 0.4f, -0.6f));
  box->setSize(Vector3(width, 0.8f, 1.0f));
}

// Parts that should move must be parented to the returned object. The trigger stays on the
// implement itself, so the clip does not shift the area being worked.
SceneObject* Motion(SceneObject* parent, const std::string& name, std::shared_ptr<engine::AnimationClip> clip) {
  SceneObject* o = SceneObject::Create(name, parent);
  auto* anim = o->AddComponent<engine::Animation>();
  anim->AddClip(std::move(clip));
  anim->setEnabled(false);  // the field tasks switch the motion on
  return o;
}

}  // namespace

ImplementSet BuildImplements(SceneObject* tractor, RaceField field, bool rival, float hitchZ) {
  const bool rice = field == RaceField::Rice;
  // Only the rice rival gets the second tag: the plough is "AIHall" there and "Hall" for the rice
  // player and both corn tractors.
  const bool aiTags = rival && rice;
  auto tag = [&](const char* player, const char* ai) { return std::string(aiTags ? ai : player); };
  // Tools extend towards negative z from here. With hitchZ at -1.5 the implement sits at -1.8 and
  // its trigger covers -2.9 to -1.9. The width of 1.6 is below the default patch size of 1.9, so a
  // centred pass stays within one column.
  const float z = hitchZ - 0.3f, width = 1.6f;
  ImplementSet s;

  // Plough: a frame with three shares that dig in.
  s.Hull = Implement(tractor, "Hull", tag("Hall", "AIHall"), z);
  // The effect is created before any part because it has to be the implement's first child.
  Effect(s.Hull, "SoilDust", Color(0, 0, 0, 0), Vector3(0, 0.3f, -0.8f), Vector3(1, 1, 1));
  Trigger(s.Hull, width);
  // In corn the frame and shares hang on the bobbing object; in rice they hang on the implement
  // directly and hal stays null.
  SceneObject* plough = rice ? s.Hull : (s.hal = Motion(s.Hull, "hal", engine::AnimationClip::Bob("PloughDig", Vector3(0, -0.06f, 0), 0.6f)));
  Part(plough, PrimitiveType::Cube, Paint(), Vector3(0, 0.55f, -0.5f), Vector3(1.7f, 0.12f, 0.9f));
  // The shares stand on a diagonal: x -0.55, 0, 0.55 go with z -0.75, -0.6, -0.45.
  for (int i = -1; i <= 1; ++i) Part(plough, PrimitiveType::Cube, Steel(), Vector3(i * 0.55f, 0.25f, -0.6f + i * 0.15f), Vector3(0.1f, 0.55f, 0.45f));

  // Water tank on a trailer with a spray bar behind.
  const char* waterName = rival ? (rice ? "Watrmchn" : "WaterMachine") : (rice ? "WaterMachne" : "WaterMachine");
  s.WaterMachine = Implement(tractor, waterName, tag("water", "AIWater"), z);
  Effect(s.WaterMachine, nullptr, Color(0.55f, 0.75f, 0.95f, 0.45f), Vector3(0, 0.3f, -1.9f), Vector3(1.8f, 0.35f, 0.4f));
  Trigger(s.WaterMachine, width);
  SceneObject* tank = Part(s.WaterMachine, PrimitiveType::Cylinder, Tank(), Vector3(0, 0.95f, -1.0f), Vector3(1.0f, 0.6f, 1.0f));
  // The cylinder's long axis is y; a quarter turn about x lays the tank along the direction of
  // travel.
  tank->setLocalRotation(engine::Quaternion::Euler(90, 0, 0));
  Part(s.WaterMachine, PrimitiveType::Cube, Steel(), Vector3(0, 0.45f, -1.7f), Vector3(1.9f, 0.06f, 0.06f));
  for (float x : {-0.55f, 0.55f}) {
    SceneObject* w = Part(s.WaterMachine, PrimitiveType::Cylinder, SharedMaterial("Implement Tyre", Color(0.08f, 0.08f, 0.08f)),
                          Vector3(x, 0.3f, -1.0f), Vector3(0.6f, 0.08f, 0.6f));
    // Turned about z instead, so the axle runs across the trailer.
    w->setLocalRotation(engine::Quaternion::Euler(0, 0, 90));
  }

  // Seeder: a yellow hopper over a row of coulters; seed falls behind it.
  s.SeedsMachine = Implement(tractor, "SeedsMachine", tag("Seed", "AISeed"), z);
  Effect(s.SeedsMachine, nullptr, Color(0.95f, 0.9f, 0.7f, 0.6f), Vector3(0, 0.25f, -1.0f), Vector3(1.4f, 0.15f, 0.2f));
  Trigger(s.SeedsMachine, width);
  SceneObject* seeder = s.SeedsMachine;
  // Only the corn player's hopper shakes. For the others sed stays null and the parts go straight
  // on the implement.
  if (!rice && !rival) seeder = s.sed = Motion(s.SeedsMachine, "sed", engine::AnimationClip::Swing("SeederShake", Vector3(2, 0, 0), 0.5f));
  Part(seeder, PrimitiveType::Cube, Hopper(), Vector3(0, 0.9f, -0.6f), Vector3(1.6f, 0.55f, 0.7f));
  Part(seeder, PrimitiveType::Cube, Steel(), Vector3(0, 0.3f, -0.8f), Vector3(1.7f, 0.1f, 0.2f));
  if (rice) {
    s.Chona = Motion(s.SeedsMachine, "Chona", engine::AnimationClip::Spin("SeedRoller", Vector3(360, 0, 0), 1.0f));
    // The pivot is moved to the roller's centre and the roller sits at its origin, so it spins in
    // place instead of swinging round in an arc.
    s.Chona->setLocalPosition(Vector3(0, 0.3f, -1.05f));
    SceneObject* roller = Part(s.Chona, PrimitiveType::Cylinder, Steel(), Vector3(0, 0, 0), Vector3(0.25f, 0.8f, 0.25f));
    // The quarter turn is on the cylinder, not on Chona, whose rotation belongs to the clip; the
    // spin about x then runs along the roller's length.
    roller->setLocalRotation(engine::Quaternion::Euler(0, 0, 90));
  }

  // Sprayer: a small tank with a long boom; mist behind.
  s.SprayMachine = Implement(tractor, "SprayMachine", tag("Spray", "AISpray"), z);
  Effect(s.SprayMachine, nullptr, Color(0.85f, 0.95f, 0.85f, 0.35f), Vector3(0, 0.4f, -1.3f), Vector3(2.6f, 0.5f, 0.6f));
  Trigger(s.SprayMachine, width);
  Part(s.SprayMachine, PrimitiveType::Cube, SharedMaterial("Implement Sprayer", Color(0.9f, 0.9f, 0.92f)), Vector3(0, 0.85f, -0.6f),
       Vector3(0.9f, 0.6f, 0.6f));
  Part(s.SprayMachine, PrimitiveType::Cube, Steel(), Vector3(0, 0.6f, -1.0f), Vector3(2.8f, 0.06f, 0.06f));

  // Cutter: a reel header with a green frame; chaff flies.
  s.CuttMachine = Implement(tractor, "CuttMachine", tag("Cutting", "AICutting"), z);
  Effect(s.CuttMachine, "CropChaff", Color(0, 0, 0, 0), Vector3(0, 0.5f, -0.8f), Vector3(1, 1, 1));
  Trigger(s.CuttMachine, width);
  Part(s.CuttMachine, PrimitiveType::Cube, SharedMaterial("Implement Header", Color(0.2f, 0.55f, 0.25f)), Vector3(0, 0.35f, -0.6f),
       Vector3(1.9f, 0.3f, 0.8f));
  SceneObject* reel = Part(s.CuttMachine, PrimitiveType::Cylinder, Paint(), Vector3(0, 0.7f, -0.8f), Vector3(0.45f, 0.95f, 0.45f));
  reel->setLocalRotation(engine::Quaternion::Euler(0, 0, 90));

  // Kayari (corn): a ridger of two mould-boards that throws up the rows.
  if (!rice) {
    // The tag is given outright because the AI tags apply to rice alone, so both corn tractors
    // carry this one.
    s.KiyariMachine = Implement(tractor, "KiyariMachine", "Kayari", z);
    Effect(s.KiyariMachine, "SoilDust", Color(0, 0, 0, 0), Vector3(0, 0.3f, -0.8f), Vector3(1, 1, 1));
    Trigger(s.KiyariMachine, width);
    s.kyar = Motion(s.KiyariMachine, "kyar", engine::AnimationClip::Bob("RidgerBob", Vector3(0, -0.05f, 0), 0.5f));
    Part(s.kyar, PrimitiveType::Cube, Paint(), Vector3(0, 0.6f, -0.5f), Vector3(1.5f, 0.12f, 0.6f));
    for (float x : {-0.4f, 0.4f}) {
      SceneObject* b = Part(s.kyar, PrimitiveType::Cube, Steel(), Vector3(x, 0.25f, -0.7f), Vector3(0.08f, 0.4f, 0.6f));
      // The boards mirror each other: the one at x 0.4 turns by 20 degrees, the one at -0.4 by
      // -20.
      b->setLocalRotation(engine::Quaternion::Euler(0, x > 0 ? 20 : -20, 0));
    }
  }

  // KiyariMachine is null for rice, hence the test in the loop. Switching a tool on later does not
  // show its effect, which has its own inactive flag.
  for (SceneObject* o : {s.Hull, s.WaterMachine, s.SeedsMachine, s.SprayMachine, s.CuttMachine, s.KiyariMachine})
    if (o) o->SetActive(false);  // the tractor component fits the level's one
  return s;
}

}  // namespace game
