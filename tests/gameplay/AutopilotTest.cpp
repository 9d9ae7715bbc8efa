// The demo driver: its route planning, and on the real rice field that it drives through the
// tractor's inputs alone, waits for the start, works patches and presses the watering button.

#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "content/FieldTunables.h"
#include "content/RaceScene.h"
#include "gameplay/Autopilot.h"
#include "gameplay/GameKeys.h"
#include "gameplay/Manager.h"
#include "gameplay/PlayerTractor.h"
#include "gameplay/TractorWater.h"
#include "gameplay/WaypointsTraveler.h"
#include "platform/physics/Collider.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/Physics.h"
#include "platform/ui/Slider.h"
#include "test_support/HeadlessWorld.h"
#include "vehicle/TractorController.h"

namespace {

using game::Autopilot;
using engine::Vector2;

TEST(AutopilotRoute, LaneOrderVisitsEveryLaneOnceWithTurnableSteps) {
  const struct {
    int lanes, first, minStep, maxStep;
    bool wide, found;
  } cases[] = {
      {15, 7, 3, 4, false, true},  // the shipped strip, from the middle
      {15, 7, 3, 4, true, true},
      {15, 0, 3, 4, false, true},
      {9, 0, 2, 3, false, true},
      {9, 4, 2, 3, false, false},  // from the middle every order strands a lane
      {1, 0, 3, 4, false, true},
      {4, 0, 3, 3, false, false},  // 0 -> 3 and stuck: no order
      {6, 6, 1, 2, false, false},  // no such first lane
  };
  for (const auto& c : cases) {
    const std::vector<int> order = Autopilot::LaneOrder(c.lanes, c.first, c.minStep, c.maxStep, c.wide);
    ASSERT_EQ(!order.empty(), c.found) << c.lanes << " lanes from " << c.first;
    if (!c.found) continue;
    EXPECT_EQ(order.front(), c.first);
    EXPECT_EQ(std::set<int>(order.begin(), order.end()).size(), static_cast<std::size_t>(c.lanes));
    for (std::size_t i = 1; i < order.size(); ++i) {
      const int step = std::abs(order[i] - order[i - 1]);
      EXPECT_GE(step, c.minStep);
      EXPECT_LE(step, c.maxStep);
    }
  }
}

TEST(AutopilotRoute, TurnPathArrivesWithArcsOfTheRadius) {
  constexpr float kPi = 3.14159265f;
  const struct {
    Autopilot::Pose from, to;
    float length;  // of the shortest way, metres
  } cases[] = {
      {{{0, 0}, kPi / 2}, {{6, 0}, -kPi / 2}, kPi * 3.0f},          // a headland U-turn of two radii
      {{{0, 0}, kPi / 2}, {{-8, 0}, -kPi / 2}, kPi * 3.0f + 2.0f},  // wider: two quarter arcs and a straight
      {{{0, 0}, kPi / 2}, {{0, 10}, kPi / 2}, 10.0f},               // straight on
  };
  for (const auto& c : cases) {
    const std::vector<Vector2> path = Autopilot::TurnPath(c.from, c.to, 3.0f, 0.25f);
    ASSERT_FALSE(path.empty());
    EXPECT_LT(Vector2::Distance(path.back(), c.to.p), 1e-4f);
    float length = Vector2::Distance(c.from.p, path.front());
    for (std::size_t i = 1; i < path.size(); ++i) length += Vector2::Distance(path[i - 1], path[i]);
    EXPECT_NEAR(length, c.length, 0.1f);
    // No point strays further from the start than the way is long (a loop the wrong way would).
    for (const Vector2& p : path) EXPECT_LE(Vector2::Distance(p, c.from.p), c.length + 0.01f);
  }
}

class AutopilotRace : public ::testing::Test {
 protected:
  test::HeadlessWorld w;
  engine::PhysicsWorld physics{w.world()};

  bool storeOpen = false;

  void Load(int level) {
    if (!storeOpen) w.OpenStore();
    storeOpen = true;
    game::SetKey(game::keys::fields, 1);
    game::SetKey(game::keys::chonelevel, level);
    w.LoadScene(game::kRiceScene, [] { game::BuildRaceScene(game::RaceField::Rice); });
    Autopilot::Install(Autopilot::Style::Good, 7);
    w.Step(2);
  }
  static engine::SceneObject* Tractor() { return game::Manager::Instance->StoredTractor(); }
  static float Progress() { return game::Manager::Instance->Progress->value(); }
};

TEST_F(AutopilotRace, WaitsForTheStartThenWorksPatchesByDriving) {
  Load(0);
  ASSERT_NE(Tractor(), nullptr);
  const engine::Vector3 start = Tractor()->position();
  w.StepSeconds(10.0);  // the opening panels: the rival starts 12 s in on a first level
  EXPECT_EQ(Autopilot::instance->phase(), Autopilot::Phase::Waiting);
  EXPECT_EQ(Autopilot::instance->inputs().handbrakeInput, 1.0f);
  EXPECT_LT((Tractor()->position() - start).magnitude(), 0.3f);
  w.StepSeconds(32.0);
  EXPECT_EQ(Autopilot::instance->phase(), Autopilot::Phase::Driving);
  EXPECT_GE(Autopilot::instance->lanesDriven(), 1);
  EXPECT_GE(Progress(), 15.0f) << "a whole pass works a lane of patches";
  EXPECT_GT((Tractor()->position() - start).magnitude(), 10.0f);
}

// With the tractor parked (its controller takes no driver input), the autopilot's pedals go
// nowhere: it never moves the body itself.
TEST_F(AutopilotRace, MovesTheTractorOnlyThroughItsInputs) {
  Load(0);
  auto* car = Tractor()->GetComponent<game::TractorController>();
  ASSERT_NE(car, nullptr);
  w.StepSeconds(11.0);
  car->canControl = false;  // parked just before the start
  const engine::Vector3 start = Tractor()->position();
  float throttle = 0.0f;
  for (int i = 0; i < 300; ++i) {
    w.Step();
    throttle = std::max(throttle, Autopilot::instance->inputs().throttleInput);
  }
  EXPECT_EQ(Autopilot::instance->phase(), Autopilot::Phase::Driving);
  EXPECT_GT(throttle, 0.2f);
  EXPECT_LT((Tractor()->position() - start).magnitude(), 0.3f);
  EXPECT_EQ(Progress(), 0.0f);
}

// Patches left behind (here: the plough lifted for two passes, more than the strip's spare) are
// fetched after the planned passes, so the race is still won.
TEST_F(AutopilotRace, ComesBackForMissedPatches) {
  Load(0);
  w.StepSeconds(13.0);
  game::Manager::Instance->AiPlayer->GetComponent<game::WaypointsTraveler>()->MoveSpeed = 0.0f;  // no race to lose
  auto* plough = game::PlayerTractor::Instance->Hull->GetComponent<engine::BoxCollider>();
  ASSERT_NE(plough, nullptr);
  plough->setEnabled(false);
  w.StepSeconds(26.0);
  plough->setEnabled(true);
  EXPECT_LT(Progress(), 10.0f);
  // Every lane driven once, and still short of the target...
  const int lanes = game::FieldTunables::Load(game::RaceField::Rice).columns;
  ASSERT_TRUE(w.StepUntil([lanes] { return Autopilot::instance->lanesDriven() >= lanes; }, 60 * 400));
  EXPECT_LT(Progress(), static_cast<float>(game::PlayerTractor::kTarget));
  // ...so it goes back over the lanes that still hold patches, and wins.
  ASSERT_TRUE(w.StepUntil([] { return game::Manager::Instance->Complete->activeSelf(); }, 60 * 200));
  EXPECT_EQ(game::GetKey(game::keys::WinnerCheck), game::kWinnerPlayer);
}

TEST_F(AutopilotRace, PressesTheWateringButtonOnTheWateringLevel) {
  for (int level : {0, 1}) {
    Load(level);
    w.StepSeconds(15.0);  // past the start of either level (12 s on a first level, 6 s later)
    game::TractorWater* water = game::TractorWater::instance.get();
    ASSERT_NE(water, nullptr);
    ASSERT_TRUE(water->Waterpart.exists());
    EXPECT_EQ(water->Waterpart->activeSelf(), level == 1) << "level " << level;
  }
}

}  // namespace
