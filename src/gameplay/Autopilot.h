#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Vector2.h"
#include "vehicle/VMX_Inputs.h"

namespace engine {
class SceneObject;
}

namespace game {

class Manager;
class TractorController;

// The demo driver: works the player's strip of a race the way a person would, with the pedals and
// the wheel only. It hands the player's tractor an input record of its own and fills it every frame
// (throttle, brake, steering, handbrake); the tractor's own physics does the driving. The route is a
// lawnmower over the player's patches: passes along the strip, turned at the headlands in arcs the
// tractor can really make (a pass is followed by one a few lanes over, far enough for the arcs and
// near enough to stay inside the headland), then back over whatever lanes still hold untouched
// patches.
//
// It waits while the opening panels show and while the game is paused, presses the watering button
// on a watering level, and stops the tractor when the race ends. It lives on an object that
// survives scene loads, so it drives the next level too. Same seed, same drive.
class Autopilot : public engine::Component {
 public:
  enum class Style {
    Good,  // a competent player: steady speed, tight turns, on the lane
    Slow,  // a hesitant one: lower speed, pauses, wide turns, wanders off the lane and comes back
  };
  enum class Phase { Waiting, Driving, Finished };

  // The CLI's names: "good", "slow". False for anything else.
  static bool ParseStyle(std::string_view name, Style& style);
  // A driver on an object of its own that outlives scene loads; the one already installed is
  // restyled instead of adding a second.
  static Autopilot* Install(Style style, std::uint32_t seed = 1);
  static inline engine::Ref<Autopilot> instance;

  // --- editor-set -------------------------------------------------------------------------------
  Style style = Style::Good;
  std::uint32_t seed = 1;

  // --- state (read by tests and tools) ----------------------------------------------------------
  Phase phase() const { return phase_; }
  // The record the tractor reads while the autopilot drives it.
  const VMX_Inputs& inputs() const { return *record_; }
  int lanesDriven() const { return lanesDriven_; }

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

  // --- route planning (pure; public for tests) --------------------------------------------------
  // An order of all `lanes` lanes starting at `first` in which consecutive lanes are `minStep` to
  // `maxStep` lanes apart (`preferWide` tries the wider steps first). Empty when there is none.
  static std::vector<int> LaneOrder(int lanes, int first, int minStep, int maxStep, bool preferWide);

  struct Pose {
    engine::Vector2 p;  // ground position (world x, world z)
    float heading;      // radians, atan2 of the direction in that plane
  };
  // The shortest forward path of arcs of `radius` and straights from `from` to `to`, sampled every
  // `step` metres (the last point is `to`). Empty when no arc-line-arc path joins them.
  static std::vector<engine::Vector2> TurnPath(const Pose& from, const Pose& to, float radius, float step);

 private:
  struct Point {
    engine::Vector2 p;
    float speed = 0.0f;   // km/h wanted here
    int lane = -1;        // the lane this point works, -1 on a turn
    float pause = 0.0f;   // seconds to stand here (a hesitant driver's stop)
  };
  struct Strip {
    std::vector<float> laneX;  // lane centres across the strip, ascending
    float zFirst = 0.0f, zLast = 0.0f;  // first and last row centres
    float half = 1.0f;                  // half a patch
    std::vector<std::vector<engine::Ref<engine::SceneObject>>> patches;  // by lane
  };

  bool TakeTractor();
  bool RaceStarted() const;
  bool RaceOver() const;
  void Plan();
  void AppendLane(int lane, bool up);
  void AppendTurnTo(const Pose& to, float speed);
  bool AppendCleanup();
  int Untouched(int lane) const;
  Pose LaneStart(int lane, bool up) const;
  Pose LaneEnd(int lane, bool up) const;
  void Drive(float dt);
  void Hold(bool handbrake);
  void Water();
  void ReportFinish() const;
  float Random01();

  Phase phase_ = Phase::Waiting;
  std::shared_ptr<VMX_Inputs> record_ = std::make_shared<VMX_Inputs>();
  engine::Ref<Manager> manager_;
  engine::Ref<engine::SceneObject> tractor_;
  engine::Ref<TractorController> controller_;
  Strip strip_;
  std::vector<Point> path_;
  std::size_t cursor_ = 0;
  bool lastUp_ = true;
  int lastLane_ = -1;
  int lanesDriven_ = 0;
  int lastCountedLane_ = -1;
  float pauseLeft_ = 0.0f;
  float startDelay_ = 0.0f;
  float waterDelay_ = -1.0f;  // seconds until the watering button is pressed; < 0: not needed / done
  float trailFront_ = 1.8f;   // metres from the tractor's origin back to its implement's front edge
  float rearAxle_ = -0.85f;   // local z of the rear axle
  float wheelbase_ = 1.9f;
  float turnRadius_ = 3.0f;   // of the headland arcs, metres
  std::uint32_t rng_ = 1;
};

}  // namespace game
