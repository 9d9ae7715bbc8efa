/*
 * Checks the device state that bindings and game code read from. Tests write through devices() and
 * read back through it or through the static Input functions, which see the same state. Held keys,
 * positions and stick values persist, whereas press and release edges, mouse movement and scroll
 * last for one frame and are gone once Step returns; tests that need them therefore record them
 * inside EveryUpdate. The last tests reach the same state through control paths.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "input/InputFixture.h"
#include "platform/input/Input.h"
#include "platform/input/InputDevices.h"
#include "platform/input/InputTypes.h"

using namespace engine;
using input_test::InputFixture;

namespace {

// Ordered comparisons with NaN are false, so a plain min/max clamp can let it through; writers
// need a separate check for it.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

TEST(InputKeyNames, NamesPeopleWriteMapToKeys) {
  struct Case {
    const char* name;
    Key key;
  };
  // Case and spaces do not matter, and some keys have aliases, such as "Return" for Enter. The
  // whole name has to match: "Alpha1" is a key, but "Alpha12" is None and not the key of its first
  // seven letters.
  const Case cases[] = {
      {"W", Key::W},           {"w", Key::W},             {"upArrow", Key::UpArrow},   {"Up Arrow", Key::UpArrow},
      {"up", Key::UpArrow},    {"1", Key::Digit1},        {"Alpha1", Key::Digit1},     {"Digit0", Key::Digit0},
      {"left shift", Key::LeftShift}, {"LeftControl", Key::LeftCtrl}, {"Return", Key::Enter}, {"F12", Key::F12},
      {"space", Key::Space},   {"", Key::None},           {"WW", Key::None},           {"F13", Key::None},
      {"digit", Key::None},    {"Alpha12", Key::None},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(KeyFromName(c.name), c.key) << c.name;
    // The static member and the free function are two ways to the same lookup and must agree.
    EXPECT_EQ(InputDevices::KeyFromName(c.name), c.key) << c.name;
  }
}

TEST(InputKeyNames, EveryKeyNameRoundTrips) {
  // The cast relies on the values from 1 up to kKeyCount - 1 all being real keys. A key added
  // without a name stops the test here, and one sharing another key's name fails the round trip.
  for (std::size_t i = 1; i < kKeyCount; ++i) {
    const Key key = static_cast<Key>(i);
    ASSERT_FALSE(KeyName(key).empty()) << i;
    EXPECT_EQ(KeyFromName(KeyName(key)), key) << KeyName(key);
  }
  EXPECT_EQ(KeyName(Key::None), "");
  EXPECT_EQ(KeyName(Key::Count), "");
}

using InputDevicesTest = InputFixture;

// What game code sees in Update, frame by frame, while W goes down, stays down and comes up.
TEST_F(InputDevicesTest, KeyEdgesLastOneFrame) {
  // Gets one entry per Update, so comparing the whole vector also proves that each Step ran Update
  // exactly once.
  std::vector<std::string> seen;
  EveryUpdate([&] {
    seen.push_back(std::string(Input::GetKey(Key::W) ? "held" : "-") + (Input::GetKeyDown(Key::W) ? " down" : "") +
                   (Input::GetKeyUp(Key::W) ? " up" : ""));
  });
  Step();
  devices().SetKey(Key::W, true);
  Step(2);
  devices().SetKey(Key::W, false);
  Step(2);
  EXPECT_EQ(seen, (std::vector<std::string>{"-", "held down", "held", "- up", "-"}));
}

// A tap that goes down and up between two frames (a slow frame, a scripted key) is still seen: held
// and pressed for one frame, released the next. A press, release and press again stays held.
TEST_F(InputDevicesTest, TapsBetweenTwoFramesAreSeenForOneFrame) {
  std::vector<std::string> seen;
  EveryUpdate([&] {
    auto& d = devices();
    // Packs the three queries into one word group: "held down" is the first frame of a press, "-
    // up" the frame of a release.
    auto edge = [](bool held, bool down, bool up) {
      return std::string(held ? "held" : "-") + (down ? " down" : "") + (up ? " up" : "");
    };
    seen.push_back(edge(d.GetKey(Key::C), d.GetKeyDown(Key::C), d.GetKeyUp(Key::C)) + " | " +
                   edge(d.GetMouseButton(engine::MouseButton::Left), d.GetMouseButtonDown(engine::MouseButton::Left),
                        d.GetMouseButtonUp(engine::MouseButton::Left)) +
                   " | " +
                   edge(d.GetGamepadButton(engine::GamepadButton::South),
                        d.GetGamepadButtonDown(engine::GamepadButton::South),
                        d.GetGamepadButtonUp(engine::GamepadButton::South)));
  });
  // All six writes land before any frame runs, so the final state is already "up" when the first
  // Update looks.
  devices().SetKey(Key::C, true);
  devices().SetKey(Key::C, false);
  devices().SetMouseButton(engine::MouseButton::Left, true);
  devices().SetMouseButton(engine::MouseButton::Left, false);
  devices().SetGamepadButton(engine::GamepadButton::South, true);
  devices().SetGamepadButton(engine::GamepadButton::South, false);
  // The first frame shows the press as held even though the key is up by then; the release is put
  // off to the second frame so that both edges can be seen.
  Step(2);
  // C ends up down, so the release in the middle is swallowed: the frames read "held down" and
  // "held" with no "up". The mouse and gamepad are left alone and read "-".
  devices().SetKey(Key::C, true);
  devices().SetKey(Key::C, false);
  devices().SetKey(Key::C, true);
  Step(2);
  EXPECT_EQ(seen, (std::vector<std::string>{"held down | held down | held down", "- up | - up | - up",
                                            "held down | - | -", "held | - | -"}));
}

TEST_F(InputDevicesTest, MouseMovementAndScrollLastOneFramePositionStays) {
  Vector2 delta, scroll;
  Vector3 position;
  bool downSeen = false;
  // The captured variables are overwritten in each Update, so after a Step they hold what that
  // frame saw, even where the device has since been cleared.
  EveryUpdate([&] {
    delta = devices().mouseDelta();
    scroll = Input::mouseScrollDelta();
    position = Input::mousePosition();
    downSeen = Input::GetMouseButtonDown(0);
  });
  devices().SetMousePosition({100, 50});
  devices().AddMouseDelta({3, 1});
  devices().AddMouseDelta({2, -1});  // two motion events in one frame add up
  devices().AddScroll({0, 120});
  devices().SetMouseButton(MouseButton::Left, true);
  Step();
  EXPECT_EQ(delta, Vector2(5, 0));
  EXPECT_EQ(scroll, Vector2(0, 120));
  EXPECT_TRUE(downSeen);
  Step();
  EXPECT_EQ(delta, Vector2::zero);
  EXPECT_EQ(scroll, Vector2::zero);
  // The position was set once, before the first frame, and is still there in the second. It comes
  // back as a Vector3 with z at 0.
  EXPECT_EQ(position, Vector3(100, 50, 0));
  EXPECT_FALSE(downSeen);
  EXPECT_TRUE(Input::GetMouseButton(0));
  EXPECT_FALSE(Input::GetMouseButton(3));  // no such button
  EXPECT_FALSE(Input::GetMouseButton(-1));
}

TEST_F(InputDevicesTest, TouchPhasesFollowTheFinger) {
  std::vector<std::string> seen;
  auto phaseName = [](TouchPhase p) {
    switch (p) {
      case TouchPhase::Began: return "Began";
      case TouchPhase::Moved: return "Moved";
      case TouchPhase::Stationary: return "Stationary";
      case TouchPhase::Ended: return "Ended";
      case TouchPhase::Canceled: return "Canceled";
    }
    return "?";
  };
  EveryUpdate([&] {
    std::string s;
    // GetTouch takes a position in the current list, not a finger id; the id is read from the
    // touch itself.
    for (int i = 0; i < Input::touchCount(); ++i) {
      const Touch t = Input::GetTouch(i);
      s += std::to_string(t.fingerId) + ":" + phaseName(t.phase) + " ";
    }
    seen.push_back(s);
  });
  devices().BeginTouch(1, {10, 10});
  Step();                              // Began
  Step();                              // Stationary
  // Two moves in one gap give a single Moved frame, which carries the last position, (20, 12).
  devices().MoveTouch(1, {15, 10});
  devices().MoveTouch(1, {20, 12});
  Step();                              // Moved
  EXPECT_EQ(Input::GetTouch(0).position, Vector2(20, 12));
  devices().EndTouch(1);
  devices().BeginTouch(2, {300, 40});
  // Finger 2 is already up when the frame starts, yet it shows Began first and Ended one frame
  // later, as a quick key tap does. Finger 1 ends in the earlier of those frames and is then
  // dropped from the list, so finger 2 moves to index 0.
  devices().EndTouch(2);               // a tap between two frames
  Step();                              // 1 Ended, 2 Began
  Step();                              // 2 Ended
  Step();                              // none
  EXPECT_EQ(seen, (std::vector<std::string>{"1:Began ", "1:Stationary ", "1:Moved ", "1:Ended 2:Began ", "2:Ended ", ""}));
}

TEST_F(InputDevicesTest, TouchDeltaIsTheMovementOfTheFrame) {
  devices().BeginTouch(4, {10, 10});
  Step();
  devices().MoveTouch(4, {15, 10});
  devices().MoveTouch(4, {20, 12});
  // Read before the next Step, so moves count at once and add up from where the frame began: (20,
  // 12) minus (10, 10) is (10, 2). The Step then zeroes the delta although the finger is still
  // down.
  EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vector2(10, 2));
  Step();
  EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vector2::zero);
  // Unknown fingers and indices are nothing.
  devices().MoveTouch(9, {1, 1});
  // Moving or ending a finger that never began does not create a touch, so the count stays at 1.
  // An index outside the list yields a touch with id 0.
  devices().EndTouch(9);
  EXPECT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(5).fingerId, 0);
  EXPECT_EQ(Input::GetTouch(-1).fingerId, 0);
}

TEST_F(InputDevicesTest, FocusLossReleasesEverythingHeld) {
  devices().SetKey(Key::W, true);
  devices().SetKey(Key::LeftShift, true);
  devices().SetMouseButton(MouseButton::Right, true);
  devices().SetGamepadButton(GamepadButton::South, true);
  devices().SetGamepadTrigger(GamepadTrigger::Right, 0.8f);
  devices().SetGamepadStick(GamepadStick::Left, {0.5f, 0.5f});
  devices().SetSteeringWheelAxis(SteeringWheelAxis::Throttle, 0.9f);
  devices().SetXRButton(XRHand::Left, XRButton::Primary, true);
  devices().BeginTouch(1, {5, 5});
  // Runs a frame so that everything above is an established hold, not a press still waiting to be
  // seen.
  Step();

  // Takes effect at once: the release edges and zeroed axes are read below without a Step in
  // between.
  devices().ResetAll();
  EXPECT_TRUE(Input::GetKeyUp(Key::W));  // the release is seen like any other
  EXPECT_FALSE(Input::GetKey(Key::LeftShift));
  EXPECT_FALSE(Input::GetMouseButton(1));
  EXPECT_TRUE(devices().GetGamepadButtonUp(GamepadButton::South));
  EXPECT_EQ(devices().gamepad().rightTrigger, 0.0f);
  EXPECT_EQ(devices().gamepad().leftStick, Vector2::zero);
  // Plain indices into the state arrays: axes[1] is the throttle written above, and buttons[0] on
  // the controller is the primary button.
  EXPECT_EQ(devices().steeringWheel().axes[1], 0.0f);
  EXPECT_FALSE(devices().xrController(XRHand::Left).buttons[0]);
  EXPECT_TRUE(devices().gamepadConnected());  // losing focus does not unplug anything
  ASSERT_EQ(Input::touchCount(), 1);
  // A canceled touch stays listed until the next Step, which gives game code one frame to notice
  // that the gesture was broken off.
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Canceled);
  Step();
  EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(InputDevicesTest, WritersClampAndRefuseNonsense) {
  // Each component is clamped on its own, so (2, -3) becomes (1, -1) and is not scaled back to
  // unit length. Steering is limited to -1..1, while triggers and pedals are limited to 0..1,
  // which turns a brake of -0.5 into 0.
  devices().SetGamepadStick(GamepadStick::Right, {2.0f, -3.0f});
  devices().SetGamepadTrigger(GamepadTrigger::Left, 1.5f);
  devices().SetGamepadTrigger(GamepadTrigger::Right, kNaN);
  devices().SetSteeringWheelAxis(SteeringWheelAxis::Steer, -4.0f);
  devices().SetSteeringWheelAxis(SteeringWheelAxis::Brake, -0.5f);
  // An axis or button index outside the array has to be ignored. No value is read back for these
  // two calls; the untouched neighbours are checked below.
  devices().SetSteeringWheelAxis(99, 1.0f);
  devices().SetSteeringWheelButton(-1, true);
  devices().SetXRTrigger(XRHand::Right, 7.0f);
  // Refusal goes by component: the NaN leaves x at 0, while the valid y of 3 is stored.
  devices().SetMousePosition({kNaN, 3.0f});
  devices().SetKey(Key::None, true);
  devices().SetKey(static_cast<Key>(250), true);
  // Width and height never drop below 1, so code that divides by them does not meet a zero.
  devices().SetScreenSize(0, -5);

  EXPECT_EQ(devices().gamepad().rightStick, Vector2(1, -1));
  EXPECT_EQ(devices().gamepad().leftTrigger, 1.0f);
  EXPECT_EQ(devices().gamepad().rightTrigger, 0.0f);
  EXPECT_EQ(devices().steeringWheel().axes[0], -1.0f);
  EXPECT_EQ(devices().steeringWheel().axes[2], 0.0f);
  EXPECT_EQ(devices().xrController(XRHand::Right).trigger, 1.0f);
  EXPECT_EQ(devices().mousePosition(), Vector2(0, 3));
  EXPECT_FALSE(devices().GetKey(Key::None));
  EXPECT_FALSE(devices().GetKey(static_cast<Key>(250)));
  EXPECT_EQ(devices().screenWidth(), 1);
  EXPECT_EQ(devices().screenHeight(), 1);
}

TEST_F(InputDevicesTest, UnpluggedGamepadHoldsNothing) {
  devices().SetGamepadButton(GamepadButton::North, true);
  devices().SetGamepadStick(GamepadStick::Left, {0.7f, 0});
  // Writing to the gamepad is enough for it to count as connected; the test makes no explicit
  // connect call.
  EXPECT_TRUE(devices().gamepadConnected());
  devices().SetGamepadConnected(false);
  // Disconnecting clears the held button and the stick immediately, without waiting for a frame.
  EXPECT_FALSE(devices().GetGamepadButton(GamepadButton::North));
  EXPECT_EQ(devices().ReadControl("<Gamepad>/leftStick"), Vector2::zero);
}

TEST_F(InputDevicesTest, AccelerometerReadsOnlyWhenPresentAndSwitchedOn) {
  EXPECT_FALSE(Input::accelerometerPresent());
  // The switch is remembered while there is no sensor: once one appears below, it reads without
  // being enabled again. Switching it off hides the reading but not the sensor's presence.
  devices().EnableAccelerometer(true);
  EXPECT_EQ(Input::acceleration(), Vector3::zero);  // no sensor
  devices().SetAccelerometer(true, {0.3f, -1.0f, 0.0f});
  EXPECT_EQ(Input::acceleration(), Vector3(0.3f, -1.0f, 0.0f));
  devices().EnableAccelerometer(false);
  EXPECT_EQ(Input::acceleration(), Vector3::zero);
  EXPECT_TRUE(Input::accelerometerPresent());
}

// Scenarios and tests drive devices by the same paths the bindings use.
TEST_F(InputDevicesTest, ControlsAreWrittenAndReadByPath) {
  struct Case {
    const char* path;
    Vector2 write;
    Vector2 read;  // what the same path reads back
  };
  // A control with one value keeps it in x, whatever axis it stands for: "<Mouse>/scroll/y" is
  // written and read as (120, 0). A stick direction such as "down" is a positive amount, so it
  // reads back 1 although the stick itself points to negative y.
  const Case cases[] = {
      {"<Keyboard>/w", {1, 0}, {1, 0}},
      {"<keyboard>/UPARROW", {1, 0}, {1, 0}},
      {"<Keyboard>/shift", {1, 0}, {1, 0}},
      {"<Mouse>/scroll/y", {120, 0}, {120, 0}},
      {"<Mouse>/delta", {4, -2}, {4, -2}},
      {"<Mouse>/middleButton", {1, 0}, {1, 0}},
      {"<Gamepad>/leftStick/x", {-0.5f, 0}, {-0.5f, 0}},
      {"<Gamepad>/leftStick/down", {1, 0}, {1, 0}},
      {"<Gamepad>/rightStick", {0.25f, 0.5f}, {0.25f, 0.5f}},
      {"<Gamepad>/dpad", {0, -1}, {0, -1}},
      {"<Gamepad>/rightTrigger", {0.7f, 0}, {0.7f, 0}},
      {"<SteeringWheel>/shifter3", {1, 0}, {1, 0}},
      {"<SteeringWheel>/button31", {1, 0}, {1, 0}},
      {"<SteeringWheel>/clutch", {0.4f, 0}, {0.4f, 0}},
      {"<XRController>{LeftHand}/trigger", {0.3f, 0}, {0.3f, 0}},
      {"<XRController>{RightHand}/thumbstick/y", {-0.6f, 0}, {-0.6f, 0}},
  };
  for (const Case& c : cases) {
    // Without this, state written by an earlier row on the same device could make a later row pass
    // or fail wrongly.
    devices().Clear();
    ASSERT_TRUE(devices().SetControl(c.path, c.write)) << c.path;
    EXPECT_EQ(devices().ReadControl(c.path), c.read) << c.path;
  }

  // They land on the device fields the game reads directly.
  devices().Clear();
  // One path can drive several fields: "shift" sets both shift keys, just as a controller path
  // without a hand sets both controllers further down.
  devices().SetControl("<Keyboard>/shift", 1.0f);
  EXPECT_TRUE(devices().GetKey(Key::LeftShift) && devices().GetKey(Key::RightShift));
  devices().SetControl("<Gamepad>/leftStick/down", 1.0f);
  EXPECT_EQ(devices().gamepad().leftStick, Vector2(0, -1));
  devices().SetControl("<SteeringWheel>/shifter3", 1.0f);
  EXPECT_TRUE(devices().steeringWheel().buttons[static_cast<int>(SteeringWheelButton::Shifter3)]);
  devices().SetControl("<XRController>/primaryButton", 1.0f);  // no hand: both controllers
  EXPECT_TRUE(devices().xrController(XRHand::Left).buttons[0] && devices().xrController(XRHand::Right).buttons[0]);
}

TEST_F(InputDevicesTest, PathsThatNameNoControl) {
  // Near misses of valid paths: a device with no control, a segment too many, a hand on a device
  // that has none, an unclosed bracket. button32 is one past button31, which the test above
  // accepts, and "button1x" must not pass as button1.
  const char* paths[] = {
      "", "<Keyboard>", "<Keyboard>/", "Keyboard/w", "<Keyboard>/ww", "<Keyboard>/w/x", "<Keyboard>{LeftHand}/w",
      "<Gamepad>/leftStick/z", "<Gamepad>/rightTrigger/x", "<Joystick>/x", "<Mouse>/leftButton/up",
      "<SteeringWheel>/button32", "<SteeringWheel>/axis-1", "<SteeringWheel>/button1x",
      "<XRController>{Head}/trigger", "<XRController>{LeftHand}/grip/x", "<Gamepad", "<Gamepad>{x/leftStick",
  };
  for (const char* path : paths) {
    EXPECT_FALSE(devices().SetControl(path, 1.0f)) << path;
    // SetControl reports a bad path by returning false, but ReadControl has only its value: zero
    // looks the same as a control at rest.
    EXPECT_EQ(devices().ReadControl(path), Vector2::zero) << path;
  }
}

}  // namespace
