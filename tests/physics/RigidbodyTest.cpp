#include <cmath>
#include <limits>

#include "physics/PhysicsFixture.h"

namespace physics_test {
namespace {

using engine::ForceMode;

TEST(Rigidbody, DroppedBoxComesToRestOnTheGround) {
  PhysicsScene s;
  Ground("Ground", {20, 1, 20});
  SceneObject* box = Box("Box", {0, 3, 0}, {1, 1, 1}, 10);
  auto* rb = box->GetComponent<engine::Rigidbody>();
  s.StepSeconds(4);
  EXPECT_NEAR(box->position().y, 0.5f, 0.02f);
  EXPECT_LT(rb->velocity().magnitude(), 0.01f);
  EXPECT_LT(Quaternion::Angle(box->rotation(), Quaternion::identity), 1.0f);
  EXPECT_TRUE(rb->IsSleeping());  // at rest long enough to sleep with the default threshold
}

TEST(Rigidbody, FastSmallBodyDoesNotTunnelThroughThinFloorWithContinuousDetection) {
  PhysicsScene s;
  Ground("Floor", {10, 0.05f, 10});
  SceneObject* ball = SceneObject::Create("Ball");
  ball->setPosition({0, 5, 0});
  ball->AddComponent<engine::SphereCollider>()->setRadius(0.1f);
  auto* rb = ball->AddComponent<engine::Rigidbody>();
  rb->collisionDetectionMode = engine::CollisionDetectionMode::Continuous;
  rb->setVelocity({0, -50, 0});  // a metre per step, ten times its size
  s.StepSeconds(1);
  EXPECT_GT(ball->position().y, 0.0f);
  EXPECT_LT(ball->position().y, 0.5f);
}

// Each force mode once, on a 2 kg sphere (I = 0.4 m r^2 = 0.2 kg m^2) in zero gravity, one 0.02 s step.
struct ModeCase {
  ForceMode mode;
  float dv;  // expected velocity change for a 4 N-ish push
  float dw;  // expected angular velocity change for a 4 N*m-ish twist
};

class ForceModes : public ::testing::TestWithParam<ModeCase> {};

TEST_P(ForceModes, ChangeVelocityAsTheirUnitsSay) {
  const ModeCase c = GetParam();
  PhysicsScene s;
  SceneObject* o = SceneObject::Create("Ball");
  o->AddComponent<engine::SphereCollider>()->setRadius(0.5f);
  auto* rb = o->AddComponent<engine::Rigidbody>();
  rb->setMass(2);
  rb->useGravity = false;
  rb->angularDrag = 0;
  rb->maxAngularVelocity = 100;
  s.Step();
  EXPECT_NEAR(rb->inertiaTensor().x, 0.2f, 1e-4f);
  rb->AddForce({4, 0, 0}, c.mode);
  rb->AddTorque({0, 4, 0}, c.mode);
  s.Step();
  EXPECT_NEAR(rb->velocity().x, c.dv, 1e-4f * std::max(1.0f, c.dv));
  EXPECT_NEAR(rb->angularVelocity().y, c.dw, 1e-4f * std::max(1.0f, c.dw));
  s.Step();  // nothing is left over for the next step
  EXPECT_NEAR(rb->velocity().x, c.dv, 1e-4f * std::max(1.0f, c.dv));
}

INSTANTIATE_TEST_SUITE_P(Rigidbody, ForceModes,
                         ::testing::Values(ModeCase{ForceMode::Force, 4.0f / 2 * 0.02f, 4.0f / 0.2f * 0.02f},
                                           ModeCase{ForceMode::Acceleration, 4.0f * 0.02f, 4.0f * 0.02f},
                                           ModeCase{ForceMode::Impulse, 4.0f / 2, 4.0f / 0.2f},
                                           ModeCase{ForceMode::VelocityChange, 4.0f, 4.0f}));

TEST(Rigidbody, ForceAtPositionPushesAndTurns) {
  PhysicsScene s;
  SceneObject* o = SceneObject::Create("Ball");
  o->AddComponent<engine::SphereCollider>()->setRadius(0.5f);
  auto* rb = o->AddComponent<engine::Rigidbody>();
  rb->setMass(2);
  rb->useGravity = false;
  rb->angularDrag = 0;
  s.Step();
  // 1 N*s forward applied 1 m to the right: forward velocity 0.5, yaw rate towards the left.
  rb->AddForceAtPosition({0, 0, 1}, {1, 0, 0}, ForceMode::Impulse);
  s.Step();
  EXPECT_NEAR(rb->velocity().z, 0.5f, 1e-4f);
  EXPECT_NEAR(rb->angularVelocity().y, Vector3::Cross({1, 0, 0}, {0, 0, 1}).y / 0.2f, 1e-3f);
}

// The combined reads and the paired push are shortcuts for the single calls, so they must agree with
// them to the bit: a turned, spinning body with its centre of mass moved off the middle.
TEST(Rigidbody, CombinedReadsAndPairedPushMatchTheSingleCallsExactly) {
  auto same = [](const Vector3& a, const Vector3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; };
  for (ForceMode mode : {ForceMode::Force, ForceMode::Acceleration, ForceMode::Impulse, ForceMode::VelocityChange}) {
    SCOPED_TRACE(static_cast<int>(mode));
    PhysicsScene s;
    SceneObject* a = Box("A", {0, 0, 0}, {1, 2, 3}, 4);
    SceneObject* b = Box("B", {50, 0, 0}, {1, 2, 3}, 4);
    auto* ra = a->GetComponent<engine::Rigidbody>();
    auto* rbB = b->GetComponent<engine::Rigidbody>();
    for (engine::Rigidbody* rb : {ra, rbB}) {
      rb->useGravity = false;
      rb->transform()->setRotation(Quaternion::Euler(10, 35, -20));
      rb->setCenterOfMass({0.3f, -0.2f, 0.7f});
      rb->setAngularVelocity({0.4f, 1.3f, -0.6f});
    }
    s.Step(3);
    const engine::Rigidbody::Frame f = ra->frame();
    EXPECT_TRUE(same(f.position, ra->position()));
    EXPECT_TRUE(same(f.worldCenterOfMass, ra->worldCenterOfMass()));
    const Quaternion q = ra->rotation();
    EXPECT_TRUE(f.rotation.x == q.x && f.rotation.y == q.y && f.rotation.z == q.z && f.rotation.w == q.w);
    const engine::Rigidbody::Motion m = ra->motion();
    EXPECT_TRUE(same(m.velocity, ra->velocity()));
    EXPECT_TRUE(same(m.angularVelocity, ra->angularVelocity()));

    const Vector3 force{3.1f, -1.7f, 0.9f}, torque{-0.8f, 2.3f, 1.1f};
    ra->AddForceAndTorque(force, torque, mode);
    rbB->AddForce(force, mode);
    rbB->AddTorque(torque, mode);
    s.Step();
    EXPECT_TRUE(same(ra->velocity(), rbB->velocity()));
    EXPECT_TRUE(same(ra->angularVelocity(), rbB->angularVelocity()));
    EXPECT_FALSE(same(ra->velocity(), Vector3::zero));
  }
}

// A batch must leave the sums exactly as the single calls would: pushes before it, in it (a push of
// nothing among them) and after it, on a turned body.
TEST(Rigidbody, ForceBatchMatchesSingleForceCallsExactly) {
  auto same = [](const Vector3& a, const Vector3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; };
  PhysicsScene s;
  SceneObject* a = Box("A", {0, 0, 0}, {1, 2, 3}, 4);
  SceneObject* b = Box("B", {50, 0, 0}, {1, 2, 3}, 4);
  auto* ra = a->GetComponent<engine::Rigidbody>();
  auto* rbB = b->GetComponent<engine::Rigidbody>();
  for (engine::Rigidbody* rb : {ra, rbB}) {
    rb->useGravity = false;
    rb->transform()->setRotation(Quaternion::Euler(10, 35, -20));
    rb->setAngularVelocity({0.4f, 1.3f, -0.6f});
  }
  s.Step(2);
  const Vector3 pushes[][2] = {{{3.1f, -1.7f, 0.9f}, {-0.8f, 2.3f, 1.1f}},
                               {{0.0f, -0.0f, 0.0f}, {-0.0f, 0.0f, 0.0f}},
                               {{1e-3f, 7.7f, -2.2f}, {0.3f, -1e4f, 0.05f}},
                               {{-3.1f, 1.7f, -0.9f}, {0.8f, -2.3f, -1.1f}}};
  const Vector3 before{0.25f, 0.5f, -4.0f}, after{-1.5f, 0.125f, 9.0f};
  for (int step = 0; step < 2; ++step) {
    ra->AddForceAndTorque(before, after);
    {
      engine::Rigidbody::ForceBatch batch(*ra);
      for (const auto& p : pushes) batch.Add(p[0], p[1]);
    }
    ra->AddForceAndTorque(after, before);
    rbB->AddForceAndTorque(before, after);
    for (const auto& p : pushes) rbB->AddForceAndTorque(p[0], p[1]);
    rbB->AddForceAndTorque(after, before);
    s.Step();
    EXPECT_TRUE(same(ra->velocity(), rbB->velocity()));
    EXPECT_TRUE(same(ra->angularVelocity(), rbB->angularVelocity()));
    EXPECT_FALSE(same(ra->velocity(), Vector3::zero));
  }
}

// One push that is not a number or is infinite drops the whole step's input, wherever it sits among
// the sums (any mode, force or torque, any axis); the body then moves as if nothing pushed it.
TEST(Rigidbody, NonFinitePushDropsTheWholeStepsInput) {
  const float bad[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                       -std::numeric_limits<float>::infinity()};
  for (ForceMode mode : {ForceMode::Force, ForceMode::Acceleration, ForceMode::Impulse, ForceMode::VelocityChange})
    for (bool torque : {false, true})
      for (int axis = 0; axis < 3; ++axis)
        for (float b : bad) {
          SCOPED_TRACE(::testing::Message() << static_cast<int>(mode) << (torque ? " torque " : " force ") << axis
                                            << " " << b);
          PhysicsScene s;
          SceneObject* o = Box("Box", {0, 0, 0}, {1, 1, 1}, 2);
          auto* rb = o->GetComponent<engine::Rigidbody>();
          rb->useGravity = false;
          s.Step();
          rb->AddForceAndTorque({1, 2, 3}, {0.5f, -1, 2});  // good pushes in the same step
          Vector3 v{0.5f, -0.25f, 1.0f};
          v[axis] = b;
          if (torque)
            rb->AddTorque(v, mode);
          else
            rb->AddForce(v, mode);
          s.Step();
          EXPECT_EQ(rb->velocity(), Vector3::zero);
          EXPECT_EQ(rb->angularVelocity(), Vector3::zero);
          rb->AddForceAndTorque({1, 2, 3}, {0.5f, -1, 2});
          s.Step();
          EXPECT_NE(rb->velocity(), Vector3::zero);  // and the next step takes pushes again
        }
}

TEST(Rigidbody, DragSlowsAsOneOverOnePlusDragTimesStep) {
  PhysicsScene s;
  SceneObject* o = Box("Box", {0, 0, 0}, {1, 1, 1}, 1);
  auto* rb = o->GetComponent<engine::Rigidbody>();
  rb->useGravity = false;
  rb->drag = 2.0f;
  s.Step();
  rb->setVelocity({10, 0, 0});
  s.Step();
  EXPECT_NEAR(rb->velocity().x, 10.0f / (1.0f + 2.0f * 0.02f), 1e-4f);
  // Falling with drag settles at g / drag.
  rb->useGravity = true;
  rb->setVelocity(Vector3::zero);
  s.StepSeconds(10);
  EXPECT_NEAR(rb->velocity().y, -9.81f / 2.0f, 0.01f);
}

TEST(Rigidbody, AngularVelocityIsClampedToItsMaximum) {
  PhysicsScene s;
  SceneObject* o = Box("Box", {0, 0, 0}, {1, 1, 1}, 1);
  auto* rb = o->GetComponent<engine::Rigidbody>();
  rb->useGravity = false;
  rb->maxAngularVelocity = 7.0f;
  s.Step();
  rb->AddTorque({0, 0, 100}, ForceMode::VelocityChange);
  s.Step();
  EXPECT_NEAR(rb->angularVelocity().magnitude(), 7.0f, 1e-3f);
}

TEST(Rigidbody, InertiaAndCentreOfMassComeFromTheColliders) {
  PhysicsScene s;
  SceneObject* o = SceneObject::Create("Body");
  o->AddComponent<engine::BoxCollider>()->setSize({2, 1, 4});
  auto* rb = o->AddComponent<engine::Rigidbody>();
  rb->setMass(12);
  rb->useGravity = false;
  s.Step();
  // m/12 (b^2 + c^2) about each axis.
  EXPECT_NEAR(rb->inertiaTensor().x, 1 + 16, 1e-3f);
  EXPECT_NEAR(rb->inertiaTensor().y, 4 + 16, 1e-3f);
  EXPECT_NEAR(rb->inertiaTensor().z, 4 + 1, 1e-3f);
  // A second, equal-volume box on a child 2 m up moves the centre of mass half way.
  SceneObject* top = SceneObject::Create("Top", o);
  top->setLocalPosition({0, 2, 0});
  top->AddComponent<engine::BoxCollider>()->setSize({2, 1, 4});
  s.Step();
  EXPECT_NEAR(rb->centerOfMass().y, 1.0f, 1e-4f);
  EXPECT_NEAR(rb->worldCenterOfMass().y, 1.0f, 1e-4f);
}

TEST(Rigidbody, MovingTheCentreOfMassKeepsThePoseAndTurnsAboutTheNewPoint) {
  PhysicsScene s;
  SceneObject* o = Box("Body", {3, 2, 1}, {1, 1, 1}, 5);
  auto* rb = o->GetComponent<engine::Rigidbody>();
  rb->useGravity = false;
  rb->angularDrag = 0;
  s.Step();
  for (int i = 0; i < 5; ++i) {
    rb->setCenterOfMass({0.2f * i, 0, 0});
    s.Step();
    EXPECT_NEAR(Vector3::Distance(o->position(), {3, 2, 1}), 0.0f, 1e-5f) << "step " << i;
  }
  const Vector3 pivot = rb->worldCenterOfMass();
  rb->setAngularVelocity({0, 2, 0});
  s.StepSeconds(1);
  EXPECT_GT(Quaternion::Angle(o->rotation(), Quaternion::identity), 90.0f);
  EXPECT_NEAR(Vector3::Distance(rb->worldCenterOfMass(), pivot), 0.0f, 1e-3f);
  EXPECT_NEAR(Vector3::Distance(o->position(), pivot), 0.8f, 1e-3f);
}

TEST(Rigidbody, KinematicBodyFollowsItsObjectAndPushesDynamicBodies) {
  PhysicsScene s;
  Ground("Ground", {40, 1, 40});
  SceneObject* pusher = Box("Pusher", {-3, 0.5f, 0}, {1, 1, 1}, 1);
  auto* kin = pusher->GetComponent<engine::Rigidbody>();
  kin->setIsKinematic(true);
  SceneObject* crate = Box("Crate", {0, 0.5f, 0}, {1, 1, 1}, 1);
  s.Step();
  for (int i = 0; i < 100; ++i) {
    pusher->setPosition(pusher->position() + Vector3(0.05f, 0, 0));  // 2.5 m/s
    s.Step();
  }
  EXPECT_NEAR(pusher->position().x, 2.0f, 1e-4f);
  EXPECT_NEAR(kin->velocity().x, 2.5f, 1e-3f);
  EXPECT_NEAR(pusher->position().y, 0.5f, 1e-5f);  // gravity does not touch it
  EXPECT_GT(crate->position().x, 2.9f);           // shoved ahead of it
}

TEST(Rigidbody, InterpolationKeepsTheLastTwoPoses) {
  PhysicsScene s;
  SceneObject* o = Box("Box", {0, 0, 0}, {1, 1, 1}, 1);
  auto* rb = o->GetComponent<engine::Rigidbody>();
  rb->useGravity = false;
  s.Step();
  rb->setVelocity({1, 0, 0});
  s.Step(2);
  EXPECT_NEAR(rb->previousPosition().x, 0.02f, 1e-5f);
  EXPECT_NEAR(o->position().x, 0.04f, 1e-5f);
  EXPECT_NEAR(rb->interpolatedPosition(0.5f).x, 0.03f, 1e-5f);
}

TEST(Rigidbody, SleepAndWakeUp) {
  PhysicsScene s;
  SceneObject* o = Box("Box", {0, 5, 0}, {1, 1, 1}, 1);
  auto* rb = o->GetComponent<engine::Rigidbody>();
  s.Step();
  rb->Sleep();
  EXPECT_TRUE(rb->IsSleeping());
  const float y = o->position().y;
  s.Step(10);
  EXPECT_EQ(o->position().y, y);  // a sleeping body does not fall
  EXPECT_EQ(rb->velocity().y, 0.0f);
  rb->AddForce({0, 1, 0});
  s.Step();
  EXPECT_FALSE(rb->IsSleeping());
  s.Step(10);
  EXPECT_LT(o->position().y, y);
}

// Setting a motion wakes a sleeping body for the next step; left alone again it settles back to sleep.
TEST(Rigidbody, SettingAMotionWakesASleepingBody) {
  for (bool angular : {false, true}) {
    SCOPED_TRACE(angular ? "angular" : "linear");
    PhysicsScene s;
    Ground("Ground", {20, 1, 20});
    SceneObject* box = Box("Box", {0, 0.5f, 0}, {1, 1, 1}, 10);
    auto* rb = box->GetComponent<engine::Rigidbody>();
    s.StepSeconds(4);
    ASSERT_TRUE(rb->IsSleeping());
    if (angular)
      rb->setAngularVelocity({0, 1e-3f, 0});
    else
      rb->setVelocity({1e-3f, 0, 0});
    EXPECT_FALSE(rb->IsSleeping());
    s.Step();
    EXPECT_FALSE(rb->IsSleeping());
    s.StepSeconds(4);
    EXPECT_TRUE(rb->IsSleeping());
  }
}

TEST(Rigidbody, TeleportingTheObjectMovesTheBody) {
  PhysicsScene s;
  Ground("Ground", {20, 1, 20});
  SceneObject* o = Box("Box", {0, 0.5f, 0}, {1, 1, 1}, 1);
  s.StepSeconds(1);
  o->setPosition({5, 3, 0});
  s.StepSeconds(2);
  EXPECT_NEAR(o->position().x, 5.0f, 0.01f);
  EXPECT_NEAR(o->position().y, 0.5f, 0.02f);
}

}  // namespace
}  // namespace physics_test
