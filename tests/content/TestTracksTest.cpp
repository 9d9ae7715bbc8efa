// The lab's test grounds: whichever way a vehicle leaves the start, it meets a wall before the ground
// ends, so a long run cannot fall off and report the speed of a fall as its top speed.

#include <gtest/gtest.h>

#include <cmath>

#include "content/TestTracks.h"
#include "platform/core/Mathf.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "test_support/HeadlessWorld.h"

namespace {

using engine::SceneObject;
using engine::Vector3;

TEST(TestTracks, EveryTrackIsWalledRoundItsEdge) {
  const struct {
    game::TrackKind kind;
    const char* name;
    float height;  // of the probe above the start: clear of the terrain's swells, below each wall's top
  } tracks[] = {{game::TrackKind::Flat, "flat", 1.5f}, {game::TrackKind::Hill, "hill", 1.5f},
                {game::TrackKind::Terrain, "terrain", 3.5f}};
  for (const auto& track : tracks) {
    test::HeadlessWorld w;
    engine::PhysicsWorld physics(w.world());
    game::TrackInfo info;
    w.Build("Scene", [&](SceneObject*) { info = game::BuildTrack(track.kind); });
    w.Step(1);
    for (int i = 0; i < 8; ++i) {
      const float a = i * 45.0f * engine::Mathf::Deg2Rad;
      const Vector3 dir(std::sin(a), 0, std::cos(a));
      SCOPED_TRACE(std::string(track.name) + ", heading " + std::to_string(i * 45) + " degrees");
      const Vector3 from = info.start + Vector3(0, track.height, 0);
      engine::RaycastHit wall;
      ASSERT_TRUE(engine::Physics::Raycast(from, dir, wall, 20000.0f)) << "nothing stops a vehicle this way";
      // Ground reaches up to whatever stops it.
      const Vector3 before = wall.point - dir * 6.0f;
      engine::RaycastHit ground;
      ASSERT_TRUE(engine::Physics::Raycast(before + Vector3(0, 20, 0), Vector3(0, -1, 0), ground, 60.0f));
      EXPECT_GT(ground.point.y, info.start.y - 3.0f);

      // And it is solid: a ball rolling at it faster than any tractor drives stays on this side.
      SceneObject* ball = SceneObject::Create("Ball");
      ball->setPosition(ground.point + Vector3(0, 0.55f, 0));
      ball->AddComponent<engine::SphereCollider>()->setRadius(0.5f);
      auto* rb = ball->AddComponent<engine::Rigidbody>();
      rb->setMass(2000.0f);
      rb->setVelocity(dir * 20.0f);
      w.StepSeconds(2.0);
      EXPECT_GT(Vector3::Dot(ball->position() - wall.point, wall.normal), 0.0f) << "the ball went through";
      EXPECT_GT(ball->position().y, info.start.y - 3.0f) << "the ball fell off";
      engine::DestroyImmediate(ball);
    }
  }
}

}  // namespace
