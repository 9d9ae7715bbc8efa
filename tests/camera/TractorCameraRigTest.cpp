// The camera rig: its structure, how it meets the scene manager and the input manager, the mode
// cycle and each mode's set-up, the physics-step acceleration, rendering toggle and orbit input.

#include <vector>

#include "camera/CameraFixture.h"
#include "platform/audio/AudioListener.h"

namespace camera_test {
namespace {

// --- structure -------------------------------------------------------------------------------------

TEST_F(CameraTest, BuildRigMakesPivotAndTaggedCameraAndReplacesOldCameras) {
  SceneObject* oldPivot = nullptr;
  // The old camera is expected to be destroyed, so it is held through a Ref, which can still be
  // asked whether its object exists. A plain pointer could not.
  engine::Ref<SceneObject> oldCamRef;
  TractorCamera* r = nullptr;
  w.Build("Rig", [&](SceneObject* o) {
    oldPivot = SceneObject::Create("Pivot", o);
    // A non-zero position makes the reset to a zero pose visible.
    oldPivot->setLocalPosition(Vector3(1, 2, 3));
    SceneObject* oldCam = SceneObject::Create("Old Camera", o);
    oldCam->AddComponent<engine::Camera>();
    oldCamRef = oldCam;
    // A second camera nested below the first goes with it.
    SceneObject::Create("Nested Camera", oldCam)->AddComponent<engine::Camera>();
    r = o->AddComponent<TractorCamera>();
    r->BuildRig();
  });
  EXPECT_FALSE(oldCamRef.exists());

  SceneObject* root = r->sceneObject();
  // Reuse is checked by identity, since a new object that was also named Pivot would otherwise
  // look right.
  ASSERT_EQ(r->pivot.get(), oldPivot);  // an existing pivot is reused ...
  ExpectNear(oldPivot->localPosition(), Vector3::zero, 0.0f, "... at zero local pose");
  engine::Camera* cam = r->actualCamera.get();
  ASSERT_NE(cam, nullptr);
  SceneObject* camObject = cam->sceneObject();
  EXPECT_EQ(camObject->name(), "Camera");
  EXPECT_EQ(camObject->parent(), oldPivot);
  EXPECT_EQ(camObject->tag(), "MainCamera");
  EXPECT_NE(camObject->GetComponent<engine::AudioListener>(), nullptr);
  // The argument includes inactive objects, so an old camera that had merely been hidden would be
  // counted too.
  EXPECT_EQ(root->GetComponentsInChildren<engine::Camera>(true).size(), 1u);
  EXPECT_EQ(engine::Camera::main(), cam);
}

TEST_F(CameraTest, CreationWithoutPivotHangsTheExistingCameraBelowANewPivotKeepingItsPose) {
  SceneObject* camObject = nullptr;
  TractorCamera* r = nullptr;
  w.Build("Rig", [&](SceneObject* o) {
    o->setPosition(Vector3(5, 0, 0));
    camObject = SceneObject::Create("Lens", o);
    camObject->setLocalPosition(Vector3(0, 1, -2));
    camObject->AddComponent<engine::Camera>();
    // BuildRig is not called here, so the pivot found below comes from the component's own
    // creation.
    r = o->AddComponent<TractorCamera>();
  });
  ASSERT_TRUE(r->pivot.exists());
  SceneObject* p = r->pivot.get();
  EXPECT_EQ(p->name(), "Pivot");
  EXPECT_EQ(p->parent(), r->sceneObject());
  // Unlike BuildRig, which replaces old cameras, this path adopts the camera that is already there
  // and only moves it below the pivot.
  EXPECT_EQ(r->actualCamera.get(), camObject->GetComponent<engine::Camera>());
  EXPECT_EQ(camObject->parent(), p);
  // The enable hook's reset then puts the camera on the pivot itself.
  ExpectNear(camObject->localPosition(), Vector3::zero, 1e-5f);
}

TEST_F(CameraTest, EveryEnableAnnouncesTheRigToTheSceneManager) {
  int announced = 0;
  // The handler captures a local counter by reference, so it must be unsubscribed before the test
  // returns, or a later rig would write to a dead variable.
  auto token = TractorCamera::OnKTWCameraSpawned.Subscribe([&](SceneObject*) { ++announced; });
  TractorCamera* r = MakeRig();
  EXPECT_EQ(announced, 1);
  EXPECT_EQ(manager->activePlayerCamera.get(), r);
  // Disabling announces nothing, so the pair adds exactly one to the count.
  r->setEnabled(false);
  r->setEnabled(true);
  EXPECT_EQ(announced, 2);
  TractorCamera::OnKTWCameraSpawned.Unsubscribe(token);
}

TEST_F(CameraTest, SceneManagerPointsTheRigAtTheAnnouncedVehicleAndRemoveTargetLetsGo) {
  MakeScene({}, 0.5f);
  EXPECT_EQ(rig->cameraTarget.playerVehicle.get(), car);
  EXPECT_NE(RigObject()->position().z, 0.0f);  // the chase view has moved it

  // The vehicle jumps 50 m away before it is let go. A rig that still followed it would move
  // visibly during the ten ticks below, while one that has let go stays exactly in place.
  car->transform()->setPosition(Vector3(0, 0, 50));
  manager->DeRegisterPlayer();
  EXPECT_FALSE(rig->cameraTarget.playerVehicle.exists());
  const Vector3 before = RigObject()->position();
  w.Step(10);
  ExpectNear(RigObject()->position(), before, 0.0f, "without a target the rig stays put");
}

// The hood and wheel views hang the rig on the vehicle; losing the vehicle must not take the rig
// (and with it the scene's main camera) along.
TEST_F(CameraTest, TheRigStepsOffAVehicleThatGoesAndWaitsInTheChaseView) {
  // Destroy takes effect during the next tick and DestroyImmediate within the call. Deactivate
  // leaves the vehicle alive but would switch off a rig still hanging below it. The rig has to get
  // away in time in all three cases.
  enum class Loss { Destroy, DestroyImmediate, Deactivate };
  struct Case {
    Mode mode;
    Loss loss;
  };
  const Case cases[] = {{Mode::FPS, Loss::Destroy},
                        {Mode::WHEEL, Loss::Destroy},
                        {Mode::FPS, Loss::DestroyImmediate},
                        {Mode::WHEEL, Loss::Deactivate}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << static_cast<int>(k.mode) << ", loss " << static_cast<int>(k.loss));
    MakeScene({}, 0.5f, [](SceneObject* o) {
      SceneObject* hood = SceneObject::Create("Hood", o);
      hood->setLocalPosition(Vector3(0, 2, 1));
      hood->AddComponent<game::VMX_HoodCamera>();
      SceneObject* wheel = SceneObject::Create("WheelCam", o);
      wheel->setLocalPosition(Vector3(1.2f, 0.4f, 1.5f));
      wheel->AddComponent<game::VMX_WheelCamera>();
    });
    while (rig->cameraMode != k.mode) rig->ChangeCamera();
    // The mode changes at once, but the rig is hung on its anchor by the set-up that runs in the
    // ticks. Without them the parent check below would come too early.
    w.Step(2);
    SceneObject* vehicle = car->sceneObject();
    ASSERT_TRUE(RigObject()->parent() && RigObject()->parent()->IsChildOf(vehicle));
    const Vector3 where = RigObject()->position();

    // The Ref is asserted after the loss and before the rig is used again, so a rig lost with the
    // vehicle fails the test instead of being read after its destruction.
    const engine::Ref<TractorCamera> kept(rig);
    switch (k.loss) {
      case Loss::Destroy: engine::Destroy(vehicle); break;
      case Loss::DestroyImmediate: engine::DestroyImmediate(vehicle); break;
      case Loss::Deactivate: vehicle->SetActive(false); break;
    }
    w.Step();
    ASSERT_TRUE(kept.exists());
    EXPECT_EQ(RigObject()->parent(), nullptr);
    EXPECT_TRUE(rig->isActiveAndEnabled());
    EXPECT_TRUE(Cam()->isActiveAndEnabled()) << "the scene keeps its main camera";
    EXPECT_EQ(manager->activePlayerCamera.get(), rig);
    EXPECT_EQ(rig->cameraMode, Mode::TPS);
    // The cycle was stepped through to reach the mode, so the count stood at 1 for the hood or 2
    // for the wheel. Back at 0 it agrees with the chase view, and the next change starts from
    // there.
    EXPECT_EQ(rig->cameraSwitchCount, 0);
    ExpectNear(RigObject()->position(), where, 1e-4f, "it stays where it was");

    // The next tractor is followed in the chase view.
    TractorController* next = nullptr;
    // A deactivated vehicle still exists and is picked up again when it comes back; the destroyed
    // ones need a successor, which stands 30 m away so that following it means moving.
    if (k.loss == Loss::Deactivate) {
      next = car;
      vehicle->SetActive(true);
    } else {
      next = MakeStandIn(Vector3(30, 0, 0));
    }
    car = next;
    // The rig waits where the old vehicle was lost, so it needs time to travel to the new chase
    // position and to finish the focus.
    w.StepSeconds(3.0);
    EXPECT_EQ(rig->cameraTarget.playerVehicle.get(), next);
    EXPECT_EQ(RigObject()->parent(), nullptr);
    ExpectNear(RigObject()->position(), ChasePoint(next->transform()->rotation()), 0.05f, "behind the tractor");

    engine::DestroyImmediate(rig->sceneObject());
    engine::DestroyImmediate(next->sceneObject());
  }
}

TEST_F(CameraTest, ARigRidingOnAVehicleStillGoesWhenItIsDestroyedItselfOrTheSceneUnloads) {
  // These are the opposite of the losses above: the rig itself is meant to go, so stepping off the
  // vehicle must not keep it alive.
  enum class End { RigObject, RigComponentAtOnce, SceneUnload };
  for (End end : {End::RigObject, End::RigComponentAtOnce, End::SceneUnload}) {
    SCOPED_TRACE(static_cast<int>(end));
    // The count is taken before the rig exists, so the comparison afterwards shows whether its
    // input handler was removed with it.
    const std::size_t listeners = game::VMX_InputManager::OnChangeCamera.count();
    MakeScene({}, 0.5f, [](SceneObject* o) { SceneObject::Create("Hood", o)->AddComponent<game::VMX_HoodCamera>(); });
    rig->ChangeCamera(Mode::FPS);
    w.Step();
    ASSERT_NE(RigObject()->parent(), nullptr);
    const engine::Ref<TractorCamera> gone(rig);
    switch (end) {
      case End::RigObject:
        engine::Destroy(RigObject());
        // Destroy is deferred, so a tick has to pass before the rig is gone.
        w.Step();
        break;
      // Only the component is destroyed here. Its object still hangs on the vehicle and goes when
      // the vehicle is destroyed below.
      case End::RigComponentAtOnce: engine::DestroyImmediate(rig); break;
      case End::SceneUnload: w.world().UnloadScene(0); break;
    }
    EXPECT_FALSE(gone.exists());
    EXPECT_EQ(game::VMX_InputManager::OnChangeCamera.count(), listeners) << "no handler left behind";
    // Raising the event once more would call into the destroyed rig if its handler were still
    // subscribed.
    game::VMX_InputManager::OnChangeCamera.Raise();
    // Unloading the scene has already taken the vehicle, so the pointer must not be used in that
    // case.
    if (end != End::SceneUnload) engine::DestroyImmediate(car->sceneObject());
  }
}

// --- mode cycle ------------------------------------------------------------------------------------

TEST_F(CameraTest, ModeCycleSkipsWhatIsUnavailable) {
  struct Case {
    const char* name;
    bool hood, wheel;           // anchors on the vehicle
    bool useHood, useWheel, useFixed, useCinematic, useTop;
    bool target;
    std::vector<Mode> expected;  // modes after each ChangeCamera()
  };
  // Each list starts from the chase view. The hood and wheel need both their switch and an anchor
  // on the current target, while the fixed and cinematic views need only their switch, as the last
  // row shows. The chase view has no switch, so with all others off the cycle returns to it each
  // time.
  const Case cases[] = {
      {"no anchors, defaults", false, false, true, true, true, true, false, true,
       {Mode::FIXED, Mode::CINEMATIC, Mode::TPS, Mode::FIXED}},
      {"both anchors", true, true, true, true, true, true, false, true,
       {Mode::FPS, Mode::WHEEL, Mode::FIXED, Mode::CINEMATIC, Mode::TPS, Mode::FPS}},
      {"everything on", true, true, true, true, true, true, true, true,
       {Mode::FPS, Mode::WHEEL, Mode::FIXED, Mode::CINEMATIC, Mode::TOP, Mode::TPS}},
      {"hood switched off", true, true, false, true, true, true, false, true,
       {Mode::WHEEL, Mode::FIXED, Mode::CINEMATIC, Mode::TPS}},
      {"all optional modes off", true, true, false, false, false, false, false, true, {Mode::TPS, Mode::TPS}},
      {"only top", false, false, true, true, false, false, true, true, {Mode::TOP, Mode::TPS, Mode::TOP}},
      {"no target: anchors unknown", true, true, true, true, true, true, false, false,
       {Mode::FIXED, Mode::CINEMATIC, Mode::TPS}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    TractorCamera* r = MakeRig([&](TractorCamera* c) {
      c->TPSAutoFocus = false;
      c->useHoodCameraMode = k.useHood;
      c->useWheelCameraMode = k.useWheel;
      c->useFixedCameraMode = k.useFixed;
      c->useCinematicCameraMode = k.useCinematic;
      c->useTopCameraMode = k.useTop;
    });
    TractorController* v = MakeStandIn(Vector3::zero, Quaternion::identity, [&](SceneObject* o) {
      if (k.hood) SceneObject::Create("Hood", o)->AddComponent<game::VMX_HoodCamera>();
      if (k.wheel) SceneObject::Create("Wheel", o)->AddComponent<game::VMX_WheelCamera>();
    });
    // In the case without a target the vehicle does carry both anchors, but the rig has not been
    // pointed at it and must not find them.
    if (k.target) r->SetTarget(v);
    std::vector<Mode> seen;
    for (std::size_t i = 0; i < k.expected.size(); ++i) {
      r->ChangeCamera();
      seen.push_back(r->cameraMode);
      // The count jumps over skipped modes together with the mode: without anchors the first
      // change takes it from 0 straight to 3.
      EXPECT_EQ(r->cameraSwitchCount, static_cast<int>(r->cameraMode));
    }
    EXPECT_EQ(seen, k.expected);
    engine::DestroyImmediate(r->sceneObject());
    engine::DestroyImmediate(v->sceneObject());
  }
}

TEST_F(CameraTest, DirectModeChoiceAndTheInputEventLeaveOrUseTheCycleCount) {
  MakeScene({}, 0.0f);
  rig->ChangeCamera(Mode::TOP);  // no validation, and the count stays
  EXPECT_EQ(rig->cameraMode, Mode::TOP);
  EXPECT_EQ(rig->cameraSwitchCount, 0);
  // The previous mode is brought up to date in the tick, not by ChangeCamera itself.
  w.Step();
  EXPECT_EQ(rig->previousMode(), Mode::TOP);

  game::VMX_InputManager::OnChangeCamera.Raise();  // "Change Camera" pressed: the cycle goes on from 0
  EXPECT_EQ(rig->cameraMode, Mode::FIXED);
  // The cycle resumes from the count and not from the mode on show. From 0 the hood and wheel are
  // skipped for lack of anchors, which gives 3; the top view chosen directly plays no part.
  EXPECT_EQ(rig->cameraSwitchCount, 3);

  rig->cameraSwitchCount = -4;  // a nonsense count still lands on an available mode
  rig->ChangeCamera();
  EXPECT_EQ(rig->cameraMode, Mode::TPS);
  EXPECT_EQ(rig->cameraSwitchCount, 0);
}

TEST_F(CameraTest, AutoChangeAdvancesEveryTenSecondsOfRunningGameTime) {
  MakeScene([](TractorCamera* r) { r->useAutoChangeCamera = true; }, 0.0f);
  // The two readings at 9.9 s and 10.1 s bracket the ten-second change.
  w.StepSeconds(9.9);
  EXPECT_EQ(rig->cameraMode, Mode::TPS);
  w.StepSeconds(0.2);
  EXPECT_EQ(rig->cameraMode, Mode::FIXED);

  w.setTimeScale(0.0f);
  // With the time scale at 0 these fifteen seconds of ticks add no game time, so the timer stands
  // still although more than one interval seems to pass.
  w.StepSeconds(15.0);
  EXPECT_EQ(rig->cameraMode, Mode::FIXED);
  w.setTimeScale(1.0f);
  // The timer restarted at the last change, so a further 10.1 s of running time brings exactly one
  // more step, from fixed to cinematic.
  w.StepSeconds(10.1);
  EXPECT_EQ(rig->cameraMode, Mode::CINEMATIC);
}

// --- mode set-up -----------------------------------------------------------------------------------

TEST_F(CameraTest, EachModeSetUpHangsTheRigOnItsAnchorWithItsFieldOfView) {
  SceneObject* hood = nullptr;
  SceneObject* wheel = nullptr;
  // The hood and wheel are given different fields of view, so the value found later tells which
  // set-up ran.
  MakeScene(
      [](TractorCamera* r) {
        r->hoodCameraFOV = 55.0f;
        r->wheelCameraFOV = 50.0f;
        r->useTopCameraMode = true;
      },
      1.0f,
      [&](SceneObject* o) {
        hood = SceneObject::Create("Hood", o);
        hood->setLocalPosition(Vector3(0, 2, 1));
        hood->AddComponent<game::VMX_HoodCamera>();
        wheel = SceneObject::Create("WheelCam", o);
        wheel->setLocalPosition(Vector3(1.2f, 0.4f, 1.5f));
        wheel->AddComponent<game::VMX_WheelCamera>();
      });
  auto* fixedCam = game::VMX_FixedCamera::Instance();
  auto* cinematic = game::VMX_CinematicCamera::Instance();

  struct Case {
    Mode mode;
    SceneObject* parent;
    float fov;
    bool tracking;
  };
  // The rig is one object that moves from case to case, so the order matters: the later rows also
  // prove that it leaves the previous anchor. The top and chase views have no parent at all, and a
  // negative field of view means that it is not checked.
  const Case cases[] = {
      {Mode::FPS, hood, 55.0f, false},
      {Mode::WHEEL, wheel, 50.0f, false},
      {Mode::FIXED, fixedCam->sceneObject(), -1.0f, true},  // the roadside camera sets its own
      {Mode::CINEMATIC, cinematic->Pivot(), cinematic->targetFOV, false},
      {Mode::TOP, nullptr, 10.0f, false},
      {Mode::TPS, nullptr, 40.0f, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(static_cast<int>(k.mode));
    rig->ChangeCamera(k.mode);
    w.Step(2);  // set up after the first tick's view, then one tick of the view itself
    EXPECT_EQ(RigObject()->parent(), k.parent);
    if (k.parent) {
      ExpectNear(RigObject()->localPosition(), Vector3::zero, 1e-5f, "on the anchor");
      // The hood view may turn on its anchor, so its rotation is left open; the other anchored
      // views must line up exactly.
      EXPECT_TRUE(RigObject()->localRotation() == Quaternion::identity || k.mode == Mode::FPS);
    }
    if (k.fov > 0.0f) {
      EXPECT_FLOAT_EQ(rig->targetFieldOfView, k.fov);
    }
    // Tracking is checked in each mode, so the roadside camera must start when its view is chosen
    // and stop again when the cinematic one takes over.
    EXPECT_EQ(fixedCam->canTrackNow, k.tracking);
    EXPECT_FALSE(Cam()->orthographic);
  }
}

TEST_F(CameraTest, ModeSetUpClearsTheTransientState) {
  MakeScene({}, 1.0f);
  rig->OnDrag(30.0f, 2.0f);
  game::VMX_InputManager::OnLookBack.Raise(true);
  EXPECT_TRUE(rig->lookBackNow);
  rig->ChangeCamera(Mode::FIXED);
  // The clearing belongs to the set-up, so it is looked for after a tick and not directly after
  // ChangeCamera.
  w.Step();
  EXPECT_FALSE(rig->lookBackNow);
  EXPECT_EQ(rig->currentOrbitX(), 0.0f);
  EXPECT_EQ(rig->currentOrbitY(), 0.0f);
  EXPECT_EQ(rig->travelDirection(), 1);
  ExpectNear(rig->pivot->localPosition(), Vector3::zero, 0.0f);
}

// --- physics step ----------------------------------------------------------------------------------

// Pushes its body with a constant acceleration every physics step.
class Push : public engine::Component {
 public:
  Vector3 accel;
  void FixedUpdate() override {
    if (auto* b = GetComponent<engine::Rigidbody>()) b->AddForce(accel, engine::ForceMode::Acceleration);
  }
};

TEST_F(CameraTest, AccelerationKeepsTheForwardPartClampedToTenMetresPerSecondSquared) {
  struct Case {
    Vector3 accel;     // world, the vehicle facing +z
    float expectedZ;
  };
  // The values -30 and 25 are cut to -10 and 10, while 4 passes unchanged. The last row drops its
  // sideways 6 and upward 3 and keeps the forward -2.
  const Case cases[] = {{{0, 0, -30}, -10.0f}, {{0, 0, 4}, 4.0f}, {{0, 0, 25}, 10.0f}, {{6, 3, -2}, -2.0f}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.accel.z);
    rig = MakeRig([](TractorCamera* r) { r->TPSAutoFocus = false; });
    car = MakeStandIn(Vector3::zero, Quaternion::identity, [&](SceneObject* o) { o->AddComponent<Push>()->accel = k.accel; });
    w.Step();
    // This lasts about fifteen physics steps, enough for a constant push to show as a steady
    // reading.
    w.StepSeconds(0.3);
    ExpectNear(rig->acceleration, Vector3(0, 0, k.expectedZ), 0.05f);
    engine::DestroyImmediate(rig->sceneObject());
    engine::DestroyImmediate(car->sceneObject());
  }
}

// --- rendering and orbit input ---------------------------------------------------------------------

TEST_F(CameraTest, ToggleCameraHidesTheLensButTheViewsKeepMoving) {
  MakeScene({}, 0.5f);
  rig->ToggleCamera(false);
  // The lens changes state in the tick after the request, so each toggle is followed by one.
  w.Step();
  EXPECT_FALSE(Cam()->sceneObject()->activeSelf());
  car->transform()->setPosition(Vector3(10, 0, 0));
  w.Step();
  // One tick covers only part of the 10 m jump, so the check asks for clear movement and not for
  // arrival.
  EXPECT_GT(RigObject()->position().x, 0.5f);
  rig->ToggleCamera(true);
  w.Step();
  EXPECT_TRUE(Cam()->sceneObject()->activeSelf());
}

// A camera authored on the rig's own object is switched off as a component, so the rig keeps
// running and can switch it on again.
TEST_F(CameraTest, ToggleCameraOnTheRigsOwnObjectCanComeBack) {
  TractorCamera* r = nullptr;
  engine::Camera* cam = nullptr;
  w.Build("Rig", [&](SceneObject* o) {
    cam = o->AddComponent<engine::Camera>();
    r = o->AddComponent<TractorCamera>();
  });
  // This camera shares the rig's own object. Deactivating that object would stop the rig as well,
  // so the checks below separate the object's active state from the component's enabled flag.
  ASSERT_EQ(r->actualCamera.get(), cam);
  r->ToggleCamera(false);
  w.Step();
  EXPECT_TRUE(r->sceneObject()->activeSelf());
  EXPECT_FALSE(cam->enabled());
  r->ToggleCamera(true);
  w.Step();
  EXPECT_TRUE(cam->enabled());
}

TEST_F(CameraTest, FieldOfViewEasesTowardsItsTarget) {
  MakeScene({}, 0.0f);
  // The lens starts at 60 degrees and not at the chase view's 40, which leaves something to ease.
  EXPECT_FLOAT_EQ(Cam()->fieldOfView, 60.0f);
  w.StepSeconds(3.0);
  EXPECT_NEAR(Cam()->fieldOfView, 40.0f, 0.01f);  // the chase view at rest
}

TEST_F(CameraTest, DragsOrbitEvenWhilePausedAndStickInputWaitsForTheFirstSecond) {
  // With the on-screen controls on, the input manager leaves the camera's part of the record alone.
  game::VMX_Settings::Instance()->mobileControllerEnabled = true;
  rig = MakeRig([](TractorCamera* r) { r->TPSAutoFocus = false; });
  car = MakeStandIn();
  // The record is shared with the input manager, so values written here are what the rig reads in
  // the next tick.
  auto inputs = game::VMX_InputManager::Instance()->inputs;
  ASSERT_TRUE(inputs);
  w.Step();
  // Stick input during the first second after creation is ignored.
  inputs->orbitX = 5.0f;
  w.Step();
  EXPECT_EQ(rig->currentOrbitX(), 0.0f);
  // The stick is released while the first second is still running. Left at 5, it would begin to
  // turn the view later and spoil the angles below.
  inputs->orbitX = 0.0f;

  w.setTimeScale(0.0f);
  // Drags go straight into the orbit angles without waiting for a tick, which is why they work at
  // time scale 0. The vertical part changes sign: -100 pixels become +10 degrees of pitch.
  rig->OnDrag(engine::Vector2(200.0f, -100.0f));  // pixels: 200 * 100 / 1000 = 20 degrees
  EXPECT_FLOAT_EQ(rig->currentOrbitX(), 20.0f);
  EXPECT_FLOAT_EQ(rig->currentOrbitY(), 10.0f);
  rig->OnDrag(1.0f, 0.0f);  // stick units: 1 * 100 / 10
  // Both overloads add to the same angle, so the stick's 10 degrees come on top of the 20 from the
  // drag.
  EXPECT_FLOAT_EQ(rig->currentOrbitX(), 30.0f);
  w.Step(5);
  EXPECT_FLOAT_EQ(rig->smoothedOrbitX(), 0.0f);  // nothing eases while paused

  w.setTimeScale(1.0f);
  // Once time runs, the smoothed angle catches up with the stored 30 degrees, and the rig's yaw
  // follows the smoothed one.
  w.StepSeconds(1.5);
  EXPECT_NEAR(rig->smoothedOrbitX(), 30.0f, 0.01f);
  EXPECT_NEAR(RigObject()->eulerAngles().y, 30.0f, 0.1f);

  // Zoom from the scroll input, within its bounds; a drag far upwards stops at the pitch limit.
  inputs->scroll = engine::Vector2(0.0f, 0.5f);
  // By the pixel scale this drag is worth 500 degrees of pitch, far beyond the limit, so the
  // stored angle stops at 70.
  rig->OnDrag(engine::Vector2(0.0f, -5000.0f));
  w.Step(3);
  inputs->scroll = engine::Vector2(0.0f, 0.0f);
  EXPECT_FLOAT_EQ(rig->currentZoomScroll(), 5.0f);
  EXPECT_FLOAT_EQ(rig->currentOrbitY(), 70.0f);
}

}  // namespace
}  // namespace camera_test
