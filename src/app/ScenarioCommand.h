#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace CLI {
class App;
}

namespace furrow {

// `furrow scenario FILE`: runs the real game from a JSON script of steps (store writes, scene loads,
// waits, clicks and touches on UI objects by path, typing, input actions, held driving inputs,
// conditions to wait for, prints of game state), headless at a fixed 1/60 s frame unless --window.
// Prints one JSON line per print step, and one error line naming the step on the first failure.
// Exit codes: 0 every step ran, 1 a step failed (or the file is malformed), 2 bad arguments.
struct ScenarioOptions {
  std::string file;
  std::string dataDir;  // empty: a private temporary folder removed after the run
  std::string window;   // "WxH": run in a window at real time; empty: headless
  bool touch = false;   // on-screen controls on
  std::optional<std::uint32_t> seed;  // overrides the file's
  std::string autopilot;  // "good" or "slow": the demo driver races for the player
};

void AddScenarioCommand(CLI::App& app, ScenarioOptions& options);
int RunScenario(const ScenarioOptions& options);

}  // namespace furrow
