/*
 * Keeps the scene's shared vehicle state: the active player vehicle, its camera and canvas, the
 * vehicle and recorder lists, and the terrain index the wheels read. Awake applies settings and
 * installs the services through which vehicles reach this state; enabling subscribes to the events
 * whose handlers keep the lists current. Registration points the camera at a vehicle at once,
 * while Update announces the change, switches the canvas and mirrors the recorders' mode. Work
 * that has to wait for physics steps or frames runs as coroutines: recorder cleanup, the freeze
 * after a transport and terrain indexing.
 */
#include "vehicle_scene/TractorSceneManager.h"

#include <algorithm>

#include "platform/app/Application.h"
#include "platform/app/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/input/Cursor.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/WheelCollider.h"
#include "platform/render/Camera.h"
#include "platform/scene/Prefab.h"
#include "platform/terrain/Terrain.h"
#include "platform/terrain/TerrainData.h"
#include "vehicle/TractorController.h"
#include "vehicle/VMX_Settings.h"
#include "vehicle/Wheel_Colliders.h"
#include "vehicle_scene/TractorInterface.h"
#include "vehicle_scene/VMX_AICarController.h"
#include "vehicle_scene/VMX_InputManager.h"
#include "vehicle_scene/VMX_Recorder.h"
#include "vehicle_scene/VMX_Telemetry.h"

namespace game {

using engine::Quaternion;
using engine::Ref;
using engine::Vector3;

namespace {

// The manager whose terrain index the wheels are reading; only it may take the provider away.
Ref<TractorSceneManager>& ProviderOwner() {
  // A function-local static is built on first use, so it does not depend on the order in which
  // globals are initialised.
  static Ref<TractorSceneManager> owner;
  return owner;
}

}  // namespace

TractorSceneManager::TractorSceneManager() = default;
TractorSceneManager::~TractorSceneManager() = default;

// --- creation and teardown ------------------------------------------------------------------------

void TractorSceneManager::Awake() {
  // Store ourselves as the instance, so the package's questions reach this manager.
  Instance();

  if (VMX_Settings* settings = VMX_Settings::Instance()) {
    if (settings->overrideFixedTimeStep) engine::Time::fixedDeltaTime = settings->fixedTimeStep;
    if (settings->overrideFPS) engine::Application::targetFrameRate = settings->maxFPS;
    if (settings->useTelemetry) {
      // Our own read-out stands in when content has registered no template of that name.
      engine::Prefab telemetry = VMX_Settings::Resolve(settings->VMXTelemetry);
      if (!telemetry) telemetry = VMX_Telemetry::Template();
      engine::Instantiate(telemetry, Vector3::zero, Quaternion::identity);
    }
    // The pointer belongs to the mouse orbit while we drive; panels and the pause take it back
    // through their pointer claims, and focus loss frees it, without touching this request.
    if (settings->lockAndUnlockCursor) engine::Cursor::lockState = engine::CursorLockMode::Locked;
  }

  // Subscriptions happen in OnEnable, which follows at once; a manager disabled and enabled again
  // listens again instead of staying deaf to new vehicles and cameras.

  if (engine::World* world = engine::World::current())
    activePlayerCanvas = Ref<TractorInterface>(world->FindObjectOfType<TractorInterface>());
  // Slow motion returns to this value when it ends, so it is taken once here, before the manager
  // has changed the scale itself.
  orgTimeScale_ = engine::Time::timeScale;

  InstallServices();
}

void TractorSceneManager::InstallServices() {
  // Pulls the input manager in with us: vehicles then find the shared record even before anything
  // else has asked for an input manager.
  if (!VehicleServices::sharedInputs) VMX_InputManager::InstallVehicleServices();

  // HasInstance is asked first, so with no manager present the answer is null and Instance() is
  // not called at all.
  VehicleServices::activePlayerVehicle = []() -> TractorController* {
    if (!HasInstance()) return nullptr;
    return Instance()->activePlayerVehicle.get();
  };

  // Ownership passes to the latest manager to reach this point. When an earlier one is destroyed
  // afterwards, OnDestroy sees a different owner and leaves the new provider in place.
  ProviderOwner() = Ref<TractorSceneManager>(this);
  // The provider may be called after this manager is gone, so it holds a Ref and checks it instead
  // of capturing a raw pointer.
  Ref<TractorSceneManager> self(this);
  GroundIndex::SetProvider([self]() -> const std::vector<IndexedTerrain>* {
    TractorSceneManager* manager = self.get();
    return manager ? manager->IndexedTerrains() : nullptr;
  });
}

void TractorSceneManager::OnEnable() { Subscribe(); }

void TractorSceneManager::OnDisable() { Unsubscribe(); }

void TractorSceneManager::OnDestroy() {
  // The event handlers capture a raw this, so they must be gone before the manager is. OnDisable
  // may already have removed them; Unsubscribe is written to be called repeatedly, as Subscribe
  // does too.
  Unsubscribe();
  if (ProviderOwner().get() == this) {
    GroundIndex::SetProvider({});
    ProviderOwner().reset();
  }
}

void TractorSceneManager::Start() { StartCoroutine(GetAllTerrains()); }

void TractorSceneManager::Subscribe() {
  // Dropping the old tokens first keeps a repeated call from registering a handler twice and
  // losing the token needed to remove the first one.
  Unsubscribe();
  cameraToken_ = PlayerCamera::OnKTWCameraSpawned.Subscribe(
      [this](engine::SceneObject* cameraObject) { TractorCamera_OnKTWCameraSpawned(cameraObject); });
  playerSpawnedToken_ = TractorController::OnVMXPlayerSpawned.Subscribe(
      [this](TractorController* vehicle) { TractorController_OnVMXPlayerSpawned(vehicle); });
  aiSpawnedToken_ = VMX_AICarController::OnVMXAISpawned.Subscribe(
      [this](VMX_AICarController* ai) { VMX_AICarController_OnVMXAISpawned(ai); });
  playerDestroyedToken_ = TractorController::OnVMXPlayerDestroyed.Subscribe(
      [this](TractorController* vehicle) { TractorController_OnVMXPlayerDestroyed(vehicle); });
  aiDestroyedToken_ = VMX_AICarController::OnVMXAIDestroyed.Subscribe(
      [this](VMX_AICarController* ai) { VMX_AICarController_OnVMXAIDestroyed(ai); });
  slowMotionToken_ =
      VMX_InputManager::OnSlowMotion.Subscribe([this](bool state) { VMX_InputManager_OnSlowMotion(state); });
}

void TractorSceneManager::Unsubscribe() {
  PlayerCamera::OnKTWCameraSpawned.Unsubscribe(&cameraToken_);
  TractorController::OnVMXPlayerSpawned.Unsubscribe(&playerSpawnedToken_);
  VMX_AICarController::OnVMXAISpawned.Unsubscribe(&aiSpawnedToken_);
  TractorController::OnVMXPlayerDestroyed.Unsubscribe(&playerDestroyedToken_);
  VMX_AICarController::OnVMXAIDestroyed.Unsubscribe(&aiDestroyedToken_);
  VMX_InputManager::OnSlowMotion.Unsubscribe(&slowMotionToken_);
}

// --- announcements --------------------------------------------------------------------------------

void TractorSceneManager::TractorCamera_OnKTWCameraSpawned(engine::SceneObject* cameraObject) {
  if (!engine::Exists(cameraObject)) return;
  // An object without a PlayerCamera on it leaves the current camera registered.
  if (auto* camera = cameraObject->GetComponent<PlayerCamera>()) activePlayerCamera = Ref<PlayerCamera>(camera);
}

// Lists a vehicle once and, when recording is in use, makes sure a recorder is bound to it. The
// recorder list is refreshed before the search, so a recorder that already serves this vehicle is
// kept and no second one is added.
void TractorSceneManager::ListVehicle(TractorController* vehicle) {
  const bool listed = std::any_of(allVehicles.begin(), allVehicles.end(),
                                  [vehicle](const Ref<TractorController>& v) { return v.get() == vehicle; });
  if (listed) return;
  allVehicles.emplace_back(vehicle);
  if (!useRecord) return;
  RebuildRecorders();
  const bool recorded = std::any_of(allRecorders.begin(), allRecorders.end(), [vehicle](const Ref<VMX_Recorder>& r) {
    return r.exists() && r->carController.get() == vehicle;
  });
  if (recorded) return;
  // Recorders sit on the manager's own object and not on the vehicle, which is why they outlive it
  // and CheckMissingRecorders has to clear them out.
  VMX_Recorder* recorder = sceneObject()->AddComponent<VMX_Recorder>();
  recorder->carController = Ref<TractorController>(vehicle);
  allRecorders.emplace_back(recorder);
}

void TractorSceneManager::RebuildRecorders() {
  // The components on this object and its children are the source of truth; the list is just a
  // copy of them. A recorder already asked to be destroyed can still turn up in the search, so it
  // is filtered out.
  allRecorders.clear();
  for (VMX_Recorder* r : sceneObject()->GetComponentsInChildren<VMX_Recorder>(true))
    if (!r->destroyRequested()) allRecorders.emplace_back(r);
}

void TractorSceneManager::TractorController_OnVMXPlayerSpawned(TractorController* vehicle) {
  if (!engine::Exists(vehicle)) return;
  ListVehicle(vehicle);
  StartCoroutine(CheckMissingRecorders());
  // The vehicle is listed before it is registered, so the list and its recorder are in place when
  // the camera and the customisation hooks run. With the flag on, each newly spawned player
  // vehicle replaces the active one.
  if (registerLastSpawnedVehicleAsPlayerVehicle) RegisterPlayer(vehicle);
}

void TractorSceneManager::VMX_AICarController_OnVMXAISpawned(VMX_AICarController* ai) {
  if (!engine::Exists(ai)) return;
  // AI vehicles share the vehicle and recorder lists with the player's, but this handler leaves
  // the active player vehicle alone.
  if (TractorController* vehicle = ai->CarController()) ListVehicle(vehicle);
  if (useRecord) StartCoroutine(CheckMissingRecorders());
}

void TractorSceneManager::RemoveVehicle(TractorController* vehicle) {
  // Entries whose vehicle no longer exists go as well, so a null argument, which the AI handler
  // passes when its controller is gone, simply prunes the dead ones.
  std::erase_if(allVehicles, [vehicle](const Ref<TractorController>& v) { return !v.exists() || v.get() == vehicle; });
  StartCoroutine(CheckMissingRecorders());
}

void TractorSceneManager::TractorController_OnVMXPlayerDestroyed(TractorController* vehicle) { RemoveVehicle(vehicle); }

void TractorSceneManager::VMX_AICarController_OnVMXAIDestroyed(VMX_AICarController* ai) {
  RemoveVehicle(engine::Exists(ai) ? ai->CarController() : nullptr);
}

// Removes recorders whose vehicle is gone. The first wait gives a vehicle that is being destroyed
// time to disappear, so its recorder can be told apart from a live one; the second lets the
// recorders' own destruction go through before the list is rebuilt for the last time.
engine::Routine TractorSceneManager::CheckMissingRecorders() {
  if (!useRecord) co_return;
  co_await engine::WaitForFixedUpdate{};
  RebuildRecorders();
  for (const Ref<VMX_Recorder>& r : allRecorders)
    if (r.exists() && !r->carController.exists()) engine::Destroy(r.get());
  co_await engine::WaitForFixedUpdate{};
  RebuildRecorders();
}

void TractorSceneManager::VMX_InputManager_OnSlowMotion(bool state) {
  // At 0.2 the game runs at a fifth of full speed: five real seconds advance it by one.
  engine::Time::timeScale = state ? 0.2f : orgTimeScale_;
}

// --- registration ---------------------------------------------------------------------------------

void TractorSceneManager::RegisterPlayer(TractorController* playerVehicle) {
  // A null vehicle is accepted: the active reference becomes empty, the camera is given a null
  // target and the stats step is skipped. The change event is not raised here; Update raises it
  // when it sees the new vehicle.
  activePlayerVehicle = Ref<TractorController>(playerVehicle);
  TractorController* vehicle = activePlayerVehicle.get();
  if (activePlayerCamera.exists()) activePlayerCamera->SetTarget(vehicle);
  // Both hooks are optional. The stats load first, so the customisation check runs against a
  // vehicle that already has them.
  if (loadCustomizationAtFirst && vehicle && loadStats) loadStats(vehicle);
  if (checkCustomiseUIs) checkCustomiseUIs();
}

void TractorSceneManager::RegisterPlayer(TractorController* playerVehicle, bool isControllable) {
  // Control is set before registration, so the camera and the hooks meet the vehicle in its final
  // state. The overload with an engine state keeps the same order.
  if (engine::Exists(playerVehicle)) playerVehicle->canControl = isControllable;
  RegisterPlayer(playerVehicle);
}

void TractorSceneManager::RegisterPlayer(TractorController* playerVehicle, bool isControllable, bool engineState) {
  if (engine::Exists(playerVehicle)) {
    playerVehicle->canControl = isControllable;
    playerVehicle->SetEngine(engineState);
  }
  RegisterPlayer(playerVehicle);
}

void TractorSceneManager::DeRegisterPlayer() {
  // Control has to be taken away while the reference still leads to the vehicle. The vehicle
  // itself stays in allVehicles and keeps its recorder.
  if (TractorController* vehicle = activePlayerVehicle.get()) vehicle->canControl = false;
  activePlayerVehicle.reset();
  if (activePlayerCamera.exists()) activePlayerCamera->RemoveTarget();
}

void TractorSceneManager::SetBehavior(int behaviorIndex) {
  if (VMX_Settings* settings = VMX_Settings::Instance()) {
    // The settings are written before the event is raised, so a listener that reads them gets the
    // new index. This changes the shared settings and not just one vehicle.
    settings->overrideBehavior = true;
    settings->behaviorSelectedIndex = behaviorIndex;
  }
  if (OnBehaviorChanged.count() > 0) OnBehaviorChanged.Raise();
}

void TractorSceneManager::ChangeCamera() {
  if (activePlayerCamera.exists()) activePlayerCamera->ChangeCamera();
}

// --- transport ------------------------------------------------------------------------------------

void TractorSceneManager::ResetForTransport(TractorController* vehicle, const Vector3& position,
                                            const Quaternion& rotation) {
  // Clearing both velocities keeps momentum from the old place out of the new one. The lines below
  // finish the stop: gear 0, minimum rpm, no throttle, full brake and no motor torque left on the
  // wheels.
  if (engine::Rigidbody* body = vehicle->Rigid()) {
    body->setVelocity(Vector3::zero);
    body->setAngularVelocity(Vector3::zero);
  }
  vehicle->sceneObject()->SetPositionAndRotation(position, rotation);
  vehicle->currentGear = 0;
  vehicle->engineRPM = vehicle->minEngineRPM;
  vehicle->throttleInput = 0.0f;
  vehicle->brakeInput = 1.0f;
  for (Wheel_Colliders* wheel : vehicle->AllWheelColliders())
    if (engine::Exists(wheel))
      if (engine::WheelCollider* collider = wheel->WheelCollider()) collider->motorTorque = 0.0f;
}

void TractorSceneManager::Transport(const Vector3& position, const Quaternion& rotation) {
  TractorController* vehicle = activePlayerVehicle.get();
  if (!vehicle) return;
  ResetForTransport(vehicle, position, rotation);
  // The freeze belongs to this overload, which moves the active player vehicle. The one that names
  // a vehicle only resets it and leaves canControl as it was.
  StartCoroutine(Freeze(Ref<TractorController>(vehicle)));
}

void TractorSceneManager::Transport(TractorController* vehicle, const Vector3& position, const Quaternion& rotation) {
  if (!engine::Exists(vehicle)) return;
  ResetForTransport(vehicle, position, rotation);
}

// Holds the vehicle for one second as counted by deltaTime, about 50 passes at 0.02 s a frame. It
// takes a Ref because the vehicle can be destroyed between frames, in which case the routine just
// ends.
engine::Routine TractorSceneManager::Freeze(Ref<TractorController> vehicle) {
  float timer = 1.0f;
  while (timer > 0.0f) {
    TractorController* car = vehicle.get();
    if (!car) co_return;
    timer -= engine::Time::deltaTime;
    car->canControl = false;
    if (engine::Rigidbody* body = car->Rigid()) {
      const Vector3 v = body->velocity();
      // Sideways motion is cancelled on every pass but the vertical speed is kept, so a vehicle
      // placed above the ground can still drop onto it.
      body->setVelocity(Vector3(0.0f, v.y, 0.0f));
      body->setAngularVelocity(Vector3::zero);
    }
    co_await engine::NextFrame{};
  }
  if (TractorController* car = vehicle.get()) car->canControl = true;
}

// --- record and replay ----------------------------------------------------------------------------

void TractorSceneManager::Record() {
  if (!useRecord) return;
  // The loop runs over a copy, so a change to allRecorders during a recorder's call cannot
  // invalidate the iteration. Play and Stop do the same.
  for (const Ref<VMX_Recorder>& r : std::vector<Ref<VMX_Recorder>>(allRecorders))
    if (r.exists()) r->Record();
}

void TractorSceneManager::Play() {
  if (!useRecord) return;
  for (const Ref<VMX_Recorder>& r : std::vector<Ref<VMX_Recorder>>(allRecorders))
    if (r.exists()) r->Play();
}

void TractorSceneManager::Stop() {
  if (!useRecord) return;
  for (const Ref<VMX_Recorder>& r : std::vector<Ref<VMX_Recorder>>(allRecorders))
    if (r.exists()) r->Stop();
}

// --- each frame -----------------------------------------------------------------------------------

void TractorSceneManager::Update() {
  if (activePlayerVehicle.exists()) {
    // The last vehicle is remembered only while one is active. Deregistering therefore raises
    // nothing, nor does registering the same vehicle again afterwards, and several switches
    // between two updates raise the event once.
    if (activePlayerVehicle.get() != lastActivePlayerVehicle.get() && OnVehicleChanged.count() > 0)
      OnVehicleChanged.Raise();
    lastActivePlayerVehicle = activePlayerVehicle;
  }

  if (disableUIWhenNoPlayerVehicle && activePlayerCanvas.exists()) CheckCanvas();

  // When there is no main camera, the last one found stays in the reference.
  if (engine::Camera* main = engine::Camera::main()) activeMainCamera = Ref<engine::Camera>(main);

  // Record, Play and Stop go to all recorders together, so the first one's mode stands for the
  // whole scene. A mode other than 0, 1 or 2 leaves recordMode unchanged.
  if (useRecord && !allRecorders.empty() && allRecorders.front().exists()) {
    const int m = static_cast<int>(allRecorders.front()->mode);
    if (m == 0)
      recordMode = RecordMode::Neutral;
    else if (m == 1 || m == 2)
      recordMode = static_cast<RecordMode>(m);
  }
}

void TractorSceneManager::CheckCanvas() {
  TractorInterface* canvas = activePlayerCanvas.get();
  if (!canvas) return;
  TractorController* vehicle = activePlayerVehicle.get();
  // Freeze holds canControl at false, so the canvas also goes dark for the second after a
  // transport.
  const bool drivable = vehicle && vehicle->canControl && vehicle->sceneObject()->activeInHierarchy() && vehicle->enabled();
  if (drivable) {
    // An open customisation panel survives while the vehicle is drivable; other display types are
    // set back to Full on each update. Without a drivable vehicle even customisation is switched
    // off.
    if (canvas->displayType != TractorInterface::DisplayType::Customization)
      canvas->SetDisplayType(TractorInterface::DisplayType::Full);
  } else {
    canvas->SetDisplayType(TractorInterface::DisplayType::Off);
  }
}

// --- terrains -------------------------------------------------------------------------------------

engine::Routine TractorSceneManager::GetAllTerrains() {
  // Indexes the terrains in stages: collect the active ones, drop those that vanish during a wait,
  // check that all have data, then copy their layer weights. A single terrain without data ends
  // the routine before anything is indexed, and IndexedTerrains goes on returning null.
  co_await engine::WaitForFixedUpdate{};
  allTerrains.clear();
  for (engine::Terrain* terrain : engine::Terrain::activeTerrains()) allTerrains.emplace_back(terrain);
  co_await engine::WaitForFixedUpdate{};
  // A terrain destroyed during the wait is no longer part of the scene.
  std::erase_if(allTerrains, [](const Ref<engine::Terrain>& t) { return !t.exists(); });
  if (allTerrains.empty()) co_return;

  // One record per terrain, so index i means the same terrain in both lists from here on.
  terrains.emplace(allTerrains.size());
  bool complete = true;
  for (std::size_t i = 0; i < allTerrains.size(); ++i) {
    engine::Terrain* terrain = allTerrains[i].get();
    if (terrain && terrain->terrainData) continue;
    complete = false;
    const std::string name = terrain ? terrain->sceneObject()->name() : std::string();
    engine::Log::Error("Terrain data of the " + name + " is missing! Check the terrain data...");
    // The pause after each error gives terrains time to disappear, which is why the second loop
    // checks them again.
    co_await engine::NextFrame{};
  }
  if (!complete) co_return;

  std::vector<IndexedTerrain> index;
  for (std::size_t i = 0; i < allTerrains.size(); ++i) {
    engine::Terrain* terrain = allTerrains[i].get();
    if (!terrain || !terrain->terrainData) co_return;  // gone while we waited a frame
    Terrains& record = (*terrains)[i];
    record.terrain = allTerrains[i];
    record.mTerrainData = terrain->terrainData;
    if (auto* collider = terrain->sceneObject()->GetComponent<engine::TerrainCollider>())
      record.terrainCollider = collider->material;
    const engine::TerrainData& data = *record.mTerrainData;
    record.alphamapWidth = data.alphamapResolution();
    record.alphamapHeight = data.alphamapResolution();
    const int layers = data.alphamapLayers();
    // The weights are copied as [row][column][layer], the same order GetAlpha is called with. The
    // copy grows quickly: a 512 by 512 map with 4 layers holds 1,048,576 floats.
    record.mSplatmapData.assign(
        static_cast<std::size_t>(record.alphamapHeight),
        std::vector<std::vector<float>>(static_cast<std::size_t>(record.alphamapWidth),
                                        std::vector<float>(static_cast<std::size_t>(layers), 0.0f)));
    for (int row = 0; row < record.alphamapHeight; ++row)
      for (int col = 0; col < record.alphamapWidth; ++col)
        for (int layer = 0; layer < layers; ++layer)
          record.mSplatmapData[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)][static_cast<std::size_t>(layer)] =
              data.GetAlpha(row, col, layer);
    // Dividing the elements by the cells gives the layer count back: 1,048,576 / 262,144 = 4. The
    // products are 64-bit so that large maps do not overflow an int, and a map with no cells
    // yields 0 instead of a division by zero.
    const long long cells = static_cast<long long>(record.alphamapWidth) * record.alphamapHeight;
    const long long elements = cells * layers;
    record.mNumTextures = cells > 0 ? static_cast<float>(elements / cells) : 0.0f;

    IndexedTerrain entry;
    entry.terrain = terrain;
    entry.terrainData = record.mTerrainData;
    entry.terrainCollider = record.terrainCollider;
    entry.alphamapWidth = record.alphamapWidth;
    entry.alphamapHeight = record.alphamapHeight;
    entry.numTextures = static_cast<int>(record.mNumTextures);
    index.push_back(std::move(entry));
  }
  // The index is built in a local and moved in whole, and the flag is set last, so a return
  // halfway through the loop leaves the wheels with no index and not a partial one.
  groundIndex_ = std::move(index);
  terrainsInitialized = true;
}

const std::vector<IndexedTerrain>* TractorSceneManager::IndexedTerrains() {
  if (!terrainsInitialized || !terrains) return nullptr;
  // A terrain that went away after indexing drops out; the wheels never see a dangling one.
  bool stale = false;
  // Each call looks for vanished terrains, but the index is rebuilt only when one is found.
  for (const Terrains& t : *terrains) stale = stale || !t.terrain.exists();
  if (stale) {
    std::vector<IndexedTerrain> live;
    for (const Terrains& t : *terrains)
      if (t.terrain.exists())
        for (const IndexedTerrain& e : groundIndex_)
          if (e.terrain == t.terrain.get()) live.push_back(e);
    // The caller gets a pointer to this member, so its elements are replaced here whenever a
    // terrain drops out. Ask again for each use and do not hold on to an entry.
    groundIndex_ = std::move(live);
    // With the dead records gone, the next call finds nothing stale and skips the rebuild.
    std::erase_if(*terrains, [](const Terrains& t) { return !t.terrain.exists(); });
  }
  // An empty index is reported as null, the same answer as before indexing, so callers have one
  // case to handle.
  return groundIndex_.empty() ? nullptr : &groundIndex_;
}

}  // namespace game
