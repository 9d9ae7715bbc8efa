// The recorder (record a drive, replay it on its path) and the computer driver.

#include <cmath>
#include <vector>

#include "platform/core/Time.h"
#include "platform/physics/Rigidbody.h"
#include "vehicle_scene/SceneFixture.h"
#include "vehicle_scene/VMX_AICarController.h"
#include "vehicle_scene/VMX_Recorder.h"
#include "vehicle_scene/VMX_Telemetry.h"

namespace scene_test {
namespace {

using engine::Quaternion;
using engine::SceneObject;
using engine::Vector3;
using game::TractorController;
using game::VMX_Recorder;
using Mode = game::VMX_Recorder::Mode;

// Distance from p to the polyline through points.
float DistanceToPath(const Vector3& p, const std::vector<Vector3>& points) {
  float best = 1e9f;
  for (std::size_t i = 0; i + 1 < points.size(); ++i) {
    const Vector3 a = points[i], ab = points[i + 1] - a;
    const float len2 = Vector3::Dot(ab, ab);
    const float t = len2 > 0.0f ? engine::Mathf::Clamp01(Vector3::Dot(p - a, ab) / len2) : 0.0f;
    best = std::min(best, Vector3::Distance(p, a + ab * t));
  }
  return best;
}

// A recording and the telemetry read-out copy the vehicle by field name: each of their fields must
// find its vehicle field, or it would silently stay at its default.
TEST(FieldLinks, EveryRecordedAndReadOutFieldIsAVehicleField) {
  for (const auto& f : VMX_Recorder::Sample::Fields())
    EXPECT_NE(game::FindField(TractorController::Fields(), f.name), nullptr) << "recorded " << f.name;
  for (const auto& f : game::VMX_Telemetry::Fields())
    EXPECT_NE(game::FindField(TractorController::Fields(), f.name), nullptr) << "read-out " << f.name;
}

TEST_F(SceneTest, RecorderTogglesAndOnlyPlaysAStoredClip) {
  TractorController* v = Vehicle("V");
  VMX_Recorder* r = nullptr;
  w.Build("Recorder", [&](SceneObject* o) {
    r = o->AddComponent<VMX_Recorder>();
    r->carController = engine::Ref<TractorController>(v);
  });

  r->Play();
  EXPECT_EQ(r->mode, Mode::Neutral) << "nothing recorded yet";
  EXPECT_FALSE(v->externalController);

  r->Record();
  EXPECT_EQ(r->mode, Mode::Record);
  w.Step(10);
  const std::size_t taken = r->samples.size();
  EXPECT_GT(taken, 5u) << "one sample per physics step";
  r->Record();
  EXPECT_EQ(r->mode, Mode::Neutral);
  ASSERT_TRUE(r->recorded);
  EXPECT_EQ(r->recorded->samples.size(), taken);

  r->Play();
  EXPECT_EQ(r->mode, Mode::Play);
  EXPECT_TRUE(v->externalController);
  r->Play();
  EXPECT_EQ(r->mode, Mode::Neutral);
  EXPECT_FALSE(v->externalController) << "toggled off: control given back";

  r->Play();
  r->Stop();
  EXPECT_EQ(r->mode, Mode::Neutral);
  EXPECT_FALSE(v->externalController);

  r->Record();  // a new recording clears the old samples, the stored clip stays until it ends
  EXPECT_TRUE(r->samples.empty());
  EXPECT_EQ(r->recorded->samples.size(), taken);

  // The keys reach recorders directly.
  game::VMX_InputManager::OnRecord.Raise();
  EXPECT_EQ(r->mode, Mode::Neutral);
  game::VMX_InputManager::OnReplay.Raise();
  EXPECT_EQ(r->mode, Mode::Play);
}

TEST_F(SceneTest, RecordThenReplayFollowsTheRecordedPath) {
  StartPhysics();
  Ground();
  game::TractorSceneManager* m = Manager([](game::TractorSceneManager* s) { s->useRecord = true; });
  TractorController* t = Tractor();
  ASSERT_NE(t, nullptr);
  auto pedals = std::make_shared<game::VMX_Inputs>();
  t->OverrideInputs(pedals);
  w.StepSeconds(1.0);
  ASSERT_EQ(m->allRecorders.size(), 1u);

  // A drive with a curve in it: full throttle, then a right-hand bend, then braking.
  m->Record();
  std::vector<Vector3> recordedPath{t->sceneObject()->position()};
  auto drive = [&](float throttle, float brake, float steer, double seconds) {
    pedals->throttleInput = throttle;
    pedals->brakeInput = brake;
    pedals->steerInput = steer;
    const double end = engine::Time::time + seconds;
    while (engine::Time::time < end) {
      w.Step();
      recordedPath.push_back(t->sceneObject()->position());
    }
  };
  drive(1.0f, 0.0f, 0.0f, 3.0);
  drive(0.6f, 0.0f, 0.6f, 2.0);
  drive(0.0f, 0.7f, 0.0f, 1.0);
  m->Record();
  ASSERT_EQ(m->allRecorders[0]->mode, Mode::Neutral);
  const Vector3 recordedEnd = recordedPath.back();
  ASSERT_GT(Vector3::Distance(recordedPath.front(), recordedEnd), 10.0f) << "the drive went somewhere";

  // Parked elsewhere, then replayed.
  pedals->throttleInput = pedals->brakeInput = pedals->steerInput = 0.0f;
  m->Transport(t, {-30.0f, 0.3f, -30.0f}, Quaternion::Euler(0.0f, 200.0f, 0.0f));
  w.StepSeconds(1.0);
  m->Play();
  EXPECT_TRUE(t->externalController);
  EXPECT_LT(Vector3::Distance(t->sceneObject()->position(), recordedPath.front()), 0.05f) << "starts on the first pose";

  float worst = 0.0f;
  int frames = 0;
  while (m->allRecorders[0]->mode == Mode::Play && frames < 60 * 10) {
    w.Step();
    ++frames;
    // The frame in which the clip runs out ends on a free physics step; that one is checked below.
    if (m->allRecorders[0]->mode == Mode::Play)
      worst = std::max(worst, DistanceToPath(t->sceneObject()->position(), recordedPath));
  }
  EXPECT_EQ(m->allRecorders[0]->mode, Mode::Neutral) << "the replay ends with the clip";
  EXPECT_LT(worst, 0.05f);
  // It ends where the recording ended, give or take the one free physics step of its last frame.
  EXPECT_LT(Vector3::Distance(t->sceneObject()->position(), recordedEnd),
            0.05f + t->Rigid()->velocity().magnitude() * engine::Time::fixedDeltaTime);
  EXPECT_FALSE(t->externalController) << "control is given back";
}

// --- the computer driver -------------------------------------------------------------------------

TEST_F(SceneTest, DriverRuleSteersTowardsTheTargetAndStopsThere) {
  game::VMX_AICarController rule;  // the rule alone, off any scene object
  rule.maximumSpeed = 25.0f;
  rule.stopDistance = 3.0f;
  rule.slowDownDistance = 15.0f;
  const struct {
    const char* what;
    float heading, distance, speed;
    bool throttle, brake, arrived;
    float steer;
  } cases[] = {
      {"far ahead, standing", 0.0f, 100.0f, 0.0f, true, false, false, 0.0f},
      {"far ahead, at cruising speed", 0.0f, 100.0f, 25.0f, false, false, false, 0.0f},
      {"far ahead, too fast", 0.0f, 100.0f, 40.0f, false, true, false, 0.0f},
      {"15 degrees right", 15.0f, 100.0f, 10.0f, true, false, false, 0.5f},
      {"behind on the left", -150.0f, 100.0f, 20.0f, false, true, false, -1.0f},
      {"close and still fast", 0.0f, 5.0f, 25.0f, false, true, false, 0.0f},
      {"within the stop distance", 20.0f, 2.0f, 10.0f, false, true, true, 0.0f},
  };
  for (const auto& c : cases) {
    const auto d = rule.Decide(c.heading, c.distance, c.speed);
    EXPECT_EQ(d.throttle > 0.0f, c.throttle) << c.what;
    EXPECT_EQ(d.brake > 0.0f, c.brake) << c.what;
    EXPECT_LT(d.brake, 0.9f) << c.what << ": never enough brake to shift into reverse";
    EXPECT_EQ(d.arrived, c.arrived) << c.what;
    EXPECT_NEAR(d.steer, c.steer, 1e-4f) << c.what;
  }
}

TEST_F(SceneTest, ComputerDriverTakesItsVehicleToTheTargetPoint) {
  StartPhysics();
  Ground();
  game::TractorSceneManager* m = Manager();
  TractorController* t = Tractor();
  ASSERT_NE(t, nullptr);
  game::VMX_AICarController* ai = nullptr;
  {
    engine::ActivationBatch batch;
    ai = t->sceneObject()->AddComponent<game::VMX_AICarController>();
    ai->targetPoint = {25.0f, 0.0f, 40.0f};
  }
  w.Step();
  EXPECT_TRUE(t->externalController);
  EXPECT_FALSE(m->activePlayerVehicle.exists()) << "a computer-driven vehicle is not the player's";
  EXPECT_EQ(m->allVehicles.size(), 1u);

  ASSERT_TRUE(w.StepUntil([&] { return ai->reachedTarget && t->speed < 1.0f; }, 60 * 40));
  Vector3 offset = t->sceneObject()->position() - ai->targetPoint;
  offset.y = 0.0f;
  EXPECT_LT(offset.magnitude(), ai->stopDistance + 2.0f);

  engine::Destroy(t->sceneObject());
  w.Step();
  EXPECT_TRUE(m->allVehicles.empty()) << "the driver's departure unlists its vehicle";
}

}  // namespace
}  // namespace scene_test
