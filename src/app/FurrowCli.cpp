/*
 * Turns the command line into one option set and runs one subcommand with it. The options are
 * bound by reference to local variables of RunFurrow, so parsing fills those locals directly and
 * they must outlive it. After parsing, the ad settings are applied first, so they are in place
 * before a command boots the game; then the parsed subcommand gets its options and its result
 * becomes the exit code. The headless loop lives here too, while the other commands are handed on.
 */
#include "app/FurrowCli.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "app/AdsOptions.h"
#include "app/AutopilotOption.h"
#include "app/CliChecks.h"
#include "app/GameHost.h"
#include "app/LabCommand.h"
#include "app/PlayCommand.h"
#include "app/ScenarioCommand.h"
#include "app/SoundsCommand.h"
#include "content/Scenes.h"
#include "content/TestTrackScene.h"
#include "platform/app/Application.h"
#include "platform/app/Log.h"
#include "platform/physics/Physics.h"

namespace furrow {

namespace {

// Shared by run and play, though play takes just the frame count, the data folder and the
// autopilot style from it.
struct RunOptions {
  bool headless = false;
  int scene = 0;
  // Negative means not given, for the seconds below as well; 0 is a valid request and runs no
  // frame.
  long frames = -1;
  double seconds = -1;
  float dt = 1.0f / 60.0f;
  std::string dataDir;
  std::string autopilot;  // "good" or "slow": the demo driver works the player's strip
};

int RunHeadless(const RunOptions& o) {
  GameHost host;
  if (!host.Boot({o.dataDir, true})) return 1;
  InstallAutopilot(o.autopilot, 1);
  // The same game loop as the window's: without a physics world nothing would fall or drive.
  engine::PhysicsWorld physics(host.world());
  // Boot creates the scene manager, so this has to follow it, and it has to come before the load
  // because the requested scene may be one of these tracks.
  game::RegisterTestTrackScenes(host.scenes());
  if (!host.LoadScene(o.scene)) {
    std::fprintf(stderr, "furrow run: scene %d does not exist\n", o.scene);
    return 1;
  }
  long frames = o.frames;
  // A frame count wins over seconds, and with neither the run lasts 600 frames. Adding 0.5 rounds
  // to the nearest frame: 2 seconds at 1/60 divide to just under 120, because the float 1/60 is
  // slightly too large, and plain truncation would give 119.
  if (frames < 0) frames = o.seconds >= 0 ? static_cast<long>(o.seconds / o.dt + 0.5) : 600;
  for (long i = 0; i < frames && !engine::Application::quitRequested(); ++i) host.Step(o.dt);
  return 0;
}

// `--scene` of run and play: an index or one of the names play knows, refused with the list.
CLI::Validator SceneName() {
  return CLI::Validator(
      [](std::string& text) -> std::string {
        // The index is thrown away here; the option keeps its text, which is resolved again once
        // parsing is over.
        int index = 0;
        if (!ResolvePlayScene(text, index)) return "unknown scene " + text + " (" + kSceneNames + ")";
        return {};
      },
      "SCENE");
}

}  // namespace

int RunFurrow(int argc, char** argv) {
  CLI::App app{"Furrow: a tractor farming-race game", "furrow"};
  // Joined to a range with &, so a value must pass both checks.
  const CLI::Validator Finite = FiniteNumber();
  app.require_subcommand(1);
  app.failure_message([](const CLI::App*, const CLI::Error& e) { return std::string(e.what()) + "\n"; });

  // --- run -----------------------------------------------------------------------------------
  RunOptions run;
  auto* runCmd = app.add_subcommand("run", "Run the game loop without a window, at a fixed frame time");
  runCmd->add_flag("--headless", run.headless, "No window (required; the windowed game is `furrow play`)")->required();
  std::string runScene;
  runCmd->add_option("--scene", runScene,
                     "Scene to load, an index or a name: 0 splash (the default), 1 menu, 2 rice, 3 corn, or the test "
                     "tracks track, hill, terrain")
      ->check(SceneName());
  // Kept as a pointer so that --seconds can exclude it: giving both is a parse error rather than a
  // silent choice.
  auto* framesOpt = runCmd->add_option("--frames", run.frames, "Number of frames to run")->check(CLI::Range(0L, 1000000000L));
  runCmd->add_option("--seconds", run.seconds, "Seconds of game time to run")
      ->check(Finite & CLI::Range(0.0, 1e7))
      ->excludes(framesOpt);
  runCmd->add_option("--dt", run.dt, "Frame time in seconds (default 1/60)")->check(Finite & CLI::Range(1e-4f, 1.0f));
  runCmd->add_option("--data-dir", run.dataDir, "Folder for saved state (default ~/.local/share/furrow)");
  AddAutopilotOption(runCmd, run.autopilot);

  // --- play ----------------------------------------------------------------------------------
  RunOptions play;
  std::string window = "1280x720";
  std::string screenshot;
  std::string sceneName;
  bool touch = false, fullscreen = false, profile = false, noUi = false;
  auto* playCmd = app.add_subcommand("play", "Play the game in a window");
  playCmd->add_option("--scene", sceneName, "Scene to start in, an index or a name (default track): " + std::string(kSceneNames))
      ->check(SceneName());
  playCmd->add_option("--window", window,
                      "Window size WxH, each side " + std::to_string(kMinWindowSide) + " to " +
                          std::to_string(kMaxWindowSide) + " (default 1280x720)");
  playCmd->add_flag("--fullscreen", fullscreen, "Fullscreen window");
  playCmd->add_flag("--touch", touch, "Use the on-screen controls (the mouse acts as a finger)");
  playCmd->add_option("--data-dir", play.dataDir, "Folder for saved state");
  AddAutopilotOption(playCmd, play.autopilot);
  playCmd->add_option("--frames", play.frames, "Render this many frames, print fps and exit")->check(CLI::Range(0L, 1000000000L));
  playCmd->add_option("--screenshot", screenshot, "Write a PNG of the last frame");
  playCmd->add_flag("--profile", profile, "Print the mean frame cost split into simulation and drawing, and the UI's share");
  playCmd->add_flag("--no-ui", noUi, "Draw no UI (to measure the frame without the HUD)");
  std::string quality = "auto";
  playCmd->add_option("--quality", quality,
                      "Graphics quality: auto (default: picked from the GPU, 3D resolution follows the frame budget), "
                      "very-low, low, medium, high, very-high, ultra, or a level 0-5");
  int volume = 100;
  playCmd->add_option("--volume", volume, "Master volume in percent, 0 to 100 (default 100); M mutes and unmutes")
      ->check(CLI::Range(0, 100));

  // --- lab -----------------------------------------------------------------------------------
  LabOptions lab;
  AddLabCommand(app, lab);

  // --- scenario ------------------------------------------------------------------------------
  ScenarioOptions scenario;
  AddScenarioCommand(app, scenario);

  // --- sounds --------------------------------------------------------------------------------
  SoundsOptions sounds;
  AddSoundsCommand(app, sounds);

  // --- the simulated ad network's settings, on the commands that run the game ------------------
  std::vector<std::string> adsSettings;
  // The three commands can share one list because exactly one subcommand is accepted per call. The
  // scenario command is looked up by name, so it must have been added by now.
  for (CLI::App* cmd : {runCmd, playCmd, app.get_subcommand("scenario")}) AddAdsOption(cmd, adsSettings);

  // The help requests derive from ParseError in CLI11, so their handlers must stand before the
  // general one; otherwise asking for help would be reported as a bad argument and return 2.
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForAllHelp& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    std::string msg = e.what();
    // Cuts the message at its first line break to keep the error on a single line.
    if (auto nl = msg.find('\n'); nl != std::string::npos) msg.resize(nl);
    std::fprintf(stderr, "furrow: %s (see furrow --help)\n", msg.c_str());
    return 2;
  }

  // The list is empty for commands without the option, and the call is made all the same.
  if (std::string why; !ApplyAdsOptions(adsSettings, why)) {
    std::fprintf(stderr, "furrow: --ads: %s (see furrow --help)\n", why.c_str());
    return 2;
  }
  if (runCmd->parsed()) {
    // An omitted --scene leaves the text empty and the index at its default of 0.
    if (!runScene.empty()) ResolvePlayScene(runScene, run.scene);  // checked while parsing
    return RunHeadless(run);
  }
  if (app.got_subcommand("lab")) return RunLab(lab);
  if (app.got_subcommand("scenario")) return RunScenario(scenario);
  if (app.got_subcommand("sounds")) return RunSounds(sounds);
  if (playCmd->parsed()) {
    PlayOptions p;
    p.scene = sceneName;
    std::string why;
    // Window size and quality are plain text to the parser and are examined here, before the game
    // starts, with the same exit code 2 as a parse error.
    if (!ParseWindowSize(window, p.width, p.height, &why)) {
      std::fprintf(stderr, "furrow: --window %s: %s (see furrow --help)\n", window.c_str(), why.c_str());
      return 2;
    }
    p.fullscreen = fullscreen;
    p.touch = touch;
    p.dataDir = play.dataDir;
    p.frames = play.frames;
    p.screenshot = screenshot;
    p.profile = profile;
    p.drawUi = !noUi;
    p.volume = volume;
    if (!ParseQuality(quality, p.quality)) {
      std::fprintf(stderr, "furrow: --quality %s: expected auto, very-low, low, medium, high, very-high, ultra or 0-5\n",
                   quality.c_str());
      return 2;
    }
    p.autopilot = play.autopilot;
    return RunPlay(p);
  }
  // Parsing demands a subcommand, so this is a fallback for one added above without a branch of
  // its own.
  return 2;
}

}  // namespace furrow
