#include "app/PlayCommand.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

#include "app/GameHost.h"
#include "content/Scenes.h"
#include "content/TestTrackScene.h"
#include "platform/app/Application.h"
#include "platform/core/Time.h"
#include "platform/input/InputDevices.h"
#include "platform/input/InputSystem.h"
#include "platform/physics/Physics.h"

#ifdef FURROW_HAVE_BACKEND
#include "platform/backend/DesktopBackend.h"
#include "platform/backend/SceneRenderer.h"
#include "platform/backend/Screenshot.h"
#endif

namespace furrow {

namespace {

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

bool ParseInt(const std::string& s, int& out) {
  if (s.empty() || s.size() > 6) return false;
  int v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  out = v;
  return true;
}

}  // namespace

bool ParseWindowSize(const std::string& text, int& width, int& height) {
  const auto x = Lower(text).find('x');
  if (x == std::string::npos) return false;
  int w = 0, h = 0;
  if (!ParseInt(text.substr(0, x), w) || !ParseInt(text.substr(x + 1), h)) return false;
  if (w < 64 || h < 64 || w > 16384 || h > 16384) return false;
  width = w;
  height = h;
  return true;
}

bool ResolvePlayScene(const std::string& name, int& index) {
  const std::string n = Lower(name);
  int i = 0;
  if (ParseInt(n, i)) {
    if (i >= game::kSceneCount) return false;
    index = i;
    return true;
  }
  struct Named {
    const char* name;
    int index;
  };
  const Named names[] = {
      {"", game::TestTrackSceneIndex(game::TrackKind::Flat)},
      {"track", game::TestTrackSceneIndex(game::TrackKind::Flat)},
      {"flat", game::TestTrackSceneIndex(game::TrackKind::Flat)},
      {"hill", game::TestTrackSceneIndex(game::TrackKind::Hill)},
      {"terrain", game::TestTrackSceneIndex(game::TrackKind::Terrain)},
      {"splash", game::kSplashScene},
      {"menu", game::kMenuScene},
      {"rice", game::kRiceFieldScene},
      {"ricefield", game::kRiceFieldScene},
      {"corn", game::kCornFieldScene},
      {"cornfield", game::kCornFieldScene},
  };
  for (const Named& e : names)
    if (n == e.name) {
      index = e.index;
      return true;
    }
  return false;
}

#ifndef FURROW_HAVE_BACKEND

int RunPlay(const PlayOptions&) {
  std::fprintf(stderr, "furrow play: this build has no window backend (configure with FURROW_BACKEND=ON)\n");
  return 1;
}

#else

int RunPlay(const PlayOptions& o) {
  using Clock = std::chrono::steady_clock;
  int sceneIndex = 0;
  if (!ResolvePlayScene(o.scene, sceneIndex)) {
    std::fprintf(stderr,
                 "furrow play: --scene: unknown scene \"%s\" (0-3, splash, menu, rice, corn, track, hill, terrain)\n",
                 o.scene.c_str());
    return 2;
  }
  const bool benchmark = o.frames >= 0;

  // The figures printed at the end; filled inside the block so the game is gone before printing.
  long framesRun = 0;
  double seconds = 0.0, simMs = 0.0, drawMs = 0.0, collectMs = 0.0, presentMs = 0.0;
  int lastBatches = 0, lastDrawCalls = 0, lastInstances = 0;
  long long distinct = -1;
  std::string failure;
  {
    engine::InputDevices::current().Clear();  // the backend fills it from here on
    engine::DesktopBackend backend;
    engine::WindowOptions window;
    window.width = o.width;
    window.height = o.height;
    window.fullscreen = o.fullscreen;
    window.vsync = !benchmark;
    window.mouseAsTouch = o.touch;
    // Smooth edges from the "High" quality level up; lower levels keep the fill rate for the game.
    window.samples = engine::Application::GetQualityLevel() >= 3 ? 4 : 0;
    std::string error;
    if (!backend.Open(window, error)) {
      std::fprintf(stderr, "furrow play: %s\n", error.c_str());
      return 1;
    }

    GameHost host;
    if (!host.Boot({o.dataDir, true})) return 1;
    engine::InputSystem input;
    host.world().AddSystem(&input);
    engine::PhysicsWorld physics(host.world());
    engine::SceneRenderer renderer;
    if (!renderer.Init(error)) {
      std::fprintf(stderr, "furrow play: cannot set up drawing: %s\n", error.c_str());
      host.world().RemoveSystem(&input);
      return 1;
    }
    renderer.SetFinishEachFrame(o.profile);
    renderer.SetTargetSize(backend.drawableWidth(), backend.drawableHeight());
    host.world().AddSystem(&renderer);
    game::RegisterTestTrackScenes(host.scenes());
    backend.PumpEvents();  // the window's real size and the first device states, before the scene builds
    if (!host.LoadScene(sceneIndex)) {
      failure = "scene " + std::to_string(sceneIndex) + " does not exist";
    }

    const auto start = Clock::now();
    auto last = start;
    engine::Screenshot shot;
    while (failure.empty()) {
      if (benchmark && framesRun >= o.frames) break;
      const auto frameStart = Clock::now();
      if (!backend.PumpEvents() || engine::Application::quitRequested()) break;
      renderer.SetTargetSize(backend.drawableWidth(), backend.drawableHeight());

      // Real time drives the game, so the tractor moves at its true speed whatever the frame rate.
      float dt = std::chrono::duration<float>(frameStart - last).count();
      if (framesRun == 0 || !(dt > 0.0f)) dt = 1.0f / 60.0f;
      last = frameStart;
      host.Step(dt);
      const auto stepped = Clock::now();

      const bool lastFrame = benchmark && framesRun + 1 >= o.frames;
      if (lastFrame && !o.screenshot.empty()) backend.Capture(shot);
      backend.Present();
      const auto presented = Clock::now();
      ++framesRun;

      const double stepMs = std::chrono::duration<double, std::milli>(stepped - frameStart).count();
      const engine::RenderStats& rs = renderer.stats();
      simMs += stepMs - rs.collectMs - rs.drawMs;
      drawMs += rs.collectMs + rs.drawMs;
      collectMs += rs.collectMs;
      presentMs += std::chrono::duration<double, std::milli>(presented - stepped).count();
      lastBatches = rs.batches;
      lastDrawCalls = rs.drawCalls;
      lastInstances = rs.instances;

      // Frame cap when the game asks for one (vsync paces the rest).
      const int target = engine::Application::targetFrameRate;
      if (!benchmark && target > 0) {
        const auto due =
            frameStart + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / target));
        std::this_thread::sleep_until(due);
      }
    }
    seconds = std::chrono::duration<double>(Clock::now() - start).count();

    // An interactive run keeps the last frame on screen; capture it before the window goes.
    if (!o.screenshot.empty() && !benchmark && failure.empty()) {
      host.Step(1.0f / 60.0f);
      backend.Capture(shot);
    }
    if (!o.screenshot.empty() && failure.empty()) {
      if (!shot.valid()) {
        failure = "no frame to capture for " + o.screenshot;
      } else if (!shot.WritePng(o.screenshot, error)) {
        failure = error;
      } else {
        distinct = static_cast<long long>(shot.DistinctColors());
      }
    }
    host.world().RemoveSystem(&renderer);
    host.world().RemoveSystem(&input);
  }

  if (!failure.empty()) {
    std::fprintf(stderr, "furrow play: %s\n", failure.c_str());
    return 1;
  }
  std::fflush(stderr);
  if (o.profile && framesRun > 0) {
    const double n = static_cast<double>(framesRun);
    std::printf(
        "frame cost: %.2f ms (simulation %.2f ms, drawing %.2f ms of which scene walk %.2f ms, present %.2f ms); "
        "%d draw calls, %d batches, %d instances\n",
        (simMs + drawMs + presentMs) / n, simMs / n, drawMs / n, collectMs / n, presentMs / n, lastDrawCalls,
        lastBatches, lastInstances);
  }
  if (distinct >= 0) std::printf("screenshot: distinct colours %lld\n", distinct);
  if (benchmark) std::printf("fps: %.1f\n", seconds > 0.0 ? static_cast<double>(framesRun) / seconds : 0.0);
  std::fflush(stdout);
  return 0;
}

#endif

}  // namespace furrow
