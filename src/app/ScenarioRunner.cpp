/*
 * Plays a parsed scenario against the running game and reports in JSON lines. Run first lets Check
 * walk the steps without running a frame, then executes them in order, stopping at the first
 * failure or when the game asks to quit. Waits, clicks and conditions advance through Frame(),
 * which applies the running touches and holds, steps the game once and ages them; that is how
 * async input keeps going while later steps execute. Failures travel as false with the text in
 * error_, and step_ tells which step they belong to.
 */
#include "app/ScenarioRunner.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "app/ScenarioProbes.h"
#include "app/ScenarioUi.h"
#include "camera/TractorCamera.h"
#include "platform/app/Application.h"
#include "platform/core/Time.h"
#include "platform/input/InputActionAsset.h"
#include "platform/input/InputDevices.h"
#include "platform/scene/SceneManager.h"
#include "platform/store/SettingsStore.h"
#include "vehicle/TractorController.h"
#include "vehicle/VMX_Settings.h"
#include "vehicle_scene/TractorSceneManager.h"
#include "vehicle_scene/VMX_InputManager.h"

namespace furrow {

namespace {

using Json = nlohmann::ordered_json;

// Frames a load may take before the runner gives up on it (a builder that never finishes loading).
constexpr int kLoadFrames = 600;
// Real seconds a game-time wait may stand still (time scale 0) before it is reported, not hung on.
constexpr double kStalledSeconds = 60.0;
// Float times summed frame by frame land a hair short of round numbers.
constexpr double kTimeSlack = 1e-6;

// The driving inputs of `hold`, by the actions the input manager reads them from.
struct HoldInput {
  // Pairs an input action with the member of ScenarioHold that carries its value, so
  // hold.*in.value reads the right one while looping over the table.
  const char* action;
  float ScenarioHold::*value;
};
constexpr HoldInput kHoldInputs[] = {
    {"Vehicle/Throttle", &ScenarioHold::throttle}, {"Vehicle/Brake", &ScenarioHold::brake},
    {"Vehicle/Steering", &ScenarioHold::steer},    {"Vehicle/Handbrake", &ScenarioHold::handbrake},
    {"Vehicle/NOS", &ScenarioHold::boost},
};

// The scene manager's active vehicle, else one found in the current world, else null. Query prints
// null in that last case.
game::TractorController* PlayerVehicle() {
  if (game::TractorSceneManager::HasInstance())
    if (auto* v = game::TractorSceneManager::Instance()->activePlayerVehicle.get()) return v;
  engine::World* w = engine::World::current();
  return w ? w->FindObjectOfType<game::TractorController>() : nullptr;
}

// As PlayerVehicle, but the active camera is cast: one of another type also falls back to the
// search.
game::TractorCamera* PlayerCameraRig() {
  if (game::TractorSceneManager::HasInstance())
    if (auto* c = dynamic_cast<game::TractorCamera*>(game::TractorSceneManager::Instance()->activePlayerCamera.get()))
      return c;
  engine::World* w = engine::World::current();
  return w ? w->FindObjectOfType<game::TractorCamera>() : nullptr;
}

// The first control path behind a binding: its own, or a composite's positive (else first) part.
std::string PathOf(const engine::InputBinding& b) {
  // A composite is driven through one of its parts. Positive sides are tried first, so an axis
  // made of two keys is pressed towards its positive end.
  if (!b.isComposite()) return b.resolved() ? b.path() : std::string();
  for (const char* part : {"positive", "up", "right", "negative", "down", "left"}) {
    const auto paths = b.PartPaths(part);
    if (!paths.empty()) return paths.front();
  }
  return {};
}

// Whether a control carries an in-between value as it is (a trigger or a stick), not as a button.
bool Analogue(const std::string& path) {
  // Tried on a scratch device set, so the probe does not write to the live controls. A control
  // that carries 0.5 gives it back; one that snaps to 0 or 1 fails the comparison.
  engine::InputDevices scratch;
  if (!scratch.SetControl(path, 0.5f)) return false;
  return std::fabs(scratch.ReadControl(path).x - 0.5f) < 1e-4f;
}

// The tolerance grows with the wanted value but does not drop below 1e-6: for 2000 it is 0.002.
bool SameNumber(double a, double b) { return std::fabs(a - b) <= 1e-6 * std::max(1.0, std::fabs(b)); }

// Whether the store's key reads as `want`, read as the game would read it with want's type.
bool StoreHolds(const std::string& key, const nlohmann::json& want) {
  using engine::SettingsStore;
  // The type of the wanted value picks the comparison. Numbers match across int and float, so a
  // held 3 satisfies a wanted 3.0; a held string does not satisfy a number.
  if (want.is_string()) return SettingsStore::GetString(key) == want.get<std::string>();
  const Json held = StoreValueJson(key);
  const double target = want.get<double>();
  if (held.is_null()) return SameNumber(0.0, target);  // an absent number reads 0
  return held.is_number() && SameNumber(held.get<double>(), target);
}

std::string Quoted(const std::string& s) { return Json(s).dump(); }

}  // namespace

Json StoreValueJson(const std::string& key) {
  using engine::SettingsStore;
  if (!SettingsStore::HasKey(key)) return nullptr;
  // The store keeps one type per key and answers a read of another type with the default, so two
  // different defaults tell the held type apart.
  if (SettingsStore::GetInt(key, INT_MIN) == SettingsStore::GetInt(key, INT_MAX)) return SettingsStore::GetInt(key);
  // The same test with floats: a held 0.5 answers 0.5 twice, while a string answers -1 and 1 and
  // falls through to GetString.
  if (SettingsStore::GetFloat(key, -1.0f) == SettingsStore::GetFloat(key, 1.0f))
    return FloatJson(SettingsStore::GetFloat(key));
  return SettingsStore::GetString(key);
}

ScenarioRunner::ScenarioRunner(engine::SceneManager& scenes, ScenarioFrames& frames, std::ostream& out)
    : scenes_(scenes), frames_(frames), out_(out) {}

ScenarioRunner::~ScenarioRunner() = default;

int ScenarioRunner::Run(const Scenario& scenario) {
  step_ = -1;
  if (!Check(scenario)) {
    WriteError(step_, step_ >= 0 ? scenario.steps[step_].op : std::string(), error_);
    return 1;
  }
  for (std::size_t i = 0; i < scenario.steps.size(); ++i) {
    step_ = static_cast<int>(i);
    const bool ran = RunStep(scenario.steps[i]);
    // Tested before ran: Frame() reports a quit as a failure, and in the other order a click on a
    // quit button would end the run with an error.
    if (engine::Application::quitRequested()) {
      // The game asked to quit (a quit button): the run ends with it, as the game's loop would.
      out_ << Json{{"step", step_}, {"t", FloatJson(engine::Time::time)}, {"quit", true}}.dump() << '\n' << std::flush;
      return 0;
    }
    if (!ran) {
      WriteError(step_, scenario.steps[i].op, error_);
      return 1;
    }
  }
  // Touches and holds still going are let finish, so nothing stays pressed at the end.
  while (!touches_.empty() || !holds_.empty()) {
    if (!Frame()) {
      if (engine::Application::quitRequested()) return 0;
      WriteError(step_, step_ >= 0 ? scenario.steps[step_].op : std::string(), error_);
      return 1;
    }
  }
  return 0;
}

// Finds bad scene numbers, action names and bindings before the first step runs, so a long
// scenario does not stop halfway over one of them. step_ follows the loop so that the error names
// the right step, and goes back to -1 on success.
bool ScenarioRunner::Check(const Scenario& scenario) {
  using K = ScenarioStep::Kind;
  for (std::size_t i = 0; i < scenario.steps.size(); ++i) {
    const ScenarioStep& s = scenario.steps[i];
    step_ = static_cast<int>(i);
    // An until step names a scene only optionally; -1 means there is none to check.
    const int scene = s.kind == K::Load ? s.scene : (s.kind == K::Until && s.until.scene ? *s.until.scene : -1);
    if (scene >= 0 && !scenes_.HasScene(scene)) return Fail("no scene " + std::to_string(scene));
    if (s.kind == K::Screenshot && !frames_.canScreenshot()) return Fail("screenshots need a window (--window WxH)");
    if (s.kind == K::Press || s.kind == K::Release || s.kind == K::Hold) {
      // Fetched only when a step drives input. The input manager's own asset is preferred, and the
      // default one is loaded if that is not set.
      if (!actions_) {
        actions_ = game::VMX_InputManager::inputActions;
        if (!actions_) actions_ = engine::InputActionAsset::LoadDefault();
        if (!actions_) return Fail("the input actions could not be read");
      }
      if (s.kind == K::Hold) {
        for (const HoldInput& in : kHoldInputs)
          if (s.hold.*in.value != 0.0f && HoldControl(in.action).empty())
            return Fail(std::string("no binding drives ") + in.action);
      } else if (!actions_->FindAction(s.action)) {
        return Fail("no input action " + Quoted(s.action));
      } else if (PressControl(s.action).empty()) {
        return Fail("input action " + Quoted(s.action) + " has no binding to press");
      }
    }
  }
  step_ = -1;
  return true;
}

bool ScenarioRunner::RunStep(const ScenarioStep& s) {
  using K = ScenarioStep::Kind;
  using engine::SettingsStore;
  switch (s.kind) {
    case K::Set:
      for (const auto& [key, value] : s.values) {
        // Integers first, because is_number() is true for them as well: 2 is stored as an int, 2.0
        // as a float.
        if (value.is_number_integer()) SettingsStore::SetInt(key, value.get<int>());
        else if (value.is_number()) SettingsStore::SetFloat(key, value.get<float>());
        else SettingsStore::SetString(key, value.get<std::string>());
      }
      return true;
    case K::Save:
      if (!SettingsStore::Save()) return Fail("the store could not be made durable (see the log)");
      return true;
    case K::Load: {
      // The count is compared as well as the index: on a reload of the active scene the index
      // matches from the start, and the wait would end before the load had happened.
      const int before = engine::SceneManager::loadCount();
      if (!engine::SceneManager::LoadScene(s.scene)) return Fail("no scene " + std::to_string(s.scene));
      for (int i = 0; i < kLoadFrames; ++i) {
        if (!Frame()) return false;
        if (engine::SceneManager::loadCount() != before && engine::SceneManager::GetActiveSceneIndex() == s.scene)
          return true;
      }
      return Fail("scene " + std::to_string(s.scene) + " did not finish loading in " + std::to_string(kLoadFrames) +
                  " frames");
    }
    case K::Wait:
      return WaitGame(s.seconds);
    case K::WaitReal:
      return WaitReal(s.seconds);
    case K::Click: {
      engine::Vector2 at;
      std::string why;
      if (!ScenarioUi::FindPressTarget(s.path, at, why)) return Fail(why);
      // The mouse is pointer 0: down in one frame, up in the next, as a quick click is.
      engine::InputDevices& devices = engine::InputDevices::current();
      devices.SetMousePosition(at);
      devices.SetMouseButton(engine::MouseButton::Left, true);
      if (!Frame()) return false;
      devices.SetMouseButton(engine::MouseButton::Left, false);
      return Frame();
    }
    case K::Touch:
      if (!StartTouch(s.touch)) return false;
      if (s.touch.async) return true;
      // Waits only for this step's touch; async ones from earlier steps advance in the same frames
      // but may outlast it.
      while (std::any_of(touches_.begin(), touches_.end(), [&](const ActiveTouch& t) { return t.step == step_; }))
        if (!Frame()) return false;
      return true;
    case K::Type: {
      std::string why;
      // Typing takes its frames through the callback, so running touches and holds advance
      // meanwhile.
      if (!ScenarioUi::Type(s.path, s.text, [this] { return Frame(); }, why)) return Fail(why);
      return true;
    }
    case K::Press:
    case K::Release:
      // Runs no frame: the game meets the new value in the next step that does.
      engine::InputDevices::current().SetControl(PressControl(s.action), s.kind == K::Press ? 1.0f : 0.0f);
      return true;
    case K::Hold:
      if (!StartHold(s.hold)) return false;
      if (s.hold.async) return true;
      while (std::any_of(holds_.begin(), holds_.end(), [&](const ActiveHold& h) { return h.step == step_; }))
        if (!Frame()) return false;
      return true;
    case K::Until:
      return Until(s.until);
    case K::Print:
      Print(s);
      return true;
    case K::Screenshot: {
      std::string why;
      if (!frames_.Screenshot(s.path, why)) return Fail(why);
      return true;
    }
  }
  return Fail("unknown step");
}

// One game frame with the scripted input applied first. A touch begins in one frame and ends in a
// later one, so even a duration of 0 takes two. With 0.1 s at 1/60 s per frame it begins in frame
// 1, has aged 0.1 s after six frames and is lifted in frame 7.
bool ScenarioRunner::Frame() {
  engine::InputDevices& devices = engine::InputDevices::current();
  for (ActiveTouch& t : touches_) {
    // The share of the way covered: 0.25 s into a 0.5 s touch with a delta of 200 puts the finger
    // 100 along. A duration of 0 goes straight to the end instead of dividing by zero.
    const double share = t.seconds > 0.0 ? std::min(1.0, t.elapsed / t.seconds) : 1.0;
    const engine::Vector2 at = t.from + t.delta * static_cast<float>(share);
    if (t.stage == 0) {
      devices.BeginTouch(t.finger, t.from);
      t.stage = 1;
    } else {
      devices.MoveTouch(t.finger, at);
      if (t.elapsed + kTimeSlack >= t.seconds) {
        devices.EndTouch(t.finger);
        t.stage = 2;
      }
    }
  }
  for (ActiveHold& h : holds_) {
    // The release is written before the frame and the hold is erased after it, so the game steps
    // once with the controls at 0.
    h.released = h.elapsed + kTimeSlack >= h.seconds;
    for (const auto& [path, value] : h.controls) devices.SetControl(path, h.released ? 0.0f : value);
  }
  if (!frames_.Frame()) return Fail("the window was closed");
  if (engine::Application::quitRequested()) return Fail("the game quit");
  // Unscaled time, so touches and holds also run out while the game is paused at time scale 0.
  const double dt = engine::Time::unscaledDeltaTime;
  std::erase_if(touches_, [](const ActiveTouch& t) { return t.stage == 2; });
  std::erase_if(holds_, [](const ActiveHold& h) { return h.released; });
  for (ActiveTouch& t : touches_) t.elapsed += dt;
  for (ActiveHold& h : holds_) h.elapsed += dt;
  return true;
}

// Waits in game time, which stops at time scale 0. The unscaled clock beside it measures how long
// game time has stood still; when game time moves, that measure starts afresh.
bool ScenarioRunner::WaitGame(double seconds) {
  const double start = engine::Time::time;
  double lastTime = start, lastMoved = engine::Time::unscaledTime;
  while (engine::Time::time - start + kTimeSlack < seconds) {
    if (!Frame()) return false;
    if (engine::Time::time != lastTime) {
      lastTime = engine::Time::time;
      lastMoved = engine::Time::unscaledTime;
    } else if (engine::Time::unscaledTime - lastMoved > kStalledSeconds) {
      return Fail("game time stood still for " + std::to_string(static_cast<int>(kStalledSeconds)) +
                  " s (time scale 0)");
    }
  }
  return true;
}

bool ScenarioRunner::WaitReal(double seconds) {
  const double start = engine::Time::unscaledTime;
  while (engine::Time::unscaledTime - start + kTimeSlack < seconds)
    if (!Frame()) return false;
  return true;
}

// A finger number can carry one touch at a time. The target is looked up once, here: if the object
// moves later, the touch keeps its starting point.
bool ScenarioRunner::StartTouch(const ScenarioTouch& touch) {
  for (const ActiveTouch& t : touches_)
    if (t.finger == touch.finger)
      return Fail("finger " + std::to_string(touch.finger) + " is still down from step " + std::to_string(t.step));
  engine::Vector2 at;
  std::string why;
  if (!ScenarioUi::FindPressTarget(touch.path, at, why)) return Fail(why);
  ActiveTouch t;
  t.step = step_;
  t.finger = touch.finger;
  t.from = at;
  t.delta = engine::Vector2(touch.dx, touch.dy);
  t.seconds = touch.seconds;
  touches_.push_back(t);
  return true;
}

// Only records the hold; Frame() writes its values. Afterwards holds_ has exactly one entry, since
// a new hold replaces the old one.
bool ScenarioRunner::StartHold(const ScenarioHold& hold) {
  // The on-screen controls feed the vehicle then, and the devices a hold drives are not read.
  if (const game::VMX_Settings* settings = game::VMX_Settings::Instance(); settings && settings->mobileControllerEnabled)
    return Fail("the on-screen controls drive (--touch): hold their pedals with touch steps");
  ActiveHold h;
  h.step = step_;
  h.seconds = hold.seconds;
  // Only the inputs it names: writing a control connects its device, and a hold of the throttle has
  // no business plugging in the controller that carries the handbrake.
  for (const HoldInput& in : kHoldInputs) {
    const std::string path = HoldControl(in.action);
    if (!path.empty() && hold.*in.value != 0.0f) h.controls.emplace_back(path, hold.*in.value);
  }
  // A new hold takes over the pedals from one still going: what that one held is let go first.
  for (const ActiveHold& old : holds_)
    for (const auto& [path, value] : old.controls) engine::InputDevices::current().SetControl(path, 0.0f);
  // The zeros just written do not interrupt a pedal that both holds use: the next Frame() writes
  // the new value before it steps the game.
  holds_.clear();
  holds_.push_back(std::move(h));
  return true;
}

// The conditions are tested before the first frame, so if they are already met no frame is run,
// and a timeout of 0 is a single test. The timeout counts game time; the stall check covers time
// scale 0, where the timeout would not expire.
bool ScenarioRunner::Until(const ScenarioUntil& until) {
  const double start = engine::Time::time;
  double lastTime = start, lastMoved = engine::Time::unscaledTime;
  while (!Unmet(until).empty()) {
    if (engine::Time::time - start + kTimeSlack >= until.timeout)
      return Fail("timed out after " + FloatJson(until.timeout).dump() + " s: " + Unmet(until));
    if (!Frame()) return false;
    if (engine::Time::time != lastTime) {
      lastTime = engine::Time::time;
      lastMoved = engine::Time::unscaledTime;
    } else if (engine::Time::unscaledTime - lastMoved > kStalledSeconds) {
      return Fail("game time stood still (time scale 0) while waiting: " + Unmet(until));
    }
  }
  return true;
}

// Empty means that the conditions are met. Otherwise it holds the reasons joined by "; ", which
// Until puts into its error text.
std::string ScenarioRunner::Unmet(const ScenarioUntil& until) const {
  std::string out;
  auto add = [&](const std::string& s) { out += (out.empty() ? "" : "; ") + s; };
  const int scene = engine::SceneManager::GetActiveSceneIndex();
  if (until.scene && scene != *until.scene)
    add("scene is " + std::to_string(scene) + ", not " + std::to_string(*until.scene));
  if (!until.active.empty() && !ScenarioUi::IsActive(until.active)) add(Quoted(until.active) + " is not active");
  if (!until.inactive.empty() && ScenarioUi::IsActive(until.inactive)) add(Quoted(until.inactive) + " is still active");
  for (const auto& [key, want] : until.store)
    if (!StoreHolds(key, want)) {
      const Json held = StoreValueJson(key);
      add("store " + Quoted(key) + " is " + (held.is_null() ? std::string("absent") : held.dump()) + ", not " +
          want.dump());
    }
  return out;
}

void ScenarioRunner::Print(const ScenarioStep& step) {
  Json values = Json::object();
  for (const std::string& q : step.queries) values[q] = Query(q);
  out_ << Json{{"step", step_}, {"t", FloatJson(engine::Time::time)}, {"values", values}}.dump() << '\n' << std::flush;
}

Json ScenarioRunner::Query(const std::string& q) {
  auto after = [&](std::size_t n) { return q.substr(n); };
  if (q == "scene") return engine::SceneManager::GetActiveSceneIndex();
  if (q == "time") return FloatJson(engine::Time::time);
  if (q == "timescale") return FloatJson(engine::Time::timeScale);
  if (q == "log:last") {
    // Without new lines the text from an earlier query stands, so asking again gives the same
    // answer.
    const auto lines = log_.Take();
    if (!lines.empty()) lastLog_ = lines.back().text;
    return lastLog_.empty() ? Json(nullptr) : Json(lastLog_);
  }
  // rfind from position 0 is a prefix test: "store:coins" passes, and after(6) leaves "coins".
  if (q.rfind("store:", 0) == 0) return StoreValueJson(after(6));
  if (q.rfind("active:", 0) == 0) return ScenarioUi::ActiveState(after(7));
  if (q.rfind("text:", 0) == 0) return ScenarioUi::ReadText(after(5));
  if (q.rfind("value:", 0) == 0) return ScenarioUi::ReadValue(after(6));
  if (q.rfind("vehicle:", 0) == 0) {
    const game::TractorController* v = PlayerVehicle();
    return v ? ReadVehicleField(*v, after(8)) : Json(nullptr);
  }
  if (q.rfind("camera:", 0) == 0) {
    const game::TractorCamera* c = PlayerCameraRig();
    return c ? ReadCameraField(*c, after(7)) : Json(nullptr);
  }
  return nullptr;  // the parser lets no other query through
}

// Empty when the actions were not fetched, the action is unknown or no binding gives a path; Check
// turns such press and release steps away before the run.
std::string ScenarioRunner::PressControl(const std::string& action) const {
  const engine::InputAction* a = actions_ ? actions_->FindAction(action) : nullptr;
  if (!a) return {};
  for (const engine::InputBinding& b : a->bindings())
    if (std::string path = PathOf(b); !path.empty()) return path;
  return {};
}

std::string ScenarioRunner::HoldControl(const std::string& action) const {
  // The first binding that carries the value as it is (a trigger, a stick, a grip); a pedal held at
  // 0.3 must reach the vehicle as 0.3, which a key or a button cannot say. Else the first there is.
  const engine::InputAction* a = actions_ ? actions_->FindAction(action) : nullptr;
  if (!a) return {};
  // Composites are passed over here; their parts are reached through PressControl as the fallback.
  for (const engine::InputBinding& b : a->bindings())
    if (!b.isComposite() && b.resolved() && Analogue(b.path())) return b.path();
  return PressControl(action);
}

bool ScenarioRunner::Fail(std::string message) {
  error_ = std::move(message);
  return false;
}

// A step below 0 prints as null, and op is left out when empty.
void ScenarioRunner::WriteError(int step, const std::string& op, const std::string& message) {
  Json line;
  line["step"] = step >= 0 ? Json(step) : Json(nullptr);
  if (!op.empty()) line["op"] = op;
  line["t"] = FloatJson(engine::Time::time);
  line["error"] = message;
  out_ << line.dump() << '\n' << std::flush;
}

}  // namespace furrow
