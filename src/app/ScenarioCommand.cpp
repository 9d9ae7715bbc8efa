/*
 * Adds the scenario subcommand to the command line and plays a JSON script against the real game,
 * with or without a window. RunScenario checks the window size, loads the script, prepares the
 * save folder and the input state, then picks a frame source: a fixed step, or a window paced by
 * the clock. Both meet in RunBooted, which seeds, boots the host, attaches the drawing systems and
 * hands the steps to ScenarioRunner. A malformed window size gives exit code 2 and a line on
 * stderr; later failures give code 1 and JSON on stdout.
 */
#include "app/ScenarioCommand.h"

#include <CLI/CLI.hpp>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <memory>

#include "app/AutopilotOption.h"
#include "app/GameHost.h"
#include "app/PlayCommand.h"
#include "app/ScenarioRunner.h"
#include "app/ScratchDataDir.h"
#include "app/ScenarioScript.h"
#include "app/ScenarioUi.h"
#include "content/TestTrackScene.h"
#include "platform/app/Random.h"
#include "platform/core/Time.h"
#include "platform/input/Cursor.h"
#include "platform/input/InputDevices.h"
#include "platform/physics/Physics.h"
#include "vehicle/VMX_Settings.h"

#ifdef FURROW_HAVE_BACKEND
#include "platform/backend/DesktopBackend.h"
#include "platform/backend/SceneRenderer.h"
#include "platform/backend/UiOverlay.h"
#include "platform/backend/Screenshot.h"
#endif

namespace furrow {

namespace {

// For failures that belong to no step: step is null, so a reader of stdout gets the same
// one-object-per-line form as from the runner. The ordered JSON type keeps step in front of error.
void ErrorLine(const std::string& message) {
  nlohmann::ordered_json line;
  line["step"] = nullptr;
  line["error"] = message;
  std::cout << line.dump() << '\n' << std::flush;
}

// Headless: every frame is the same fixed step, so a run is the same every time.
class HeadlessFrames : public ScenarioFrames {
 public:
  HeadlessFrames(GameHost& host, float dt) : host_(host), dt_(dt) {}
  bool Frame() override {
    host_.Step(dt_);
    return true;
  }
  bool Screenshot(const std::filesystem::path&, std::string& error) override {
    error = "screenshots need a window (--window WxH)";
    return false;
  }
  bool canScreenshot() const override { return false; }

 private:
  GameHost& host_;
  float dt_;
};

#ifdef FURROW_HAVE_BACKEND
// In a window real time drives the game, as in `furrow play`.
class WindowFrames : public ScenarioFrames {
 public:
  // Keeps references only, so the host, the backend, the renderer and the UI must outlive this
  // object.
  WindowFrames(GameHost& host, engine::DesktopBackend& backend, engine::SceneRenderer& renderer, engine::UiOverlay& ui)
      : host_(host), backend_(backend), renderer_(renderer), ui_(ui) {}
  bool Frame() override { return Run(nullptr); }
  bool Screenshot(const std::filesystem::path& file, std::string& error) override {
    engine::Screenshot shot;
    if (!Run(&shot)) {
      error = "the window was closed";
      return false;
    }
    if (!shot.valid()) {
      error = "no frame to capture for " + file.string();
      return false;
    }
    return shot.WritePng(file, error);
  }
  bool canScreenshot() const override { return true; }

 private:
  using Clock = std::chrono::steady_clock;
  // One window frame; false means the window was closed and the game was not stepped. The clock is
  // read before the events are pumped, so a delta spans the whole previous frame, including the
  // time spent in Present.
  bool Run(engine::Screenshot* shot) {
    const auto now = Clock::now();
    if (!backend_.PumpEvents()) return false;
    renderer_.SetTargetSize(backend_.drawableWidth(), backend_.drawableHeight());
    ui_.SetTargetSize(backend_.drawableWidth(), backend_.drawableHeight());
    float dt = std::chrono::duration<float>(now - last_).count();
    // On the first frame last_ still holds the clock's epoch and the difference would be
    // meaningless, so 1/60 s stands in. The negated test also catches a zero delta, which two
    // equal clock readings would give.
    if (first_ || !(dt > 0.0f)) dt = 1.0f / 60.0f;
    first_ = false;
    last_ = now;
    host_.Step(dt);
    // Between Step and Present: the frame has been drawn but not yet handed to the screen.
    if (shot) backend_.Capture(*shot);
    backend_.Present();
    return true;
  }
  GameHost& host_;
  engine::DesktopBackend& backend_;
  engine::SceneRenderer& renderer_;
  engine::UiOverlay& ui_;
  Clock::time_point last_;
  bool first_ = true;
};
#endif

// Everything after the window (if any) is open: boot, the scenes, the run.
int RunBooted(const ScenarioOptions& o, const Scenario& scenario, const std::filesystem::path& dataDir,
              const std::function<std::unique_ptr<ScenarioFrames>(GameHost&)>& makeFrames,
              const std::function<void(GameHost&)>& attach, const std::function<void(GameHost&)>& detach) {
  // The command line wins over the file, and 1 is the last resort. With --seed 7 and a file seed
  // of 3 the run uses 7; --seed 0 counts as given, because the option is tested for presence, not
  // for its value.
  const std::uint32_t seed = o.seed ? *o.seed : scenario.seed.value_or(1);
  // Before Boot, so random numbers drawn while the game starts come from the seed as well.
  engine::Random::InitState(seed);
  GameHost host;
  if (!host.Boot({dataDir, true})) {
    ErrorLine("the game could not start (see the message above)");
    return 1;
  }
  InstallAutopilot(o.autopilot, seed);
  engine::PhysicsWorld physics(host.world());
  game::RegisterTestTrackScenes(host.scenes());
  std::unique_ptr<engine::EngineSystem> events = ScenarioUi::MakeEventSystemIfMissing();
  // The world gets a plain pointer and ownership stays with events, hence the RemoveSystem call
  // below before it is destroyed.
  if (events) host.world().AddSystem(events.get());
  // The drawing systems join before the first frame is stepped. A failed Boot has returned
  // earlier, so attach and detach stay paired.
  attach(host);
  if (o.touch)
    if (game::VMX_Settings* settings = game::VMX_Settings::Instance()) settings->mobileControllerEnabled = true;
  int code = 0;
  {
    std::unique_ptr<ScenarioFrames> frames = makeFrames(host);
    // The game starts where it always does; a scenario loads the scene it is about.
    host.LoadScene(0);
    ScenarioRunner runner(host.scenes(), *frames, std::cout);
    code = runner.Run(scenario);
  }
  detach(host);
  if (events) host.world().RemoveSystem(events.get());
  return code;
}

}  // namespace

// The options are bound by reference: parsing writes straight into o, so o must still be alive
// when the command line is parsed.
void AddScenarioCommand(CLI::App& app, ScenarioOptions& o) {
  auto* cmd = app.add_subcommand("scenario", "Run the game from a JSON scenario of steps, printing JSON lines");
  cmd->add_option("FILE", o.file, "The scenario: {\"seed\": 1, \"steps\": [...]} (see README, Scenarios)")
      ->required()
      ->check(CLI::ExistingFile);
  cmd->add_option("--data-dir", o.dataDir, "Folder for saved state (default: a temporary folder removed after the run)");
  cmd->add_option("--window", o.window, "Run in a window of WxH at real time (default: headless, 1/60 s frames)");
  cmd->add_flag("--touch", o.touch, "On-screen controls on (as `furrow play --touch`)");
  cmd->add_option("--seed", o.seed, "Seed of the game's random numbers (overrides the file's)");
  AddAutopilotOption(cmd, o.autopilot);
}

int RunScenario(const ScenarioOptions& o) {
  int width = 0, height = 0;
  if (!o.window.empty()) {
    std::string why;
    if (!ParseWindowSize(o.window, width, height, &why)) {
      std::fprintf(stderr, "furrow: --window %s: %s (see furrow scenario --help)\n", o.window.c_str(), why.c_str());
      return 2;
    }
  }
  ScenarioError error;
  // Read before the save folder is made, so a malformed script leaves no folder behind.
  const std::optional<Scenario> scenario = LoadScenario(o.file, error);
  if (!scenario) {
    nlohmann::ordered_json line;
    line["step"] = error.step >= 0 ? nlohmann::ordered_json(error.step) : nlohmann::ordered_json(nullptr);
    if (!error.op.empty()) line["op"] = error.op;
    line["error"] = error.message;
    std::cout << line.dump() << '\n' << std::flush;
    return 1;
  }
  // A scenario writes the store: without --data-dir a folder of its own, so a test run never
  // touches the player's saved game.
  ScratchDataDir dataDir("furrow-scenario");  // outlives the game, which closes its log and store in it
  if (!dataDir.Make(o.dataDir)) {
    ErrorLine("cannot make a temporary folder for the saved state (or pass --data-dir)");
    return 1;
  }
  engine::InputDevices::current().Clear();
  engine::Cursor::Reset();
  // As in `furrow play --touch`: with on-screen controls the pointer stays free to press them.
  engine::Cursor::PointerClaim fingerPointer;
  // The claim is declared outside the if so that it lasts until the run is over.
  if (o.touch) fingerPointer = engine::Cursor::ClaimPointer();

  if (o.window.empty()) {
    // The reference resolution: the HUD lays out exactly as on a 1920x1080 screen.
    engine::InputDevices::current().SetScreenSize(1920, 1080);
    const float dt = 1.0f / 60.0f;
    return RunBooted(
        o, *scenario, dataDir.path(), [dt](GameHost& host) { return std::make_unique<HeadlessFrames>(host, dt); },
        [](GameHost&) {}, [](GameHost&) {});
  }
#ifndef FURROW_HAVE_BACKEND
  ErrorLine("this build has no window backend (configure with FURROW_BACKEND=ON)");
  return 1;
#else
  // Locals are destroyed in reverse order: the UI and the renderer go before the backend whose
  // window they draw in.
  engine::DesktopBackend backend;
  engine::WindowOptions window;
  window.width = width;
  window.height = height;
  window.mouseAsTouch = o.touch;
  window.title = "Furrow scenario";
  std::string why;
  if (!backend.Open(window, why)) {
    ErrorLine(why);
    return 1;
  }
  engine::SceneRenderer renderer;
  if (!renderer.Init(why)) {
    ErrorLine("cannot set up drawing: " + why);
    return 1;
  }
  renderer.SetTargetSize(backend.drawableWidth(), backend.drawableHeight());
  // The canvases draw over the finished 3D view, as in `furrow play`, so screenshots show the HUD.
  engine::UiOverlay ui;
  if (!ui.Init(why)) {
    ErrorLine("cannot set up the UI drawing: " + why);
    return 1;
  }
  ui.SetTargetSize(backend.drawableWidth(), backend.drawableHeight());
  backend.PumpEvents();  // the window's real size before the first scene builds
  return RunBooted(
      o, *scenario, dataDir.path(),
      [&](GameHost& host) { return std::make_unique<WindowFrames>(host, backend, renderer, ui); },
      [&](GameHost& host) {
        // The renderer goes in before the UI, and they come out in reverse.
        host.world().AddSystem(&renderer);
        host.world().AddSystem(&ui);
      },
      [&](GameHost& host) {
        host.world().RemoveSystem(&ui);
        host.world().RemoveSystem(&renderer);
      });
#endif
}

}  // namespace furrow
