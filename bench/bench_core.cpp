// Engine core costs: the frame loop's per-component overhead and the store's write path.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/core/World.h"
#include "platform/store/SettingsStore.h"
#include "test_support/HeadlessWorld.h"

namespace {

// Overrides every per-frame hook with nothing, so only the loop's own cost is measured.
class Empty : public engine::Component {
 public:
  void Update() override {}
  void LateUpdate() override {}
  void FixedUpdate() override {}
};

void BM_FrameWithEmptyComponents(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  test::HeadlessWorld w(0.02f);  // one physics step per frame: FixedUpdate, Update, LateUpdate each run once
  for (int i = 0; i < count / 10; ++i)
    w.Build("o" + std::to_string(i), [](engine::SceneObject* o) {
      for (int k = 0; k < 10; ++k) o->AddComponent<Empty>();
    });
  w.Step(2);
  for (auto _ : state) w.Step(1);
  state.counters["ns_per_component_frame"] =
      benchmark::Counter(static_cast<double>(count) * state.iterations(), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrameWithEmptyComponents)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_StoreWritesThenSave(benchmark::State& state) {
  test::TempDir dir;
  engine::SettingsStore::Open(dir.path());
  int v = 0;
  for (auto _ : state) {
    for (int i = 0; i < 10000; ++i) engine::SettingsStore::SetInt("key" + std::to_string(i % 100), ++v);
    engine::SettingsStore::Save();
  }
  engine::SettingsStore::Close();
  state.counters["writes_per_s"] = benchmark::Counter(10000.0 * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_StoreWritesThenSave)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
