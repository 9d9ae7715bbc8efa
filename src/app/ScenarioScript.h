#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace furrow {

// The longest wait, hold, touch or until timeout one step may ask for, in seconds: a typo of a few
// zeros should fail at once, not step the game for a day.
inline constexpr double kScenarioMaxSeconds = 3600.0;
// Fingers a touch step may use (finger n is pointer n + 1 of the event system).
inline constexpr int kScenarioMaxFingers = 10;

// What went wrong, and where: `step` is the step's index in "steps" (0-based), -1 for the file as a
// whole; `op` is the step's key ("click") when it has one.
struct ScenarioError {
  int step = -1;
  std::string op;
  std::string message;
};

struct ScenarioTouch {
  std::string path;
  double seconds = 0.1;
  float dx = 0.0f, dy = 0.0f;  // screen pixels
  int finger = 0;
  bool async = false;
};

struct ScenarioHold {
  float throttle = 0.0f, brake = 0.0f, steer = 0.0f, handbrake = 0.0f, boost = 0.0f;
  double seconds = 0.0;
  bool async = false;
};

struct ScenarioUntil {
  std::optional<int> scene;
  std::string active, inactive;
  std::vector<std::pair<std::string, nlohmann::json>> store;  // key -> int, float or string
  double timeout = 10.0;
};

struct ScenarioStep {
  enum class Kind { Set, Save, Load, Wait, WaitReal, Click, Touch, Type, Press, Release, Hold, Until, Print, Screenshot };
  Kind kind = Kind::Wait;
  std::string op;  // the key as written ("wait_real")

  std::vector<std::pair<std::string, nlohmann::json>> values;  // set: key -> int, float or string
  int scene = -1;                                              // load: the index (names resolved)
  double seconds = 0.0;                                        // wait, wait_real
  std::string path;    // click and type: the object's path; screenshot: the file
  std::string text;    // type
  std::string action;  // press, release
  ScenarioTouch touch;
  ScenarioHold hold;
  ScenarioUntil until;
  std::vector<std::string> queries;  // print
};

struct Scenario {
  std::optional<std::uint32_t> seed;
  std::vector<ScenarioStep> steps;
};

// Parses and checks a whole scenario before anything runs, so a typo in the last step does not cost
// the run before it. Checks the form of every step and the names a step can be checked by without
// the game (print queries, vehicle and camera fields, scene names); action names and scene indices
// are checked by the runner once the game is up. Nullopt with `error` filled on the first problem.
std::optional<Scenario> ParseScenario(const std::string& text, ScenarioError& error);
// Reads the file first; a file that cannot be read is an error of the file (step -1).
std::optional<Scenario> LoadScenario(const std::filesystem::path& file, ScenarioError& error);

}  // namespace furrow
