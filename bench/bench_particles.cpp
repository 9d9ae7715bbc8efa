// Particle cost per frame on the flat test track with every effect going at once: two tractors with
// their lamps lit (low and high beams, hazard lights), exhaust smoke and flames at full load, dust
// from every wheel, a flat tyre smoking, all spark pools busy, and rain over the view. Measured are
// the simulation (every particle system's frame) and the drawing's CPU side (the per-frame sprite
// layout: the walk, the back-to-front sort and the lamps), each as a share of the 16.7 ms frame.
// The GPU's part is `furrow play --profile` with FURROW_WEATHER=rain,dusk against the same without.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "BenchMedians.h"
#include "content/EffectPrefabs.h"
#include "content/TestTrackScene.h"
#include "content/TractorCatalog.h"
#include "content/TractorPrefab.h"
#include "content/TrackWeather.h"
#include "platform/backend/ParticleQueue.h"
#include "platform/backend/RenderQueue.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/physics/Physics.h"
#include "test_support/HeadlessWorld.h"
#include "vehicle/TractorController.h"
#include "vehicle/VMX_Exhaust.h"
#include "vehicle/Wheel_Colliders.h"

namespace {

using engine::SceneObject;
using engine::Vector3;

struct BusyTrack {
  test::HeadlessWorld w;
  engine::PhysicsWorld physics{w.world()};
  std::vector<engine::ParticleSystem*> systems;
  bool ok = false;

  BusyTrack() {
    game::RegisterEffectPrefabs();  // as the game does at start-up
    w.LoadScene(game::TestTrackSceneIndex(game::TrackKind::Flat), [] {
      game::BuildTestTrackScene(game::TrackKind::Flat);
      auto catalog = game::TractorCatalog::Instance();
      if (const game::TractorSpec* spec = catalog ? catalog->Find("Meadow 60") : nullptr) {
        SceneObject* rival = game::BuildTractor(*spec);
        rival->setPosition({5, 0.15f, 6});
      }
      game::ApplyTrackWeather("rain");
    });
    w.Step(30);
    for (game::TractorController* car : w.world().FindObjectsOfType<game::TractorController>()) {
      ok = true;
      car->lowBeamHeadLightsOn = car->highBeamHeadLightsOn = true;
      car->indicatorsOn = game::IndicatorsOn::All;
      car->permanentGas = true;  // full load for the smoke
      for (game::VMX_Exhaust* e : car->sceneObject()->GetComponentsInChildren<game::VMX_Exhaust>()) e->previewFlames = true;
      // Hits and scrapes fill both spark pools.
      engine::Collision hit;
      hit.relativeVelocity = {0, 0, 12};
      hit.impulse = {0, 0, 20000};
      for (int i = 0; i < 3; ++i) {
        engine::ContactPoint p;
        p.point = car->sceneObject()->TransformPoint(Vector3(1.6f, 0.4f, 0.3f * i));  // clear of the lamps
        p.normal = {0, 0, -1};
        hit.contacts.push_back(p);
      }
      for (int i = 0; i < 5; ++i) car->OnCollisionEnter(hit);
      car->OnCollisionStay(hit);
      car->RearLeftWheelCollider->Deflate();
    }
    w.Step(1);
    systems = w.world().FindObjectsOfType<engine::ParticleSystem>();
    // Every wheel throws its dust, whatever the ground: the most a frame can hold.
    for (game::Wheel_Colliders* wheel : w.world().FindObjectsOfType<game::Wheel_Colliders>())
      for (auto& ref : wheel->allWheelParticles)
        if (engine::ParticleSystem* ps = ref.get()) {
          ps->emission.enabled = true;
          ps->Play();
        }
    w.Step(180);  // three seconds: every effect reaches its steady count
  }

  int Particles() const {
    int n = 0;
    for (const engine::ParticleSystem* ps : systems) n += ps->particleCount();
    return n;
  }
};

BusyTrack& Track() {
  static BusyTrack track;
  return track;
}

void BM_ParticleSimulation(benchmark::State& state) {
  BusyTrack& t = Track();
  if (!t.ok) {
    state.SkipWithError("no tractor on the test track (FURROW_ASSETS?)");
    return;
  }
  engine::Time::deltaTime = 1.0f / 60.0f;
  for (auto _ : state)
    for (engine::ParticleSystem* ps : t.systems) ps->Update();
  state.counters["particles"] = t.Particles();
  state.counters["systems"] = static_cast<double>(t.systems.size());
}

void BM_ParticleLayout(benchmark::State& state) {
  BusyTrack& t = Track();
  if (!t.ok) {
    state.SkipWithError("no tractor on the test track (FURROW_ASSETS?)");
    return;
  }
  engine::RenderQueue render;
  render.Collect(t.w.world(), 1.0f, 1280, 720);
  engine::ParticleQueue queue;
  for (auto _ : state) queue.Collect(t.w.world(), render);
  state.counters["sprites"] = static_cast<double>(queue.blended().size() + queue.glowing().size());
  state.counters["glowing"] = static_cast<double>(queue.glowing().size());
  state.counters["lamps"] = static_cast<double>(queue.spots().size() + queue.points().size());
}

BENCHMARK(BM_ParticleSimulation)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_ParticleLayout)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  bench::Medians medians;
  if (!bench::RunBenchmarks(argc, argv, medians)) return 2;
  const double simulation = medians["BM_ParticleSimulation"], layout = medians["BM_ParticleLayout"];
  if (simulation > 0 || layout > 0)
    std::printf("particles with every effect on, %d alive: simulation %.1f us + layout %.1f us = %.2f %% of a 16.7 ms frame\n",
                Track().Particles(), simulation, layout, 100.0 * (simulation + layout) / 16667.0);
  return 0;
}
