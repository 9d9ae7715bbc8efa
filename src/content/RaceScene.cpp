#include "content/RaceScene.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "camera/TractorCamera.h"
#include "camera/VMX_CinematicCamera.h"
#include "content/AlertPrefab.h"
#include "content/DrivingCanvasPrefab.h"
#include "content/EffectPrefabs.h"
#include "content/Farmstead.h"
#include "content/FieldPatches.h"
#include "content/Implements.h"
#include "content/MeshKit.h"
#include "content/RaceMusic.h"
#include "content/RacePanels.h"
#include "content/RainEmitter.h"
#include "content/TractorCatalog.h"
#include "content/TractorPrefab.h"
#include "content/TractorVisuals.h"
#include "gameplay/AITractor.h"
#include "gameplay/AIWateeCheck.h"
#include "gameplay/ChonaAI.h"
#include "gameplay/ChoonaField.h"
#include "gameplay/CornAiField.h"
#include "gameplay/CornAiTractor.h"
#include "gameplay/CornField.h"
#include "gameplay/CornPlayer.h"
#include "gameplay/GameKeys.h"
#include "gameplay/Manager.h"
#include "gameplay/PlayerTractor.h"
#include "gameplay/TractorWater.h"
#include "gameplay/WaypointsGroup.h"
#include "gameplay/WaypointsTraveler.h"
#include "platform/app/Log.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/SkyMaterial.h"
#include "platform/scene/Prefab.h"
#include "vehicle_scene/TractorSceneManager.h"
#include "vehicle_scene/VMX_InputManager.h"

namespace game {

using engine::Color;
using engine::Quaternion;
using engine::Ref;
using engine::SceneObject;
using engine::Vector3;

namespace {

constexpr float kFieldStartZ = 10.0f;  // the first patch row; the tractors start short of it
constexpr float kPathOverrun = 4.5f;   // the rival runs past each end so its implement clears the last row

// Where each side's first patch sits, and the bounds of both strips.
struct FieldLayout {
  Vector3 playerOrigin, rivalOrigin, lo, hi;
};

FieldLayout Layout(const FieldTunables& t) {
  FieldLayout l;
  const float width = (t.columns - 1) * t.spacing, length = (t.rows - 1) * t.spacing;
  const float half = t.stripGap * 0.5f + t.patchSize * 0.5f;
  l.playerOrigin = Vector3(-half - width, 0, kFieldStartZ);
  l.rivalOrigin = Vector3(half, 0, kFieldStartZ);
  l.lo = Vector3(l.playerOrigin.x - t.patchSize * 0.5f, 0, kFieldStartZ - t.patchSize * 0.5f);
  l.hi = Vector3(l.rivalOrigin.x + width + t.patchSize * 0.5f, 0, kFieldStartZ + length + t.patchSize * 0.5f);
  return l;
}

std::vector<Ref<SceneObject>> Refs(const std::vector<SceneObject*>& objects) {
  std::vector<Ref<SceneObject>> out;
  out.reserve(objects.size());
  for (SceneObject* o : objects) out.emplace_back(o);
  return out;
}

// A lawnmower over the strip, as offsets from its first patch: passes along z, one per lane
// (`alongRows` false), or along x, one per row.
WaypointsGroup* LawnmowerPath(SceneObject* parent, const std::string& name, const FieldTunables& t, const Vector3& origin,
                              bool alongRows) {
  SceneObject* o = SceneObject::Create(name, parent);
  o->setPosition(origin);
  auto* group = o->AddComponent<WaypointsGroup>();
  group->XYZConstraint = PositionConstraint::XZ;
  const float width = (t.columns - 1) * t.spacing, length = (t.rows - 1) * t.spacing;
  const float span = alongRows ? width : length, across = alongRows ? length : width;
  const int passes = static_cast<int>(across / t.rivalLaneSpacing + 0.5f) + 1;
  for (int i = 0; i < passes; ++i) {
    const float c = std::min(i * t.rivalLaneSpacing, across);
    const float a = -kPathOverrun, b = span + kPathOverrun;
    for (float s : (i % 2 == 0) ? std::vector<float>{a, b} : std::vector<float>{b, a}) {
      auto wp = std::make_shared<Waypoint>();
      const Vector3 at = alongRows ? Vector3(s, 0, c) : Vector3(c, 0, s);
      wp->xyzPosition = wp->xyPosition = wp->xzPosition = at;
      group->AddWaypoint(wp);
    }
  }
  return group;
}

// The "animators" zones: where the corn implements start their motion, at each end of a strip.
void AnimatorZones(SceneObject* parent, const Vector3& origin, const FieldTunables& t) {
  const float width = (t.columns - 1) * t.spacing + t.patchSize, length = (t.rows - 1) * t.spacing;
  for (float z : {-t.spacing * 1.5f, length + t.spacing * 1.5f}) {
    SceneObject* zone = SceneObject::Create("animators", parent);
    zone->setTag("animators");
    zone->setPosition(origin + Vector3(width * 0.5f - t.patchSize * 0.5f, 0, z));
    auto* box = zone->AddComponent<engine::BoxCollider>();
    box->setIsTrigger(true);
    box->setCenter(Vector3(0, 1.0f, 0));
    box->setSize(Vector3(width, 2.0f, 1.0f));
  }
}

float HitchZ(const TractorSpec& spec) { return spec.bodyCenter.z - spec.bodySize.z * 0.5f; }

// Points a tractor component's implement fields at the set built for it. The four race components
// name most implements alike; the water tank goes by three spellings and the motion objects exist
// only on some, so each field is wired where the component has it.
template <class T>
void WireImplements(T* c, const ImplementSet& s) {
  const auto ref = [](SceneObject* o) { return Ref<SceneObject>(o); };
  c->Hull = ref(s.Hull);
  c->SprayMachine = ref(s.SprayMachine);
  c->SeedsMachine = ref(s.SeedsMachine);
  c->CuttMachine = ref(s.CuttMachine);
  if constexpr (requires { c->WaterMachne; }) c->WaterMachne = ref(s.WaterMachine);
  if constexpr (requires { c->Watrmchn; }) c->Watrmchn = ref(s.WaterMachine);
  if constexpr (requires { c->WaterMachine; }) c->WaterMachine = ref(s.WaterMachine);
  if constexpr (requires { c->Chona; }) c->Chona = ref(s.Chona);
  if constexpr (requires { c->KiyariMachine; }) c->KiyariMachine = ref(s.KiyariMachine);
  if constexpr (requires { c->hal; }) c->hal = ref(s.hal);
  if constexpr (requires { c->kyar; }) c->kyar = ref(s.kyar);
  if constexpr (requires { c->sed; }) c->sed = ref(s.sed);
}

// A rival tractor: the catalogue's looks on a kinematic body the path follower moves.
SceneObject* BuildRivalBody(SceneObject* parent, const TractorSpec& spec) {
  SceneObject* root = SceneObject::Create("AiPlayer", parent);
  root->setTag("AI");
  auto* body = root->AddComponent<engine::Rigidbody>();
  body->setIsKinematic(true);
  body->useGravity = false;
  auto* hull = root->AddComponent<engine::BoxCollider>();
  hull->setCenter(spec.bodyCenter);
  hull->setSize(spec.bodySize);
  SceneObject* models = SceneObject::Create("Wheel Models", root);
  const struct {
    const char* name;
    const TractorSpec::Axle* axle;
    float side;
  } slots[4] = {{"FrontLeftWheel", &spec.front, -1}, {"FrontRightWheel", &spec.front, 1},
                {"RearLeftWheel", &spec.rear, -1}, {"RearRightWheel", &spec.rear, 1}};
  for (const auto& s : slots)
    SceneObject::Create(s.name, models)->setLocalPosition(Vector3(s.axle->x * s.side, s.axle->y, s.axle->z));
  AddTractorVisuals(root, spec);
  return root;
}

void Lighting(Manager& m, SceneObject* parent) {
  auto rainSky = engine::SkyMaterial::Create("rain", Color(0.38f, 0.42f, 0.47f), Color(0.62f, 0.65f, 0.68f), Color(0.3f, 0.3f, 0.28f));
  auto sunnySky = engine::SkyMaterial::Create("sunny", Color(0.24f, 0.47f, 0.86f), Color(0.74f, 0.84f, 0.94f), Color(0.42f, 0.40f, 0.36f));
  m.skyboxes = {rainSky, sunnySky};
  engine::RenderSettings::skybox = sunnySky;
  engine::RenderSettings::ambientLight = Color(0.46f, 0.50f, 0.56f);
  engine::RenderSettings::fog = true;
  engine::RenderSettings::fogColor = Color(0.74f, 0.84f, 0.94f);
  engine::RenderSettings::fogDensity = 0.004f;
  SceneObject* sun = SceneObject::Create("Directional Light", parent);
  sun->setRotation(Quaternion::Euler(50.0f, -30.0f, 0.0f));
  auto* light = sun->AddComponent<engine::Light>();
  light->type = engine::LightType::Directional;
  light->color = Color(1.0f, 0.95f, 0.86f);
  light->intensity = 1.05f;
  light->shadows = true;
}

// Rain over the fields and the wet sheen on the ground it brings.
SceneObject* Rains(const FieldLayout& l) {
  SceneObject* rains = SceneObject::Create("Rains");
  const Vector3 mid = (l.lo + l.hi) * 0.5f;
  // The drops fall where the player looks, wherever the camera is over the farm.
  SceneObject::Create("Rain", rains)->AddComponent<RainEmitter>()->raining = true;
  const Vector3 size = l.hi - l.lo;
  MeshObject("WetLook", rains, BoxesMesh("Wet Sheen", {{Vector3(0, 0.005f, 0), Vector3(size.x + 30.0f, 0.01f, size.z + 30.0f)}}),
             SharedMaterial("Wet Sheen", Color(0.25f, 0.3f, 0.38f, 0.28f), true), mid, Vector3(1, 1, 1), false);
  rains->SetActive(false);
  return rains;
}

void Camera(const Vector3& start) {
  SceneObject* rig = SceneObject::Create("TractorCamera");
  rig->setPosition(start + Vector3(0, 3, -8));
  SceneObject* cinematic = SceneObject::Create("VMX_CinematicCamera");
  SceneObject* lens = SceneObject::Create("Pivot", cinematic);
  lens->setLocalPosition(Vector3(0.0f, 2.2f, 0.0f));
  lens->setLocalRotation(Quaternion::Euler(8.0f, 0.0f, 0.0f));
  cinematic->AddComponent<VMX_CinematicCamera>()->pivot = Ref<SceneObject>(lens);
  auto* camera = rig->AddComponent<TractorCamera>();
  camera->TPSOffset = Vector3(0.0f, 1.6f, -1.5f);
  camera->BuildRig();
}

}  // namespace

void BuildRaceScene(RaceField field) {
  engine::ActivationBatch batch;  // every reference is wired before the first hook runs
  const bool rice = field == RaceField::Rice;
  const FieldTunables t = FieldTunables::Load(field);
  const FieldLayout l = Layout(t);
  const int playerTarget = rice ? PlayerTractor::kTarget : CornPlayer::kTarget;
  const int rivalTarget = rice ? AITractor::kTarget : CornAiTractor::kTarget;
  if (t.patchCount() < std::max(playerTarget, rivalTarget))
    engine::Log::Error("fields.json: " + std::string(rice ? "rice" : "corn") + " grid of " + std::to_string(t.patchCount()) +
                       " patches is below the finish target; the race cannot be won");
  RegisterEffectPrefabs();

  SceneObject* managerObject = SceneObject::Create("Manager");
  auto* m = managerObject->AddComponent<Manager>();
  Lighting(*m, managerObject);
  BuildFarmstead(field, l.lo, l.hi);

  // The crop material the patches share with the controller (seeds draw with it).
  m->NewMat = engine::Material::Create("NewMat", Color(0.93f, 0.86f, 0.62f));

  // The race content: on the rice field it is the "normal level" the controller switches on.
  SceneObject* level = SceneObject::Create("Normallvl");
  m->Normallvl = Ref<SceneObject>(level);
  const PatchGrid player = BuildPatchGrid(level, "PlyrFasl", field, t, l.playerOrigin, m->NewMat, [rice](SceneObject* p) {
    if (rice) p->AddComponent<ChoonaField>();
    else p->AddComponent<CornField>();
  });
  const PatchGrid rival = BuildPatchGrid(level, "AiFasl", field, t, l.rivalOrigin, m->NewMat, [rice](SceneObject* p) {
    if (rice) p->AddComponent<ChonaAI>();
    else p->AddComponent<CornAiField>();
  });
  m->PlyrFasl = Refs(player.patches);
  m->AiFasl = Refs(rival.patches);
  if (!rice) {
    AnimatorZones(level, l.playerOrigin, t);
    AnimatorZones(level, l.rivalOrigin, t);
  }

  // The start pose: short of the player's strip, facing along it.
  SceneObject* positions = SceneObject::Create("Positions");
  const float playerMidX = l.playerOrigin.x + (t.columns - 1) * t.spacing * 0.5f;
  positions->setPosition(Vector3(playerMidX, 0.15f, kFieldStartZ - 8.0f));
  m->Positions = Ref<SceneObject>(positions);

  TractorSceneManager::Instance();
  VMX_InputManager::Instance();

  // One player tractor per catalogue entry; the controller switches on the stored one.
  auto catalog = TractorCatalog::Instance();
  std::vector<TractorWater*> waters;
  if (catalog) {
    SceneObject* tractors = SceneObject::Create("TractorPly");
    for (const TractorSpec& spec : catalog->tractors()) {
      SceneObject* tractor = BuildTractor(spec, tractors);
      if (!tractor->GetComponentInChildren<engine::MeshRenderer>(true)) AddTractorVisuals(tractor, spec);
      tractor->SetPositionAndRotation(positions->position(), positions->rotation());
      const ImplementSet s = BuildImplements(tractor, field, /*rival=*/false, HitchZ(spec));
      if (rice) WireImplements(tractor->AddComponent<PlayerTractor>(), s);
      else WireImplements(tractor->AddComponent<CornPlayer>(), s);
      auto* water = tractor->AddComponent<TractorWater>();
      water->Waterpart = Ref<SceneObject>(s.WaterMachine->GetChild(0));
      // Hand watering floods the player's paddies one after another (stage 2 is the wet paddy).
      if (rice) water->Allfasl = Refs(player.patches);
      waters.push_back(water);
      tractor->SetActive(false);
      m->TractorPly.emplace_back(tractor);
    }
    // The rival: the first catalogue tractor's looks, on its paths.
    const TractorSpec& spec = catalog->tractors().front();
    SceneObject* ai = BuildRivalBody(level, spec);
    const ImplementSet s = BuildImplements(ai, field, /*rival=*/true, HitchZ(spec));
    if (rice) WireImplements(ai->AddComponent<AITractor>(), s);
    else WireImplements(ai->AddComponent<CornAiTractor>(), s);
    auto* aiWater = s.WaterMachine->AddComponent<AIWateeCheck>();
    aiWater->Waterpart = Ref<SceneObject>(s.WaterMachine->GetChild(0));
    if (rice) aiWater->Allfasl = Refs(rival.patches);

    SceneObject* paths = SceneObject::Create("Waypoints", level);
    auto* traveler = ai->AddComponent<WaypointsTraveler>();
    traveler->Waypoints.emplace_back(LawnmowerPath(paths, "Path0", t, l.rivalOrigin, /*alongRows=*/false));
    if (rice) traveler->Waypoints.emplace_back(LawnmowerPath(paths, "Path1", t, l.rivalOrigin, /*alongRows=*/true));
    traveler->XYZConstraint = PositionConstraint::XZ;
    traveler->AutoStart = true;
    traveler->StartingMovementType = MoveType::LERP;
    traveler->EndReachedBehavior = EndpointBehavior::STOP;
    traveler->MoveSpeed = t.RivalSpeed(rice ? RiceLevel() : CornLevel());
    traveler->LookAtSpeed = t.rivalTurnRate;
    ai->setPosition(l.rivalOrigin + Vector3(0, 0, -kPathOverrun));
    ai->SetActive(false);  // starts when the versus panel closes
    m->AiPlayer = Ref<SceneObject>(ai);
  } else {
    engine::Log::Error("race scene: no tractor catalogue, the race has no tractors");
  }
  if (rice) level->SetActive(false);  // the controller shows it on the rice race

  m->Rains = Ref<SceneObject>(Rains(l));
  SceneObject* music = SceneObject::Create("Music", managerObject);
  // Three pieces for the music button to cycle through.
  const std::pair<const char*, const char*> pieces[] = {{"mone", "MusicRace"}, {"mtwo", "MusicMenu"}, {"mthree", "MusicWin"}};
  for (const auto& [n, piece] : pieces) {
    SceneObject* o = SceneObject::Create(n, music);
    o->AddComponent<RaceMusic>()->piece = piece;
    o->SetActive(false);
  }
  m->mone = Ref<SceneObject>(music->GetChild(0));
  m->mtwo = Ref<SceneObject>(music->GetChild(1));
  m->mthree = Ref<SceneObject>(music->GetChild(2));

  Camera(positions->position());
  m->ControlerBtn = Ref<SceneObject>(BuildDrivingCanvas());
  BuildRacePanels(*m, field, playerTarget, rivalTarget, waters);
  BuildAlertDialog();
}

}  // namespace game
