// The frame at each graphics quality level, in a real window: the flat test track (or the scene
// given as the first argument: "track", "rice", "corn" or an index) drawn at 1280x720 with its HUD,
// the 3D view at the level's own scale (the frame-budget guard stays off, so each level is measured
// as it is). Per level: frames per second, the mean frame against the 16.7 ms budget, the drawing's
// share, and the heap allocations per steady frame made by the scene renderer and by the UI overlay.
// Also the time from the scene load to the first frame on screen.
//
// Run it under Xvfb with Mesa's software renderer, as the build machine's smoke test does:
//   LIBGL_ALWAYS_SOFTWARE=1 LP_NUM_THREADS=2 xvfb-run -a -s "-screen 0 1280x720x24" build/.../bin/bench_render
// A second argument sets the frames measured per level (default 300).

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>

#include "app/GameHost.h"
#include "app/PlayCommand.h"
#include "content/TestTrackScene.h"
#include "platform/app/Application.h"
#include "platform/backend/DesktopBackend.h"
#include "platform/backend/SceneRenderer.h"
#include "platform/backend/UiOverlay.h"
#include "platform/input/InputDevices.h"
#include "platform/physics/Physics.h"

// --- allocation counting ---------------------------------------------------------------------------
namespace {
std::atomic<long> gAllocations{0};
std::atomic<bool> gCounting{false};
}  // namespace

void* operator new(std::size_t n) {
  if (gCounting.load(std::memory_order_relaxed)) gAllocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Counts the allocations made while fn runs.
template <class Fn>
long Counted(Fn&& fn) {
  const long before = gAllocations.load();
  gCounting = true;
  fn();
  gCounting = false;
  return gAllocations.load() - before;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string sceneName = argc > 1 ? argv[1] : "track";
  const long frames = argc > 2 ? std::max(10L, std::atol(argv[2])) : 300L;
  int sceneIndex = 0;
  if (!furrow::ResolvePlayScene(sceneName, sceneIndex)) {
    std::fprintf(stderr, "bench_render: unknown scene \"%s\"\n", sceneName.c_str());
    return 2;
  }
  const std::filesystem::path dataDir = std::filesystem::temp_directory_path() / "furrow-bench-render";

  engine::InputDevices::current().Clear();
  engine::DesktopBackend backend;
  engine::WindowOptions window;
  window.vsync = false;
  std::string error;
  if (!backend.Open(window, error)) {
    std::fprintf(stderr, "bench_render: %s\n", error.c_str());
    return 1;
  }
  furrow::GameHost host;
  if (!host.Boot({dataDir, true})) return 1;
  engine::PhysicsWorld physics(host.world());
  engine::SceneRenderer renderer;
  engine::UiOverlay ui;
  if (!renderer.Init(error) || !ui.Init(error)) {
    std::fprintf(stderr, "bench_render: %s\n", error.c_str());
    return 1;
  }
  const int picked = renderer.ChooseQuality(-1);
  const int w = backend.drawableWidth(), h = backend.drawableHeight();
  renderer.SetTargetSize(w, h);
  ui.SetTargetSize(w, h);
  renderer.SetFinishEachFrame(true);
  ui.SetFinishEachFrame(true);
  game::RegisterTestTrackScenes(host.scenes());
  backend.PumpEvents();

  // The frame loop of `furrow play`, with the drawing called here so it can be counted apart.
  auto frame = [&](long& sceneAllocs, long& uiAllocs) {
    backend.PumpEvents();
    host.Step(1.0f / 60.0f);
    renderer.FrameBegin();
    const engine::PhysicsWorld* p = engine::PhysicsWorld::current();
    sceneAllocs += Counted([&] { renderer.Draw(host.world(), p ? p->interpolationAlpha() : 1.0f); });
    uiAllocs += Counted([&] { ui.Draw(); });
    backend.Present();
  };

  const auto loadStart = Clock::now();
  if (!host.LoadScene(sceneIndex)) {
    std::fprintf(stderr, "bench_render: scene %d does not load\n", sceneIndex);
    return 1;
  }
  const auto loaded = Clock::now();
  long ignore = 0, ignoreUi = 0;
  frame(ignore, ignoreUi);
  const auto firstFrame = Clock::now();
  std::printf("scene %s at %dx%d on %s; picked level %d (%s)\n", sceneName.c_str(), w, h,
              renderer.glRenderer().c_str(), picked, engine::Application::qualityLevelName(picked));
  std::printf("first frame: %.1f ms after the load began (load %.1f ms, first frame %.1f ms; budget 150 ms)\n",
              Ms(firstFrame - loadStart), Ms(loaded - loadStart), Ms(firstFrame - loaded));
  std::printf("first frame's UI: build %.1f ms, submit %.1f ms of which atlas upload %.1f ms (%.1f MB)\n",
              ui.stats().buildMs, ui.stats().submitMs, ui.stats().uploadMs,
              static_cast<double>(ui.stats().uploadBytes) / (1024.0 * 1024.0));

  std::printf("%-10s %6s %8s %7s %8s %6s %7s %12s %9s\n", "level", "fps", "frame", "budget", "drawing", "scale",
              "shadow", "scene alloc", "ui alloc");
  for (int level = 0; level < engine::Application::qualityLevelCount(); ++level) {
    renderer.ChooseQuality(level);
    for (long i = 0; i < 60; ++i) frame(ignore, ignoreUi);  // shaders, shadow map, caches
    long sceneAllocs = 0, uiAllocs = 0;
    double drawMs = 0.0;
    const auto start = Clock::now();
    for (long i = 0; i < frames; ++i) {
      frame(sceneAllocs, uiAllocs);
      drawMs += renderer.stats().collectMs + renderer.stats().drawMs + ui.stats().buildMs + ui.stats().submitMs;
    }
    const double ms = Ms(Clock::now() - start) / static_cast<double>(frames);
    const engine::RenderStats& rs = renderer.stats();
    std::printf("%-10s %6.1f %5.2f ms %6.0f%% %5.2f ms %6.2f %7s %12.2f %9.2f\n",
                engine::Application::qualityLevelName(level), 1000.0 / ms, ms, 100.0 * ms / (1000.0 / 60.0),
                drawMs / static_cast<double>(frames), rs.renderScale,
                rs.shadowMap > 0 ? std::to_string(rs.shadowMap).c_str() : "blob",
                static_cast<double>(sceneAllocs) / static_cast<double>(frames),
                static_cast<double>(uiAllocs) / static_cast<double>(frames));
  }
  return 0;
}
