// The views besides the chase view, the two scene cameras they ride on, the hood marker's jitter
// fix and the physics-step occlusion check.

#include "platform/app/Random.h"
#include "camera/CameraFixture.h"

namespace camera_test {
namespace {

// --- occlusion check -------------------------------------------------------------------------------

TEST_F(CameraTest, AnObstacleHidingTheVehicleSendsWheelAndCinematicViewsBackToTheChase) {
  struct Case {
    Mode mode;
    int switchCount;  // where the cycle put it
  };
  const Case cases[] = {{Mode::WHEEL, 2}, {Mode::CINEMATIC, 4}};
  for (const Case& k : cases) {
    SCOPED_TRACE(static_cast<int>(k.mode));
    MakeScene({}, 1.0f, [](SceneObject* o) {
      SceneObject* anchor = SceneObject::Create("WheelCam", o);
      anchor->setLocalPosition(Vector3(0, 1, -6));  // far enough behind for a wall to fit between
      anchor->AddComponent<game::VMX_WheelCamera>();
    });
    while (rig->cameraMode != k.mode) rig->ChangeCamera();
    w.Step(2);
    // The vehicle's own body lies on the line all the time; it is not an obstacle.
    w.StepSeconds(0.5);
    ASSERT_EQ(rig->cameraMode, k.mode);
    EXPECT_FALSE(rig->occludedNow());

    SceneObject* wall = Wall("Wall", Vector3(0, 1, -3), Vector3(10, 10, 1));
    if (k.mode == Mode::CINEMATIC) wall->setPosition(game::VMX_CinematicCamera::Instance()->followPoint() * 0.5f);
    // One physics step finds it, the late tick after it falls back.
    w.world().Step(0.02f);
    EXPECT_EQ(rig->cameraMode, Mode::TPS);
    EXPECT_EQ(RigObject()->parent(), nullptr);
    EXPECT_FALSE(rig->occludedNow()) << "the chase set-up clears the flag";
    EXPECT_EQ(rig->cameraSwitchCount, k.switchCount);

    engine::DestroyImmediate(wall);
    engine::DestroyImmediate(rig->sceneObject());
    engine::DestroyImmediate(car->sceneObject());
  }
}

// --- top view --------------------------------------------------------------------------------------

TEST_F(CameraTest, TopViewLeadsTheVehicleAndWidensWithSpeed) {
  struct Case {
    float speed;
    bool ortho;
    float lookAhead, size;
  };
  const Case cases[] = {{0, false, 0, 10}, {50, true, 5, 15}, {50, false, 5, 15}, {-50, true, 5, 15},
                        {100, true, 10, 20}, {180, true, 10, 20}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.speed << " km/h, ortho " << k.ortho);
    MakeScene([&](TractorCamera* r) { r->useOrthoForTopCamera = k.ortho; }, 0.5f);
    car->transform()->SetPositionAndRotation(Vector3(4, 0, 2), Quaternion::Euler(0, 90, 0));
    car->speed = k.speed;
    rig->ChangeCamera(Mode::TOP);
    w.Step(2);
    EXPECT_FLOAT_EQ(rig->topLookAhead(), k.lookAhead);
    EXPECT_FLOAT_EQ(Cam()->orthographicSize, k.size);
    EXPECT_FLOAT_EQ(rig->targetFieldOfView, k.size);
    EXPECT_EQ(Cam()->orthographic, k.ortho);
    ExpectNear(RigObject()->position(), Vector3(4 + k.lookAhead, 0, 2), 1e-4f, "ahead of the vehicle");
    EXPECT_LT(Quaternion::Angle(RigObject()->rotation(), Quaternion::Euler(45, 45, 0)), 0.01f);
    ExpectNear(rig->pivot->localPosition(), Vector3(0, 0, -100), 0.0f, "back along the view axis");

    rig->ChangeCamera(Mode::TPS);  // every other mode renders in perspective again
    w.Step();
    EXPECT_FALSE(Cam()->orthographic);
    ExpectNear(rig->pivot->localPosition(), Vector3::zero, 0.0f);
    engine::DestroyImmediate(rig->sceneObject());
    engine::DestroyImmediate(car->sceneObject());
  }
}

// --- roadside camera -------------------------------------------------------------------------------

// Horizontal angle between the vehicle's heading and the direction from the vehicle to p.
float BearingFromHeading(const SceneObject* vehicle, const Vector3& p) {
  Vector3 to = p - vehicle->position();
  to.y = 0.0f;
  Vector3 f = vehicle->forward();
  f.y = 0.0f;
  return Vector3::Angle(f, to);
}

TEST_F(CameraTest, RoadsideCameraJumpsAheadOnceTheVehicleIsMoreThanFiftyMetresAway) {
  engine::Random::InitState(7);
  MakeScene({}, 0.5f);
  auto* fixedCam = game::VMX_FixedCamera::Instance();
  fixedCam->transform()->setPosition(Vector3(0, 1, 10));
  rig->ChangeCamera(Mode::FIXED);
  w.Step(2);
  ASSERT_TRUE(fixedCam->canTrackNow);
  ASSERT_EQ(RigObject()->parent(), fixedCam->sceneObject());

  SceneObject* vehicle = car->sceneObject();
  for (int lap = 0; lap < 6; ++lap) {
    SCOPED_TRACE(lap);
    const Vector3 before = fixedCam->transform()->position();
    // Within 50 m it stays and keeps looking at the vehicle.
    vehicle->setPosition(before + Vector3(0, -1, 45));
    w.Step();
    ExpectNear(fixedCam->transform()->position(), before, 1e-4f, "stays while the vehicle is near");
    EXPECT_LT(Vector3::Angle(fixedCam->transform()->forward(), fixedCam->lookTarget() - before), 0.1f);

    vehicle->setPosition(before + Vector3(0, -1, 51));
    w.Step();
    const Vector3 now = fixedCam->transform()->position();
    const float distance = Vector3::Distance(now, vehicle->position());
    EXPECT_GT(distance, 39.9f);
    EXPECT_LT(distance, 40.1f);
    EXPECT_LE(BearingFromHeading(vehicle, now), 15.01f);
    EXPECT_GT(now.y - vehicle->position().y, 0.44f);
    EXPECT_LT(now.y - vehicle->position().y, 2.23f);
    EXPECT_LT(Vector3::Angle(fixedCam->transform()->forward(), vehicle->position() - now), 0.5f) << "facing it";
    ExpectNear(RigObject()->position(), now, 1e-4f, "the rig rides on it");
  }
}

// Made on demand it stands at the world origin, here inside the tractor; only a camera a designer
// placed keeps its spot when the view starts.
TEST_F(CameraTest, RoadsideCameraMadeOnDemandTakesItsFirstSpotAheadAsTheViewStarts) {
  for (bool placedByDesigner : {false, true}) {
    SCOPED_TRACE(placedByDesigner ? "placed by a designer" : "made on demand");
    engine::Random::InitState(3);
    MakeScene({}, 0.5f);
    SceneObject* vehicle = car->sceneObject();
    vehicle->SetPositionAndRotation(Vector3(3, 0, 4), Quaternion::Euler(0, 90, 0));
    auto* fixedCam = game::VMX_FixedCamera::Instance();
    ASSERT_TRUE(fixedCam->placeOnFirstUse);
    if (placedByDesigner) {
      fixedCam->placeOnFirstUse = false;
      fixedCam->transform()->setPosition(Vector3(-5, 1.5f, 4));
    }
    const Vector3 start = fixedCam->transform()->position();

    rig->ChangeCamera(Mode::FIXED);
    w.Step();
    const Vector3 spot = fixedCam->transform()->position();
    if (placedByDesigner) {
      ExpectNear(spot, start, 1e-4f, "a placed camera waits where it was put");
    } else {
      const float distance = Vector3::Distance(spot, vehicle->position());
      EXPECT_GT(distance, 39.9f);
      EXPECT_LT(distance, 40.1f);
      EXPECT_LE(BearingFromHeading(vehicle, spot), 15.01f);
      EXPECT_GT(spot.y, 0.44f);
      EXPECT_LT(spot.y, 2.23f);
    }
    ExpectNear(RigObject()->position(), spot, 1e-4f, "the rig rides on it");

    // Only the first use jumps: back to the roadside view later, it films from where it stands.
    rig->ChangeCamera(Mode::TPS);
    w.Step();
    rig->ChangeCamera(Mode::FIXED);
    w.Step();
    ExpectNear(fixedCam->transform()->position(), spot, 1e-4f, "second use");

    engine::DestroyImmediate(rig->sceneObject());
    engine::DestroyImmediate(car->sceneObject());
    engine::DestroyImmediate(fixedCam->sceneObject());
  }
}

TEST_F(CameraTest, RoadsideCameraStopsOnAnObstacleAheadAndStepsTowardsTheVehicle) {
  engine::Random::InitState(11);
  MakeScene({}, 0.5f);
  Wall("Barn", Vector3(0, 5, 20.5f), Vector3(200, 20, 1));  // its face at z = 20
  rig->ChangeCamera(Mode::FIXED);
  w.Step(2);
  auto* fixedCam = game::VMX_FixedCamera::Instance();
  for (int i = 0; i < 8; ++i) {
    fixedCam->ChangePosition();
    const Vector3 p = fixedCam->transform()->position();
    // From a point on the face 3.5 .. 5.5 m up, 5 m back along the line to the vehicle.
    EXPECT_LT(p.z, 20.0f - 4.5f);
    EXPECT_GT(p.z, 20.0f - 5.0f);
    EXPECT_GT(p.y, 2.5f);
    EXPECT_LT(p.y, 4.3f);
    EXPECT_LE(BearingFromHeading(car->sceneObject(), p), 15.01f);
  }

  fixedCam->canTrackNow = false;  // outside the roadside view it never moves
  const Vector3 p = fixedCam->transform()->position();
  fixedCam->ChangePosition();
  ExpectNear(fixedCam->transform()->position(), p, 0.0f);
}

TEST_F(CameraTest, RoadsideFieldOfViewIsWideWhenCloseAndNarrowsWithDistance) {
  MakeScene({}, 0.5f);
  auto* fixedCam = game::VMX_FixedCamera::Instance();
  rig->ChangeCamera(Mode::FIXED);
  w.Step(2);
  struct Case {
    float distance, fov;
  };
  // 70 up to a tenth of the range, then from 60 down to 20 at two thirds of it.
  const Case cases[] = {{4, 70 + (20 - 70) * 4 * 1.5f / 50}, {10, 60 + (20 - 60) * 10 * 1.5f / 50}, {40, 20}};
  for (const Case& k : cases) {
    fixedCam->transform()->setPosition(car->transform()->position() + Vector3(0, 0, k.distance));
    w.Step();
    EXPECT_NEAR(fixedCam->currentDistance(), k.distance, 1e-3f);
    EXPECT_NEAR(rig->targetFieldOfView, k.fov, 1e-3f);
  }
}

// --- cinematic camera ------------------------------------------------------------------------------

TEST_F(CameraTest, CinematicCameraFliesTenMetresAheadLookingBack) {
  MakeScene({}, 0.0f);
  car->transform()->SetPositionAndRotation(Vector3(5, 0, 5), Quaternion::Euler(0, 30, 0));
  auto* cinematic = game::VMX_CinematicCamera::Instance();
  ASSERT_TRUE(cinematic->pivot.exists());
  EXPECT_EQ(cinematic->pivot->parent(), cinematic->sceneObject());
  w.StepSeconds(4.0);  // it follows in every mode
  SceneObject* c = cinematic->sceneObject();
  EXPECT_NEAR(Mathf::DeltaAngle(210.0f, c->eulerAngles().y), 0.0f, 0.5f);
  ExpectNear(c->position(), Vector3(5, 0, 5) - c->forward() * 10.0f, 1e-4f);
  EXPECT_NEAR(Vector3::Distance(c->position(), Vector3(5, 0, 5)), 10.0f, 1e-3f);

  cinematic->targetFOV = 35.0f;
  rig->ChangeCamera(Mode::CINEMATIC);
  w.Step(2);
  EXPECT_EQ(RigObject()->parent(), cinematic->pivot.get());
  EXPECT_FLOAT_EQ(rig->targetFieldOfView, 35.0f);
  // Made on demand, its lens films from eye height, not from the ground the vehicle stands on.
  EXPECT_NEAR(Cam()->transform()->position().y, game::VMX_CinematicCamera::kLensHeight, 1e-4f);
  EXPECT_GT(game::VMX_CinematicCamera::kLensHeight, 1.0f);
}

// --- hood view -------------------------------------------------------------------------------------

TEST_F(CameraTest, HoodViewTurnsWithTheCabAndTheEasedOrbit) {
  SceneObject* hood = nullptr;
  MakeScene({}, 1.0f, [&](SceneObject* o) {
    hood = SceneObject::Create("Hood", o);
    hood->setLocalPosition(Vector3(0, 2.2f, 0.5f));
    hood->AddComponent<game::VMX_HoodCamera>();
  });
  car->transform()->setRotation(Quaternion::Euler(0, 20, 0));
  rig->ChangeCamera();
  ASSERT_EQ(rig->cameraMode, Mode::FPS);
  w.Step(2);
  ExpectNear(RigObject()->position(), hood->position(), 1e-4f);
  EXPECT_LT(Quaternion::Angle(RigObject()->rotation(), car->transform()->rotation()), 0.01f);

  rig->OnDrag(engine::Vector2(300.0f, 0.0f));
  w.StepSeconds(0.5);
  EXPECT_LT(Quaternion::Angle(RigObject()->rotation(), Quaternion::Euler(0, 50, 0)), 0.05f);

  rig->useOrbitInHoodCameraMode = false;  // then it looks straight out of the cab
  w.Step();
  EXPECT_LT(Quaternion::Angle(RigObject()->rotation(), Quaternion::Euler(0, 20, 0)), 0.01f);

  // A new vehicle without a hood marker: the rig lets go of the old one's cab.
  TractorController* other = MakeStandIn(Vector3(20, 0, 0));
  rig->SetTarget(other);
  EXPECT_EQ(rig->cameraMode, Mode::FPS);
  EXPECT_EQ(RigObject()->parent(), nullptr);
}

TEST_F(CameraTest, EnteringTheHoodViewSwitchesTheMarkerBodysInterpolationOffForOnePhysicsStep) {
  engine::Rigidbody* marker = nullptr;
  MakeScene({}, 0.5f, [&](SceneObject* o) {
    SceneObject* hood = SceneObject::Create("Hood", o);
    marker = hood->AddComponent<engine::Rigidbody>();
    marker->setIsKinematic(true);
    marker->interpolation = engine::RigidbodyInterpolation::Interpolate;
    hood->AddComponent<game::VMX_HoodCamera>();
  });
  rig->ChangeCamera(Mode::FPS);
  std::vector<engine::RigidbodyInterpolation> seen;
  for (int i = 0; i < 12; ++i) {
    w.world().Step(0.02f);  // one physics step per frame
    seen.push_back(marker->interpolation);
  }
  const auto off = engine::RigidbodyInterpolation::None;
  const auto on = engine::RigidbodyInterpolation::Interpolate;
  // Set up in the first frame's late tick; off after the next step, on again after the one after.
  EXPECT_EQ(seen[0], on);
  EXPECT_EQ(seen[1], off);
  EXPECT_EQ(seen[2], on);
  EXPECT_EQ(seen.back(), on);
}

}  // namespace
}  // namespace camera_test
