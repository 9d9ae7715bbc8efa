// The scenario runner: the file's checks, the UI steps against a small panel, touches with two
// fingers, waits in game and real time, held driving inputs through the input manager.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/ScenarioRunner.h"
#include "app/ScenarioScript.h"
#include "platform/app/Application.h"
#include "platform/core/Time.h"
#include "platform/input/InputDevices.h"
#include "platform/input/InputSystem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/PointerHandlers.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "test_support/HeadlessWorld.h"
#include "vehicle/VMX_Settings.h"
#include "vehicle_scene/VMX_InputManager.h"

namespace {

using furrow::ParseScenario;
using furrow::ScenarioError;
using Json = nlohmann::json;

// --- the file ------------------------------------------------------------------------------------

TEST(ScenarioFile, RefusesWhatCannotRunAndNamesTheStep) {
  // The step numbers count from zero, so the bad second step of the "jump" row is reported as 1.
  const struct {
    const char* text;
    int step;  // -1: the file as a whole
    // Empty when the failure belongs to no single operation: the file as a whole is bad, or the
    // step is not an object with exactly one key.
    const char* op;
    const char* fragment;
  } cases[] = {
      {"{\"steps\": [", -1, "", "not JSON at line 1"},
      {"[]", -1, "", "expected an object"},
      {"{\"seed\": 1}", -1, "", "no \"steps\""},
      {"{\"seed\": -4, \"steps\": []}", -1, "", "seed"},
      {"{\"steps\": [], \"stpes\": 1}", -1, "", "unknown key \"stpes\""},
      {"{\"steps\": [{\"wait\": 1}, {\"jump\": 2}]}", 1, "jump", "unknown step \"jump\""},
      {"{\"steps\": [{\"wait\": 1, \"print\": [\"time\"]}]}", 0, "", "one key, got 2 keys"},
      {"{\"steps\": [\"wait\"]}", 0, "", "one key, got a string"},
      {"{\"steps\": [{\"wait\": -1}]}", 0, "wait", "0 or more"},
      {"{\"steps\": [{\"wait_real\": 1e9}]}", 0, "wait_real", "at most"},
      {"{\"steps\": [{\"set\": {\"coins\": true}}]}", 0, "set", "integer, a float or a string"},
      {"{\"steps\": [{\"set\": {\"coins\": 5000000000}}]}", 0, "set", "does not fit"},
      {"{\"steps\": [{\"save\": false}]}", 0, "save", "expected true"},
      {"{\"steps\": [{\"load\": \"moon\"}]}", 0, "load", "unknown scene \"moon\""},
      {"{\"steps\": [{\"touch\": {\"path\": \"gasButton\", \"secnods\": 1}}]}", 0, "touch", "unknown key \"secnods\""},
      {"{\"steps\": [{\"touch\": {\"path\": \"gasButton\", \"finger\": 12}}]}", 0, "touch", "outside 0..9"},
      {"{\"steps\": [{\"hold\": {\"throttle\": 1}}]}", 0, "hold", "needs \"seconds\""},
      {"{\"steps\": [{\"hold\": {\"steer\": 2, \"seconds\": 1}}]}", 0, "hold", "outside -1..1"},
      {"{\"steps\": [{\"until\": {\"timeout\": 1}}]}", 0, "until", "names no condition"},
      {"{\"steps\": [{\"print\": [\"speed\"]}]}", 0, "print", "unknown query \"speed\""},
      {"{\"steps\": [{\"print\": [\"vehicle:sped\"]}]}", 0, "print", "no field \"sped\""},
      {"{\"steps\": [{\"print\": [\"camera:TPSDistance\", \"store:\"]}]}", 0, "print", "names nothing"},
      {"{\"steps\": [{\"type\": {\"path\": \"NameField\"}}]}", 0, "type", "needs a \"path\" and a \"text\""},
      {"{\"steps\": [{\"click\": \"\"}]}", 0, "click", "must not be empty"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    ScenarioError error;
    // Each text must be refused while it is read, before any step could run. The error then has to
    // say where the fault is and what it is; the message is matched by a fragment, so its other
    // wording may change.
    EXPECT_FALSE(ParseScenario(c.text, error));
    EXPECT_EQ(error.step, c.step);
    EXPECT_EQ(error.op, c.op);
    EXPECT_NE(error.message.find(c.fragment), std::string::npos) << error.message;
  }
}

TEST(ScenarioFile, ReadsEveryStepKind) {
  ScenarioError error;
  const auto s = ParseScenario(R"({"seed": 7, "steps": [
      {"set": {"coins": 5, "volume": 0.5, "name": "Ann"}}, {"save": true}, {"load": "hill"}, {"load": 1},
      {"wait": 0.5}, {"wait_real": 1}, {"click": "PausePanel/ResumeBtn"},
      {"touch": {"path": "gasButton", "seconds": 2, "dx": -30, "finger": 1, "async": true}},
      {"type": {"path": "NameField", "text": "Bob"}}, {"press": "Change Camera"}, {"release": "Change Camera"},
      {"hold": {"throttle": 0.5, "steer": -1, "seconds": 3}},
      {"until": {"scene": "menu", "active": "A", "inactive": "B", "store": {"coins": 5}, "timeout": 4}},
      {"print": ["store:coins", "vehicle:speed", "camera:cameraMode", "log:last"]}, {"screenshot": "a.png"}
    ]})",
                               error);
  // Must be an ASSERT: the lines below dereference the result.
  ASSERT_TRUE(s) << error.message;
  ASSERT_EQ(s->steps.size(), 15u);
  EXPECT_EQ(*s->seed, 7u);
  // The order in the text is coins, volume, name; sorted it is coins, name, volume, which puts
  // "Ann" at index 1.
  EXPECT_EQ(s->steps[0].values[1].second, "Ann");  // keys come sorted
  // A scene may be given by name or by number, and both end up as a number: "hill" reads as 101,
  // while the next step's 1 stays as written. The "menu" in the until step likewise reads as 1.
  EXPECT_EQ(s->steps[2].scene, 101);  // the hill track
  EXPECT_EQ(s->steps[3].scene, 1);
  EXPECT_EQ(s->steps[7].touch.finger, 1);
  EXPECT_TRUE(s->steps[7].touch.async);
  EXPECT_FLOAT_EQ(s->steps[7].touch.dx, -30.0f);
  EXPECT_FLOAT_EQ(s->steps[11].hold.steer, -1.0f);
  EXPECT_EQ(*s->steps[12].until.scene, 1);
  EXPECT_DOUBLE_EQ(s->steps[12].until.timeout, 4.0);
  EXPECT_EQ(s->steps[13].queries.size(), 4u);
}

// --- the run -------------------------------------------------------------------------------------

// Writes down the pointer events its object gets, with the frame and the position.
class Pad : public engine::Component, public engine::PointerHandler {
 public:
  struct Event {
    std::string what;
    long long frame;
    engine::Vector2 at;
  };
  // In order of arrival, so a down comes before its drags and its up.
  std::vector<Event> events;
  void OnPointerDown(const engine::PointerEventData& e) override { Add("down", e); }
  void OnPointerUp(const engine::PointerEventData& e) override { Add("up", e); }
  void OnDrag(const engine::PointerEventData& e) override { Add("drag", e); }
  // Gives the first event of that kind, or null if there was none. The pointer leads into the
  // vector, so it is good only until another event is added.
  const Event* Find(const std::string& what) const {
    for (const Event& e : events)
      if (e.what == what) return &e;
    return nullptr;
  }

 private:
  void Add(const char* what, const engine::PointerEventData& e) {
    // The frame number lets a test compare events on two different pads and measure how long a
    // finger was down.
    events.push_back({what, engine::Time::frameCount, e.position});
  }
};

// Samples the input manager's shared record every frame.
class InputsProbe : public engine::Component {
 public:
  // Copies, one per sampled frame, because the manager's record is a single object whose values
  // change as the run goes on.
  std::vector<game::VMX_Inputs> seen;
  void LateUpdate() override {
    // A frame without a manager or without a record adds nothing, so tests check that the list is
    // not empty before they use its last entry.
    if (auto* m = game::VMX_InputManager::Instance(); m && m->inputs) seen.push_back(*m->inputs);
  }
};

// Lets the runner drive the headless world: whenever the runner wants a frame, the world takes one
// step. Durations in the tests below therefore come out as counts of these steps, 60 to a second.
class Frames : public furrow::ScenarioFrames {
 public:
  explicit Frames(test::HeadlessWorld& w) : w_(w) {}
  bool Frame() override {
    w_.Step();
    return true;
  }
  bool Screenshot(const std::filesystem::path&, std::string& error) override {
    error = "no window";
    return false;
  }
  // The screenshot case below expects "screenshots need a window" and not the "no window" text
  // above, so the refusal has to come from this answer.
  bool canScreenshot() const override { return false; }

 private:
  // Not owned: the fixture's world has to outlive this object, which Run keeps as a local.
  test::HeadlessWorld& w_;
};

// Each test gets a new fixture, so the world, the output and the counters start fresh. The input
// devices and the input system are reached through static calls and outlive it, which is why
// TearDown has to release them.
class ScenarioRun : public ::testing::Test {
 protected:
  test::HeadlessWorld world;
  std::ostringstream out;
  int clicks = 0;
  std::string submitted;
  // Both pads are null until BuildPanel has run. They belong to their scene objects and are not
  // deleted here.
  Pad* pad = nullptr;
  Pad* pad2 = nullptr;

  void SetUp() override {
    // The panel reaches x = 1800 and y = 1000, so the screen has to be at least that large for
    // touches on it to land.
    engine::InputDevices::current().SetScreenSize(1920, 1080);
    world.OpenStore();
  }
  void TearDown() override {
    // The action asset is static: let it see every release before the next test.
    engine::InputDevices::current().Clear();
    engine::InputSystem::Update();
    engine::InputDevices::current().NextFrame();
  }

  // Runs the scenario text; the lines written go to out.
  int Run(const std::string& text) {
    // The runner and its frames are new for each call, but the world and the output are not. A
    // second Run in one test carries on in the same scene and appends to out, so tests clear out
    // before they read the second result.
    ScenarioError error;
    auto s = ParseScenario(text, error);
    EXPECT_TRUE(s) << error.message;
    // EXPECT_TRUE records the failure and carries on, and ASSERT_TRUE cannot be used in a function
    // that returns a value. This return keeps the empty result from being dereferenced, and -1
    // differs from both the 0 and the 1 the tests expect from a run.
    if (!s) return -1;
    Frames frames(world);
    furrow::ScenarioRunner runner(world.scenes(), frames, out);
    return runner.Run(*s);
  }
  std::vector<Json> Lines() const {
    std::vector<Json> lines;
    std::istringstream in(out.str());
    // Every line must be a complete JSON value by itself: the parser throws on anything else, and
    // that fails the test.
    for (std::string line; std::getline(in, line);) lines.push_back(Json::parse(line));
    return lines;
  }

  engine::RectTransform* Box(const std::string& name, engine::SceneObject* parent, float x, float y, float w,
                             float h) {
    engine::RectTransform* rt = engine::RectTransform::Create(name, parent);
    // With anchors and pivot at the lower left, x and y place the box's lower left corner relative
    // to that of its parent. Pad, at (1600, 100) with size 200 by 200, so has its centre at (1700,
    // 200), which the touch test relies on.
    rt->anchorMin = rt->anchorMax = rt->pivot = {0, 0};
    rt->anchoredPosition = {x, y};
    rt->sizeDelta = {w, h};
    // The image is what makes a box catch pointers: Cover has no other widget and still blocks the
    // button under it.
    rt->sceneObject()->AddComponent<engine::Image>();
    return rt;
  }

  // A pause-like panel: buttons live, disabled, hidden and covered, an input field, a slider, a
  // toggle, a label, and two pads for fingers.
  void BuildPanel() {
    engine::SceneObject* canvas = engine::SceneObject::Create("Canvas");
    canvas->AddComponent<engine::RectTransform>();
    canvas->AddComponent<engine::Canvas>();
    engine::SceneObject* panel = Box("PausePanel", canvas, 0, 0, 1000, 1000)->sceneObject();
    Box("ResumeBtn", panel, 100, 100, 200, 80)->sceneObject()->AddComponent<engine::Button>()->onClick.AddListener([this] {
      ++clicks;
    });
    Box("LockedBtn", panel, 400, 100, 200, 80)->sceneObject()->AddComponent<engine::Button>()->setInteractable(false);
    auto* field = Box("NameField", panel, 100, 300, 400, 80)->sceneObject()->AddComponent<engine::InputField>();
    // The field starts with text so that typing has something to replace: the test expects "Bob"
    // alone, with nothing left of the old name.
    field->setText("Old name");
    field->onEndEdit.AddListener([this](const std::string& t) { submitted = t; });
    auto* slider = Box("Volume", panel, 100, 500, 400, 40)->sceneObject()->AddComponent<engine::Slider>();
    slider->SetValueWithoutNotify(0.25f);
    Box("Music", panel, 600, 500, 40, 40)->sceneObject()->AddComponent<engine::Toggle>()->SetIsOnWithoutNotify(true);
    engine::RectTransform* label = engine::RectTransform::Create("Label", panel);
    label->sceneObject()->AddComponent<engine::Text>()->text = "Paused";
    engine::SceneObject* hidden = Box("HiddenPanel", canvas, 1200, 0, 300, 300)->sceneObject();
    Box("HiddenBtn", hidden, 0, 0, 100, 100)->sceneObject()->AddComponent<engine::Button>();
    // Only the parent is switched off. HiddenBtn's own flag stays on, so reporting it as inactive
    // takes a look at its parents.
    hidden->SetActive(false);
    Box("CoveredBtn", canvas, 1200, 600, 200, 80)->sceneObject()->AddComponent<engine::Button>();
    // It spans x 1150 to 1550 and y 550 to 750, which encloses the whole button, so no point on
    // the button is free to press.
    Box("Cover", canvas, 1150, 550, 400, 200);  // a later sibling, drawn over the button
    // The pads stand clear of the panel and of each other (y 100 to 300 and 400 to 600), so each
    // finger starts on one pad alone.
    pad = Box("Pad", canvas, 1600, 100, 200, 200)->sceneObject()->AddComponent<Pad>();
    pad2 = Box("Pad2", canvas, 1600, 400, 200, 200)->sceneObject()->AddComponent<Pad>();
  }
};

TEST_F(ScenarioRun, ClicksTypesAndReadsWidgets) {
  BuildPanel();
  ASSERT_EQ(Run(R"({"steps": [
      {"click": "PausePanel/ResumeBtn"},
      {"type": {"path": "NameField", "text": "Bob"}},
      {"print": ["text:Label", "text:NameField", "value:NameField", "value:Volume", "value:Music",
                 "active:ResumeBtn", "active:HiddenBtn", "active:Nowhere", "text:Nowhere"]}
    ]})"),
            0)
      << out.str();
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(submitted, "Bob");  // the edit ended as Enter ends it
  const auto lines = Lines();
  // Of the three steps only the print writes a line; a click or a typed text that succeeds is
  // silent.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]["step"], 2);
  // A hidden object reads as false, while a path that matches nothing reads as null. Neither stops
  // the run, unlike clicking such an object.
  EXPECT_EQ(lines[0]["values"], Json::parse(R"({"text:Label": "Paused", "text:NameField": "Bob",
      "value:NameField": "Bob", "value:Volume": 0.25, "value:Music": true, "active:ResumeBtn": true,
      "active:HiddenBtn": false, "active:Nowhere": null, "text:Nowhere": null})"));

  // A button that quits the game ends the run there, as the game's own loop would end.
  out.str("");
  // The button is placed at x 700 to 900, clear of the other boxes in its row, so the click
  // reaches it.
  Box("QuitBtn", engine::EventSystem::FindByPath("PausePanel"), 700, 100, 200, 80)
      ->sceneObject()
      ->AddComponent<engine::Button>()
      ->onClick.AddListener([] { engine::Application::Quit(); });
  // Quitting counts as success, hence 0. The print step is not reached, and the single line
  // carries the step that quit.
  EXPECT_EQ(Run(R"({"steps": [{"click": "QuitBtn"}, {"print": ["time"]}]})"), 0);
  // The quit request is global. It is cleared before the ASSERT below, which could leave the test
  // early and let the request end later runs.
  engine::Application::ResetQuit();
  ASSERT_EQ(Lines().size(), 1u) << out.str();
  EXPECT_EQ(Lines()[0]["quit"], true);
  EXPECT_EQ(Lines()[0]["step"], 0);
}

TEST_F(ScenarioRun, APressThatCannotLandIsOneErrorLine) {
  BuildPanel();
  // These steps are well formed and pass the parser; they fail when they run. A scene number such
  // as 42 gets this far, whereas an unknown scene name is refused while the file is read.
  const struct {
    const char* step;
    const char* fragment;
  } cases[] = {
      {R"({"click": "Nowhere"})", "no object at path \"Nowhere\""},
      {R"({"click": "HiddenBtn"})", "\"HiddenBtn\" is inactive"},
      {R"({"click": "LockedBtn"})", "\"Canvas/PausePanel/LockedBtn\" is not interactable"},
      {R"({"touch": {"path": "CoveredBtn", "seconds": 1}})", "is covered by \"Canvas/Cover\""},
      {R"({"type": {"path": "ResumeBtn", "text": "x"}})", "is not an input field"},
      {R"({"press": "Warp Drive"})", "no input action \"Warp Drive\""},
      {R"({"until": {"active": "HiddenBtn", "timeout": 0.5}})", "timed out after 0.5 s: \"HiddenBtn\" is not active"},
      {R"({"load": 42})", "no scene 42"},
      {R"({"screenshot": "shot.png"})", "screenshots need a window"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.step);
    out.str("");
    // The short wait in front puts the failing step at index 1, so an error that just reported 0
    // would be noticed.
    EXPECT_EQ(Run(std::string(R"({"steps": [{"wait": 0.1}, )") + c.step + "]}"), 1);
    const auto lines = Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["step"], 1);
    // The step's only key is its operation, so the expected name is taken from the step text
    // itself.
    EXPECT_EQ(lines[0]["op"], Json::parse(c.step).begin().key());
    EXPECT_NE(lines[0]["error"].get<std::string>().find(c.fragment), std::string::npos) << lines[0]["error"];
  }
  // Trying to type into ResumeBtn must not press it on the way to the error.
  EXPECT_EQ(clicks, 0);
}

// Two async touches run at once: both pads are held together, and the dragged finger ends where
// dx and dy take it.
TEST_F(ScenarioRun, AsyncTouchesAreTwoFingersAtOnce) {
  BuildPanel();
  // An async touch lets the next step start at once, so the second finger goes down while the
  // first is held. The wait of 1 s outlasts both touches of 0.5 s, so both have been released when
  // the run ends.
  ASSERT_EQ(Run(R"({"steps": [
      {"touch": {"path": "Pad", "seconds": 0.5, "dx": 150, "dy": 40, "finger": 0, "async": true}},
      {"touch": {"path": "Pad2", "seconds": 0.5, "finger": 1, "async": true}},
      {"wait": 1}
    ]})"),
            0)
      << out.str();
  // These pointers stay good because no event is added until the second Run, and by then they are
  // no longer used.
  const Pad::Event *down1 = pad->Find("down"), *up1 = pad->Find("up"), *down2 = pad2->Find("down"),
                   *up2 = pad2->Find("up");
  ASSERT_TRUE(down1 && up1 && down2 && up2);
  EXPECT_LT(down2->frame, up1->frame);  // held together
  EXPECT_LT(down1->frame, up2->frame);
  EXPECT_NEAR(up1->frame - down1->frame, 30, 1);  // 0.5 s at 60 frames a second
  EXPECT_NEAR(down1->at.x, 1700.0f, 0.5f);        // the pad's centre
  EXPECT_NEAR(down1->at.y, 200.0f, 0.5f);
  ASSERT_TRUE(pad->Find("drag"));
  // 1700 + 150 = 1850 and 200 + 40 = 240. That lies outside the pad, which ends at x = 1800, yet
  // the release still goes to the pad where the finger went down.
  EXPECT_NEAR(up1->at.x, 1850.0f, 0.5f);
  EXPECT_NEAR(up1->at.y, 240.0f, 0.5f);
  EXPECT_FALSE(pad2->Find("drag"));  // a finger held still does not drag

  // The same finger twice at once is refused.
  out.str("");
  // Neither touch names a finger, so both use finger 0. The first is async and lasts 1 s, so it is
  // still down when the second starts.
  EXPECT_EQ(Run(R"({"steps": [{"touch": {"path": "Pad", "seconds": 1, "async": true}},
                               {"touch": {"path": "Pad2", "seconds": 1}}]})"),
            1);
  EXPECT_NE(out.str().find("finger 0 is still down from step 0"), std::string::npos) << out.str();
}

// Shows its target after a second of game time.
class ShowLater : public engine::Component {
 public:
  engine::SceneObject* target = nullptr;
  // The target is assigned after the component has been added. That is early enough, because Show
  // reads it a second later.
  void Awake() override { Invoke(&ShowLater::Show, 1.0f); }
  void Show() { target->SetActive(true); }
};

// wait and until count game time, wait_real real time; until ends as soon as its conditions hold.
TEST_F(ScenarioRun, WaitsCountTheirOwnClocksAndUntilEndsWhenItHolds) {
  BuildPanel();
  engine::SceneObject* shower = engine::SceneObject::Create("Shower");
  // A search that takes in inactive objects is needed here, since the panel starts out hidden.
  shower->AddComponent<ShowLater>()->target = engine::EventSystem::FindByPathIncludingInactive("HiddenPanel");
  // At half speed the two clocks drift apart, so a wait that counted the wrong one would show up
  // in the printed times.
  world.setTimeScale(0.5f);
  ASSERT_EQ(Run(R"({"steps": [
      {"set": {"coins": 5, "volume": 0.5, "name": "Ann"}}, {"save": true},
      {"until": {"active": "HiddenBtn", "store": {"coins": 5, "volume": 0.5, "name": "Ann"}, "timeout": 5}},
      {"print": ["time", "timescale"]},
      {"wait": 1}, {"print": ["time"]},
      {"wait_real": 1}, {"print": ["time", "store:coins", "store:volume", "store:name", "store:none"]}
    ]})"),
            0)
      << out.str();
  world.setTimeScale(1.0f);
  const auto lines = Lines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_NEAR(lines[0]["values"]["time"].get<double>(), 1.0, 0.02);
  EXPECT_EQ(lines[0]["values"]["timescale"], 0.5);
  // One more second of game time, which takes two real ones. Had the wait counted real time, this
  // would read 1.5.
  EXPECT_NEAR(lines[1]["values"]["time"].get<double>(), 2.0, 0.02);
  EXPECT_NEAR(lines[2]["values"]["time"].get<double>(), 2.5, 0.02);  // a real second at half speed
  // The exact time varies a little, so it is copied from the result into the expected object.
  // Everything else must then match exactly, including the null for a key that was not set and the
  // absence of extra keys.
  EXPECT_EQ(lines[2]["values"], Json::parse(R"({"time": )" + lines[2]["values"]["time"].dump() +
                                            R"(, "store:coins": 5, "store:volume": 0.5, "store:name": "Ann",
                                               "store:none": null})"));

  // The store condition that never holds times out, naming what it saw.
  out.str("");
  // The 5 coins set by the first run are still in the store, so waiting for 6 has to time out.
  EXPECT_EQ(Run(R"({"steps": [{"until": {"store": {"coins": 6}, "timeout": 0.25}}]})"), 1);
  // The backslashes are meant: the message is searched in the raw output, where JSON escapes the
  // quotes inside a string.
  EXPECT_NE(out.str().find(R"(store \"coins\" is 5, not 6)"), std::string::npos) << out.str();
}

// hold reaches the vehicles through the input manager's shared record, with its values as given
// (not rounded to a key or button), and lets go at the end; press raises the action's command.
TEST_F(ScenarioRun, HoldAndPressDriveTheInputManager) {
  game::VMX_Settings::Instance()->mobileControllerEnabled = false;
  game::VMX_InputManager::Instance();
  auto* probe = engine::SceneObject::Create("Probe")->AddComponent<InputsProbe>();
  int cameraChanges = 0;
  // The event belongs to the class rather than to this test, while the listener refers to a local
  // counter. The token is what removes it again.
  const auto token = game::VMX_InputManager::OnChangeCamera.Subscribe([&] { ++cameraChanges; });
  ASSERT_EQ(Run(R"({"steps": [
      {"wait": 0.1},
      {"hold": {"throttle": 0.3, "steer": -0.25, "handbrake": 0.6, "seconds": 0.5}},
      {"press": "Change Camera"}, {"wait": 0.1}, {"release": "Change Camera"}, {"wait": 0.1}
    ]})"),
            0)
      << out.str();
  game::VMX_InputManager::OnChangeCamera.Unsubscribe(token);
  // The action is held for 0.1 s, several frames, and then released. One change means the command
  // comes once per press, not for each frame held and not again on release.
  EXPECT_EQ(cameraChanges, 1);
  int held = 0;
  for (const game::VMX_Inputs& in : probe->seen)
    if (in.throttleInput > 0.0f) {
      // Frames with throttle are taken as the frames of the hold. In each of them the other inputs
      // must have the values of the same step, and the brake, which the step does not name, must
      // be 0.
      ++held;
      EXPECT_FLOAT_EQ(in.throttleInput, 0.3f);
      EXPECT_FLOAT_EQ(in.steerInput, -0.25f);
      EXPECT_FLOAT_EQ(in.handbrakeInput, 0.6f);
      EXPECT_FLOAT_EQ(in.brakeInput, 0.0f);
    }
  // 0.5 s at 60 frames a second is 30 frames, with one frame of leeway at the ends.
  EXPECT_NEAR(held, 30, 1);
  ASSERT_FALSE(probe->seen.empty());
  EXPECT_FLOAT_EQ(probe->seen.back().throttleInput, 0.0f);
  EXPECT_FLOAT_EQ(probe->seen.back().handbrakeInput, 0.0f);

  // A hold that takes over lets go of what the one before held.
  probe->seen.clear();
  // The first hold would last 5 s, but the other two steps take only 0.4 s together. If the
  // throttle drops, it is because the second hold took over, not because its time ran out.
  ASSERT_EQ(Run(R"({"steps": [{"hold": {"throttle": 1, "seconds": 5, "async": true}}, {"wait": 0.2},
                               {"hold": {"brake": 0.5, "seconds": 0.2}}]})"),
            0)
      << out.str();
  int braking = 0;
  for (const game::VMX_Inputs& in : probe->seen)
    if (in.brakeInput > 0.0f) {
      ++braking;
      // The two holds must not mix: as soon as the brake shows, the throttle has to be gone in
      // that same frame.
      EXPECT_FLOAT_EQ(in.throttleInput, 0.0f);
    }
  // 0.2 s is about 12 frames, so this loose bound just makes sure the check inside the loop ran a
  // fair number of times.
  EXPECT_GT(braking, 5);
  EXPECT_FLOAT_EQ(probe->seen.back().throttleInput, 0.0f);

  // With the on-screen controls on, the pedals are theirs: a hold says so instead of doing nothing.
  out.str("");
  game::VMX_Settings::Instance()->mobileControllerEnabled = true;
  EXPECT_EQ(Run(R"({"steps": [{"hold": {"throttle": 1, "seconds": 1}}]})"), 1);
  // The settings object is shared, so the flag is put back before the last check.
  game::VMX_Settings::Instance()->mobileControllerEnabled = false;
  EXPECT_NE(out.str().find("on-screen controls"), std::string::npos) << out.str();
}

}  // namespace
