#include "app/PlayCommand.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "app/AutopilotOption.h"
#include "app/GameHost.h"
#include "content/AdsTestScene.h"
#include "content/Scenes.h"
#include "content/TestTrackScene.h"
#include "platform/app/Application.h"
#include "platform/core/Time.h"
#include "platform/input/Cursor.h"
#include "platform/input/InputDevices.h"
#include "platform/input/InputSystem.h"
#include "platform/physics/Physics.h"
#include "vehicle/VMX_Settings.h"
#include "vehicle_scene/GamePause.h"

#ifdef FURROW_HAVE_BACKEND
#include "platform/backend/DesktopBackend.h"
#include "platform/backend/audio/AlAudioDevice.h"
#include "platform/backend/audio/AlAudioMirror.h"
#include "platform/backend/SceneRenderer.h"
#include "platform/backend/Screenshot.h"
#include "platform/backend/UiOverlay.h"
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

bool AllDigits(const std::string& s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A whole number of any length, held to the window range: "99999999999" is too large, not malformed.
long long SideValue(const std::string& s) {
  long long v = 0;
  for (char c : s) {
    v = v * 10 + (c - '0');
    if (v > kMaxWindowSide) return kMaxWindowSide + 1LL;
  }
  return v;
}

}  // namespace

bool ParseWindowSize(const std::string& text, int& width, int& height, std::string* why) {
  const auto x = Lower(text).find('x');
  const std::string ws = x == std::string::npos ? std::string() : text.substr(0, x);
  const std::string hs = x == std::string::npos ? std::string() : text.substr(x + 1);
  if (!AllDigits(ws) || !AllDigits(hs)) {
    if (why) *why = "expected WxH, e.g. 1280x720";
    return false;
  }
  const long long w = SideValue(ws), h = SideValue(hs);
  std::string bad;
  auto check = [&](const char* side, const std::string& digits, long long v) {
    if (v >= kMinWindowSide && v <= kMaxWindowSide) return;
    if (!bad.empty()) bad += "; ";
    bad += std::string(side) + " " + digits + (v < kMinWindowSide ? " is below " : " is above ") +
           std::to_string(v < kMinWindowSide ? kMinWindowSide : kMaxWindowSide);
  };
  check("width", ws, w);
  check("height", hs, h);
  if (!bad.empty()) {
    if (why)
      *why = bad + " (each side must be " + std::to_string(kMinWindowSide) + " to " + std::to_string(kMaxWindowSide) +
             ")";
    return false;
  }
  width = static_cast<int>(w);
  height = static_cast<int>(h);
  return true;
}

bool ParseQuality(const std::string& text, int& level) {
  std::string n;
  for (char c : Lower(text))
    if (c != ' ' && c != '-' && c != '_') n += c;
  if (n.empty() || n == "auto") {
    level = -1;
    return true;
  }
  const int count = engine::Application::qualityLevelCount();
  int i = 0;
  if (ParseInt(n, i)) {
    if (i >= count) return false;
    level = i;
    return true;
  }
  for (int l = 0; l < count; ++l) {
    std::string name;
    for (char c : Lower(engine::Application::qualityLevelName(l)))
      if (c != ' ') name += c;
    if (n == name) {
      level = l;
      return true;
    }
  }
  return false;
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
      {"rice", game::kRiceScene},
      {"ricefield", game::kRiceScene},
      {"corn", game::kCornScene},
      {"cornfield", game::kCornScene},
      {"ads", game::kAdsTestScene},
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
    std::fprintf(stderr, "furrow play: --scene: unknown scene \"%s\" (%s)\n", o.scene.c_str(), kSceneNames);
    return 2;
  }
  const bool benchmark = o.frames >= 0;

  // The figures printed at the end; filled inside the block so the game is gone before printing.
  long framesRun = 0;
  double seconds = 0.0, simMs = 0.0, drawMs = 0.0, collectMs = 0.0, presentMs = 0.0;
  double uiBuildMs = 0.0, uiSubmitMs = 0.0, uiUploadMs = 0.0, uiFrameMs = 0.0, uiTrimmed = 0.0;
  long uiFrames = 0;
  // Whole frames (events to present) in the alternating blocks, with and without the UI.
  double withUiMs = 0.0, withoutUiMs = 0.0;
  long withUiFrames = 0, withoutUiFrames = 0;
  long splitRun = 0;  // frames the split figures come from (with --profile, the first half)
  int lastBatches = 0, lastDrawCalls = 0, lastInstances = 0;
  int lastQuality = 0, lastShadowMap = 0;
  double scaleSum = 0.0;
  float lastScale = 1.0f;
  int uiDrawCalls = 0, uiMaxDrawCalls = 0;
  std::size_t uiVertices = 0, uiTriangles = 0, uiUploadBytes = 0;
  long uiUploads = 0;
  long long distinct = -1;
  double audioMs = 0.0;
  int audioVoices = 0;
  std::string audioDevice;
  std::string failure;
  {
    engine::InputDevices::current().Clear();  // the backend fills it from here on
    engine::Cursor::Reset();
    // With on-screen controls the mouse is a finger: it must stay free to press them.
    engine::Cursor::PointerClaim fingerPointer;
    if (o.touch) fingerPointer = engine::Cursor::ClaimPointer();
    engine::DesktopBackend backend;
    engine::WindowOptions window;
    window.width = o.width;
    window.height = o.height;
    window.fullscreen = o.fullscreen;
    window.vsync = !benchmark;
    window.mouseAsTouch = o.touch;
    // No multisampled window: the 3D view is drawn off screen and smoothed there (FXAA) as the
    // quality level asks, and the UI draws its own smooth edges.
    window.samples = 0;
    std::string error;
    if (!backend.Open(window, error)) {
      std::fprintf(stderr, "furrow play: %s\n", error.c_str());
      return 1;
    }

    GameHost host;
    if (!host.Boot({o.dataDir, true})) return 1;
    InstallAutopilot(o.autopilot, 1);
    engine::InputSystem input;
    host.world().AddSystem(&input);
    engine::PhysicsWorld physics(host.world());
    engine::SceneRenderer renderer;
    if (!renderer.Init(error)) {
      std::fprintf(stderr, "furrow play: cannot set up drawing: %s\n", error.c_str());
      host.world().RemoveSystem(&input);
      return 1;
    }
    renderer.ChooseQuality(o.quality);
    renderer.SetFinishEachFrame(o.profile);
    renderer.SetTargetSize(backend.drawableWidth(), backend.drawableHeight());
    host.world().AddSystem(&renderer);
    // The canvases draw over the finished 3D view, so the overlay renders after the scene.
    engine::UiOverlay ui;
    if (!ui.Init(error)) {
      std::fprintf(stderr, "furrow play: cannot set up the UI drawing: %s\n", error.c_str());
      host.world().RemoveSystem(&renderer);
      host.world().RemoveSystem(&input);
      return 1;
    }
    ui.SetEnabled(o.drawUi);
    ui.SetFinishEachFrame(o.profile);
    ui.SetTargetSize(backend.drawableWidth(), backend.drawableHeight());
    host.world().AddSystem(&ui);
    // The game's sound. Without a device (no sound card, Xvfb) it runs silent: one line says so.
    engine::AlAudioDevice sound;
    sound.OpenPlayback();
    audioDevice = sound.isOpen() ? sound.description() : std::string("none");
    engine::AlAudioMirror audio(sound);
    audio.SetOutputVolume(static_cast<float>(o.volume) / 100.0f);
    host.world().AddSystem(&audio);
    // On-screen controls for this run only; the player's saved choice is left as it is.
    if (o.touch)
      if (game::VMX_Settings* settings = game::VMX_Settings::Instance()) settings->mobileControllerEnabled = true;
    game::RegisterTestTrackScenes(host.scenes());
    backend.PumpEvents();  // the window's real size and the first device states, before the scene builds
    if (!host.LoadScene(sceneIndex)) {
      failure = "scene " + std::to_string(sceneIndex) + " does not exist";
    }

    const auto start = Clock::now();
    auto last = start;
    engine::Screenshot shot;
    bool titleSaysPaused = false, titleSaysMuted = false;
    // Profiling measures the frame with and without the UI in the same run, so a busy machine
    // weighs on both alike. The first half of the run splits each frame into its parts (waiting for
    // the GPU after the scene and after the UI); the second half draws the UI in alternating blocks
    // of frames, the last block with it (for the screenshot), with no waits in between: a wait
    // between the scene and the UI would make a software renderer flush twice a frame, which a
    // player's frame never does. Each block's first frame is left out, so a frame still queued from
    // before the switch is not counted on the wrong side.
    constexpr long kUiBlock = 8;
    const bool alternateUi = benchmark && o.profile && o.drawUi && o.frames >= 8 * kUiBlock;
    const long splitFrames = alternateUi ? o.frames / 2 : o.frames;
    // Frames overlap: the renderer shows frame k during frame k+1's render step, after that frame's
    // game step and scene walk, so the rasteriser draws k while the CPU works on k+1. The profile's
    // split half draws and shows each frame before the next begins, to time the parts apart.
    bool overlapping = false, captureNext = false;
    auto finishFrame = [&] {
      ui.SubmitBuilt();
      if (captureNext) {
        captureNext = false;
        backend.Capture(shot);
      }
      backend.Present();
    };
    auto overlap = [&](bool on) {
      if (on == overlapping) return;
      renderer.SetFrameFinisher(on ? std::function<void()>(finishFrame) : nullptr);  // off: shows what waits
      ui.SetDeferSubmit(on);
      overlapping = on;
    };
    while (failure.empty()) {
      if (benchmark && framesRun >= o.frames) break;
      const auto frameStart = Clock::now();
      if (!backend.PumpEvents() || engine::Application::quitRequested()) break;
      if (engine::InputDevices::current().GetKeyDown(engine::Key::M)) audio.SetMuted(!audio.muted());
      renderer.SetTargetSize(backend.drawableWidth(), backend.drawableHeight());
      ui.SetTargetSize(backend.drawableWidth(), backend.drawableHeight());
      bool uiThisFrame = o.drawUi, countBlock = false;
      const bool comparing = alternateUi && framesRun >= splitFrames;
      renderer.SetFinishEachFrame(o.profile && !comparing);
      ui.SetFinishEachFrame(o.profile && !comparing);
      overlap(!o.profile || comparing);
      if (comparing) {
        const long fromEnd = o.frames - 1 - framesRun;  // 0 on the last frame
        uiThisFrame = (fromEnd / kUiBlock) % 2 == 0;
        countBlock = fromEnd % kUiBlock != kUiBlock - 1 && fromEnd < (o.frames / kUiBlock) * kUiBlock &&
                     framesRun >= splitFrames + kUiBlock;
      }
      ui.SetEnabled(uiThisFrame);

      // Real time drives the game, so the tractor moves at its true speed whatever the frame rate.
      float dt = std::chrono::duration<float>(frameStart - last).count();
      if (framesRun == 0 || !(dt > 0.0f)) dt = 1.0f / 60.0f;
      last = frameStart;
      host.Step(dt);
      const auto stepped = Clock::now();
      // No pause panel yet: the title bar tells the player the game waits for them. Plain ASCII, as
      // SDL's X11 title falls back to Latin-1 without a UTF-8 locale.
      if (const bool paused = game::GamePause::IsPaused(); paused != titleSaysPaused || audio.muted() != titleSaysMuted) {
        backend.SetTitle(std::string(paused ? "Furrow - paused" : "Furrow") + (audio.muted() ? " - muted" : ""));
        titleSaysPaused = paused;
        titleSaysMuted = audio.muted();
      }

      if (!overlapping) {
        const bool lastFrame = benchmark && framesRun + 1 >= o.frames;
        if (lastFrame && !o.screenshot.empty()) backend.Capture(shot);
        backend.Present();
      }
      const auto presented = Clock::now();
      ++framesRun;

      const double stepMs = std::chrono::duration<double, std::milli>(stepped - frameStart).count();
      const engine::RenderStats& rs = renderer.stats();
      const engine::UiOverlayStats& us = ui.stats();
      const double uiMs = uiThisFrame ? us.buildMs + us.submitMs : 0.0;
      const double frameMs = std::chrono::duration<double, std::milli>(presented - frameStart).count();
      if (countBlock) {
        (uiThisFrame ? withUiMs : withoutUiMs) += frameMs;
        ++(uiThisFrame ? withUiFrames : withoutUiFrames);
      }
      if (comparing) continue;  // the split below is measured in the first half
      ++splitRun;
      simMs += stepMs - rs.collectMs - rs.drawMs - uiMs;
      if (uiThisFrame) {
        ++uiFrames;
        uiFrameMs += frameMs;
        uiBuildMs += us.buildMs;
        uiSubmitMs += us.submitMs;
        uiUploadMs += us.uploadMs;
        uiTrimmed += us.trimmedPixels;
        uiDrawCalls = us.drawCalls;
        uiMaxDrawCalls = std::max(uiMaxDrawCalls, us.drawCalls);
        uiVertices = us.vertices;
        uiTriangles = us.triangles;
        uiUploadBytes += us.uploadBytes;
        if (us.uploadBytes > 0) ++uiUploads;
      }
      drawMs += rs.collectMs + rs.drawMs;
      collectMs += rs.collectMs;
      presentMs += std::chrono::duration<double, std::milli>(presented - stepped).count();
      lastBatches = rs.batches;
      lastDrawCalls = rs.drawCalls;
      lastInstances = rs.instances;
      lastQuality = rs.qualityLevel;
      lastShadowMap = rs.shadowMap;
      lastScale = rs.renderScale;
      scaleSum += rs.renderScale;
      audioMs += audio.stats().syncMs;
      audioVoices = std::max(audioVoices, audio.stats().voices);

      // Frame cap when the game asks for one (vsync paces the rest).
      const int target = engine::Application::targetFrameRate;
      if (!benchmark && target > 0) {
        const auto due =
            frameStart + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / target));
        std::this_thread::sleep_until(due);
      }
    }
    // The last frame drawn is shown (and captured) here.
    captureNext = benchmark && framesRun >= o.frames && !o.screenshot.empty() && failure.empty();
    overlap(false);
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
    host.world().RemoveSystem(&audio);
    host.world().RemoveSystem(&ui);
    host.world().RemoveSystem(&renderer);
    host.world().RemoveSystem(&input);
  }

  if (!failure.empty()) {
    std::fprintf(stderr, "furrow play: %s\n", failure.c_str());
    return 1;
  }
  std::fflush(stderr);
  if (o.profile && splitRun > 0) {
    const double n = static_cast<double>(splitRun);
    std::printf(
        "frame cost (frames not overlapped while measured): %.2f ms (simulation %.2f ms, drawing %.2f ms of which "
        "scene walk %.2f ms, present %.2f ms); %d draw calls, %d batches, %d instances\n",
        (simMs + drawMs + uiBuildMs + uiSubmitMs + presentMs) / n, simMs / n, drawMs / n, collectMs / n,
        presentMs / n, lastDrawCalls, lastBatches, lastInstances);
    std::printf("render: quality %s (level %d), 3D at %.2f of the window (mean %.2f), shadow map %s\n",
                engine::Application::qualityLevelName(lastQuality), lastQuality, lastScale, scaleSum / n,
                lastShadowMap > 0 ? (std::to_string(lastShadowMap) + " px").c_str() : "off");
    // Part of the simulation figure above: the mirror runs inside the frame's step.
    std::printf("audio: %.3f ms a frame mirroring the players, at most %d voices; device: %s\n", audioMs / n, audioVoices,
                audioDevice.c_str());
    if (o.drawUi && uiFrames > 0) {
      // Of the frames that drew the UI: its CPU build and its GL submit (with its GPU wait).
      const double m = static_cast<double>(uiFrames);
      const double uiMs = (uiBuildMs + uiSubmitMs) / m, frame = uiFrameMs / m;
      std::printf(
          "ui: %.2f ms a frame (build %.2f ms, submit %.2f ms of which atlas upload %.2f ms) = %.1f %% of the frame; "
          "%d draw calls (at most %d), %zu vertices, %zu triangles; atlas uploads %ld (%.1f MB); "
          "trimming spared %.0f px a frame\n",
          uiMs, uiBuildMs / m, uiSubmitMs / m, uiUploadMs / m, frame > 0.0 ? 100.0 * uiMs / frame : 0.0, uiDrawCalls,
          uiMaxDrawCalls, uiVertices, uiTriangles, uiUploads, static_cast<double>(uiUploadBytes) / (1024.0 * 1024.0),
          uiTrimmed / m);
      if (withUiFrames > 0 && withoutUiFrames > 0 && withUiMs > 0.0 && withoutUiMs > 0.0) {
        const double fpsWith = 1000.0 * static_cast<double>(withUiFrames) / withUiMs;
        const double fpsWithout = 1000.0 * static_cast<double>(withoutUiFrames) / withoutUiMs;
        std::printf("ui: fps with the UI %.1f, without it %.1f (ratio %.3f; %ld and %ld frames in alternating blocks)\n",
                    fpsWith, fpsWithout, fpsWith / fpsWithout, withUiFrames, withoutUiFrames);
      }
    } else {
      std::printf("ui: off\n");
    }
  }
  if (distinct >= 0) std::printf("screenshot: distinct colours %lld\n", distinct);
  if (benchmark) std::printf("fps: %.1f\n", seconds > 0.0 ? static_cast<double>(framesRun) / seconds : 0.0);
  std::fflush(stdout);
  return 0;
}

#endif

}  // namespace furrow
