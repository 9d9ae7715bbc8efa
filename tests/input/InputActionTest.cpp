/*
 * Exercises the path from raw device state to action values and events. Two plain tests parse
 * processor text and run the result on vectors; the fixture tests bind an action, enable it, write
 * device state through devices(), and call Step() to run a frame before they read the action or
 * what its callbacks recorded. Device state carries over from one Step to the next, so tests that
 * loop over independent cases clear it between rows. Later tests cover enabling, binding masks,
 * teardown from inside a callback and lookup by name.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "input/InputFixture.h"
#include "platform/input/InputAction.h"
#include "platform/input/InputActionAsset.h"
#include "platform/input/InputActionMap.h"
#include "platform/input/InputProcessor.h"

using namespace engine;
using input_test::InputFixture;

namespace {

// The tolerance is absolute and applies to each component, since scaled and normalised floats
// rarely land exactly on the decimal written in the test.
void ExpectNear(Vector2 actual, Vector2 expected, const std::string& what) {
  EXPECT_NEAR(actual.x, expected.x, 1e-5f) << what;
  EXPECT_NEAR(actual.y, expected.y, 1e-5f) << what;
}

TEST(InputProcessors, TransformValues) {
  // dims is the number of components the control really has. With dims 1 the y value is passed
  // through untouched, as (8, 5) scaled by 0.25 giving (2, 5) shows.
  struct Case {
    const char* text;
    Vector2 in;
    int dims;
    Vector2 out;
  };
  // Deadzones map min..max onto 0..1 and clamp outside it. For the stick (0.3, 0.4), length 0.5
  // becomes (0.5 - 0.125) / 0.8 = 0.46875, and along the direction (0.6, 0.8) that is (0.28125,
  // 0.375). The axis version treats x and y separately: 0.5 gives (0.5 - 0.1) / 0.8 = 0.5, while
  // -0.05 lies under min and drops to 0.
  const Case cases[] = {
      {"scale(factor=0.25)", {8, -4}, 2, {2, -1}},
      {"scale(factor=0.25)", {8, 5}, 1, {2, 5}},  // an axis scales x only
      {"invert", {1, -2}, 2, {-1, 2}},
      {"scale(factor=0.001),invert", {0, 120}, 2, {0, -0.12f}},
      {"scaleVector2(x=2,y=-1)", {1, 1}, 2, {2, -1}},
      {"invertVector2(invertX=false)", {1, 1}, 2, {1, -1}},
      {"stickDeadzone", {0.1f, 0.05f}, 2, {0, 0}},
      {"stickDeadzone", {0.95f, 0}, 2, {1, 0}},
      {"stickDeadzone", {0, -0.95f}, 2, {0, -1}},
      // Length 0.5 rescaled from 0.125..0.925 to 0..1, direction kept.
      {"stickDeadzone(min=0.125,max=0.925)", {0.3f, 0.4f}, 2, {0.28125f, 0.375f}},
      {"stickDeadzone(min=0.2,max=0.8)", {-0.5f, 0}, 1, {-0.5f, 0}},
      {"axisDeadzone(min=0.1,max=0.9)", {0.5f, -0.05f}, 2, {0.5f, 0}},
      {"axisDeadzone(min=0.1,max=0.9)", {-0.95f, 0}, 1, {-1, 0}},
      {"axisDeadzone(min=0.5,max=0.5)", {0.6f, 0.4f}, 2, {1, 0}},  // a step, not a division by zero
      {"  SCALE( factor = 2 ) , Invert ", {1, 0}, 1, {-2, 0}},
      {"", {3, 4}, 2, {3, 4}},
  };
  for (const Case& c : cases) {
    std::vector<InputProcessor> list;
    std::string error;
    // Stops at a parse failure, because applying whatever the list then holds would only add a
    // misleading value mismatch.
    ASSERT_TRUE(InputProcessor::ParseList(c.text, list, error)) << c.text << ": " << error;
    Vector2 v = c.in;
    // Each processor takes the previous one's output, in the order written: 120 scaled by 0.001 is
    // 0.12, and invert then makes it -0.12.
    for (const InputProcessor& p : list) v = p.Apply(v, c.dims);
    ExpectNear(v, c.out, c.text);
  }
}

TEST(InputProcessors, MalformedListsAreRefusedWhole) {
  // Several entries start with a perfectly good processor, so the parser has to read to the end of
  // the text before it may commit anything.
  const char* bad[] = {
      "scale(factr=2)", "bogus", "scale(factor=)", "scale(factor=1", "scale(factor=1),,invert",
      "stickDeadzone(min=abc)", "invert(x=1)", "scale(factor=1)x", "scale)(", ",invert", "scale(factor=inf)",
  };
  for (const char* text : bad) {
    // Seeding the list with one processor lets the size check catch both mistakes: a cleared list
    // would have 0 entries, and a partly added one 2 or more.
    std::vector<InputProcessor> list{InputProcessor::Invert()};
    std::string error;
    EXPECT_FALSE(InputProcessor::ParseList(text, list, error)) << text;
    EXPECT_FALSE(error.empty()) << text;
    EXPECT_EQ(list.size(), 1u) << text;  // nothing half-added
  }
}

using InputActionTest = InputFixture;

TEST_F(InputActionTest, OneDimensionalCompositeSides) {
  struct Case {
    const char* composite;
    bool negative, positive;
    float expected;
  };
  // One side alone yields its own limit, minValue or maxValue. With both held and no winner named,
  // -1..1 gives 0 but 0..1 gives 1, so the result there is not simply the midpoint of the range.
  // whichSideWins=1 picks the positive side and 2 the negative.
  const Case cases[] = {
      {"1DAxis(minValue=0,maxValue=1)", false, false, 0},
      {"1DAxis(minValue=0,maxValue=1)", false, true, 1},
      {"1DAxis(minValue=0,maxValue=1)", true, false, 0},  // one-sided: the negative side does nothing
      {"1DAxis(minValue=0,maxValue=1)", true, true, 1},
      {"1DAxis(minValue=-1,maxValue=1)", true, false, -1},
      {"1DAxis(minValue=-1,maxValue=1)", false, true, 1},
      {"1DAxis(minValue=-1,maxValue=1)", true, true, 0},  // both cancel out
      {"1DAxis", true, false, -1},                         // two-sided unless told otherwise
      {"1DAxis(whichSideWins=1)", true, true, 1},
      {"1DAxis(whichSideWins=2)", true, true, -1},
      {"1DAxis(minValue=-0.5,maxValue=2)", true, false, -0.5f},
      {"1DAxis(minValue=-0.5,maxValue=2)", false, true, 2},
  };
  for (const Case& c : cases) {
    // The fixture's devices outlive a row, so keys left down by the previous row would otherwise
    // leak into this one. The action is rebuilt per row anyway.
    devices().Clear();
    InputAction action("Axis", InputActionType::Axis);
    std::string error;
    action.AddCompositeBinding(c.composite, {}, &error).With("negative", "<Keyboard>/a").With("positive", "<Keyboard>/d");
    ASSERT_TRUE(error.empty()) << c.composite << ": " << error;
    action.Enable();
    devices().SetKey(Key::A, c.negative);
    devices().SetKey(Key::D, c.positive);
    Step();
    // The two flags print as digits, so "10" in a failure means only the negative side was held.
    EXPECT_FLOAT_EQ(action.ReadValue<float>(), c.expected) << c.composite << " " << c.negative << c.positive;
  }
}

TEST_F(InputActionTest, TwoDimensionalCompositeModes) {
  InputAction digital("Move", InputActionType::Vector2);
  digital.AddCompositeBinding("2DVector")
      .With("up", "<Keyboard>/w")
      .With("down", "<Keyboard>/s")
      .With("left", "<Keyboard>/a")
      .With("right", "<Keyboard>/d");
  // mode=2 keeps the analog amounts: left 0.2 and up 0.3 read as (-0.2, 0.3). The default mode
  // instead shortens W plus D, which is (1, 1), to length 1. Sides without a binding add nothing.
  InputAction analog("Look", InputActionType::Vector2);
  analog.AddCompositeBinding("2DVector(mode=2)")
      .With("up", "<Gamepad>/rightTrigger")
      .With("left", "<Gamepad>/leftTrigger");
  digital.Enable();
  analog.Enable();
  devices().SetKey(Key::W, true);
  devices().SetKey(Key::D, true);
  devices().SetGamepadTrigger(GamepadTrigger::Right, 0.3f);
  devices().SetGamepadTrigger(GamepadTrigger::Left, 0.2f);
  Step();
  ExpectNear(digital.ReadValue<Vector2>(), Vector2(0.70710678f, 0.70710678f), "digital, normalised");
  ExpectNear(analog.ReadValue<Vector2>(), Vector2(-0.2f, 0.3f), "analog");
}

TEST_F(InputActionTest, StrongestBindingWinsWhateverItsSign) {
  InputAction steer("Steer", InputActionType::Axis);
  steer.AddBinding("<Gamepad>/leftStick/x");
  steer.AddBinding("<SteeringWheel>/steer");
  steer.Enable();
  // Bindings compete by magnitude, so -0.8 beats 0.3. Once the wheel drops to -0.1 the stick takes
  // over again, although nothing rewrote it: its 0.3 is still standing from the first frame.
  devices().SetGamepadStick(GamepadStick::Left, {0.3f, 0});
  devices().SetSteeringWheelAxis(SteeringWheelAxis::Steer, -0.8f);
  Step();
  EXPECT_FLOAT_EQ(steer.ReadValue<float>(), -0.8f);
  EXPECT_EQ(steer.activeControl(), "<SteeringWheel>/steer");
  devices().SetSteeringWheelAxis(SteeringWheelAxis::Steer, -0.1f);
  Step();
  EXPECT_FLOAT_EQ(steer.ReadValue<float>(), 0.3f);
  EXPECT_EQ(steer.activeControl(), "<Gamepad>/leftStick/x");
}

// Binding processors run before the action's; the comparison is on the processed values.
TEST_F(InputActionTest, ProcessorsRunBindingFirstThenAction) {
  InputAction look("Look", InputActionType::Vector2);
  look.AddBinding("<Mouse>/delta").WithProcessors("scale(factor=0.1)");
  look.AddBinding("<Gamepad>/rightStick");
  // The scale belongs to the mouse binding alone, while invert acts on the action's result. Delta
  // (5, 0) becomes (0.5, 0), outranks the stick's length of 0.4, and is then flipped to (-0.5, 0).
  ASSERT_TRUE(look.AddProcessors("invert"));
  look.Enable();
  devices().SetMouseDelta({5, 0});  // 0.5 after scaling: beats the stick's 0.4
  devices().SetGamepadStick(GamepadStick::Right, {0, 0.4f});
  Step();
  ExpectNear(look.ReadValue<Vector2>(), Vector2(-0.5f, 0), "mouse wins");
  EXPECT_FLOAT_EQ(look.ReadValue<float>(), 0.5f);  // a vector read as a float is its length
}

// Tallies an action's events. The subscribed lambdas keep a pointer to this object, so it must
// stay at one address while events can still arrive; a copy would not receive the counts.
struct Counts {
  int performed = 0;
  int canceled = 0;
  std::vector<float> values;
  void Watch(InputAction& a) {
    a.performed.Subscribe([this](const InputAction::CallbackContext& c) {
      ++performed;
      // The value is read inside the callback, so it is the one that caused the event and not
      // whatever the action holds later.
      values.push_back(c.ReadValue<float>());
    });
    a.canceled.Subscribe([this](const InputAction::CallbackContext&) { ++canceled; });
  }
};

// An analog trigger on a button: performed crossing 0.5 up, canceled below 0.375, once each.
TEST_F(InputActionTest, ButtonPressPointWithReleaseBelowIt) {
  InputAction fire("Fire", InputActionType::Button);
  fire.AddBinding("<Gamepad>/rightTrigger");
  fire.Enable();
  Counts counts;
  counts.Watch(fire);
  // One row per Step. The flags describe that frame alone, while performed and canceled are
  // running totals. The gap between the two thresholds matters at 0.45: it is under the press
  // point, yet the button stays pressed because it has not fallen below 0.375.
  struct Frame {
    float trigger;
    bool pressed, pressedThisFrame, releasedThisFrame;
    int performed, canceled;
  };
  const Frame frames[] = {
      {0.4f, false, false, false, 0, 0}, {0.6f, true, true, false, 1, 0}, {0.9f, true, false, false, 1, 0},
      {0.45f, true, false, false, 1, 0}, {0.3f, false, false, true, 1, 1}, {0.0f, false, false, false, 1, 1},
      {1.0f, true, true, false, 2, 1},
  };
  for (const Frame& f : frames) {
    devices().SetGamepadTrigger(GamepadTrigger::Right, f.trigger);
    Step();
    SCOPED_TRACE(f.trigger);
    EXPECT_EQ(fire.IsPressed(), f.pressed);
    EXPECT_EQ(fire.WasPressedThisFrame(), f.pressedThisFrame);
    EXPECT_EQ(fire.WasReleasedThisFrame(), f.releasedThisFrame);
    EXPECT_EQ(counts.performed, f.performed);
    EXPECT_EQ(counts.canceled, f.canceled);
    // The analog value is reported even when the button does not count as pressed: the first row
    // reads 0.4.
    EXPECT_FLOAT_EQ(fire.ReadValue<float>(), f.trigger);
  }
}

TEST_F(InputActionTest, ValueActionPerformsOnEachChangeAndCancelsAtZero) {
  InputAction throttle("Throttle", InputActionType::Axis);
  throttle.AddBinding("<Gamepad>/rightTrigger");
  throttle.Enable();
  Counts counts;
  counts.Watch(throttle);
  // Repeats are silent: the second 0.2 performs nothing, and the second 0.0 does not cancel again.
  for (float v : {0.2f, 0.2f, 0.7f, 0.0f, 0.0f}) {
    devices().SetGamepadTrigger(GamepadTrigger::Right, v);
    Step();
  }
  EXPECT_EQ(counts.values, (std::vector<float>{0.2f, 0.7f}));
  EXPECT_EQ(counts.canceled, 1);
}

TEST_F(InputActionTest, DisabledActionReadsZeroAndCancelsWhatWasHeld) {
  InputAction brake("Brake", InputActionType::Button);
  brake.AddBinding("<Keyboard>/s");
  Counts counts;
  counts.Watch(brake);
  devices().SetKey(Key::S, true);
  Step();
  EXPECT_EQ(counts.performed, 0);  // not enabled yet
  brake.Enable();
  Step();
  EXPECT_EQ(counts.performed, 1);  // a key already held counts once the action is on
  // Cancelling happens inside Disable itself; the checks below run without another Step.
  brake.Disable();
  EXPECT_EQ(counts.canceled, 1);
  EXPECT_FALSE(brake.IsPressed());
  EXPECT_EQ(brake.ReadValue<float>(), 0.0f);
  EXPECT_EQ(brake.phase(), InputActionPhase::Disabled);
  // S is still down here, so this frame would show a disabled action reacting to a held key.
  Step();
  brake.Disable();  // twice is once
  EXPECT_EQ(counts.performed, 1);
  EXPECT_EQ(counts.canceled, 1);
  // The count is shared by the whole input system, so the repeated Disable must not be subtracted
  // a second time.
  EXPECT_EQ(InputSystem::enabledActionCount(), 0u);
}

TEST_F(InputActionTest, BindingMaskKeepsOneScheme) {
  InputActionAsset asset;
  InputAction& throttle = asset.AddActionMap("Vehicle").AddAction("Throttle", InputActionType::Axis);
  throttle.AddBinding("<Keyboard>/w", "Keyboard Mouse");
  throttle.AddBinding("<Gamepad>/rightTrigger", "Gamepad;Other");
  asset.Enable();
  // W stays held throughout, so a keyboard binding that slipped past the mask would read 1.0 and
  // not 0.4. Masks ignore case and match one name in a semicolon-separated list. After the last
  // mask the keyboard counts again and its 1.0 wins.
  devices().SetKey(Key::W, true);
  devices().SetGamepadTrigger(GamepadTrigger::Right, 0.4f);
  asset.SetBindingMask("gamepad");
  Step();
  EXPECT_FLOAT_EQ(throttle.ReadValue<float>(), 0.4f);
  asset.SetBindingMask("Other");
  Step();
  EXPECT_FLOAT_EQ(throttle.ReadValue<float>(), 0.4f);
  asset.SetBindingMask("");
  Step();
  EXPECT_FLOAT_EQ(throttle.ReadValue<float>(), 1.0f);
}

// A callback may tear things down; callbacks of actions that are gone or off are dropped.
TEST_F(InputActionTest, CallbacksMayDisableOrDestroyActions) {
  // The asset owns the map and both actions, so the references below dangle once it is reset and
  // must not be used after that.
  auto asset = std::make_shared<InputActionAsset>();
  InputActionMap& map = asset->AddActionMap("Map");
  InputAction& first = map.AddAction("First");
  InputAction& second = map.AddAction("Second");
  first.AddBinding("<Keyboard>/space");
  second.AddBinding("<Keyboard>/space");
  asset->Enable();
  int secondPerformed = 0;
  first.performed.Subscribe([&](const InputAction::CallbackContext& c) {
    EXPECT_EQ(c.action, &first);
    EXPECT_EQ(c.control, "<Keyboard>/space");
    // Last statement in the callback, so neither the context nor first is touched after its owner
    // is gone.
    asset.reset();  // destroys both actions mid-frame
  });
  second.performed.Subscribe([&](const InputAction::CallbackContext&) { ++secondPerformed; });
  devices().SetKey(Key::Space, true);
  // Both actions share the key and are due in the same frame, which makes second's callback the
  // one to be dropped. The extra frame shows that nothing stale is evaluated later.
  Step(2);
  EXPECT_EQ(secondPerformed, 0);
  EXPECT_EQ(InputSystem::enabledActionCount(), 0u);
}

// The host and a fixture may both put an input system in the loop: the frame is still evaluated
// and rolled over once.
TEST_F(InputActionTest, ASecondInputSystemChangesNothing) {
  InputSystem second;
  world_.world().AddSystem(&second);
  InputAction jump("Jump");
  jump.AddBinding("<Keyboard>/space");
  jump.Enable();
  int performed = 0;
  jump.performed.Subscribe([&](const InputAction::CallbackContext&) { ++performed; });
  bool pressedInUpdate = false, keyDownInUpdate = false;
  // Sampled during Update, where game code looks. Were the frame rolled over early by the second
  // system, the key edge would be lost before this ran.
  EveryUpdate([&] {
    pressedInUpdate = jump.WasPressedThisFrame();
    keyDownInUpdate = devices().GetKeyDown(Key::Space);
  });
  devices().SetKey(Key::Space, true);
  devices().SetMouseDelta({3, 0});
  Step();
  EXPECT_TRUE(pressedInUpdate);
  EXPECT_TRUE(keyDownInUpdate);
  EXPECT_EQ(performed, 1);
  // Frame-long values are already cleared when Step returns.
  EXPECT_EQ(devices().mouseDelta(), Vector2::zero);
  Step();
  EXPECT_FALSE(pressedInUpdate);
  // The world was given a pointer to a local object, so it has to be taken out before that object
  // goes out of scope.
  world_.world().RemoveSystem(&second);
}

TEST_F(InputActionTest, FindsActionsByPathAndByName) {
  InputActionAsset asset;
  InputActionMap& vehicle = asset.AddActionMap("Vehicle");
  InputAction& startStop = vehicle.AddAction("Start/Stop Engine");
  InputAction& lookBack = asset.AddActionMap("Camera").AddAction("Look Back");
  // Action names may contain a slash. "Vehicle" names a map, so the rest is the action; in the
  // next lookup "Start" names no map, so the whole text is tried as an action name.
  EXPECT_EQ(asset.FindAction("Vehicle/Start/Stop Engine"), &startStop);
  EXPECT_EQ(asset.FindAction("Start/Stop Engine"), &startStop);
  EXPECT_EQ(asset.FindAction("camera/look back"), &lookBack);
  EXPECT_EQ(asset.FindAction("Look Back"), &lookBack);
  EXPECT_EQ(asset.FindAction("Vehicle/Look Back"), nullptr);  // the map was named: no looking elsewhere
  EXPECT_EQ(asset.FindAction("Camera/Start"), nullptr);
  EXPECT_EQ(asset.FindAction(""), nullptr);
  // Adding a name that differs only in case returns the existing action, which keeps its first
  // spelling, as fullName shows.
  EXPECT_EQ(&vehicle.AddAction("start/stop engine"), &startStop);  // one action per name
  EXPECT_EQ(startStop.fullName(), "Vehicle/Start/Stop Engine");
}

}  // namespace
