// Physics step cost: our wheel-collider vehicle against Bullet's own ray-cast vehicle built from the
// same chassis, mass, wheel positions, radius and suspension on the same heightfield, plus a busy
// scene of eight vehicles among 500 field-patch triggers. The last line printed is the median
// step-cost ratio of the two single vehicles; the line before it gives the same ratio from short
// bursts of each in turn, which a loaded machine disturbs far less. A full tractor (controller,
// every assist) is measured against the bare wheel vehicle too, both ways.

#include <benchmark/benchmark.h>
#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <BulletDynamics/Vehicle/btRaycastVehicle.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/WheelCollider.h"
#include "platform/terrain/Terrain.h"
#include "platform/terrain/TerrainData.h"
#include "BenchMedians.h"
#include "content/TractorCatalog.h"
#include "content/TractorPrefab.h"
#include "vehicle/TractorController.h"
#include "vehicle/VMX_GroundMaterials.h"
#include "vehicle/VMX_Inputs.h"

namespace {

using engine::Quaternion;
using engine::SceneObject;
using engine::Vector3;

// --- shared vehicle and ground -------------------------------------------------------------------

constexpr float kStep = 0.02f;
constexpr float kMass = 1500.0f;
constexpr float kSpring = 45000.0f;
constexpr float kDamper = 2500.0f;
constexpr float kTravel = 0.3f;
constexpr float kRadius = 0.4f;
constexpr float kMotor = 300.0f;  // N*m per rear wheel
constexpr float kSteer = 10.0f;   // degrees, front wheels: the vehicles drive in circles
const Vector3 kChassisSize{1.8f, 0.5f, 4.0f};
const Vector3 kChassisCenter{0, 0.5f, 0};
const Vector3 kCorners[4] = {{-0.8f, 0, 1.3f}, {0.8f, 0, 1.3f}, {-0.8f, 0, -1.3f}, {0.8f, 0, -1.3f}};

constexpr int kGrid = 257;
constexpr float kTerrainSize = 1024.0f;
constexpr float kTerrainHeight = 20.0f;

// Gentle rolling ground, normalised 0..1.
float GroundSample(int x, int z) {
  return 0.5f + 0.01f * std::sin(x * 0.21f) * std::cos(z * 0.17f) + 0.005f * std::sin((x + z) * 0.5f);
}

// --- our engine ----------------------------------------------------------------------------------

struct OurScene {
  std::unique_ptr<engine::World> world = std::make_unique<engine::World>();
  std::unique_ptr<engine::PhysicsWorld> physics = std::make_unique<engine::PhysicsWorld>(*world);
  engine::Terrain* terrain = nullptr;
  SceneObject* terrainObject = nullptr;
  std::vector<engine::Rigidbody*> vehicles;

  OurScene() {
    auto data = std::make_shared<engine::TerrainData>();
    data->size = {kTerrainSize, kTerrainHeight, kTerrainSize};
    data->SetHeightmapResolution(kGrid);
    for (int z = 0; z < kGrid; ++z)
      for (int x = 0; x < kGrid; ++x) data->SetHeight(x, z, GroundSample(x, z));
    terrainObject = SceneObject::Create("Terrain");
    terrainObject->setPosition({-kTerrainSize / 2, -kTerrainHeight / 2, -kTerrainSize / 2});
    terrain = terrainObject->AddComponent<engine::Terrain>();
    terrain->terrainData = data;
    terrainObject->AddComponent<engine::TerrainCollider>()->setTerrainData(data);
  }
  ~OurScene() {
    physics.reset();  // the physics unhooks itself from a live world
    world.reset();
  }

  float GroundY(float x, float z) const { return terrainObject->position().y + terrain->SampleHeight({x, 0, z}); }

  void AddVehicle(float x, float z) {
    SceneObject* root = SceneObject::Create("Vehicle");
    root->setPosition({x, GroundY(x, z) + 0.6f, z});
    auto* hull = root->AddComponent<engine::BoxCollider>();
    hull->setSize(kChassisSize);
    hull->setCenter(kChassisCenter);
    auto* body = root->AddComponent<engine::Rigidbody>();
    body->setMass(kMass);
    body->setCenterOfMass(Vector3::zero);
    vehicles.push_back(body);
    for (int i = 0; i < 4; ++i) {
      SceneObject* w = SceneObject::Create("Wheel", root);
      w->setLocalPosition(kCorners[i]);
      auto* wc = w->AddComponent<engine::WheelCollider>();
      wc->radius = kRadius;
      wc->suspensionDistance = kTravel;
      wc->suspensionSpring = {kSpring, kDamper, 0.5f};
      wc->forwardFriction = {0.375f, 1.0f, 0.8f, 0.5f, 1.25f};
      wc->sidewaysFriction = {0.275f, 1.0f, 0.5f, 0.75f, 1.25f};
      if (i < 2) wc->steerAngle = kSteer;
      else wc->motorTorque = kMotor;
    }
  }

  // A grid of trigger boxes like the field patches, laid over the ground around the vehicles.
  void AddPatches(int count) {
    const int side = static_cast<int>(std::ceil(std::sqrt(float(count))));
    for (int i = 0; i < count; ++i) {
      const float x = -60.0f + 120.0f * float(i % side) / float(side);
      const float z = -60.0f + 120.0f * float(i / side) / float(side);
      SceneObject* p = SceneObject::Create("Patch");
      p->setPosition({x, GroundY(x, z), z});
      auto* box = p->AddComponent<engine::BoxCollider>();
      box->setSize({2.5f, 1.0f, 2.5f});
      box->setIsTrigger(true);
    }
  }

  void Step() {
    physics->PhysicsStep(kStep);
    physics->PhysicsCallbacks();
  }
};

// --- Bullet's ray-cast vehicle -------------------------------------------------------------------

struct BulletScene {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  std::vector<float> heights;
  std::unique_ptr<btHeightfieldTerrainShape> terrainShape;
  std::unique_ptr<btRigidBody> terrain;  // the ray-cast vehicle only drives on rigid bodies
  btBoxShape chassisBox{btVector3(kChassisSize.x / 2, kChassisSize.y / 2, kChassisSize.z / 2)};
  btCompoundShape chassis;
  std::unique_ptr<btDefaultMotionState> motion;
  std::unique_ptr<btRigidBody> body;
  btRaycastVehicle::btVehicleTuning tuning;
  std::unique_ptr<btVehicleRaycaster> raycaster;
  std::unique_ptr<btRaycastVehicle> vehicle;

  BulletScene() {
    world.setGravity(btVector3(0, -9.81f, 0));
    heights.resize(kGrid * kGrid);
    float lo = 1e9f, hi = -1e9f;
    for (int z = 0; z < kGrid; ++z)
      for (int x = 0; x < kGrid; ++x) {
        const float h = GroundSample(x, z) * kTerrainHeight;
        heights[z * kGrid + x] = h;
        lo = std::min(lo, h);
        hi = std::max(hi, h);
      }
    terrainShape = std::make_unique<btHeightfieldTerrainShape>(kGrid, kGrid, heights.data(), lo, hi, 1, false);
    const float spacing = kTerrainSize / (kGrid - 1);
    terrainShape->setLocalScaling(btVector3(spacing, 1, spacing));
    terrainShape->buildAccelerator();
    terrain = std::make_unique<btRigidBody>(btRigidBody::btRigidBodyConstructionInfo(0, nullptr, terrainShape.get()));
    terrain->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, -kTerrainHeight / 2 + 0.5f * (lo + hi), 0)));
    world.addRigidBody(terrain.get());

    chassis.addChildShape(btTransform(btQuaternion::getIdentity(), btVector3(kChassisCenter.x, kChassisCenter.y, kChassisCenter.z)),
                          &chassisBox);
    btVector3 inertia;
    chassis.calculateLocalInertia(kMass, inertia);
    const float groundY = -kTerrainHeight / 2 + GroundSample(kGrid / 2, kGrid / 2) * kTerrainHeight;
    motion = std::make_unique<btDefaultMotionState>(btTransform(btQuaternion::getIdentity(), btVector3(0, groundY + 0.6f, 0)));
    body = std::make_unique<btRigidBody>(btRigidBody::btRigidBodyConstructionInfo(kMass, motion.get(), &chassis, inertia));
    body->setActivationState(DISABLE_DEACTIVATION);
    world.addRigidBody(body.get());

    // Bullet's suspension constants are per unit of chassis mass; its travel is the rest length.
    tuning.m_suspensionStiffness = kSpring / kMass;
    tuning.m_suspensionCompression = kDamper / kMass;
    tuning.m_suspensionDamping = kDamper / kMass;
    tuning.m_maxSuspensionTravelCm = kTravel * 100;
    tuning.m_frictionSlip = 1.25f;
    tuning.m_maxSuspensionForce = 1e6f;
    raycaster = std::make_unique<btDefaultVehicleRaycaster>(&world);
    vehicle = std::make_unique<btRaycastVehicle>(tuning, body.get(), raycaster.get());
    vehicle->setCoordinateSystem(0, 1, 2);
    world.addAction(vehicle.get());
    for (int i = 0; i < 4; ++i) {
      const btVector3 at(kCorners[i].x, kCorners[i].y, kCorners[i].z);
      vehicle->addWheel(at, btVector3(0, -1, 0), btVector3(-1, 0, 0), kTravel, kRadius, tuning, i < 2);
    }
    for (int i = 0; i < 2; ++i) vehicle->setSteeringValue(kSteer * 3.14159265f / 180.0f, i);
    for (int i = 2; i < 4; ++i) vehicle->applyEngineForce(kMotor / kRadius, i);
  }
  ~BulletScene() {
    world.removeAction(vehicle.get());
    world.removeRigidBody(body.get());
    world.removeRigidBody(terrain.get());
  }
  void Step() { world.stepSimulation(kStep, 0); }
};

// --- benchmarks ----------------------------------------------------------------------------------

void BM_WheelVehicleStep(benchmark::State& state) {
  OurScene scene;
  scene.AddVehicle(0, 0);
  for (int i = 0; i < 200; ++i) scene.Step();  // settle and get going
  for (auto _ : state) scene.Step();
  // Both vehicles should be doing the same thing: driving in circles on the ground.
  state.counters["speed_m_s"] = scene.vehicles.front()->velocity().magnitude();
}

void BM_RaycastVehicleStep(benchmark::State& state) {
  BulletScene scene;
  for (int i = 0; i < 200; ++i) scene.Step();
  for (auto _ : state) scene.Step();
  state.counters["speed_m_s"] = scene.body->getLinearVelocity().length();
}

void BM_EightVehiclesAnd500Triggers(benchmark::State& state) {
  OurScene scene;
  for (int i = 0; i < 8; ++i) scene.AddVehicle(-45.0f + 30.0f * float(i % 4), -20.0f + 40.0f * float(i / 4));
  scene.AddPatches(500);
  for (int i = 0; i < 200; ++i) scene.Step();
  for (auto _ : state) scene.Step();
}

// The reference tractor with every assist on, driving circles like the bare vehicle; null when the
// catalogue has no reference tractor.
game::TractorController* AddTractor(OurScene& scene) {
  auto catalog = game::TractorCatalog::Instance();
  const game::TractorSpec* spec = catalog ? catalog->Find("reference") : nullptr;
  if (!spec) return nullptr;
  engine::Time::fixedDeltaTime = kStep;
  // The bare vehicle's tyres have no ground table; the tractor reads one, and on a ground without a
  // material it would drive on soil (far more rolling resistance): give it asphalt, like for like.
  scene.terrainObject->GetComponent<engine::TerrainCollider>()->material = game::VMX_GroundMaterials::SurfaceMaterial("Asphalt");
  SceneObject* root = game::BuildTractor(*spec);
  root->setPosition({0, scene.GroundY(0, 0) + 0.3f, 0});
  auto* car = root->GetComponent<game::TractorController>();
  car->ABS = car->TCS = car->ESP = true;
  car->steeringHelper = car->tractionHelper = car->angularDragHelper = true;
  auto inputs = std::make_shared<game::VMX_Inputs>();
  inputs->throttleInput = 0.6f;
  inputs->steerInput = 0.3f;  // circles, like the bare vehicle
  car->OverrideInputs(inputs);
  for (int i = 0; i < 200; ++i) scene.world->Step(kStep);
  return car;
}

// One whole frame of a full tractor per physics step: controller passes, wheels with every assist,
// skid marks and effects, then the physics step itself.
void BM_TractorControllerStep(benchmark::State& state) {
  OurScene scene;
  game::TractorController* car = AddTractor(scene);
  if (!car) {
    state.SkipWithError("no reference tractor in tractors.json");
    return;
  }
  for (auto _ : state) scene.world->Step(kStep);
  state.counters["speed_km_h"] = car->speed;
}

// --- the vehicle ratio from alternating bursts ----------------------------------------------------

// Median over many pairs of short bursts, one of each side in turn, of (time of a) / (time of b):
// load from other processes then falls on both sides alike, which back-to-back benchmarks of a few
// seconds each cannot promise.
template <class A, class B>
double BurstRatio(A&& stepA, B&& stepB) {
  constexpr int kBursts = 41, kSteps = 400;
  using Clock = std::chrono::steady_clock;
  auto time = [](auto& step) {
    const auto t0 = Clock::now();
    for (int i = 0; i < kSteps; ++i) step();
    return std::chrono::duration<double>(Clock::now() - t0).count();
  };
  std::vector<double> ratios;
  for (int k = 0; k < kBursts; ++k) {
    const double a = time(stepA), b = time(stepB);
    if (b > 0) ratios.push_back(a / b);
  }
  if (ratios.empty()) return 0.0;
  std::nth_element(ratios.begin(), ratios.begin() + ratios.size() / 2, ratios.end());
  return ratios[ratios.size() / 2];
}

void PrintBurstRatio() {
  OurScene ours;
  ours.AddVehicle(0, 0);
  BulletScene theirs;
  for (int i = 0; i < 200; ++i) ours.Step(), theirs.Step();
  std::printf("wheel-vehicle/raycast-vehicle in alternating bursts: %.3f\n",
              BurstRatio([&] { ours.Step(); }, [&] { theirs.Step(); }));
}

// The same for the full tractor against the bare vehicle. The tractor's scene is made last, so it is
// the current one its components create into; the bare vehicle only steps its own physics world.
void PrintTractorBurstRatio() {
  OurScene bare;
  bare.AddVehicle(0, 0);
  OurScene full;
  game::TractorController* car = AddTractor(full);
  if (!car) return;
  for (int i = 0; i < 200; ++i) bare.Step();
  std::printf("tractor-controller/wheel-vehicle in alternating bursts: %.3f\n",
              BurstRatio([&] { full.world->Step(kStep); }, [&] { bare.Step(); }));
}

// --- fixed step runs for profilers -----------------------------------------------------------------

// `bench_physics --steps=wheel:N` (or raycast, tractor) sets the scene up and warms it up as the
// benchmark does, then runs N steps inside ProfiledSteps alone and exits: an instruction count
// collected in that function (valgrind --tool=callgrind --toggle-collect='*ProfiledSteps*') divided
// by N is the cost of one step.
template <class F>
[[gnu::noinline]] void ProfiledSteps(int n, F&& step) {
  for (int i = 0; i < n; ++i) step();
}

// Where the body ended, to every bit: a change meant to make a step cheaper must leave it alone.
void PrintEndState(const engine::Rigidbody& body) {
  const Vector3 p = body.position(), v = body.velocity();
  std::printf("end position %a %a %a velocity %a %a %a\n", p.x, p.y, p.z, v.x, v.y, v.z);
}

// 0 when the run was done, 1 when there is no such option, 2 on a bad one.
int RunStepsOption(int argc, char** argv) {
  const std::string prefix = "--steps=";
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.compare(0, prefix.size(), prefix) != 0) continue;
    const std::string value = arg.substr(prefix.size());
    const auto colon = value.find(':');
    const std::string scene = value.substr(0, colon);
    const int n = colon == std::string::npos ? 1000 : std::atoi(value.c_str() + colon + 1);
    if (n <= 0) return 2;
    if (scene == "wheel") {
      OurScene ours;
      ours.AddVehicle(0, 0);
      for (int k = 0; k < 200; ++k) ours.Step();
      ProfiledSteps(n, [&] { ours.Step(); });
      PrintEndState(*ours.vehicles.front());
    } else if (scene == "raycast") {
      BulletScene theirs;
      for (int k = 0; k < 200; ++k) theirs.Step();
      ProfiledSteps(n, [&] { theirs.Step(); });
    } else if (scene == "tractor") {
      OurScene full;
      game::TractorController* car = AddTractor(full);
      if (!car) return 2;
      ProfiledSteps(n, [&] { full.world->Step(kStep); });
      PrintEndState(*car->Rigid());
    } else {
      std::fprintf(stderr, "--steps: unknown scene '%s' (wheel, raycast or tractor)\n", scene.c_str());
      return 2;
    }
    std::printf("%d %s steps\n", n, scene.c_str());
    return 0;
  }
  return 1;
}

constexpr int kRepetitions = 7;
BENCHMARK(BM_WheelVehicleStep)->Unit(benchmark::kMicrosecond)->Repetitions(kRepetitions)->ReportAggregatesOnly(true);
BENCHMARK(BM_RaycastVehicleStep)->Unit(benchmark::kMicrosecond)->Repetitions(kRepetitions)->ReportAggregatesOnly(true);
BENCHMARK(BM_TractorControllerStep)->Unit(benchmark::kMicrosecond)->Repetitions(kRepetitions)->ReportAggregatesOnly(true);
BENCHMARK(BM_EightVehiclesAnd500Triggers)->Unit(benchmark::kMicrosecond)->Repetitions(kRepetitions)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  if (const int steps = RunStepsOption(argc, argv); steps != 1) return steps;
  bench::Medians medians;
  if (!bench::RunBenchmarks(argc, argv, medians)) return 2;
  const double ours = medians["BM_WheelVehicleStep"];
  const double theirs = medians["BM_RaycastVehicleStep"];
  if (const double busy = medians["BM_EightVehiclesAnd500Triggers"]; busy > 0)
    std::printf("eight vehicles and 500 triggers: %.1f us per physics step, %.2f %% of a 16.7 ms frame\n", busy,
                100.0 * busy / 16667.0);
  if (const double full = medians["BM_TractorControllerStep"]; full > 0 && ours > 0) {
    PrintTractorBurstRatio();
    std::printf("tractor-controller/wheel-vehicle step cost ratio: %.3f (%.1f us per step)\n", full / ours, full);
  }
  if (ours > 0 && theirs > 0) PrintBurstRatio();
  std::printf("wheel-vehicle/raycast-vehicle step cost ratio: %.3f\n", theirs > 0 ? ours / theirs : 0.0);
  return 0;
}
