/*
 * Checks the default input asset and its loader by setting device states, stepping the world and
 * reading the actions back. A table of expected controls drives the tests of names, keys and
 * gamepad, so a changed binding in the asset has to be changed there too. DefaultAssetTest loads
 * and enables the asset anew for each test and counts the performed and canceled callbacks of
 * every action. AssetFileTest writes small JSON files to a temporary directory and checks both the
 * load result and what was logged.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "input/InputFixture.h"
#include "platform/app/Application.h"
#include "platform/app/Log.h"
#include "platform/input/InputAction.h"
#include "platform/input/InputActionAsset.h"
#include "platform/input/InputActionMap.h"

using namespace engine;
using input_test::InputFixture;

namespace {

using Type = InputActionType;

// The driving controls: every action of the three maps, the keys that drive it with the value
// each gives, and its gamepad control.
struct Row {
  // Map name, slash, action name. The action's own name may hold a slash too: in
  // "Vehicle/Start/Stop Engine" the map is Vehicle and the rest is the action.
  const char* action;
  Type type;
  // The value is what the action reads while that key alone is held, -1 for the negative side of
  // an axis. With an empty list the key test has nothing to do for the row.
  std::vector<std::pair<Key, float>> keys;
  const char* gamepad;  // nullptr: none
  // What the gamepad test feeds to the control. Steering overrides it with -1, which still has to
  // count as actuated and pressed although the value is negative.
  Vector2 gamepadValue = {1, 0};
};

// The rows stand in the asset's own order, because the list of names is compared element by
// element. The vector is built on the first call and lives to the end of the run, so references to
// it stay valid.
const std::vector<Row>& Table() {
  static const std::vector<Row> rows = {
      {"Vehicle/Throttle", Type::Axis, {{Key::W, 1}, {Key::UpArrow, 1}}, "<Gamepad>/rightTrigger"},
      {"Vehicle/Brake", Type::Axis, {{Key::S, 1}, {Key::DownArrow, 1}}, "<Gamepad>/leftTrigger"},
      {"Vehicle/Steering", Type::Axis, {{Key::A, -1}, {Key::D, 1}, {Key::LeftArrow, -1}, {Key::RightArrow, 1}},
       "<Gamepad>/leftStick/x", {-1, 0}},
      {"Vehicle/Handbrake", Type::Axis, {{Key::Space, 1}}, "<Gamepad>/buttonSouth"},
      {"Vehicle/NOS", Type::Axis, {{Key::F, 1}}, "<Gamepad>/buttonEast"},
      {"Vehicle/Clutch", Type::Axis, {}, nullptr},
      {"Vehicle/Start/Stop Engine", Type::Button, {{Key::I, 1}}, "<Gamepad>/buttonNorth"},
      {"Vehicle/Low Beam Lights", Type::Button, {{Key::L, 1}}, "<Gamepad>/dpad/up"},
      {"Vehicle/High Beam Lights", Type::Button, {{Key::K, 1}}, "<Gamepad>/leftStick/down"},
      {"Vehicle/Indicator Left", Type::Button, {{Key::Q, 1}}, "<Gamepad>/dpad/left"},
      {"Vehicle/Indicator Right", Type::Button, {{Key::E, 1}}, "<Gamepad>/dpad/right"},
      {"Vehicle/Indicator Hazard", Type::Button, {{Key::Z, 1}}, "<Gamepad>/dpad/down"},
      {"Vehicle/Gear Shift Up", Type::Button, {{Key::LeftShift, 1}, {Key::RightShift, 1}}, "<Gamepad>/rightShoulder"},
      {"Vehicle/Gear Shift Down", Type::Button, {{Key::LeftCtrl, 1}, {Key::RightCtrl, 1}}, "<Gamepad>/leftShoulder"},
      {"Vehicle/N Gear", Type::Button, {{Key::N, 1}}, nullptr},
      {"Vehicle/Trailer Detach", Type::Button, {{Key::T, 1}}, "<Gamepad>/rightStickPress"},
      {"Vehicle/1stGear", Type::Button, {}, nullptr},
      {"Vehicle/2ndGear", Type::Button, {}, nullptr},
      {"Vehicle/3rdGear", Type::Button, {}, nullptr},
      {"Vehicle/4thGear", Type::Button, {}, nullptr},
      {"Vehicle/5thGear", Type::Button, {}, nullptr},
      {"Vehicle/6thGear", Type::Button, {}, nullptr},
      {"Vehicle/RGear", Type::Button, {}, nullptr},
      {"Camera/Orbit", Type::Vector2, {}, "<Gamepad>/rightStick"},
      {"Camera/Zoom", Type::Vector2, {}, nullptr},
      {"Camera/Change Camera", Type::Button, {{Key::C, 1}}, "<Gamepad>/leftStickPress"},
      {"Camera/Look Back", Type::Button, {{Key::B, 1}}, "<Gamepad>/buttonWest"},
      {"Optional/Slow Motion", Type::Button, {{Key::G, 1}}, nullptr},
      {"Optional/Record", Type::Button, {{Key::R, 1}}, nullptr},
      {"Optional/Replay", Type::Button, {{Key::P, 1}}, nullptr},
      {"Optional/Pause", Type::Button, {{Key::Escape, 1}}, "<Gamepad>/start"},
  };
  return rows;
}

class DefaultAssetTest : public InputFixture {
 protected:
  void SetUp() override {
    asset_ = InputActionAsset::LoadDefault();
    // A fatal failure in SetUp makes the test framework skip the test body, so no test goes on to
    // use a null asset.
    ASSERT_NE(asset_, nullptr) << InputActionAsset::DefaultFile();
    asset_->Enable();
    for (const auto& map : asset_->actionMaps()) {
      for (const auto& action : map->actions()) {
        // The callbacks keep this reference. Elements of a std::map stay put when others are
        // inserted, so it remains valid while the loop adds more; in a growing vector it would
        // dangle.
        Counts& c = counts_[action.get()];
        action->performed.Subscribe([&c](const InputAction::CallbackContext&) { ++c.performed; });
        action->canceled.Subscribe([&c](const InputAction::CallbackContext&) { ++c.canceled; });
      }
    }
  }

  InputAction& Action(const char* name) {
    InputAction* a = asset_->FindAction(name);
    if (a == nullptr) ADD_FAILURE() << "no action " << name;
    static InputAction none("none");
    return a != nullptr ? *a : none;
  }
  float Value(const char* name) { return Action(name).ReadValue<float>(); }
  Vector2 Vector(const char* name) { return Action(name).ReadValue<Vector2>(); }

  // The actions that something actuates now.
  std::vector<std::string> Actuated() const {
    // Goes by magnitude, so a steering value of -1 counts as well. Comparing the result with a
    // list of one name proves two things at once: that action is driven, and no other is.
    std::vector<std::string> out;
    for (const auto& map : asset_->actionMaps())
      for (const auto& action : map->actions())
        if (action->magnitude() > 0.0f) out.push_back(action->fullName());
    return out;
  }

  // Totals since SetUp. A test that drives the same action several times has to compare against a
  // copy taken beforehand.
  struct Counts {
    int performed = 0;
    int canceled = 0;
  };
  std::shared_ptr<InputActionAsset> asset_;
  std::map<const InputAction*, Counts> counts_;
};

TEST_F(DefaultAssetTest, HasEveryActionOfTheDrivingControls) {
  std::vector<std::string> maps;
  for (const auto& m : asset_->actionMaps()) maps.push_back(m->name());
  EXPECT_EQ(maps, (std::vector<std::string>{"Vehicle", "Camera", "Optional"}));

  std::vector<std::string> expected, actual;
  for (const Row& row : Table()) expected.push_back(row.action);
  for (const auto& m : asset_->actionMaps())
    for (const auto& a : m->actions()) actual.push_back(a->fullName());
  EXPECT_EQ(actual, expected);  // exactly these, spelt so, in this order

  for (const Row& row : Table()) EXPECT_EQ(Action(row.action).type(), row.type) << row.action;

  std::vector<std::string> schemes;
  for (const InputControlScheme& s : asset_->controlSchemes()) schemes.push_back(s.name);
  EXPECT_EQ(schemes, (std::vector<std::string>{"Keyboard Mouse", "Gamepad", "G920", "Oculus Quest"}));
  // Every binding belongs to exactly one of them.
  for (const auto& m : asset_->actionMaps()) {
    for (const auto& a : m->actions()) {
      for (const InputBinding& b : a->bindings()) {
        // Exactly one group per binding keeps the schemes apart: a mask naming one scheme then
        // selects no binding that another scheme also uses.
        int groups = 0;
        for (const std::string& s : schemes) groups += b.InGroup(s) ? 1 : 0;
        EXPECT_EQ(groups, 1) << a->fullName() << " " << b.path();
      }
    }
  }
}

// Each key drives its action alone, with its value; a press raises performed once and its
// release canceled once. Keys no action names drive nothing.
TEST_F(DefaultAssetTest, EveryKeyDrivesItsActionAlone) {
  for (const Row& row : Table()) {
    InputAction& action = Action(row.action);
    for (const auto& [key, value] : row.keys) {
      SCOPED_TRACE(std::string(row.action) + " by " + std::string(KeyName(key)));
      // A copy, not a reference, so it stays still while the live counter moves. Steering is
      // driven by four keys in turn: its total climbs to 4, but each difference must be 1.
      const Counts before = counts_[&action];
      devices().SetKey(key, true);
      // Held for three frames, so a performed raised on every frame would show up as 3 instead of
      // 1.
      Step(3);
      EXPECT_EQ(Actuated(), std::vector<std::string>{row.action});
      EXPECT_FLOAT_EQ(action.ReadValue<float>(), value);
      devices().SetKey(key, false);
      Step();
      EXPECT_TRUE(Actuated().empty());
      EXPECT_EQ(counts_[&action].performed - before.performed, 1);
      EXPECT_EQ(counts_[&action].canceled - before.canceled, 1);
    }
  }

  // Every other key at once: nothing.
  std::vector<Key> bound;
  for (const Row& row : Table())
    for (const auto& kv : row.keys) bound.push_back(kv.first);
  // The keys are pressed together and stay down, so one check covers them all. Key value 0 is left
  // out.
  for (std::size_t k = 1; k < kKeyCount; ++k)
    if (std::find(bound.begin(), bound.end(), static_cast<Key>(k)) == bound.end()) devices().SetKey(static_cast<Key>(k), true);
  Step();
  EXPECT_TRUE(Actuated().empty());
}

TEST_F(DefaultAssetTest, EveryGamepadControlDrivesItsActionAlone) {
  for (const Row& row : Table()) {
    SCOPED_TRACE(row.action);
    InputAction& action = Action(row.action);
    if (row.gamepad == nullptr) {
      // A row without a gamepad control is still checked: a pad binding added to the asset but not
      // to the table fails here.
      for (const InputBinding& b : action.bindings()) EXPECT_FALSE(b.InGroup("Gamepad")) << b.path();
      continue;
    }
    const Counts before = counts_[&action];
    // A path the devices refuse ends the test at once, since the checks below would only report
    // the consequences.
    ASSERT_TRUE(devices().SetControl(row.gamepad, row.gamepadValue));
    Step();
    EXPECT_EQ(Actuated(), std::vector<std::string>{row.action});
    EXPECT_TRUE(action.IsPressed());
    // Unplugging the pad serves as the release: the held control must let go and raise canceled.
    // Nothing here plugs the pad in again, so the next row relies on SetControl to do that.
    devices().SetGamepadConnected(false);
    Step();
    EXPECT_TRUE(Actuated().empty());
    EXPECT_EQ(counts_[&action].performed - before.performed, 1);
    EXPECT_EQ(counts_[&action].canceled - before.canceled, 1);
  }
}

TEST_F(DefaultAssetTest, PedalsAndSteeringAreIndependentAxes) {
  struct Case {
    std::vector<Key> keys;
    float throttle, brake, steering;
  };
  // Opposite keys add up to nothing: A gives -1 and D gives 1, so both together read 0. Left arrow
  // with D does the same, which shows that the letter and arrow keys feed one axis.
  const Case cases[] = {
      {{Key::W}, 1, 0, 0},
      {{Key::S, Key::W}, 1, 1, 0},  // both pedals at once: each its own
      {{Key::A}, 0, 0, -1},
      {{Key::D}, 0, 0, 1},
      {{Key::A, Key::D}, 0, 0, 0},
      {{Key::LeftArrow, Key::D}, 0, 0, 0},
      {{Key::UpArrow, Key::DownArrow, Key::RightArrow}, 1, 1, 1},
  };
  for (const Case& c : cases) {
    // Without this the keys of earlier rows would stay down, and W from the first row would still
    // give throttle in the third.
    devices().Clear();
    for (Key k : c.keys) devices().SetKey(k, true);
    Step();
    // The trace shows just the first key, so the rows {A} and {A, D} look alike in a failure
    // message.
    SCOPED_TRACE(KeyName(c.keys.front()));
    EXPECT_FLOAT_EQ(Value("Vehicle/Throttle"), c.throttle);
    EXPECT_FLOAT_EQ(Value("Vehicle/Brake"), c.brake);
    EXPECT_FLOAT_EQ(Value("Vehicle/Steering"), c.steering);
  }
}

TEST_F(DefaultAssetTest, GamepadAnalogValuesPassThrough) {
  devices().SetGamepadTrigger(GamepadTrigger::Right, 0.37f);
  devices().SetGamepadTrigger(GamepadTrigger::Left, 0.62f);
  // Steering takes only the x part, and -0.4 comes through unchanged: unlike the right stick for
  // Orbit, no dead zone reshapes it.
  devices().SetGamepadStick(GamepadStick::Left, {-0.4f, 0.9f});
  Step();
  EXPECT_FLOAT_EQ(Value("Vehicle/Throttle"), 0.37f);
  EXPECT_FLOAT_EQ(Value("Vehicle/Brake"), 0.62f);
  EXPECT_FLOAT_EQ(Value("Vehicle/Steering"), -0.4f);
  // The keyboard and the pad together: the stronger one drives.
  devices().SetKey(Key::W, true);
  Step();
  // The key's 1 wins over the trigger's 0.37; the two are not added up.
  EXPECT_FLOAT_EQ(Value("Vehicle/Throttle"), 1.0f);
}

TEST_F(DefaultAssetTest, OrbitAndZoomAreScaled) {
  struct Case {
    const char* what;
    Vector2 mouseDelta, scroll, rightStick;
    Vector2 orbit, zoom;
  };
  // Mouse delta is multiplied by 0.25, so 10 gives 2.5. Scroll is multiplied by -0.001, so 120
  // gives -0.12, the sign being flipped. The stick at (0.1, 0.05) has a length of about 0.11 and
  // reads as zero. At 0.5 it reads 0.46875, so values past the dead zone are rescaled, while full
  // deflection still gives 1.
  const Case cases[] = {
      {"mouse delta x 0.25", {10, -4}, {}, {}, {2.5f, -1}, {}},
      {"scroll up zooms in", {}, {0, 120}, {}, {}, {0, -0.12f}},
      {"scroll down zooms out", {}, {0, -240}, {}, {}, {0, 0.24f}},
      {"stick inside the dead zone", {}, {}, {0.1f, 0.05f}, {}, {}},
      {"stick past the dead zone", {}, {}, {0.5f, 0}, {0.46875f, 0}, {}},
      {"stick at the rim", {}, {}, {0, -1}, {0, -1}, {}},
  };
  for (const Case& c : cases) {
    devices().Clear();
    devices().SetMouseDelta(c.mouseDelta);
    devices().AddScroll(c.scroll);
    // Rows without a stick value leave the pad untouched, so the mouse and the wheel are tested on
    // their own.
    if (c.rightStick != Vector2::zero) devices().SetGamepadStick(GamepadStick::Right, c.rightStick);
    Step();
    EXPECT_NEAR(Vector("Camera/Orbit").x, c.orbit.x, 1e-5f) << c.what;
    EXPECT_NEAR(Vector("Camera/Orbit").y, c.orbit.y, 1e-5f) << c.what;
    EXPECT_NEAR(Vector("Camera/Zoom").x, c.zoom.x, 1e-6f) << c.what;
    EXPECT_NEAR(Vector("Camera/Zoom").y, c.zoom.y, 1e-6f) << c.what;
  }
  // Deltas last one frame.
  devices().Clear();
  devices().SetMouseDelta({8, 0});
  // The first frame uses up the delta and would read 8 x 0.25 = 2; by the second it must be gone.
  Step(2);
  EXPECT_EQ(Vector("Camera/Orbit"), Vector2::zero);
}

// The bool commands: performed on the press and canceled on the release, once each however long
// the key is held, and before Update of that frame sees anything.
TEST_F(DefaultAssetTest, HeldCommandsPressOnceAndReleaseOnce) {
  // The update hook below is registered once and captures these by reference, so the loop can
  // point it at each action in turn. While this is null the hook does nothing.
  InputAction* watched = nullptr;
  std::vector<std::string> events;
  bool pressSeenInUpdate = false;  // with its callback already delivered
  EveryUpdate([&] {
    // One event at this moment means that performed has been delivered and canceled has not. If
    // callbacks came after Update, the list would still be empty here and the flag would stay
    // false.
    if (watched != nullptr && watched->WasPressedThisFrame()) pressSeenInUpdate = events.size() == 1;
  });
  const std::pair<const char*, Key> commands[] = {
      {"Camera/Look Back", Key::B}, {"Vehicle/N Gear", Key::N}, {"Optional/Slow Motion", Key::G}};
  for (const auto& [name, key] : commands) {
    SCOPED_TRACE(name);
    InputAction& action = Action(name);
    watched = &action;
    events.clear();
    pressSeenInUpdate = false;
    // This comes on top of the counting callback from SetUp and does not replace it. The token
    // returned is needed to unsubscribe at the end of the round.
    auto performed = action.performed.Subscribe([&](const InputAction::CallbackContext& c) {
      events.push_back("performed " + std::to_string(c.ReadValue<float>()) + " " + c.control);
    });
    auto canceled = action.canceled.Subscribe([&](const InputAction::CallbackContext&) { events.push_back("canceled"); });

    devices().SetKey(key, true);
    Step(5);
    devices().SetKey(key, false);
    Step(3);
    const std::string control = "<Keyboard>/" + std::string(KeyName(key));
    // The whole list is compared, so a repeated performed during the five held frames fails as
    // surely as a missing canceled. Both sides format the value with to_string, which keeps the
    // texts comparable.
    EXPECT_EQ(events, (std::vector<std::string>{"performed " + std::to_string(1.0f) + " " + control, "canceled"}));
    EXPECT_TRUE(pressSeenInUpdate);
    // The callbacks refer to locals of this test, while the actions belong to the fixture and
    // outlive them, so both are removed before the round ends.
    action.performed.Unsubscribe(performed);
    action.canceled.Unsubscribe(canceled);
  }
  watched = nullptr;
}

TEST_F(DefaultAssetTest, FocusLossCancelsWhatWasHeld) {
  devices().SetKey(Key::B, true);
  devices().SetKey(Key::W, true);
  Step();
  ASSERT_TRUE(Action("Camera/Look Back").IsPressed());
  // Drops all held input in one go, with no release of the single keys. The next Step has to turn
  // that into one canceled for each action that was held.
  devices().ResetAll();
  Step();
  EXPECT_FALSE(Action("Camera/Look Back").IsPressed());
  // Absolute counts will do here: the fixture is new for each test and each action was pressed
  // once.
  EXPECT_EQ(counts_[&Action("Camera/Look Back")].canceled, 1);
  EXPECT_EQ(counts_[&Action("Vehicle/Throttle")].canceled, 1);
  EXPECT_EQ(Value("Vehicle/Throttle"), 0.0f);
}

TEST_F(DefaultAssetTest, SteeringWheelScheme) {
  // From here on only bindings of this scheme answer. The W key proves it: unmasked, its 1 would
  // beat the wheel's 0.6 on the throttle.
  asset_->SetBindingMask("G920");
  devices().SetKey(Key::W, true);  // not part of this scheme
  devices().SetSteeringWheelAxis(SteeringWheelAxis::Throttle, 0.6f);
  devices().SetSteeringWheelAxis(SteeringWheelAxis::Brake, 0.2f);
  devices().SetSteeringWheelAxis(SteeringWheelAxis::Clutch, 0.9f);
  devices().SetSteeringWheelAxis(SteeringWheelAxis::Steer, -0.25f);
  devices().SetSteeringWheelButton(SteeringWheelButton::Shifter3, true);
  devices().SetSteeringWheelButton(SteeringWheelButton::PaddleRight, true);
  Step();
  EXPECT_FLOAT_EQ(Value("Vehicle/Throttle"), 0.6f);
  EXPECT_FLOAT_EQ(Value("Vehicle/Brake"), 0.2f);
  EXPECT_FLOAT_EQ(Value("Vehicle/Clutch"), 0.9f);
  EXPECT_FLOAT_EQ(Value("Vehicle/Steering"), -0.25f);
  // True only in the frame of the press, so it has to be read right after the Step that first saw
  // the buttons.
  EXPECT_TRUE(Action("Vehicle/3rdGear").WasPressedThisFrame());
  EXPECT_TRUE(Action("Vehicle/Gear Shift Up").WasPressedThisFrame());

  // The two arrays are paired by index, so an entry added to one needs its partner in the other
  // and a new loop bound.
  const char* gears[] = {"shifter1", "shifter2", "shifter3", "shifter4", "shifter5", "shifter6", "shifterReverse"};
  const char* actions[] = {"Vehicle/1stGear", "Vehicle/2ndGear", "Vehicle/3rdGear", "Vehicle/4thGear",
                           "Vehicle/5thGear", "Vehicle/6thGear", "Vehicle/RGear"};
  for (int i = 0; i < 7; ++i) {
    // Also lets go of the pedals, the steering and the paddle set above; any of them would
    // otherwise appear among the actuated actions.
    devices().Clear();
    devices().SetControl(std::string("<SteeringWheel>/") + gears[i], 1.0f);
    Step();
    EXPECT_EQ(Actuated(), std::vector<std::string>{actions[i]}) << gears[i];
  }
}

TEST_F(DefaultAssetTest, VrControllerScheme) {
  asset_->SetBindingMask("Oculus Quest");
  // Each control gets a value of its own, so swapped hands or a swapped trigger and stick would
  // show in the readings.
  devices().SetXRTrigger(XRHand::Right, 0.5f);
  devices().SetXRTrigger(XRHand::Left, 0.25f);
  devices().SetXRThumbstick(XRHand::Left, {0.75f, 0});
  devices().SetXRThumbstick(XRHand::Right, {0, 1});
  Step();
  EXPECT_FLOAT_EQ(Value("Vehicle/Throttle"), 0.5f);
  EXPECT_FLOAT_EQ(Value("Vehicle/Brake"), 0.25f);
  EXPECT_FLOAT_EQ(Value("Vehicle/Steering"), 0.75f);
  EXPECT_EQ(Vector("Camera/Orbit"), Vector2(0, 1));
}

// --- loading ------------------------------------------------------------------------------------

class AssetFileTest : public InputFixture {
 protected:
  std::filesystem::path Write(const std::string& name, const std::string& text) {
    const std::filesystem::path file = dir_.path() / name;
    // Binary mode writes the text byte for byte, with no change of line endings. The unnamed
    // stream is closed at the end of the statement, so the file is complete before the caller
    // loads it. An existing file is overwritten; a subdirectory in the name has to exist already.
    std::ofstream(file, std::ios::binary) << text;
    return file;
  }
  test::TempDir dir_;
};

TEST_F(AssetFileTest, BadFilesYieldNoneWithOneErrorNamingFileAndLine) {
  struct Case {
    const char* what;
    const char* text;
    // Line the message must name, counted from 1; 0 means that no line is checked.
    int line;
    const char* fragment;
  };
  const Case cases[] = {
      {"malformed JSON", "{\n  \"maps\": [\n    { \"name\": \"Vehicle\" \n  ]\n}", 4, "malformed JSON"},
      {"number too large", "{\"maps\": [ { \"name\": \"M\", \"actions\": [\n{ \"name\": \"A\", \"pressPoint\": 1e999 } ] } ] }", 2,
       "number overflow"},
      {"composite without parts", "{\"maps\": [ { \"name\": \"M\", \"actions\": [ { \"name\": \"A\", \"bindings\": [\n"
                                  "{ \"composite\": \"1DAxis\", \"parts\": {} } ] } ] } ] }", 2, "no parts"},
      {"unknown control", "{\n\"maps\": [ { \"name\": \"M\", \"actions\": [ { \"name\": \"A\",\n"
                          "\"bindings\": [\n { \"path\": \"<Keyboard>/ww\" } ] } ] } ] }", 4, "names no control"},
      {"unknown type", "{\"maps\": [ { \"name\": \"M\", \"actions\": [\n{ \"name\": \"A\",\n \"type\": \"Buton\" } ] } ] }", 3,
       "Buton"},
      {"duplicate action", "{\"maps\": [ { \"name\": \"M\", \"actions\": [ { \"name\": \"A\" },\n{ \"name\": \"a\" } ] } ] }", 2,
       "duplicate action"},
      {"map without a name", "{\"maps\": [\n { \"actions\": [] } ] }", 2, "needs a \"name\""},
      {"group that is no scheme", "{ \"controlSchemes\": [ { \"name\": \"Keys\" } ],\n\"maps\": [ { \"name\": \"M\", \"actions\": [ {\n"
                                  "\"name\": \"A\", \"bindings\": [ { \"path\": \"<Keyboard>/w\",\n \"groups\": \"Pad\" } ] } ] } ] }",
       4, "not a control scheme"},
      {"unknown composite part", "{\"maps\": [ { \"name\": \"M\", \"actions\": [ { \"name\": \"A\", \"bindings\": [\n"
                                 "{ \"composite\": \"1DAxis\", \"parts\": {\n \"upward\": \"<Keyboard>/w\" } } ] } ] } ] }",
       3, "unknown part"},
      {"unknown composite", "{\"maps\": [ { \"name\": \"M\", \"actions\": [ { \"name\": \"A\", \"bindings\": [\n"
                            "{ \"composite\": \"3DCube\", \"parts\": {} } ] } ] } ] }", 2, "unknown composite"},
      {"bad processors", "{\"maps\": [ { \"name\": \"M\", \"actions\": [ { \"name\": \"A\",\n\"processors\": \"scale(f=2)\" } ] } ] }", 2,
       "unknown parameter"},
      {"path and composite", "{\"maps\": [ { \"name\": \"M\", \"actions\": [ { \"name\": \"A\", \"bindings\": [\n"
                             "{ \"path\": \"<Keyboard>/w\", \"composite\": \"1DAxis\" } ] } ] } ] }", 2, "either"},
      {"wrong field type", "{\"maps\": [ { \"name\": \"M\", \"actions\": [ { \"name\": \"A\",\n\"bindings\": 3 } ] } ] }", 2,
       "expected an array"},
      {"not an object", "[1, 2]", 0, "expected an object"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets its own file name, because a repeated failure of one file is logged only
    // once.
    const std::filesystem::path file = Write("bad" + std::to_string(n++) + ".json", c.text);
    world_.log().Clear();
    EXPECT_EQ(InputActionAsset::LoadFromFile(file), nullptr);
    const auto entries = world_.log().entries();
    // Fatal, because the checks below read the first entry.
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].level, LogLevel::Error);
    EXPECT_NE(entries[0].text.find(file.string()), std::string::npos) << entries[0].text;
    EXPECT_NE(entries[0].text.find(c.fragment), std::string::npos) << entries[0].text;
    if (c.line > 0) {
      EXPECT_NE(entries[0].text.find("line " + std::to_string(c.line)), std::string::npos) << entries[0].text;
    }
  }
}

TEST_F(AssetFileTest, AFailureIsLoggedOnceUntilTheFileChanges) {
  const std::filesystem::path file = Write("asset.json", "{ \"maps\": 7 }");
  // The load is tried anew and fails each time; only the message is held back after the first.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(InputActionAsset::LoadFromFile(file), nullptr);
  EXPECT_EQ(world_.log().Count(LogLevel::Error), 1u);
  // Still wrong, but in another way: a changed file earns a new message, so the count goes from 1
  // to 2.
  Write("asset.json", "{ \"maps\": [ { \"name\": 3 } ] }");
  EXPECT_EQ(InputActionAsset::LoadFromFile(file), nullptr);
  EXPECT_EQ(world_.log().Count(LogLevel::Error), 2u);
  // Earlier failures must not stick to the path: once the content is valid the same file loads,
  // and nothing more is logged.
  Write("asset.json", "{ \"maps\": [ { \"name\": \"Fixed\" } ] }");
  const auto asset = InputActionAsset::LoadFromFile(file);
  ASSERT_NE(asset, nullptr);
  EXPECT_NE(asset->FindActionMap("Fixed"), nullptr);
  EXPECT_EQ(world_.log().Count(LogLevel::Error), 2u);
}

TEST_F(AssetFileTest, MissingFiles) {
  EXPECT_EQ(InputActionAsset::LoadFromFile(dir_.path() / "none.json"), nullptr);
  // LoadFromFile stays silent about a file that does not exist, unlike one it cannot parse.
  // LoadDefault below does report it, since the default asset is required.
  EXPECT_EQ(world_.log().size(), 0u);  // the caller decides whether that matters

  Application::SetAssetDir(dir_.path());
  EXPECT_EQ(InputActionAsset::DefaultFile(), dir_.path() / "input" / "VMX_InputActions.json");
  EXPECT_EQ(InputActionAsset::LoadDefault(), nullptr);
  EXPECT_EQ(InputActionAsset::LoadDefault(), nullptr);  // retried every frame by its user: said once
  // The asset directory is global, so it is put back as soon as the calls that need it are done.
  Application::SetAssetDir({});
  EXPECT_EQ(world_.log().CountContaining(LogLevel::Error, "missing required asset: "), 1u);
  // Together with the count above, this proves that the one message is all that was logged.
  EXPECT_EQ(world_.log().size(), 1u);
}

TEST_F(AssetFileTest, LoadsThroughResourcesToo) {
  // The same loader serves a resource path, for assets kept under resources/.
  std::filesystem::create_directories(dir_.path() / "resources");
  Write("resources/Pad.json", R"({ "maps": [ { "name": "M", "actions": [
      { "name": "Go", "type": "Axis", "bindings": [ { "path": "<Gamepad>/rightTrigger" } ] } ] } ] })");
  Application::SetAssetDir(dir_.path());
  // The name is given without directory or extension and must resolve to resources/Pad.json under
  // the asset directory.
  const auto asset = Resources::Load<InputActionAsset>("Pad");
  // The directory and the cache are restored before the first fatal check, because a failure there
  // returns at once and would leave both changed for later tests.
  Application::SetAssetDir({});
  Resources::ClearCache();
  ASSERT_NE(asset, nullptr);
  InputAction* go = asset->FindAction("M/Go");
  ASSERT_NE(go, nullptr);
  // Just this one action is enabled, where DefaultAssetTest enables the whole asset.
  go->Enable();
  devices().SetGamepadTrigger(GamepadTrigger::Right, 0.5f);
  Step();
  EXPECT_FLOAT_EQ(go->ReadValue<float>(), 0.5f);
}

}  // namespace
