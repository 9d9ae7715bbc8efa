// The chase view: where it settles, how it turns for reversing and look-back, the auto-focus that
// sizes it, the crash shake and the occlusion ray.

#include "camera/CameraFixture.h"
#include "content/TractorCatalog.h"
#include "content/TractorPrefab.h"
#include "platform/particles/ParticleSystem.h"
#include "vehicle/VMX_Inputs.h"
#include "vehicle/VMX_TruckTrailer.h"

namespace camera_test {
namespace {

using engine::PrimitiveMesh;
using engine::PrimitiveType;

// A box drawn on obj with the given world half-extents (a cube scaled to twice them).
SceneObject* Drawn(SceneObject* parent, const Vector3& halfExtents, const Vector3& local = Vector3::zero) {
  // The cube mesh is one unit wide, so a scale of twice the half-extents gives the wanted box.
  // This is a local scale, so it matches world half-extents only below parents of unit scale.
  SceneObject* o = PrimitiveMesh::CreateObject(PrimitiveType::Cube, "Drawn", parent);
  o->setLocalPosition(local);
  o->setLocalScale(halfExtents * 2.0f);
  return o;
}

// --- settling --------------------------------------------------------------------------------------

TEST_F(CameraTest, OnFlatGroundTheChaseViewSettlesBehindTheTractorAtItsFocusedDistance) {
  // Wall takes a centre and full size, so a block 1 m thick centred at y = -0.5 has its top at y =
  // 0, just below the tractor's start height of 0.2.
  Wall("Ground", Vector3(0, -0.5f, 0), Vector3(200, 1, 200));
  rig = MakeRig();
  auto catalog = game::TractorCatalog::Instance();
  ASSERT_TRUE(catalog);
  const game::TractorSpec* spec = catalog->Find("reference");
  ASSERT_NE(spec, nullptr);
  SceneObject* tractor = game::BuildTractor(*spec);
  tractor->setPosition(Vector3(3, 0.2f, -4));
  // Its drawn body: the largest half-extent, 2.5 m, sizes the view (square to the world axes, as the
  // measure is taken on the world-aligned box).
  Drawn(tractor, Vector3(0.9f, 0.6f, 2.5f), Vector3(0, 0.9f, 0));
  car = tractor->GetComponent<TractorController>();
  // Five seconds cover the drop onto the ground, the three-second focus glide and the damping of
  // the view, so what follows reads a resting state.
  w.StepSeconds(5.0);

  ASSERT_EQ(rig->cameraTarget.playerVehicle.get(), car);
  // The tractor's own looks may reach a little further than the drawn body; the measure decides.
  const float E = TractorCamera::SizeMeasure(tractor);
  EXPECT_GE(E, 2.5f);
  // With E at exactly 2.5 this gives a distance of 7.0 m and a height of 1.625 m. E is measured
  // rather than written in, so the check holds if the catalogue's tractor looks change.
  EXPECT_NEAR(rig->TPSDistance, 2.8f * E, 1e-4f);
  EXPECT_NEAR(rig->TPSHeight, 0.65f * E, 1e-4f);
  EXPECT_TRUE(car->isGrounded);

  // The tractor may rest slightly pitched on its wheels. Its real rotation therefore goes into
  // both expectations, and the 10 degrees of downward look are applied in its own frame rather
  // than the world's.
  const Vector3 a = tractor->eulerAngles();
  const Quaternion R = Quaternion::Euler(a.x, a.y, a.z);
  ExpectNear(RigObject()->position(), ChasePoint(R), 0.02f, "behind and above the reference point");
  const Quaternion expected = R * Quaternion::Euler(10, 0, 0);
  EXPECT_LT(Quaternion::Angle(RigObject()->rotation(), expected), 0.2f) << "looking 10 degrees down";
  EXPECT_NEAR(Cam()->fieldOfView, 40.0f, 0.05f);
  EXPECT_FALSE(rig->occludedNow());
}

TEST_F(CameraTest, AutoFocusGlidesForThreeSecondsThenLandsExactly) {
  rig = MakeRig();
  car = MakeStandIn(Vector3::zero, Quaternion::identity,
                    [](SceneObject* o) { Drawn(o, Vector3(1, 1, 2.5f), Vector3(0, 1, 0)); });
  w.Step();
  w.StepSeconds(1.0);
  // The box's half-length of 2.5 m leads to targets of 7.0 and 1.625. Distance therefore grows
  // from 6 while height shrinks from 2, and the strict bounds prove that neither has arrived after
  // one second.
  EXPECT_GT(rig->TPSDistance, 6.7f) << "well on the way from 6 to 7";
  EXPECT_LT(rig->TPSDistance, 7.0f);
  EXPECT_LT(rig->TPSHeight, 2.0f);
  EXPECT_GT(rig->TPSHeight, 1.625f);
  // This brings the total past three seconds. The comparison that follows allows rounding error
  // only, so a glide that merely approached its target without landing on it would fail.
  w.StepSeconds(2.2);
  EXPECT_FLOAT_EQ(rig->TPSDistance, 7.0f);
  EXPECT_FLOAT_EQ(rig->TPSHeight, 1.625f);
}

TEST_F(CameraTest, SizeMeasureCountsActiveDrawnPartsOnly) {
  // The offset matters: a union that began with an empty box at the world origin would span x from
  // 0 to 11 once the first part is added, and measure 5.5 instead of 2.
  SceneObject* root = w.Build("Thing", [](SceneObject* o) { o->setPosition(Vector3(10, 0, 0)); });
  EXPECT_EQ(TractorCamera::SizeMeasure(root), 0.0f);
  EXPECT_EQ(TractorCamera::SizeMeasure(nullptr), 0.0f);

  Drawn(root, Vector3(1, 0.5f, 2));
  EXPECT_FLOAT_EQ(TractorCamera::SizeMeasure(root), 2.0f);
  // A second part far off widens the union (x: -1 .. 5 around the first's centre).
  Drawn(root, Vector3(1, 0.5f, 0.5f), Vector3(4, 0, 0));
  // The union is 6 m wide in x, and half of that beats the 2 m half-length in z.
  EXPECT_FLOAT_EQ(TractorCamera::SizeMeasure(root), 3.0f);
  // Hidden parts and effects do not count.
  Drawn(root, Vector3(50, 1, 1))->SetActive(false);
  Drawn(root, Vector3(1, 40, 1))->AddComponent<engine::ParticleSystem>();
  // Had the hidden box counted, the result would be 50; the particle object alone would raise it
  // to 40.
  EXPECT_FLOAT_EQ(TractorCamera::SizeMeasure(root), 3.0f);
}

TEST_F(CameraTest, TrailerHookFramesTrailerAndTractorTogetherAndTheTractorAloneAfterwards) {
  rig = MakeRig();
  car = MakeStandIn(Vector3::zero, Quaternion::identity, [](SceneObject* o) { Drawn(o, Vector3(1, 1, 2)); });
  SceneObject* trailer = w.Build("Trailer", [](SceneObject* o) { Drawn(o, Vector3(1, 1, 1.5f)); });
  w.Step();
  w.StepSeconds(3.1);  // the focus on the new target is done
  EXPECT_FLOAT_EQ(rig->TPSDistance, 2.0f * 2.8f);
  // The hook is a static callable shared by all trailers, so it must have been filled in before it
  // is called below.
  ASSERT_TRUE(game::VMX_TruckTrailer::cameraFocus);
  game::VMX_TruckTrailer::cameraFocus(trailer, car->sceneObject());
  w.StepSeconds(3.1);
  // The two sizes are added, not merged: both boxes stand at the origin, so their union would
  // still measure 2. The sum of 3.5 gives a distance of 9.8 m.
  EXPECT_FLOAT_EQ(rig->TPSDistance, (2.0f + 1.5f) * 2.8f);
  // A null trailer stands for unhitching, and the distance glides back to the 5.6 m of the tractor
  // alone.
  game::VMX_TruckTrailer::cameraFocus(nullptr, car->sceneObject());
  w.StepSeconds(3.1);
  EXPECT_FLOAT_EQ(rig->TPSDistance, 2.0f * 2.8f);

  rig->TPSAutoFocus = false;  // designers may turn the sizing off: the hook then leaves the view alone
  game::VMX_TruckTrailer::cameraFocus(trailer, car->sceneObject());
  w.StepSeconds(3.1);
  EXPECT_FLOAT_EQ(rig->TPSDistance, 2.0f * 2.8f);
}

// --- turning ---------------------------------------------------------------------------------------

TEST_F(CameraTest, ReversingOrNeutralTurnsTheViewRoundWithinAboutThreeTenthsOfASecond) {
  struct Case {
    int direction;
    bool autoReverse;
    float expectedYaw;
  };
  // Neutral (0) turns the view just as reverse (-1) does, so what counts is that the vehicle is
  // not in a forward direction. The third row shows that with TPSAutoReverse off, reversing leaves
  // the view behind the vehicle.
  const Case cases[] = {{-1, true, 180.0f}, {0, true, 180.0f}, {-1, false, 0.0f}, {1, true, 0.0f}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "direction " << k.direction << " autoReverse " << k.autoReverse);
    MakeScene([&](TractorCamera* r) { r->TPSAutoReverse = k.autoReverse; }, 1.0f);
    ASSERT_NEAR(Mathf::DeltaAngle(RigYaw(), 0.0f), 0.0f, 0.1f);
    car->direction = k.direction;
    w.StepSeconds(0.3);
    // The magnitude is taken because the view may swing round either side. For the cases that stay
    // at yaw 0 there is no half-way point to check.
    if (k.expectedYaw != 0.0f) {
      EXPECT_GT(std::fabs(Mathf::DeltaAngle(0.0f, RigYaw())), 90.0f) << "more than half way";
    }
    w.StepSeconds(1.2);
    // DeltaAngle wraps the difference, so a yaw of 180 and one of -180 both count as turned round.
    EXPECT_NEAR(Mathf::DeltaAngle(k.expectedYaw, RigYaw()), 0.0f, 1.0f);
    // Looking along the travel: in front of the vehicle when turned round.
    EXPECT_EQ(RigObject()->position().z > 0.0f, k.expectedYaw != 0.0f);
    // Both objects go at once rather than at the end of a tick, so the next case's rig and vehicle
    // never meet the old ones.
    engine::DestroyImmediate(rig->sceneObject());
    engine::DestroyImmediate(car->sceneObject());
  }
}

TEST_F(CameraTest, LookBackSwingsAtOnceAndMirrorsThePitch) {
  MakeScene({}, 0.0f);
  // The chase view adds its 10 degrees of downward look to the vehicle's pitch, which makes 16
  // degrees once it has settled.
  car->transform()->setRotation(Quaternion::Euler(6, 0, 0));  // nose down
  w.StepSeconds(3.0);
  EXPECT_NEAR(Mathf::DeltaAngle(6.0f + 10.0f, RigObject()->eulerAngles().x), 0.0f, 0.1f);

  game::VMX_InputManager::OnLookBack.Raise(true);
  // One tick is all the view gets, so the tight tolerances below leave no room for damping on the
  // way out.
  w.Step();
  EXPECT_NEAR(Mathf::DeltaAngle(180.0f, RigYaw()), 0.0f, 0.01f);
  // Seen backwards, a nose-down slope rises, so the vehicle's pitch changes sign: -6 + 10 = 4
  // degrees.
  EXPECT_NEAR(Mathf::DeltaAngle(-6.0f + 10.0f, RigObject()->eulerAngles().x), 0.0f, 0.01f);
  EXPECT_GT(RigObject()->position().z, 0.0f);

  game::VMX_InputManager::OnLookBack.Raise(false);
  w.Step();
  EXPECT_FALSE(rig->lookBackNow);
  EXPECT_GT(std::fabs(Mathf::DeltaAngle(0.0f, RigYaw())), 150.0f) << "the way back is damped again";
}

TEST_F(CameraTest, AirborneTheViewAllButStopsTurning) {
  MakeScene({}, 1.0f);
  // The flag is set by hand, so the turn of 90 degrees that follows happens in the air as far as
  // the view is concerned.
  car->isGrounded = false;
  car->transform()->setRotation(Quaternion::Euler(0, 90, 0));
  w.StepSeconds(1.0);
  EXPECT_LT(std::fabs(Mathf::DeltaAngle(0.0f, RigYaw())), 5.0f);
  car->isGrounded = true;
  // The same yaw is now followed to within a degree, which shows that the view was held back by
  // the missing ground contact and not by the turn itself.
  w.StepSeconds(1.5);
  EXPECT_NEAR(Mathf::DeltaAngle(90.0f, RigYaw()), 0.0f, 1.0f);
}

TEST_F(CameraTest, SidewaysSpeedTiltsTheView) {
  MakeScene({}, 0.5f);
  // The vehicle faces +z, so the whole 15 m/s is sideways speed. Motion along +x must give a
  // positive tilt.
  car->Rigid()->setVelocity(Vector3(15, 0, 0));
  w.Step(3);
  EXPECT_NEAR(rig->currentTiltAngle(), 1.35f, 0.01f);
}

TEST_F(CameraTest, OrbitSpringsBackTwoSecondsAfterTheLastDragAtSpeed) {
  MakeScene([](TractorCamera* r) { r->orbitReset = true; }, 1.0f);
  car->speed = 30.0f;
  // This overload takes pixels: 400 * 100 / 1000 = 40 degrees of orbit.
  rig->OnDrag(engine::Vector2(400.0f, 0.0f));
  w.StepSeconds(0.5);
  EXPECT_NEAR(RigYaw(), 40.0f, 0.5f);
  // At 1.9 s after the drag the orbit angle is still exactly 40, so it does not fade beforehand.
  // At 2.2 s it is exactly 0: the angle drops in one go, and the visible yaw then eases back.
  w.StepSeconds(1.4);
  EXPECT_FLOAT_EQ(rig->currentOrbitX(), 40.0f);
  w.StepSeconds(0.3);
  EXPECT_EQ(rig->currentOrbitX(), 0.0f);
  w.StepSeconds(1.5);
  EXPECT_NEAR(Mathf::DeltaAngle(0.0f, RigYaw()), 0.0f, 0.5f);

  car->speed = 10.0f;  // slow: the orbit stays where the player left it
  rig->OnDrag(engine::Vector2(400.0f, 0.0f));
  // Three seconds is well past the two-second delay, so speed alone keeps the orbit here. The
  // threshold lies somewhere between 10 and 30.
  w.StepSeconds(3.0);
  EXPECT_FLOAT_EQ(rig->currentOrbitX(), 40.0f);
}

// --- crash shake -----------------------------------------------------------------------------------

engine::Collision Hit(const Vector3& relativeVelocity, const Vector3& normal) {
  // Only the relative velocity and one contact normal are filled in; the other fields keep their
  // defaults.
  engine::Collision c;
  c.relativeVelocity = relativeVelocity;
  engine::ContactPoint p;
  p.normal = normal;
  c.contacts.push_back(p);
  return c;
}

TEST_F(CameraTest, HardSideImpactsShakeTheChaseViewAndLandingsDoNot) {
  struct Case {
    const char* name;
    Vector3 relativeVelocity, normal;
    Mode mode;
    bool shakes;
  };
  // Each later row lacks something the first one has: the landing has a vertical normal, the
  // scrape has no speed along its normal (20 along z against a normal along x), the knock is too
  // slow, and the last is in another mode.
  const Case cases[] = {
      {"side impact at 20 m/s", {20, 0, 0}, {1, 0, 0}, Mode::TPS, true},
      {"landing", {0, -20, 0}, {0, 1, 0}, Mode::TPS, false},
      {"scrape along the side", {0, 0, 20}, {1, 0, 0}, Mode::TPS, false},
      {"soft knock", {4, 0, 0}, {1, 0, 0}, Mode::TPS, false},
      {"not in the chase view", {20, 0, 0}, {1, 0, 0}, Mode::TOP, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    MakeScene([&](TractorCamera* r) { r->useTopCameraMode = true; }, 2.0f);
    if (k.mode != Mode::TPS) {
      rig->ChangeCamera(k.mode);
      w.Step(2);
    }
    // Both values are read before the collision is raised: the kick is measured from the field of
    // view on screen, while the quiet cases compare the target.
    const float fov = Cam()->fieldOfView;
    const float target = rig->targetFieldOfView;
    TractorController::OnVMXPlayerCollision.Raise(car, Hit(k.relativeVelocity, k.normal));
    if (k.shakes) {
      // The offset is held in the rig's own axes. At yaw 0 the local velocity is about (20, 0, 0),
      // so the expected jerk is 20 / 30 * -5, about -3.3 m along x.
      const Vector3 local = RigObject()->InverseTransformDirection(k.relativeVelocity);
      ExpectNear(rig->shakeOffset(), local / 30.0f * -5.0f, 0.2f, "jerks away from the impact");
      EXPECT_GT(Quaternion::Angle(rig->shakeRotation(), Quaternion::identity), 1.0f);
      EXPECT_NEAR(rig->targetFieldOfView, fov - 15.0f, 1e-4f);
      // The event changes the shake values at once, but the pivot takes them over in the next
      // tick.
      w.Step();
      EXPECT_GT(rig->pivot->localPosition().magnitude(), 0.3f);
      EXPECT_FLOAT_EQ(rig->targetFieldOfView, 40.0f) << "the next chase frame restores it";
      w.StepSeconds(1.0);
      EXPECT_LT(rig->pivot->localPosition().magnitude(), 0.1f) << "settled";
    } else {
      EXPECT_EQ(rig->shakeOffset().magnitude(), 0.0f);
      EXPECT_EQ(rig->targetFieldOfView, target);
    }
    engine::DestroyImmediate(rig->sceneObject());
    engine::DestroyImmediate(car->sceneObject());
  }
}

// --- occlusion ray ---------------------------------------------------------------------------------

TEST_F(CameraTest, AWallBetweenVehicleAndCameraPutsTheCameraJustInFrontOfIt) {
  struct Case {
    const char* name;
    bool trigger;
    int layer;
    bool moves;
  };
  const Case cases[] = {
      {"solid wall", false, 0, true},
      {"trigger volume", true, 0, false},
      {"wall on a layer the rig ignores", false, 8, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // The mask admits every layer except 8, which is the layer of the third case's wall.
    MakeScene([](TractorCamera* r) { r->occlusionLayerMask = ~(1 << 8); }, 1.0f);
    // Unblocked, the rig sits at (0, 2, -5.8); the line from the reference point crosses the
    // vehicle's own box first, which must not count.
    ExpectNear(RigObject()->position(), Vector3(0, 2, -5.8f), 0.01f);
    // The wall reaches from z = -3.5 to -2.5 and from y = -4 to 6, so it stands squarely across
    // the line to the camera.
    SceneObject* wall = Wall("Wall", Vector3(0, 1, -3), Vector3(10, 10, 1));
    wall->setLayer(k.layer);
    wall->GetComponent<engine::BoxCollider>()->setIsTrigger(k.trigger);
    w.Step(3);
    // The camera stops 0.2 m short of the face. That gap is taken straight along z, which keeps
    // the hit point's height of 0.86; moving back along the line itself would lower it to 0.79.
    if (k.moves) {
      // The wall's face is at z = -2.5; the line meets it at 2.5 / 5.8 of its height.
      ExpectNear(RigObject()->position(), Vector3(0, 2.0f * 2.5f / 5.8f, -2.3f), 0.01f);
    } else {
      ExpectNear(RigObject()->position(), Vector3(0, 2, -5.8f), 0.01f);
    }
    if (!k.moves) {
      EXPECT_FALSE(rig->occludedNow());
    }
    engine::DestroyImmediate(wall);
    engine::DestroyImmediate(rig->sceneObject());
    engine::DestroyImmediate(car->sceneObject());
  }
}


// Driving at 60 frames a second over 50 physics steps a second, the tractor is drawn between its
// steps; the chase view follows that drawn pose, so the tractor holds still on screen.
TEST_F(CameraTest, ChaseViewFollowsTheDrawnPoseOfAMovingTractor) {
  // The ground runs from z = -100 to 500, which leaves room ahead for the whole drive.
  Wall("Ground", Vector3(0, -0.5f, 200), Vector3(60, 1, 600));
  rig = MakeRig();
  const game::TractorSpec* spec = game::TractorCatalog::Instance()->Find("Meadow 60");
  ASSERT_NE(spec, nullptr);
  SceneObject* tractor = game::BuildTractor(*spec);
  tractor->setPosition(Vector3(0, 0.2f, 0));
  car = tractor->GetComponent<TractorController>();
  auto pedals = std::make_shared<game::VMX_Inputs>();
  // The test keeps its own pointer to this record, so the throttle set later reaches the tractor
  // without another call.
  car->OverrideInputs(pedals);
  w.StepSeconds(3.0);  // settle and focus
  pedals->throttleInput = 1.0f;
  w.StepSeconds(4.0);
  // At a crawl the gap between physics and drawn pose would be too small for the spread below to
  // prove anything.
  ASSERT_GT(car->speed, 15.0f);

  const engine::Rigidbody* body = car->Rigid();
  float lo = 1e9f, hi = -1e9f;
  // Six frames take as long as five physics steps, so sixty frames pass through that pattern ten
  // times.
  for (int i = 0; i < 60; ++i) {
    w.Step();
    Vector3 shown;
    Quaternion rot;
    // The pose between steps is what must be compared. At 5 m/s, for example, the body itself
    // jumps 0.1 m in a 0.02 s step, ten times the spread allowed below.
    ASSERT_TRUE(body->ShownPose(physics.interpolationAlpha(), shown, rot));
    const float d = Vector3::Distance(RigObject()->position(), shown);
    lo = std::min(lo, d);
    hi = std::max(hi, d);
  }
  // Only the variation is limited, so a steady lag behind the tractor would pass while jitter
  // would not.
  EXPECT_LT(hi - lo, 0.01f) << "the view keeps its distance to the tractor as drawn";
}

}  // namespace
}  // namespace camera_test
