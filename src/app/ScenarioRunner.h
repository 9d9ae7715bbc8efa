#pragma once

#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/ScenarioScript.h"
#include "platform/app/Log.h"
#include "platform/core/Vector2.h"

namespace engine {
class InputActionAsset;
class SceneManager;
}  // namespace engine

namespace furrow {


// How the runner advances the game by one frame: headless at a fixed frame time, or in a window at
// real time (which can also capture what it drew).
class ScenarioFrames {
 public:
  virtual ~ScenarioFrames() = default;
  // One frame. False when the game can no longer run (the window was closed).
  virtual bool Frame() = 0;
  // Runs one frame and writes what it drew to a PNG file. False with the reason.
  virtual bool Screenshot(const std::filesystem::path& file, std::string& error) = 0;
  virtual bool canScreenshot() const = 0;
};

// Runs a scenario's steps against a booted game (its scenes registered with `scenes`), writing one JSON line per print (and the error
// line, if any) to `out`.
//
// Time: `wait`, `until` and their timeouts count game (scaled) time; `wait_real`, `touch` and
// `hold` count real (unscaled) time, as a finger or a foot on the pedal does not slow down with the
// game. Touches and holds marked async keep going while the following steps run; a blocking one
// runs the frames until it is done (moving the async ones along). At the end the runner lets every
// touch and hold still going finish.
class ScenarioRunner {
 public:
  ScenarioRunner(engine::SceneManager& scenes, ScenarioFrames& frames, std::ostream& out);
  ~ScenarioRunner();

  // 0 when every step ran; 1 after writing the error line.
  int Run(const Scenario& scenario);

 private:
  struct ActiveTouch {
    int step = 0;
    int finger = 0;
    engine::Vector2 from, delta;
    double seconds = 0.0, elapsed = 0.0;
    int stage = 0;  // 0 not down yet, 1 down, 2 lifted in the frame now running
  };
  struct ActiveHold {
    int step = 0;
    std::vector<std::pair<std::string, float>> controls;  // binding path -> value
    double seconds = 0.0, elapsed = 0.0;
    bool released = false;
  };

  bool Check(const Scenario& scenario);  // what needs the running game: actions, scenes
  bool RunStep(const ScenarioStep& step);
  bool Frame();
  bool WaitGame(double seconds);
  bool WaitReal(double seconds);
  bool StartTouch(const ScenarioTouch& touch);
  bool StartHold(const ScenarioHold& hold);
  bool Until(const ScenarioUntil& until);
  // Names the conditions that do not hold yet; empty when all hold.
  std::string Unmet(const ScenarioUntil& until) const;
  void Print(const ScenarioStep& step);
  nlohmann::ordered_json Query(const std::string& query);
  bool Fail(std::string message);
  void WriteError(int step, const std::string& op, const std::string& message);

  // The binding path a press of the action writes, and the analogue one a hold writes.
  std::string PressControl(const std::string& action) const;
  std::string HoldControl(const std::string& action) const;

  engine::SceneManager& scenes_;
  ScenarioFrames& frames_;
  std::ostream& out_;
  engine::Log::Capture log_{false};
  std::string lastLog_;
  std::shared_ptr<engine::InputActionAsset> actions_;
  std::vector<ActiveTouch> touches_;
  std::vector<ActiveHold> holds_;
  int step_ = -1;
  std::string error_;
};

// Parses the value of a store key as the game reads it, by the type it holds: a number, a string,
// or null when absent.
nlohmann::ordered_json StoreValueJson(const std::string& key);

}  // namespace furrow
