// The input manager (shared record and command events), the facade and the demo helper.

#include "platform/app/Application.h"
#include "platform/input/InputSystem.h"
#include "vehicle/VMX_Damage.h"
#include "vehicle_scene/DemoGame.h"
#include "vehicle_scene/MainAllController.h"
#include "vehicle_scene/SceneFixture.h"

namespace scene_test {
namespace {

using engine::InputDevices;
using engine::Key;
using game::VMX_InputManager;

// Puts an InputSystem into the test world, so key states set through InputDevices turn into action
// events and record values as w.Step() runs frames. The tests start with the on-screen controls
// off, which makes the keyboard the source unless a test switches the setting itself.
class InputTest : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    w.world().AddSystem(&input);
    settings->mobileControllerEnabled = false;
  }
  void TearDown() override {
    // Let the static action asset see every release now, while nobody listens, so the next test
    // starts from rest.
    InputDevices::current().Clear();
    // Order matters: Clear() lets go of the keys, Update() makes the actions notice, and
    // NextFrame() then closes that frame. No w.Step() is used, so no scene object runs in between.
    engine::InputSystem::Update();
    InputDevices::current().NextFrame();
    // The world was given the address of a fixture member, so it has to let go of it before the
    // fixture is destroyed.
    w.world().RemoveSystem(&input);
    SceneTest::TearDown();
  }

  // The manager with its action asset up (the asset is made in its first frame).
  VMX_InputManager* Ready() {
    VMX_InputManager* m = VMX_InputManager::Instance();
    w.Step();
    // EXPECT rather than ASSERT, because a fatal assertion can only return from a void function
    // and this one returns the manager.
    EXPECT_TRUE(VMX_InputManager::inputActions) << "the action asset loads from the asset folder";
    return m;
  }

  engine::InputSystem input;
};

// Both rows hold the same keys and fill the same on-screen record; only the setting differs. With
// it on, W is held yet the throttle must read 0.3, not 1, and space is held yet the handbrake must
// read 0. The C command has to arrive in both.
TEST_F(InputTest, OnScreenControlsReplaceTheAnalogueValuesButNotTheCommands) {
  const struct {
    bool onScreen;
    float throttle, brake, steer, handbrake, boost;
  } cases[] = {
      {false, 1.0f, 0.0f, 1.0f, 1.0f, 0.0f},   // W, D and space on the keyboard
      {true, 0.3f, 0.6f, -0.4f, 0.0f, 0.9f},   // the on-screen record as it stands
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.onScreen ? "on-screen controls" : "keyboard");
    // Set before Ready(), so the manager's first frame already runs with this row's source.
    settings->mobileControllerEnabled = c.onScreen;
    VMX_InputManager* m = Ready();
    // A marker that tells three outcomes apart: 0.25 means the clutch was left alone, 0 that the
    // keyboard wrote it, and 1 that it was copied from the on-screen record.
    m->inputs->clutchInput = 0.25f;  // whatever it held before
    *game::InterfaceButton::mobileInputs = game::VMX_Inputs{};
    game::InterfaceButton::mobileInputs->throttleInput = 0.3f;
    game::InterfaceButton::mobileInputs->brakeInput = 0.6f;
    game::InterfaceButton::mobileInputs->steerInput = -0.4f;
    game::InterfaceButton::mobileInputs->boostInput = 0.9f;
    game::InterfaceButton::mobileInputs->clutchInput = 1.0f;  // never copied

    int cameraChanges = 0;
    const auto token = VMX_InputManager::OnChangeCamera.Subscribe([&] { ++cameraChanges; });
    for (Key k : {Key::W, Key::D, Key::Space, Key::C}) InputDevices::current().SetKey(k, true);
    w.Step();

    EXPECT_FLOAT_EQ(m->inputs->throttleInput, c.throttle);
    EXPECT_FLOAT_EQ(m->inputs->brakeInput, c.brake);
    EXPECT_FLOAT_EQ(m->inputs->steerInput, c.steer);
    EXPECT_FLOAT_EQ(m->inputs->handbrakeInput, c.handbrake);
    EXPECT_FLOAT_EQ(m->inputs->boostInput, c.boost);
    EXPECT_FLOAT_EQ(m->inputs->clutchInput, c.onScreen ? 0.25f : 0.0f) << "the clutch keeps its value under on-screen controls";
    EXPECT_EQ(cameraChanges, 1) << "C changes the camera whichever source drives";

    // C is still down for these three frames, so an event raised per frame instead of per press
    // would bring the count to 4.
    w.Step(3);
    EXPECT_EQ(cameraChanges, 1) << "held, not pressed again";
    VMX_InputManager::OnChangeCamera.Unsubscribe(token);
    // The release needs a frame of its own: if C still counted as held, the next row would see no
    // new press. The manager goes last, since m is used up to here.
    InputDevices::current().Clear();
    w.Step();
    engine::DestroyImmediate(m->sceneObject());
  }
}

TEST_F(InputTest, HoldCommandsRaiseTrueOnPressAndFalseOnRelease) {
  const struct {
    const char* what;
    engine::Event<bool>* event;
    Key key;
  } cases[] = {
      {"Look Back", &VMX_InputManager::OnLookBack, Key::B},
      {"Slow Motion", &VMX_InputManager::OnSlowMotion, Key::G},
      {"N Gear", &VMX_InputManager::OnNGear, Key::N},
  };
  // One manager serves all the rows, and its actions exist before the first key goes down.
  Ready();
  for (const auto& c : cases) {
    std::vector<bool> seen;
    const auto token = c.event->Subscribe([&](bool state) { seen.push_back(state); });
    InputDevices::current().SetKey(c.key, true);
    w.Step(3);
    // Comparing the whole list, not just its last value, also catches a true repeated in any of
    // the three held frames.
    EXPECT_EQ(seen, std::vector<bool>{true}) << c.what;
    InputDevices::current().SetKey(c.key, false);
    w.Step(2);
    // The extra parentheses keep the macro from splitting its arguments at the comma inside the
    // braces.
    EXPECT_EQ(seen, (std::vector<bool>{true, false})) << c.what;
    // The callback holds a reference to seen, which dies at the end of this pass while the event
    // lives on.
    c.event->Unsubscribe(token);
  }
}

// Nine of the keys raise events of VehicleServices; R and P raise the manager's own.
TEST_F(InputTest, VehicleCommandsArriveOnTheVehiclePackagesOwnEvents) {
  Ready();
  const struct {
    Key key;
    engine::Event<>* event;
  } cases[] = {
      {Key::I, &game::VehicleServices::OnStartStopEngine}, {Key::L, &game::VehicleServices::OnLowBeamHeadlights},
      {Key::K, &game::VehicleServices::OnHighBeamHeadlights}, {Key::Q, &game::VehicleServices::OnIndicatorLeft},
      {Key::E, &game::VehicleServices::OnIndicatorRight}, {Key::Z, &game::VehicleServices::OnIndicatorHazard},
      {Key::LeftShift, &game::VehicleServices::OnGearShiftUp}, {Key::LeftCtrl, &game::VehicleServices::OnGearShiftDown},
      {Key::T, &game::VehicleServices::OnTrailerDetach}, {Key::R, &VMX_InputManager::OnRecord},
      {Key::P, &VMX_InputManager::OnReplay},
  };
  for (const auto& c : cases) {
    int raised = 0;
    const auto token = c.event->Subscribe([&] { ++raised; });
    InputDevices::current().SetKey(c.key, true);
    w.Step();
    InputDevices::current().SetKey(c.key, false);
    w.Step();
    // Read after the release, so a command raised on both press and release would count 2 and
    // fail.
    EXPECT_EQ(raised, 1) << engine::KeyName(c.key);
    c.event->Unsubscribe(token);
  }
}

TEST_F(InputTest, VehiclesReadTheSharedRecordTheManagerRefreshes) {
  VMX_InputManager* m = VMX_InputManager::Instance();
  StartPhysics();
  Ground();
  game::TractorController* v = Tractor();
  ASSERT_NE(v, nullptr);
  w.Step();
  // Compares which record is held, not its values. Because it is the same one, the throttle
  // written for W below shows up through v without any copying.
  EXPECT_EQ(v->inputs, m->inputs) << "the vehicle took the manager's record";
  InputDevices::current().SetKey(Key::W, true);
  w.Step(2);
  EXPECT_FLOAT_EQ(v->inputs->throttleInput, 1.0f);
}

// --- the facade ----------------------------------------------------------------------------------

TEST_F(InputTest, FacadeSettingsChangesLogTheirExactLines) {
  const struct {
    game::MobileController kind;
    const char* line;
  } cases[] = {
      {game::MobileController::TouchScreen, "Mobile Controller has been changed to TouchScreen"},
      {game::MobileController::Gyro, "Mobile Controller has been changed to Gyro"},
      {game::MobileController::SteeringWheel, "Mobile Controller has been changed to SteeringWheel"},
      {game::MobileController::Joystick, "Mobile Controller has been changed to Joystick"},
  };
  for (const auto& c : cases) {
    game::MainAllController::SetMobileController(c.kind);
    EXPECT_EQ(settings->mobileController, c.kind);
    // Each scheme is set once, so its line must occur exactly once in the whole log so far.
    EXPECT_EQ(w.log().CountContaining(engine::LogLevel::Info, c.line), 1u) << c.line;
  }

  game::MainAllController::SetBehavior(3);
  EXPECT_EQ(w.log().CountContaining("Behavior has been changed to 3"), 1u);
  EXPECT_EQ(settings->behaviorSelectedIndex, 3);
  EXPECT_TRUE(settings->overrideBehavior);
}

TEST_F(InputTest, DemoMenuIgnoresControlSchemesOutsideTheList) {
  game::DemoGame* demo = nullptr;
  w.Build("Demo", [&](engine::SceneObject* o) { demo = o->AddComponent<game::DemoGame>(); });
  // Written straight to the settings, so it logs nothing and the count of 0 below covers just the
  // three bad calls. Gyro also exposes clamping: 4 or 99 cut down to 3 would give Joystick.
  settings->mobileController = game::MobileController::Gyro;
  for (int bad : {-1, 4, 99}) demo->SetMobileController(bad);
  EXPECT_EQ(settings->mobileController, game::MobileController::Gyro);
  EXPECT_EQ(w.log().CountContaining("Mobile Controller has been changed to"), 0u);
  demo->SetMobileController(3);
  EXPECT_EQ(settings->mobileController, game::MobileController::Joystick);

  demo->SetBehavior(2);
  demo->InitBehavior();
  EXPECT_EQ(settings->behaviorSelectedIndex, 2);
}

TEST_F(InputTest, RepairAsksTheDamageModelOfTheDrivenVehicleOnly) {
  // With automatic registration on, V could become the player vehicle during the step, and the
  // first Repair() would have a target.
  game::TractorSceneManager* scene = Manager([](game::TractorSceneManager* s) { s->registerLastSpawnedVehicleAsPlayerVehicle = false; });
  game::TractorController* v = Vehicle("V");
  w.Step();
  ASSERT_TRUE(v->damage);
  game::MainAllController::Repair();  // nobody drives: nothing happens
  EXPECT_FALSE(v->damage->repairNow);

  scene->RegisterPlayer(v);
  game::MainAllController::Repair();
  // No frame runs between the call and this check, so the flag is seen as Repair() left it.
  EXPECT_TRUE(v->damage->repairNow);

  // Cleared by hand; otherwise the check after Repair(v) would pass on the flag left by the call
  // before.
  v->damage->repairNow = false;
  game::MainAllController::Repair(v);
  EXPECT_TRUE(v->damage->repairNow);
}

TEST_F(InputTest, SpawnBuildsAVehicleRegisteringItOnlyWhenAsked) {
  // Automatic registration is off, leaving asPlayer as the one thing that decides who becomes the
  // player vehicle.
  Manager([](game::TractorSceneManager* s) { s->registerLastSpawnedVehicleAsPlayerVehicle = false; });
  engine::Prefab prefab{"Test Vehicle", [](engine::SceneObject* parent) {
                          engine::SceneObject* o = engine::SceneObject::Create("Test Vehicle", parent);
                          o->AddComponent<game::TractorController>();
                          o->SetActive(false);  // templates may be stored switched off
                          return o;
                        }};
  for (bool asPlayer : {false, true}) {
    game::TractorController* v =
        game::MainAllController::SpawnVMX(prefab, {1.0f, 2.0f, 3.0f}, engine::Quaternion::identity, asPlayer, false, false);
    ASSERT_NE(v, nullptr);
    // The template is built inactive, so this holds only if the spawn switches the new object on.
    // These checks come before the step, while state and position are still as the call left them.
    EXPECT_TRUE(v->sceneObject()->activeSelf());
    EXPECT_FALSE(v->canControl);
    EXPECT_FALSE(v->engineRunning);
    EXPECT_EQ(v->sceneObject()->position(), (engine::Vector3{1.0f, 2.0f, 3.0f}));
    w.Step();
    auto* scene = game::TractorSceneManager::Instance();
    // Tests both directions: v must be the player vehicle when asked for and must not be when not.
    // The vehicle of the first pass is still around in the second, hence the comparison with this
    // pass's v.
    EXPECT_EQ(scene->activePlayerVehicle.get() == v, asPlayer);
    EXPECT_TRUE(std::any_of(scene->allVehicles.begin(), scene->allVehicles.end(),
                            [v](const auto& r) { return r.get() == v; }))
        << "listed once it announced itself";
  }
  // A prefab with nothing to build gives null, even with all three flags on.
  EXPECT_EQ(game::MainAllController::SpawnVMX(engine::Prefab{}, {}, engine::Quaternion::identity, true, true, true), nullptr);
}

}  // namespace
}  // namespace scene_test
