#include "content/TestTrackScene.h"

#include <memory>

#include "camera/TractorCamera.h"
#include "camera/VMX_CinematicCamera.h"
#include "content/AlertPrefab.h"
#include "content/DrivingCanvasPrefab.h"
#include "content/TractorCatalog.h"
#include "content/TractorPrefab.h"
#include "content/TractorVisuals.h"
#include "content/TrackWeather.h"
#include "platform/app/Log.h"
#include "platform/physics/Collider.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/PrimitiveMesh.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/SkyMaterial.h"
#include "vehicle_scene/TractorSceneManager.h"
#include "vehicle_scene/VMX_InputManager.h"

namespace game {

using engine::Color;
using engine::MaterialRef;
using engine::PrimitiveType;
using engine::Quaternion;
using engine::SceneObject;
using engine::Vector3;

namespace {

MaterialRef GroundMaterial(const std::string& surface) {
  static const MaterialRef asphalt = engine::Material::Create("Track Asphalt", Color(0.34f, 0.35f, 0.36f));
  static const MaterialRef concrete = engine::Material::Create("Track Concrete", Color(0.58f, 0.57f, 0.54f));
  return surface == "Asphalt" ? asphalt : concrete;
}

SceneObject* Marker(SceneObject* parent, PrimitiveType type, const MaterialRef& m, const Vector3& pos,
                    const Vector3& scale) {
  SceneObject* o = engine::PrimitiveMesh::CreateObject(type, "Mark", parent, m);
  o->setLocalPosition(pos);
  o->setLocalScale(scale);
  // Paint and posts are props: they neither block the sun on the ground nor need to.
  if (auto* r = o->GetComponent<engine::MeshRenderer>()) r->castShadows = type != PrimitiveType::Cube || scale.y > 0.1f;
  return o;
}

void PaintFlatGround(SceneObject* root) {
  static const MaterialRef paint = engine::Material::Create("Track Paint", Color(0.86f, 0.86f, 0.82f));
  static const MaterialRef cone = engine::Material::Create("Track Post", Color(0.95f, 0.42f, 0.08f));
  static const MaterialRef wheat = engine::Material::Create("Track Crop Ripe", Color(0.82f, 0.70f, 0.28f));
  static const MaterialRef grass = engine::Material::Create("Track Crop Green", Color(0.33f, 0.55f, 0.2f));
  SceneObject* marks = SceneObject::Create("Markings", root);
  // A 10 m grid over the middle 200 m (further out, lines this thin only flicker).
  for (int i = -10; i <= 10; ++i) {
    Marker(marks, PrimitiveType::Cube, paint, Vector3(i * 10.0f, 0.006f, 0), Vector3(0.15f, 0.012f, 200.0f));
    Marker(marks, PrimitiveType::Cube, paint, Vector3(0, 0.006f, i * 10.0f), Vector3(200.0f, 0.012f, 0.15f));
  }
  // Posts along both sides of the lane straight ahead of the start.
  for (int i = 1; i <= 20; ++i)
    for (float x : {-6.0f, 6.0f})
      Marker(marks, PrimitiveType::Cylinder, cone, Vector3(x, 0.45f, i * 10.0f), Vector3(0.25f, 0.45f, 0.25f));
  // A block of crop patches to the right, drawn the way a race field's patches are.
  SceneObject* field = SceneObject::Create("Crop Patches", root);
  for (int row = 0; row < 20; ++row)
    for (int col = 0; col < 20; ++col)
      Marker(field, PrimitiveType::Cube, (row + col) % 2 ? wheat : grass,
             Vector3(20.0f + col * 2.0f, 0.15f, 10.0f + row * 2.0f), Vector3(1.8f, 0.3f, 1.8f));
}

}  // namespace

int TestTrackSceneIndex(TrackKind kind) { return kTestTrackSceneBase + static_cast<int>(kind); }

void RegisterTestTrackScenes(engine::SceneManager& scenes, const std::string& tractorName) {
  for (TrackKind kind : {TrackKind::Flat, TrackKind::Hill, TrackKind::Terrain})
    scenes.Register(TestTrackSceneIndex(kind), [kind, tractorName] { BuildTestTrackScene(kind, tractorName); });
}

void AddTrackLook(const TrackInfo& track, TrackKind kind) {
  if (!track.root) return;
  for (engine::BoxCollider* box : track.root->GetComponentsInChildren<engine::BoxCollider>(true)) {
    SceneObject* o = box->sceneObject();
    const std::string surface = box->material ? box->material->name : std::string();
    SceneObject* look = engine::PrimitiveMesh::CreateObject(PrimitiveType::Cube, "Look", o, GroundMaterial(surface));
    look->setLocalPosition(box->center());
    look->setLocalScale(box->size());
    // The ground only receives shadows; drawing it into the shadow map would cost a full-map fill.
    // The edge walls are far off, in many pieces: their shadows would cost more than they show.
    if (o->name() == "Ground" || o->name() == "Edge Wall")
      if (auto* r = look->GetComponent<engine::MeshRenderer>()) r->castShadows = false;
  }
  if (kind == TrackKind::Flat) PaintFlatGround(track.root);
}

void BuildTestTrackScene(TrackKind kind, const std::string& tractorName) {
  engine::ActivationBatch batch;  // every object and value is in place before the first hook runs

  // A clear summer day.
  engine::RenderSettings::skybox = engine::SkyMaterial::Create("sunny", Color(0.24f, 0.47f, 0.86f),
                                                               Color(0.74f, 0.84f, 0.94f), Color(0.42f, 0.40f, 0.36f));
  engine::RenderSettings::ambientLight = Color(0.46f, 0.50f, 0.56f);
  engine::RenderSettings::fog = true;
  engine::RenderSettings::fogColor = Color(0.74f, 0.84f, 0.94f);
  engine::RenderSettings::fogDensity = 0.0035f;

  const TrackInfo track = BuildTrack(kind);
  AddTrackLook(track, kind);

  SceneObject* sun = SceneObject::Create("Directional Light");
  sun->setRotation(Quaternion::Euler(48.0f, -38.0f, 0.0f));
  auto* light = sun->AddComponent<engine::Light>();
  light->type = engine::LightType::Directional;
  light->color = Color(1.0f, 0.95f, 0.86f);
  light->intensity = 1.05f;
  light->shadows = true;

  // The scene-wide services the tractor and the camera talk through.
  TractorSceneManager::Instance();
  VMX_InputManager::Instance();

  auto catalog = TractorCatalog::Instance();
  const TractorSpec* spec = catalog ? catalog->Find(tractorName) : nullptr;
  if (spec) {
    SceneObject* tractor = BuildTractor(*spec);
    tractor->setPosition(track.start + Vector3(0, 0.15f, 0));
    // Until the prefab dresses itself, dress it here (once).
    if (!tractor->GetComponentInChildren<engine::MeshRenderer>(true)) AddTractorVisuals(tractor, *spec);
  } else {
    engine::Log::Error("test track: no tractor named " + engine::Log::Quote(tractorName));
  }

  SceneObject* rig = SceneObject::Create("TractorCamera");
  rig->setPosition(track.start + Vector3(0, 3, -8));
  // The cinematic view's camera point flies at the tractor's origin, on the ground: its pivot lifts
  // the lens to cab height, looking a little down at the tractor coming towards it.
  SceneObject* cinematic = SceneObject::Create("VMX_CinematicCamera");
  SceneObject* lens = SceneObject::Create("Pivot", cinematic);
  lens->setLocalPosition(Vector3(0.0f, 2.2f, 0.0f));
  lens->setLocalRotation(Quaternion::Euler(8.0f, 0.0f, 0.0f));
  cinematic->AddComponent<VMX_CinematicCamera>()->pivot = engine::Ref<SceneObject>(lens);

  auto* camera = rig->AddComponent<TractorCamera>();
  // The auto-focus sizes the chase view for a car; a tractor's cab stands well above its wheels, so
  // the view sits higher and further back to see the ground ahead over it.
  camera->TPSOffset = Vector3(0.0f, 1.6f, -1.5f);
  camera->BuildRig();

  // The driving HUD and the message box, as the race scenes have them.
  BuildDrivingCanvas();
  BuildAlertDialog();

  // FURROW_WEATHER=rain, dusk or night shows the weather effects and the lamps on the track.
  ApplyTrackWeather(TrackWeatherFromEnvironment());
}

}  // namespace game
