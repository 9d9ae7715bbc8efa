#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/core/Event.h"
#include "platform/core/Quaternion.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"
#include "platform/core/VMX_Singleton.h"
#include "platform/core/Vector3.h"
#include "platform/physics/PhysicsTypes.h"
#include "vehicle/GroundIndex.h"
#include "vehicle/VehicleServices.h"
#include "vehicle_scene/PlayerCamera.h"

namespace engine {
class Camera;
class SceneObject;
class Terrain;
class TerrainData;
}  // namespace engine

namespace game {

class TractorController;
class TractorInterface;
class VMX_AICarController;
class VMX_Recorder;

// What the dashboard shows of the recorders.
enum class RecordMode { Neutral = 0, Play = 1, Record = 2 };

// One terrain of the scene with its texture-layer weights read once, for the wheels' ground lookup.
struct Terrains {
  engine::Ref<engine::Terrain> terrain;
  std::shared_ptr<engine::TerrainData> mTerrainData;
  engine::PhysicMaterialRef terrainCollider;  // surface material of the terrain's collider
  int alphamapWidth = 0;
  int alphamapHeight = 0;
  // [row][column][layer]
  std::vector<std::vector<std::vector<float>>> mSplatmapData;
  float mNumTextures = 0.0f;
};

// The driving scene's registry: the player's vehicle, its camera and dashboard, every vehicle alive,
// and the terrains. Turns spawn events into registrations, tells the rest when the player's vehicle
// or the behaviour preset changes, places vehicles, runs slow motion and drives the recorders.
class TractorSceneManager : public engine::VMX_Singleton<TractorSceneManager> {
 public:
  TractorSceneManager();
  ~TractorSceneManager() override;

  engine::Ref<TractorController> activePlayerVehicle;
  engine::Ref<PlayerCamera> activePlayerCamera;
  engine::Ref<TractorInterface> activePlayerCanvas;
  engine::Ref<engine::Camera> activeMainCamera;

  // --- editor-set -------------------------------------------------------------------------------
  bool registerLastSpawnedVehicleAsPlayerVehicle = true;
  bool disableUIWhenNoPlayerVehicle = false;
  bool loadCustomizationAtFirst = false;
  bool useRecord = false;

  std::vector<engine::Ref<VMX_Recorder>> allRecorders;
  RecordMode recordMode = RecordMode::Neutral;

  std::vector<engine::Ref<TractorController>> allVehicles;

  std::vector<engine::Ref<engine::Terrain>> allTerrains;
  std::optional<std::vector<Terrains>> terrains;  // unset until indexing gets that far
  bool terrainsInitialized = false;

  // --- events -----------------------------------------------------------------------------------
  // The vehicle package's own event, so controllers and wheels re-apply a preset without knowing us.
  static inline engine::Event<>& OnBehaviorChanged = VehicleServices::OnBehaviorChanged;
  static inline engine::Event<> OnVehicleChanged;

  // The customisation code answers these when it is in the build: loading a vehicle's stored
  // customisation, and refreshing the customisation panel of the scene (when there is one) for a
  // newly registered vehicle. Unset, registering does neither.
  static inline std::function<void(TractorController*)> loadStats;
  static inline std::function<void()> checkCustomiseUIs;

  // --- operations -------------------------------------------------------------------------------
  void RegisterPlayer(TractorController* playerVehicle);
  void RegisterPlayer(TractorController* playerVehicle, bool isControllable);
  void RegisterPlayer(TractorController* playerVehicle, bool isControllable, bool engineState);
  void DeRegisterPlayer();
  void SetBehavior(int behaviorIndex);
  void ChangeCamera();
  void Transport(const engine::Vector3& position, const engine::Quaternion& rotation);
  void Transport(TractorController* vehicle, const engine::Vector3& position, const engine::Quaternion& rotation);
  void Record();
  void Play();
  void Stop();
  void CheckCanvas();
  engine::Routine GetAllTerrains();

  float orgTimeScale() const { return orgTimeScale_; }
  // The terrain records the wheels read: null until indexing has completed.
  const std::vector<IndexedTerrain>* IndexedTerrains();

  // --- event handlers ---------------------------------------------------------------------------
  void TractorCamera_OnKTWCameraSpawned(engine::SceneObject* cameraObject);
  void TractorController_OnVMXPlayerSpawned(TractorController* vehicle);
  void VMX_AICarController_OnVMXAISpawned(VMX_AICarController* ai);
  void TractorController_OnVMXPlayerDestroyed(TractorController* vehicle);
  void VMX_AICarController_OnVMXAIDestroyed(VMX_AICarController* ai);
  void VMX_InputManager_OnSlowMotion(bool state);

  // --- hooks ------------------------------------------------------------------------------------
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void ListVehicle(TractorController* vehicle);
  void RebuildRecorders();
  void RemoveVehicle(TractorController* vehicle);
  static void ResetForTransport(TractorController* vehicle, const engine::Vector3& position,
                                const engine::Quaternion& rotation);
  engine::Routine Freeze(engine::Ref<TractorController> vehicle);
  engine::Routine CheckMissingRecorders();
  void Subscribe();
  void Unsubscribe();
  void InstallServices();

  engine::Ref<TractorController> lastActivePlayerVehicle;
  float orgTimeScale_ = 1.0f;
  std::vector<IndexedTerrain> groundIndex_;

  engine::Event<engine::SceneObject*>::Token cameraToken_ = 0;
  engine::Event<TractorController*>::Token playerSpawnedToken_ = 0;
  engine::Event<TractorController*>::Token playerDestroyedToken_ = 0;
  engine::Event<VMX_AICarController*>::Token aiSpawnedToken_ = 0;
  engine::Event<VMX_AICarController*>::Token aiDestroyedToken_ = 0;
  engine::Event<bool>::Token slowMotionToken_ = 0;
};

}  // namespace game
