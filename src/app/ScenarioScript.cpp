/*
 * Turns the JSON text of a scenario into a list of typed steps, checking its form before any step
 * runs. LoadScenario reads the file and hands the text to ParseScenario, which checks the
 * top-level object and then passes each step's key and value to ParseStep. ParseStep relies on
 * small checkers that either return a converted value or throw Bad through Fail. ParseScenario
 * catches Bad, pairs its message with the step index and key it tracks itself, and returns
 * nullopt, so only the first problem is reported.
 */
#include "app/ScenarioScript.h"

#include <climits>
#include <cmath>
#include <fstream>
#include <initializer_list>
#include <sstream>

#include "app/PlayCommand.h"
#include "app/ScenarioProbes.h"
#include "platform/app/Resources.h"

namespace furrow {

namespace {

using Json = nlohmann::json;

// Thrown only inside this file, to leave the nested checks with the first problem.
struct Bad {
  // Says what is wrong but not in which step; ParseScenario adds the position when it catches
  // this.
  std::string message;
};

// Being noreturn lets functions such as Scene and StoreValue end in a call to this without a
// return after it.
[[noreturn]] void Fail(std::string message) { throw Bad{std::move(message)}; }

std::string TypeOf(const Json& j) { return engine::detail::JsonTypeName(j); }

double Seconds(const Json& j, const std::string& what) {
  if (!j.is_number()) Fail(what + ": expected seconds (a number), got " + TypeOf(j));
  const double v = j.get<double>();
  // The finite test is needed besides the comparisons, because NaN compares false with everything
  // and would pass both range checks.
  if (!std::isfinite(v) || v < 0.0) Fail(what + ": seconds must be 0 or more");
  if (v > kScenarioMaxSeconds) Fail(what + ": at most " + std::to_string(static_cast<int>(kScenarioMaxSeconds)) + " seconds");
  return v;
}

// The range, inclusive at both ends, is checked on the double before narrowing. With a limit of 1,
// the value 1.00000001 is refused, although as a float it would round to exactly 1.
float Number(const Json& j, const std::string& what, float lo, float hi) {
  if (!j.is_number()) Fail(what + ": expected a number, got " + TypeOf(j));
  const double v = j.get<double>();
  if (!std::isfinite(v) || v < lo || v > hi) {
    std::ostringstream s;
    s << what << ": " << v << " is outside " << lo << ".." << hi;
    Fail(s.str());
  }
  return static_cast<float>(v);
}

std::string String(const Json& j, const std::string& what) {
  if (!j.is_string()) Fail(what + ": expected a string, got " + TypeOf(j));
  std::string s = j.get<std::string>();
  if (s.empty()) Fail(what + ": must not be empty");
  return s;
}

bool Flag(const Json& j, const std::string& what) {
  if (!j.is_boolean()) Fail(what + ": expected true or false, got " + TypeOf(j));
  return j.get<bool>();
}

// An object whose keys must all be known: a misspelt "secnods" would otherwise be silently dropped.
const Json& Object(const Json& j, const std::string& what, std::initializer_list<const char*> keys) {
  // Checks only that no unknown key is present; whether a required key is there is left to the
  // caller.
  if (!j.is_object()) Fail(what + ": expected an object, got " + TypeOf(j));
  for (const auto& [key, value] : j.items()) {
    bool known = false;
    for (const char* k : keys) known = known || key == k;
    if (!known) {
      std::string list;
      for (const char* k : keys) list += std::string(list.empty() ? "" : ", ") + k;
      Fail(what + ": unknown key \"" + key + "\" (expected " + list + ")");
    }
  }
  // This is the argument itself, not a copy, so the caller's reference lives only as long as the
  // JSON it passed in.
  return j;
}

// A store value: the JSON type picks the store type, as the game would write it.
Json StoreValue(const Json& j, const std::string& what) {
  if (j.is_number_integer()) {
    // Unsigned values are compared as unsigned: 18446744073709551615 read as a signed 64-bit
    // number would become -1 and seem to fit. So 2147483647 and -2147483648 pass, while 2147483648
    // fails.
    const bool fits = j.is_number_unsigned() ? j.get<std::uint64_t>() <= static_cast<std::uint64_t>(INT_MAX)
                                             : j.get<std::int64_t>() >= INT_MIN && j.get<std::int64_t>() <= INT_MAX;
    if (!fits) Fail(what + ": " + j.dump() + " does not fit the store's integers");
    return j;
  }
  if (j.is_number_float()) {
    const double v = j.get<double>();
    // The limit lies just under the largest float, about 3.4028e38, so a value that passes can be
    // narrowed without overflowing. A number written 5.0 arrives here and stays a float, while 5
    // was taken as an integer above.
    if (!std::isfinite(v) || std::fabs(v) > 3.4e38) Fail(what + ": " + j.dump() + " does not fit the store's floats");
    return j;
  }
  if (j.is_string()) return j;
  Fail(what + ": expected an integer, a float or a string, got " + TypeOf(j));
}

// Shared by the set step and the store condition of until. nlohmann::json keeps object keys
// sorted, so the pairs come out in key order, not in the order written.
std::vector<std::pair<std::string, Json>> StoreValues(const Json& j, const std::string& what) {
  if (!j.is_object()) Fail(what + ": expected an object of keys and values, got " + TypeOf(j));
  if (j.empty()) Fail(what + ": names no key");
  std::vector<std::pair<std::string, Json>> out;
  for (const auto& [key, value] : j.items()) {
    if (key.empty()) Fail(what + ": a key must not be empty");
    out.emplace_back(key, StoreValue(value, what + " \"" + key + "\""));
  }
  return out;
}

// A scene by index (checked against the registered scenes when the run starts) or by the names
// `furrow play --scene` knows.
int Scene(const Json& j, const std::string& what) {
  if (j.is_number_integer()) {
    // The test above is true for signed and unsigned integers alike; this one turns away the
    // negative ones, which can't be held as unsigned.
    if (!j.is_number_unsigned()) Fail(what + ": a scene index is 0 or more");
    // This cap keeps the cast to int below from overflowing.
    if (j.get<std::uint64_t>() > 100000u) Fail(what + ": no scene " + j.dump());
    return static_cast<int>(j.get<std::uint64_t>());
  }
  if (j.is_string()) {
    int index = 0;
    const std::string name = j.get<std::string>();
    if (name.empty() || !ResolvePlayScene(name, index))
      Fail(what + ": unknown scene \"" + name + "\" (" + kSceneNames + ")");
    return index;
  }
  Fail(what + ": expected a scene index or name, got " + TypeOf(j));
}

// Returns quietly for a query it accepts and throws otherwise. Plain queries must match exactly;
// prefixed ones need something after the colon, but whether that key or path exists is not checked
// here.
void CheckQuery(const std::string& q) {
  static const char* const plain[] = {"scene", "time", "timescale", "log:last"};
  for (const char* p : plain)
    if (q == p) return;
  static const char* const prefixed[] = {"store:", "active:", "text:", "value:"};
  for (const char* p : prefixed)
    if (q.rfind(p, 0) == 0) {
      // "store:" is as long as its prefix and fails; "store:coins" is longer and passes.
      if (q.size() == std::string(p).size()) Fail("print: \"" + q + "\" names nothing after the colon");
      return;
    }
  if (q.rfind("vehicle:", 0) == 0) {
    // The 8 is the length of "vehicle:", as the 7 below is that of "camera:"; each must change
    // along with its prefix.
    if (!HasVehicleField(q.substr(8))) Fail("print: the vehicle has no field \"" + q.substr(8) + "\"");
    return;
  }
  if (q.rfind("camera:", 0) == 0) {
    if (!HasCameraField(q.substr(7))) Fail("print: the camera has no field \"" + q.substr(7) + "\"");
    return;
  }
  Fail("print: unknown query \"" + q +
       "\" (store:KEY, active:PATH, text:PATH, value:PATH, scene, time, timescale, vehicle:FIELD, camera:FIELD, "
       "log:last)");
}

// Fills only the fields the step's kind uses and leaves the rest at their defaults. A new step
// needs a Kind, a branch here and its name in the list of the last message.
ScenarioStep ParseStep(const std::string& op, const Json& arg) {
  using K = ScenarioStep::Kind;
  ScenarioStep s;
  s.op = op;
  if (op == "set") {
    s.kind = K::Set;
    s.values = StoreValues(arg, "set");
  } else if (op == "save") {
    s.kind = K::Save;
    // Each step is a key with a value, so save, which has nothing to say, accepts true and nothing
    // else.
    if (!arg.is_boolean() || !arg.get<bool>()) Fail("save: expected true");
  } else if (op == "load") {
    s.kind = K::Load;
    s.scene = Scene(arg, "load");
  } else if (op == "wait" || op == "wait_real") {
    s.kind = op == "wait" ? K::Wait : K::WaitReal;
    s.seconds = Seconds(arg, op);
  } else if (op == "click") {
    s.kind = K::Click;
    s.path = String(arg, "click");
  } else if (op == "touch") {
    s.kind = K::Touch;
    const Json& o = Object(arg, "touch", {"path", "seconds", "dx", "dy", "finger", "async"});
    // This must come before the lookup: operator[] on a const nlohmann object has undefined
    // behaviour when the key is missing. The optional keys below are guarded by contains for the
    // same reason.
    if (!o.contains("path")) Fail("touch: needs a \"path\"");
    s.touch.path = String(o["path"], "touch path");
    if (o.contains("seconds")) s.touch.seconds = Seconds(o["seconds"], "touch");
    if (o.contains("dx")) s.touch.dx = Number(o["dx"], "touch dx", -1e5f, 1e5f);
    if (o.contains("dy")) s.touch.dy = Number(o["dy"], "touch dy", -1e5f, 1e5f);
    if (o.contains("finger")) {
      if (!o["finger"].is_number_integer()) Fail("touch finger: expected a whole number, got " + TypeOf(o["finger"]));
      // An unsigned value too large for 64 signed bits wraps to a negative number here, so the
      // lower bound below still refuses it.
      const std::int64_t f = o["finger"].get<std::int64_t>();
      if (f < 0 || f >= kScenarioMaxFingers)
        Fail("touch finger: " + std::to_string(f) + " is outside 0.." + std::to_string(kScenarioMaxFingers - 1));
      s.touch.finger = static_cast<int>(f);
    }
    if (o.contains("async")) s.touch.async = Flag(o["async"], "touch async");
  } else if (op == "type") {
    s.kind = K::Type;
    const Json& o = Object(arg, "type", {"path", "text"});
    if (!o.contains("path") || !o.contains("text")) Fail("type: needs a \"path\" and a \"text\"");
    s.path = String(o["path"], "type path");
    // Checked by hand instead of with String, because an empty text is allowed here.
    if (!o["text"].is_string()) Fail("type text: expected a string, got " + TypeOf(o["text"]));
    s.text = o["text"].get<std::string>();
  } else if (op == "press" || op == "release") {
    s.kind = op == "press" ? K::Press : K::Release;
    s.action = String(arg, op);
  } else if (op == "hold") {
    s.kind = K::Hold;
    const Json& o = Object(arg, "hold", {"throttle", "brake", "steer", "handbrake", "boost", "seconds", "async"});
    // Required, unlike the seconds of a touch, which default to 0.1. The controls are optional and
    // stay at 0 when left out.
    if (!o.contains("seconds")) Fail("hold: needs \"seconds\"");
    s.hold.seconds = Seconds(o["seconds"], "hold");
    if (o.contains("throttle")) s.hold.throttle = Number(o["throttle"], "hold throttle", 0.0f, 1.0f);
    if (o.contains("brake")) s.hold.brake = Number(o["brake"], "hold brake", 0.0f, 1.0f);
    if (o.contains("steer")) s.hold.steer = Number(o["steer"], "hold steer", -1.0f, 1.0f);
    if (o.contains("handbrake")) s.hold.handbrake = Number(o["handbrake"], "hold handbrake", 0.0f, 1.0f);
    if (o.contains("boost")) s.hold.boost = Number(o["boost"], "hold boost", 0.0f, 1.0f);
    if (o.contains("async")) s.hold.async = Flag(o["async"], "hold async");
  } else if (op == "until") {
    s.kind = K::Until;
    const Json& o = Object(arg, "until", {"scene", "active", "inactive", "store", "timeout"});
    if (o.contains("scene")) s.until.scene = Scene(o["scene"], "until scene");
    if (o.contains("active")) s.until.active = String(o["active"], "until active");
    if (o.contains("inactive")) s.until.inactive = String(o["inactive"], "until inactive");
    if (o.contains("store")) s.until.store = StoreValues(o["store"], "until store");
    if (o.contains("timeout")) s.until.timeout = Seconds(o["timeout"], "until timeout");
    // A timeout alone is not a condition. The scene test asks whether an index was given, not
    // whether it is nonzero, so waiting for scene 0 counts.
    if (!s.until.scene && s.until.active.empty() && s.until.inactive.empty() && s.until.store.empty())
      Fail("until: names no condition (scene, active, inactive or store)");
  } else if (op == "print") {
    s.kind = K::Print;
    if (!arg.is_array()) Fail("print: expected a list of queries, got " + TypeOf(arg));
    if (arg.empty()) Fail("print: the list is empty");
    for (const Json& q : arg) {
      if (!q.is_string()) Fail("print: every query is a string, got " + TypeOf(q));
      CheckQuery(q.get<std::string>());
      s.queries.push_back(q.get<std::string>());
    }
  } else if (op == "screenshot") {
    s.kind = K::Screenshot;
    s.path = String(arg, "screenshot");
  } else {
    Fail("unknown step \"" + op +
         "\" (set, save, load, wait, wait_real, click, touch, type, press, release, hold, until, print, screenshot)");
  }
  return s;
}

}  // namespace

std::optional<Scenario> ParseScenario(const std::string& text, ScenarioError& error) {
  // Resets the step to -1, so problems found before the step loop are reported against the file as
  // a whole.
  error = {};
  Json root;
  engine::JsonTextError jsonError;
  if (!engine::ParseJsonText(text, root, jsonError, true)) {
    error.message = "not JSON at line " + std::to_string(jsonError.at.line) + ", column " +
                    std::to_string(jsonError.at.column) + ": " + jsonError.detail;
    return std::nullopt;
  }
  Scenario out;
  try {
    const Json& o = Object(root, "the scenario", {"seed", "steps", "description"});
    if (o.contains("seed")) {
      const Json& seed = o["seed"];
      // 4294967295 passes; 4294967296, -1 and 1.0 fail. Without the key the seed stays unset.
      if (!seed.is_number_unsigned() || seed.get<std::uint64_t>() > 0xffffffffu)
        Fail("seed: expected a whole number 0 to 4294967295, got " + seed.dump());
      out.seed = static_cast<std::uint32_t>(seed.get<std::uint64_t>());
    }
    if (!o.contains("steps")) Fail("the scenario has no \"steps\" list");
    if (!o["steps"].is_array()) Fail("steps: expected a list, got " + TypeOf(o["steps"]));
  } catch (const Bad& bad) {
    error.message = bad.message;
    return std::nullopt;
  }
  const Json& steps = root["steps"];
  // An empty list is accepted and gives a scenario without steps.
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const Json& step = steps[i];
    // Set before any check, so a failure in the third step reports index 2.
    error.step = static_cast<int>(i);
    try {
      // The single key names the operation, so {"wait": 1, "click": "a"} is refused with "2 keys".
      if (!step.is_object() || step.size() != 1)
        Fail("a step is an object with one key, got " + (step.is_object() ? std::to_string(step.size()) + " keys" : TypeOf(step)));
      // Recorded before parsing, so the error names the operation even when it is unknown.
      error.op = step.begin().key();
      out.steps.push_back(ParseStep(step.begin().key(), step.begin().value()));
    } catch (const Bad& bad) {
      error.message = bad.message;
      return std::nullopt;
    }
    // Otherwise a malformed next step, which fails before its own key is read, would be reported
    // under this step's key.
    error.op.clear();
  }
  // Drops the index of the last step, so success leaves no position behind.
  error = {};
  return out;
}

std::optional<Scenario> LoadScenario(const std::filesystem::path& file, ScenarioError& error) {
  error = {};
  std::error_code ec;
  // With the error code overload a failed lookup returns false instead of throwing, so a missing
  // file and a directory both end here.
  if (!std::filesystem::is_regular_file(file, ec)) {
    error.message = "cannot read " + file.string() + " (not a file)";
    return std::nullopt;
  }
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  // Catches a file that could not be opened, which sets the fail state without end of file.
  if (!in && !in.eof()) {
    error.message = "cannot read " + file.string();
    return std::nullopt;
  }
  auto s = ParseScenario(text.str(), error);
  // Only errors of the file as a whole get the file name in front; errors in a step already carry
  // their index.
  if (!s && error.step < 0) error.message = file.filename().string() + ": " + error.message;
  return s;
}

}  // namespace furrow
