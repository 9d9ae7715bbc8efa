// The scene manager: the vehicle registry and its events, registration, the canvas check, transport
// with its freeze, slow motion, record fan-out and the creation-time settings.

#include <algorithm>

#include "camera/TractorCamera.h"
#include "platform/app/Application.h"
#include "platform/core/Time.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/WheelCollider.h"
#include "vehicle/Wheel_Colliders.h"
#include "vehicle_scene/SceneFixture.h"
#include "vehicle_scene/TractorInterface.h"
#include "vehicle_scene/VMX_AICarController.h"
#include "vehicle_scene/VMX_Recorder.h"
#include "vehicle_scene/VMX_Telemetry.h"

namespace scene_test {
namespace {

using engine::Quaternion;
using engine::SceneObject;
using engine::Vector3;
using game::TractorController;
using game::TractorInterface;
using game::TractorSceneManager;

// Exact-one check: a vehicle held by two entries fails just like a missing one, so every use of
// this also guards against duplicate listing.
bool Listed(const TractorSceneManager* m, const TractorController* v) {
  return std::count_if(m->allVehicles.begin(), m->allVehicles.end(),
                       [v](const engine::Ref<TractorController>& r) { return r.get() == v; }) == 1;
}

// --- registry ------------------------------------------------------------------------------------

TEST_F(SceneTest, AnnouncedVehiclesAreListedOnceAndTheLastAnnouncedDrives) {
  // Both rounds share one fixture and world, so each builds its own manager and vehicles and has
  // to remove them before the next round starts.
  for (bool registerSpawned : {true, false}) {
    SCOPED_TRACE(registerSpawned ? "spawned vehicles register" : "spawned vehicles only listed");
    TractorSceneManager* m = Manager([&](TractorSceneManager* s) { s->registerLastSpawnedVehicleAsPlayerVehicle = registerSpawned; });
    TractorController* a = Vehicle("A");
    TractorController* b = Vehicle("B");
    w.Step();  // both announce themselves at the end of the frame, A first

    ASSERT_EQ(m->allVehicles.size(), 2u);
    EXPECT_TRUE(Listed(m, a));
    EXPECT_TRUE(Listed(m, b));
    // B is announced after A and takes the player slot from it. With the option off both are
    // listed, yet nobody becomes the player.
    EXPECT_EQ(m->activePlayerVehicle.get(), registerSpawned ? b : nullptr);

    // Raising the event by hand skips the wait for the end of the frame, so the results are
    // checked without a step. A is already listed, so the count stays at 2, but in the registering
    // round it takes the player slot back from B.
    TractorController::OnVMXPlayerSpawned.Raise(a);  // a second announcement
    EXPECT_EQ(m->allVehicles.size(), 2u);
    EXPECT_EQ(m->activePlayerVehicle.get(), registerSpawned ? a : nullptr);

    // Immediate destruction, because no frame runs between the rounds. A leftover manager or
    // vehicle would otherwise still exist while the second round counts its entries.
    engine::DestroyImmediate(m->sceneObject());
    engine::DestroyImmediate(a->sceneObject());
    engine::DestroyImmediate(b->sceneObject());
  }
}

TEST_F(SceneTest, AnExternallyDrivenVehicleIsListedThroughItsDriverAndNeverRegistered) {
  // The default manager registers spawned vehicles, as the next test relies on, so an empty player
  // slot here comes from the driver component and not from a switched-off option.
  TractorSceneManager* m = Manager();
  TractorController* ai = nullptr;
  w.Build("Rival", [&](SceneObject* o) {
    ai = o->AddComponent<TractorController>();
    o->AddComponent<game::VMX_AICarController>();
  });
  w.Step();
  EXPECT_TRUE(Listed(m, ai));
  EXPECT_FALSE(m->activePlayerVehicle.exists());
}

TEST_F(SceneTest, ADestroyedVehicleIsUnlistedAndReadsAsAbsent) {
  TractorSceneManager* m = Manager();
  TractorController* a = Vehicle("A");
  TractorController* b = Vehicle("B");
  w.Step();
  ASSERT_EQ(m->activePlayerVehicle.get(), b);
  // Destroy is followed by a step before anything is checked; the list and the player reference
  // are both expected to be up to date after that one frame.
  engine::Destroy(b->sceneObject());
  w.Step();
  EXPECT_EQ(m->allVehicles.size(), 1u);
  EXPECT_TRUE(Listed(m, a));
  // The remaining vehicle is not promoted: A stays listed, but the player slot is empty until
  // something registers a vehicle again.
  EXPECT_FALSE(m->activePlayerVehicle.exists());
}

TEST_F(SceneTest, VehicleChangedIsRaisedOnlyWhenTheDrivenVehicleReallyChanges) {
  // Automatic registration is off so that the event count depends solely on the explicit calls in
  // the table below.
  TractorSceneManager* m = Manager([](TractorSceneManager* s) { s->registerLastSpawnedVehicleAsPlayerVehicle = false; });
  TractorController* a = Vehicle("A");
  TractorController* b = Vehicle("B");
  int raised = 0;
  // The event is static and the handler captures a local by reference, so it must be unsubscribed
  // before the test returns. The checks in between are EXPECTs, which do not leave the function
  // early.
  const auto token = TractorSceneManager::OnVehicleChanged.Subscribe([&] { ++raised; });
  w.Step();
  EXPECT_EQ(raised, 0) << "nothing registered yet";

  // The expected value is the running total of events, not the number per row, and the rows depend
  // on their order. After A has been counted once, losing it and getting it back adds nothing; B
  // makes it 2; going to A and back to B within one frame leaves it at 2.
  const struct {
    const char* what;
    std::function<void()> act;
    int expected;
  } steps[] = {
      {"first registration", [&] { m->RegisterPlayer(a); }, 1},
      {"the same vehicle again", [&] { m->RegisterPlayer(a, true); }, 1},
      {"deregistered", [&] { m->DeRegisterPlayer(); }, 1},
      {"the last one seen comes back", [&] { m->RegisterPlayer(a); }, 1},
      {"another vehicle", [&] { m->RegisterPlayer(b); }, 2},
      {"twice in one frame ends on the same one", [&] { m->RegisterPlayer(a); m->RegisterPlayer(b); }, 2},
  };
  for (const auto& s : steps) {
    s.act();
    // One frame per row, since the change is judged between frames: the last row's detour through
    // A is gone again by the time the frame runs.
    w.Step();
    EXPECT_EQ(raised, s.expected) << s.what;
  }
  TractorSceneManager::OnVehicleChanged.Unsubscribe(token);
}

// --- registration and the camera -----------------------------------------------------------------

TEST_F(SceneTest, DeRegisterLeavesTheVehicleUncontrollableAndFreesTheCamera) {
  TractorSceneManager* m = Manager([](TractorSceneManager* s) { s->registerLastSpawnedVehicleAsPlayerVehicle = false; });
  game::TractorCamera* camera = nullptr;
  w.Build("Camera Rig", [&](SceneObject* o) { camera = o->AddComponent<game::TractorCamera>(); });
  TractorController* a = Vehicle("A");
  w.Step();
  ASSERT_EQ(m->activePlayerCamera.get(), camera) << "the camera announced itself on enable";

  // The second argument sets control and the third the engine. Passing true and false shows that
  // the two are applied separately.
  m->RegisterPlayer(a, true, false);
  EXPECT_TRUE(a->canControl);
  EXPECT_FALSE(a->engineRunning);
  EXPECT_EQ(camera->cameraTarget.playerVehicle.get(), a);

  // Deregistering has three effects, all visible without a step: control is taken away, the player
  // slot is emptied and the camera loses its target.
  m->DeRegisterPlayer();
  EXPECT_FALSE(a->canControl);
  EXPECT_FALSE(m->activePlayerVehicle.exists());
  EXPECT_FALSE(camera->cameraTarget.playerVehicle.exists());

  // Control is still off from the deregistration above, so this call shows that registering alone
  // does not restore it, although the camera target is set again.
  m->RegisterPlayer(a);
  EXPECT_FALSE(a->canControl) << "the one-argument form leaves control as it is";
  EXPECT_EQ(camera->cameraTarget.playerVehicle.get(), a);

  // Without a camera or vehicle these do nothing.
  m->DeRegisterPlayer();
  // Destroyed at once, so the calls below already run with neither camera nor player. The first
  // Transport form then has no player to move and the second is handed a null vehicle.
  engine::DestroyImmediate(camera->sceneObject());
  m->DeRegisterPlayer();
  m->ChangeCamera();
  m->Transport(Vector3::zero, Quaternion::identity);
  m->Transport(nullptr, Vector3::zero, Quaternion::identity);
  EXPECT_FALSE(m->activePlayerCamera.exists());
}

TEST_F(SceneTest, ACameraAnnouncementWithoutACameraIsIgnored) {
  TractorSceneManager* m = Manager();
  // The announcement carries a plain scene object, so the listener has to find the camera
  // component on it. This object has none, and the second announcement carries no object at all.
  SceneObject* plain = w.Build("Not a camera", {});
  game::TractorCamera::OnKTWCameraSpawned.Raise(plain);
  game::TractorCamera::OnKTWCameraSpawned.Raise(nullptr);
  EXPECT_FALSE(m->activePlayerCamera.exists());
}

TEST_F(SceneTest, RegistrationAsksTheCustomisationCodeOnlyWhenToldTo) {
  for (bool loadAtFirst : {false, true}) {
    TractorSceneManager* m = Manager([&](TractorSceneManager* s) {
      s->registerLastSpawnedVehicleAsPlayerVehicle = false;
      s->loadCustomizationAtFirst = loadAtFirst;
    });
    TractorController* a = Vehicle("A");
    TractorController* loaded = nullptr;
    int panelRefreshes = 0;
    // Both hooks are static and capture locals of this loop body by reference. They are reset to
    // null at the end of the round, before those locals go out of scope.
    TractorSceneManager::loadStats = [&](TractorController* v) { loaded = v; };
    TractorSceneManager::checkCustomiseUIs = [&] { ++panelRefreshes; };
    m->RegisterPlayer(a);
    // Loading follows the option, while the panel refresh is expected exactly once per
    // registration in both rounds.
    EXPECT_EQ(loaded, loadAtFirst ? a : nullptr);
    EXPECT_EQ(panelRefreshes, 1);
    TractorSceneManager::loadStats = nullptr;
    TractorSceneManager::checkCustomiseUIs = nullptr;
    engine::DestroyImmediate(m->sceneObject());
  }
}

// --- behaviour presets ---------------------------------------------------------------------------

TEST_F(SceneTest, SetBehaviorSelectsThePresetWithoutCheckingItAndTellsTheVehicles) {
  // Starts switched off so that the check below proves SetBehavior turned the override on itself.
  settings->overrideBehavior = false;
  TractorSceneManager* m = Manager();
  int raised = 0;
  const auto token = game::VehicleServices::OnBehaviorChanged.Subscribe([&] { ++raised; });
  // The index is stored as given, with no range check, and the event is raised once during the
  // call, so no step is needed.
  m->SetBehavior(7);
  EXPECT_TRUE(settings->overrideBehavior);
  EXPECT_EQ(settings->behaviorSelectedIndex, 7);
  EXPECT_EQ(raised, 1);
  game::VehicleServices::OnBehaviorChanged.Unsubscribe(token);
}

// --- the dashboard -------------------------------------------------------------------------------

TEST_F(SceneTest, TheCanvasCheckShowsTheDashboardOnlyForADrivableVehicle) {
  using D = TractorInterface::DisplayType;
  // What the vehicle looks like when the frame runs. None leaves it unregistered; the last two
  // register it with control and then switch off its object or just its controller.
  enum class State { None, Controllable, Uncontrollable, Inactive, ControllerDisabled };
  // A drivable vehicle brings up the full dashboard from Off or TopButtonsOnly but does not
  // interrupt Customization. Without a drivable vehicle the dashboard goes Off, whatever it was
  // showing.
  const struct {
    D start;
    State state;
    D expected;
  } cases[] = {
      {D::Off, State::Controllable, D::Full},
      {D::TopButtonsOnly, State::Controllable, D::Full},
      {D::Customization, State::Controllable, D::Customization},
      {D::Customization, State::Uncontrollable, D::Off},
      {D::Full, State::None, D::Off},
      {D::Full, State::Inactive, D::Off},
      {D::Full, State::ControllerDisabled, D::Off},
  };
  for (const auto& c : cases) {
    TractorInterface* canvas = nullptr;
    // The canvas is built before the manager, which is expected to hold it as soon as it is
    // created, with no step in between.
    w.Build("Canvas", [&](SceneObject* o) { canvas = o->AddComponent<TractorInterface>(); });
    TractorSceneManager* m = Manager([](TractorSceneManager* s) {
      s->disableUIWhenNoPlayerVehicle = true;
      s->registerLastSpawnedVehicleAsPlayerVehicle = false;
    });
    ASSERT_EQ(m->activePlayerCanvas.get(), canvas);
    TractorController* v = Vehicle("V");
    // Control is withheld for Uncontrollable alone. Inactive and ControllerDisabled register with
    // control on, so their Off result stems from the switch made on the next lines.
    if (c.state != State::None) m->RegisterPlayer(v, c.state != State::Uncontrollable);
    if (c.state == State::Inactive) v->sceneObject()->SetActive(false);
    if (c.state == State::ControllerDisabled) v->setEnabled(false);
    // Set last, after registration and any switching off, so that nothing done during set-up can
    // disturb the starting display and only the coming frame changes it.
    canvas->SetDisplayType(c.start);
    w.Step();
    EXPECT_EQ(canvas->displayType, c.expected) << "start " << int(c.start) << ", vehicle state " << int(c.state);
    engine::DestroyImmediate(m->sceneObject());
    engine::DestroyImmediate(canvas->sceneObject());
    engine::DestroyImmediate(v->sceneObject());
  }
}

TEST_F(SceneTest, TheDashboardIsLeftAloneUnlessAskedToFollowTheVehicle) {
  TractorInterface* canvas = nullptr;
  w.Build("Canvas", [&](SceneObject* o) { canvas = o->AddComponent<TractorInterface>(); });
  // The follow option keeps its default here. With no vehicle present, a manager that follows
  // would turn Full into Off, as the table above shows.
  Manager();
  w.Step(3);
  EXPECT_EQ(canvas->displayType, TractorInterface::DisplayType::Full);
}

// --- time ----------------------------------------------------------------------------------------

TEST_F(SceneTest, SlowMotionEndsOnTheTimeScaleFoundAtCreation) {
  // Must precede the manager, which remembers the scale it finds when created. The later 0.8 is
  // there to show that slow motion returns to the remembered 0.5 and not to the scale it
  // interrupted.
  w.setTimeScale(0.5f);
  TractorSceneManager* m = Manager();
  EXPECT_FLOAT_EQ(m->orgTimeScale(), 0.5f);
  w.setTimeScale(0.8f);  // changed by something else meanwhile
  game::VMX_InputManager::OnSlowMotion.Raise(true);
  EXPECT_FLOAT_EQ(engine::Time::timeScale, 0.2f);
  game::VMX_InputManager::OnSlowMotion.Raise(false);
  EXPECT_FLOAT_EQ(engine::Time::timeScale, 0.5f);

  // Disabled, the manager no longer listens.
  m->setEnabled(false);
  // The scale is 0.5 at this point, so a manager still listening would show up as a drop to 0.2.
  game::VMX_InputManager::OnSlowMotion.Raise(true);
  EXPECT_FLOAT_EQ(engine::Time::timeScale, 0.5f);
}

TEST_F(SceneTest, CreationAppliesTheFrameRateAndPhysicsStepOnlyWhenTheSettingsSaySo) {
  for (bool override : {false, true}) {
    // Step and frame rate are global, so each round puts them back to known values first. The
    // override values 0.01 and 30 are filled in both times, which shows that the flags alone
    // decide whether they are used.
    engine::Time::fixedDeltaTime = 0.02f;
    engine::Application::targetFrameRate = -1;
    settings->overrideFixedTimeStep = override;
    settings->overrideFPS = override;
    settings->fixedTimeStep = 0.01f;
    settings->maxFPS = 30;
    TractorSceneManager* m = Manager();
    EXPECT_FLOAT_EQ(engine::Time::fixedDeltaTime, override ? 0.01f : 0.02f);
    EXPECT_EQ(engine::Application::targetFrameRate, override ? 30 : -1);
    engine::DestroyImmediate(m->sceneObject());
  }
  // The second round leaves its overrides in these globals; without the reset, later tests in the
  // same process would run with a different physics step.
  engine::Time::fixedDeltaTime = 0.02f;
  engine::Application::targetFrameRate = -1;
}

TEST_F(SceneTest, TelemetryIsCreatedOnlyWhenSwitchedOnAndReadsThePlayerVehicle) {
  // The first manager is built with telemetry off and removed at once, so the second is the one
  // that creates the component found below.
  engine::DestroyImmediate(Manager()->sceneObject());
  EXPECT_EQ(w.world().FindObjectOfType<game::VMX_Telemetry>(), nullptr);

  settings->useTelemetry = true;
  TractorSceneManager* m = Manager([](TractorSceneManager* s) { s->registerLastSpawnedVehicleAsPlayerVehicle = false; });
  auto* telemetry = w.world().FindObjectOfType<game::VMX_Telemetry>();
  ASSERT_NE(telemetry, nullptr);
  EXPECT_EQ(telemetry->sceneObject()->position(), Vector3::zero);

  TractorController* v = Vehicle("V");
  m->RegisterPlayer(v);
  // The read-out is taken during the frame: the text rounds 41.6 to "42 km/h" while the copied
  // field keeps 41.6, and gear index 2 is shown as "3" because the display counts from one.
  v->speed = 41.6f;
  v->engineRPM = 2150.0f;
  v->currentGear = 2;
  w.Step();
  EXPECT_TRUE(telemetry->hasVehicle);
  EXPECT_EQ(telemetry->Value("Speed"), "42 km/h");
  EXPECT_EQ(telemetry->Value("RPM"), "2150");
  EXPECT_EQ(telemetry->Value("Gear"), "3");
  EXPECT_FLOAT_EQ(telemetry->speed, 41.6f);

  m->DeRegisterPlayer();
  w.Step();
  EXPECT_FALSE(telemetry->hasVehicle);
  EXPECT_TRUE(telemetry->lines.empty());
}

// --- record and replay fan-out -------------------------------------------------------------------

TEST_F(SceneTest, WithRecordingOnEveryVehicleGetsOneRecorderAndCommandsReachThemAll) {
  TractorSceneManager* m = Manager([](TractorSceneManager* s) { s->useRecord = true; });
  TractorController* a = Vehicle("A");
  TractorController* b = Vehicle("B");
  w.Step(2);
  // Recorders sit in the order of announcement, A then B, and the repeated announcement neither
  // adds one nor changes that order.
  TractorController::OnVMXPlayerSpawned.Raise(a);  // announced again: no second recorder
  w.Step(2);
  ASSERT_EQ(m->allRecorders.size(), 2u);
  EXPECT_EQ(m->allRecorders[0]->carController.get(), a);
  EXPECT_EQ(m->allRecorders[1]->carController.get(), b);

  // The recorders switch mode during the call, but the manager's own recordMode is read only after
  // a frame has passed.
  m->Record();
  for (const auto& r : m->allRecorders) EXPECT_EQ(r->mode, game::VMX_Recorder::Mode::Record);
  w.Step();
  EXPECT_EQ(m->recordMode, game::RecordMode::Record);
  m->Stop();
  w.Step();
  EXPECT_EQ(m->recordMode, game::RecordMode::Neutral);

  // A vehicle that goes takes its recorder with it two physics steps later.
  engine::Destroy(a->sceneObject());
  w.Step(4);
  ASSERT_EQ(m->allRecorders.size(), 1u);
  EXPECT_EQ(m->allRecorders[0]->carController.get(), b);
  // Recorders are components on the manager's object, so the departed vehicle's one has to leave
  // both the list and that object.
  EXPECT_EQ(m->sceneObject()->GetComponents<game::VMX_Recorder>().size(), 1u);
}

TEST_F(SceneTest, WithRecordingOffNoRecorderIsMadeAndCommandsDoNothing) {
  TractorSceneManager* m = Manager();
  game::VMX_Recorder* own = nullptr;
  TractorController* a = Vehicle("A");
  w.Step();
  own = a->sceneObject()->AddComponent<game::VMX_Recorder>();  // one the vehicle carries itself
  // Listed by hand so that the command has a recipient. Its staying Neutral then shows that the
  // manager holds the command back, rather than having nobody to send it to.
  m->allRecorders.emplace_back(own);
  m->Record();
  EXPECT_EQ(own->mode, game::VMX_Recorder::Mode::Neutral);
  EXPECT_TRUE(m->sceneObject()->GetComponents<game::VMX_Recorder>().empty());
}

// --- transport -----------------------------------------------------------------------------------

TEST_F(SceneTest, TransportFreezesTheVehicleForOneSecondOfGameTimeKeepingItsFall) {
  StartPhysics();
  Ground();
  TractorSceneManager* m = Manager();
  TractorController* t = Tractor();
  ASSERT_NE(t, nullptr);
  w.StepSeconds(1.0);
  ASSERT_EQ(m->activePlayerVehicle.get(), t);
  // Gear, engine speed, motion and spin all get values away from rest, so that each reset made by
  // Transport can be seen.
  t->currentGear = 2;
  t->engineRPM = 3000.0f;
  t->Rigid()->setVelocity({3.0f, 0.0f, 4.0f});
  t->Rigid()->setAngularVelocity({0.0f, 2.0f, 0.0f});

  // Placed 3 m up and turned round, at half speed so the second lasts two of real time.
  w.setTimeScale(0.5f);
  const Quaternion heading = Quaternion::Euler(0.0f, 90.0f, 0.0f);
  // This form moves the registered player. The resets below are checked before any step, so they
  // must happen within the call.
  m->Transport({20.0f, 3.0f, 10.0f}, heading);
  EXPECT_EQ(t->currentGear, 0);
  EXPECT_FLOAT_EQ(t->engineRPM, t->minEngineRPM);
  EXPECT_FLOAT_EQ(t->brakeInput, 1.0f);
  EXPECT_FLOAT_EQ(t->throttleInput, 0.0f);
  for (game::Wheel_Colliders* wheel : t->AllWheelColliders()) EXPECT_EQ(wheel->WheelCollider()->motorTorque, 0.0f);
  EXPECT_NEAR(t->sceneObject()->position().x, 20.0f, 1e-4f);
  EXPECT_FALSE(t->canControl);

  bool fell = false;
  // Stops just short of the one-second freeze. At half speed this is about 1.9 s of real time, so
  // a freeze timed by the real clock would end inside the loop and fail the control check.
  const double end = engine::Time::time + 0.95;
  while (engine::Time::time < end) {
    w.Step();
    ASSERT_FALSE(t->canControl) << "at game time " << engine::Time::time;
    const Vector3 v = t->Rigid()->velocity();
    EXPECT_NEAR(v.x, 0.0f, 1e-4f);
    EXPECT_NEAR(v.z, 0.0f, 1e-4f);
    // Remembered across frames, because the tractor may have landed and stopped falling before the
    // loop ends.
    fell = fell || v.y < -1.0f;
  }
  EXPECT_TRUE(fell) << "the vertical velocity is kept, so it falls";
  const Vector3 at = t->sceneObject()->position();
  EXPECT_NEAR(at.x, 20.0f, 0.05f);
  EXPECT_NEAR(at.z, 10.0f, 0.05f);
  // Left alone, the spin of 2 rad/s would turn it by about 109 degrees in 0.95 s, and the old
  // velocity would carry it nearly 3 m along x, so these tolerances do tell a frozen vehicle from
  // a free one.
  EXPECT_LT(Quaternion::Angle(t->sceneObject()->rotation(), heading), 2.0f) << "no turning while frozen";
  w.Step(6);  // 0.05 s of game time more
  EXPECT_TRUE(t->canControl);
}

TEST_F(SceneTest, TransportOfAGivenVehiclePlacesItWithoutFreezing) {
  StartPhysics();
  Ground();
  TractorSceneManager* m = Manager([](TractorSceneManager* s) { s->registerLastSpawnedVehicleAsPlayerVehicle = false; });
  TractorController* t = Tractor();
  ASSERT_NE(t, nullptr);
  w.StepSeconds(0.5);
  // Control is off beforehand because the end of a freeze hands it back. Still off after 1.5 s,
  // longer than the one-second freeze, means that none was started.
  t->canControl = false;
  m->Transport(t, {5.0f, 0.5f, 5.0f}, Quaternion::identity);
  EXPECT_NEAR(t->sceneObject()->position().x, 5.0f, 1e-4f);
  EXPECT_EQ(t->currentGear, 0);
  w.StepSeconds(1.5);
  EXPECT_FALSE(t->canControl) << "no freeze, so control is not handed back";
}

}  // namespace
}  // namespace scene_test
