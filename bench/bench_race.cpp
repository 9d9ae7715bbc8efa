// One headless frame of the rice race at full tilt against one frame of the flat test track, measured
// in the same run. The race is a later rice level (the watering one), past its opening: the player's
// tractor works its strip under the demo driver (throttle, brake and steering only), the rival
// drives its path over its own strip, every patch trigger is live and the race HUD updates. The
// track frame is the one tractor driving circles on the flat track. The last lines printed are the
// median cost ratio and the race frame's share of the 16.7 ms frame budget.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "BenchMedians.h"
#include "content/RaceScene.h"
#include "content/TestTrackScene.h"
#include "gameplay/Autopilot.h"
#include "gameplay/GameKeys.h"
#include "gameplay/Manager.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/Physics.h"
#include "platform/ui/Slider.h"
#include "test_support/HeadlessWorld.h"
#include "vehicle/TractorController.h"
#include "vehicle/VMX_Inputs.h"

namespace {

constexpr int kFrames = 600;  // ten seconds of play per repetition
constexpr int kRepetitions = 5;

// The rice race, stepped until both tractors work their strips.
struct RaceRun {
  test::HeadlessWorld w;
  engine::PhysicsWorld physics{w.world()};
  game::Manager* manager = nullptr;
  std::string error;

  RaceRun() {
    w.OpenStore();
    game::SetKey(game::keys::fields, 1);
    game::SetKey(game::keys::chonelevel, 1);  // no intro panel; the rival sets off 6 s in
    game::Autopilot::Install(game::Autopilot::Style::Good, 7);
    w.LoadScene(game::kRiceScene, [] { game::BuildRaceScene(game::RaceField::Rice); });
    manager = game::Manager::Instance.get();
    if (!manager) {
      error = "the rice scene has no race controller (FURROW_ASSETS?)";
      return;
    }
    const bool racing = w.StepUntil(
        [this] {
          const game::Autopilot* a = game::Autopilot::instance.get();
          return manager->AiPlayer.exists() && manager->AiPlayer->activeSelf() && a &&
                 a->phase() == game::Autopilot::Phase::Driving;
        },
        60 * 30);
    if (!racing) {
      error = "the race did not get going within 30 s";
      return;
    }
    w.StepSeconds(4.0);  // both implements down on their strips
  }

  float PlayerWorked() const { return manager->Progress.exists() ? manager->Progress->value() : 0.0f; }
  float RivalWorked() const { return manager->AiProgress.exists() ? manager->AiProgress->value() : 0.0f; }
};

// The flat test track with its tractor driving a steady circle.
struct TrackRun {
  test::HeadlessWorld w;
  engine::PhysicsWorld physics{w.world()};
  std::shared_ptr<game::VMX_Inputs> pedals = std::make_shared<game::VMX_Inputs>();
  std::string error;

  TrackRun() {
    w.LoadScene(game::TestTrackSceneIndex(game::TrackKind::Flat), [] { game::BuildTestTrackScene(game::TrackKind::Flat); });
    auto* tractor = w.world().FindObjectOfType<game::TractorController>();
    if (!tractor) {
      error = "no tractor on the test track (FURROW_ASSETS?)";
      return;
    }
    pedals->throttleInput = 0.5f;
    pedals->steerInput = 0.4f;
    tractor->OverrideInputs(pedals);
    w.StepSeconds(3.0);
  }
};

void BM_RaceFrame(benchmark::State& state) {
  RaceRun race;
  if (!race.error.empty()) {
    state.SkipWithError(race.error.c_str());
    return;
  }
  const float player0 = race.PlayerWorked(), rival0 = race.RivalWorked();
  for (auto _ : state) race.w.Step(1);
  // Proof the frames were busy: patches each side worked while measured.
  state.counters["player_patches"] = race.PlayerWorked() - player0;
  state.counters["rival_patches"] = race.RivalWorked() - rival0;
  state.counters["components"] = static_cast<double>(race.w.world().componentCount());
}

void BM_TrackFrame(benchmark::State& state) {
  TrackRun track;
  if (!track.error.empty()) {
    state.SkipWithError(track.error.c_str());
    return;
  }
  for (auto _ : state) track.w.Step(1);
  state.counters["components"] = static_cast<double>(track.w.world().componentCount());
}

// Building the rice race and tearing it down again (a restart or the next level), with the physics
// world alive as in the game: every patch, tractor and panel made, woken, then disabled and destroyed.
void BM_RaceLoadAndUnload(benchmark::State& state) {
  test::HeadlessWorld w;
  engine::PhysicsWorld physics{w.world()};
  w.OpenStore();
  game::SetKey(game::keys::fields, 1);
  w.scenes().Register(game::kRiceScene, [] { game::BuildRaceScene(game::RaceField::Rice); });
  constexpr int kEmptyScene = 0;  // the splash stand-in: one object
  w.scenes().Register(kEmptyScene, [] { engine::SceneObject::Create("Empty"); });
  w.scenes().LoadNow(game::kRiceScene);
  w.Step(2);  // the sounds are rendered once, on first use
  for (auto _ : state) {
    w.scenes().LoadNow(kEmptyScene);
    w.scenes().LoadNow(game::kRiceScene);
  }
  state.counters["components"] = static_cast<double>(w.world().componentCount());
}

BENCHMARK(BM_RaceFrame)->Unit(benchmark::kMicrosecond)->Iterations(kFrames)->Repetitions(kRepetitions)->ReportAggregatesOnly(true);
BENCHMARK(BM_TrackFrame)->Unit(benchmark::kMicrosecond)->Iterations(kFrames)->Repetitions(kRepetitions)->ReportAggregatesOnly(true);
BENCHMARK(BM_RaceLoadAndUnload)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(3)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  bench::Medians medians;
  if (!bench::RunBenchmarks(argc, argv, medians)) return 2;
  const double race = medians["BM_RaceFrame"], track = medians["BM_TrackFrame"];
  if (race > 0) std::printf("race frame: %.3f ms = %.2f %% of a 16.7 ms frame (budget 3 %%)\n", race / 1000.0, 100.0 * race / 16667.0);
  if (const double reload = medians["BM_RaceLoadAndUnload"]; reload > 0) std::printf("race scene unload + load: %.1f ms\n", reload);
  std::printf("race-frame/track-frame cost ratio: %.3f\n", track > 0 ? race / track : 0.0);
  return 0;
}
