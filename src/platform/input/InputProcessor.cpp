/*
 * Turns processor text from bindings into small value objects and applies them to input values.
 * ParseList() splits the text at its outer commas, hands each item to ParseCall() for a name and a
 * parameter map, and builds one processor from them. Each processor removes the parameters it
 * knows from the map, so what remains is an error. Apply() then works from the kind and two stored
 * numbers, whose meaning depends on that kind.
 */
#include "platform/input/InputProcessor.h"
#include "platform/core/Text.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <map>
#include <optional>

namespace engine {

namespace {


// Splits at commas outside parentheses; nullopt when the parentheses do not pair up.
std::optional<std::vector<std::string_view>> SplitTopLevel(std::string_view text) {
  // The parts are views into `text`, so they must not outlive it.
  // "axisDeadzone(min=0.1,max=0.9),invert" gives two parts, because the inner comma is at depth 1.
  // Empty text gives one empty part, and a trailing comma an empty last one, which the callers
  // reject.
  std::vector<std::string_view> parts;
  int depth = 0;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '(') {
      ++depth;
    } else if (text[i] == ')') {
      // Stops at the first unmatched closing parenthesis; the final depth alone would accept ")(".
      if (--depth < 0) return std::nullopt;
    } else if (text[i] == ',' && depth == 0) {
      parts.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  if (depth != 0) return std::nullopt;
  parts.push_back(text.substr(start));
  return parts;
}

// "0.25", "-1", "true", "false" -> a number (true is 1).
std::optional<float> ParseNumber(std::string_view text) {
  const std::string s = Lower(Trim(text));
  if (s == "true") return 1.0f;
  if (s == "false") return 0.0f;
  if (s.empty()) return std::nullopt;
  char* end = nullptr;
  const float v = std::strtof(s.c_str(), &end);
  // The whole text must be a number, so "1.5x" fails. An overflowing "1e99" becomes infinity and
  // fails the second test, as does "nan".
  if (end != s.c_str() + s.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

float Deadzone(float magnitude, float min, float max) {
  if (magnitude < min) return 0.0f;
  // With `max` at or below `min` the range turns into a step from 0 to 1, which also keeps the
  // division below from having a zero divisor. With the defaults, 0.525 gives 0.4 / 0.8 = 0.5.
  if (magnitude > max || max <= min) return 1.0f;
  return (magnitude - min) / (max - min);
}

float AxisDeadzoneOf(float v, float min, float max) {
  const float adjusted = Deadzone(std::fabs(v), min, max);
  return v < 0.0f ? -adjusted : adjusted;
}

}  // namespace

bool InputProcessor::ParseCall(std::string_view text, std::string& name, std::map<std::string, float>& params,
                               std::string& error) {
  text = Trim(text);
  params.clear();
  const std::size_t open = text.find('(');
  // Without a parenthesis `open` is npos, and substr() then takes the whole text as the name.
  name = std::string(Trim(text.substr(0, open)));
  if (name.empty()) {
    error = "missing name in \"" + std::string(text) + "\"";
    return false;
  }
  if (open == std::string_view::npos) return true;
  if (text.back() != ')') {
    error = "\"" + std::string(text) + "\" has text after its parameters";
    return false;
  }
  // Leaves out the name and both parentheses: "scale(factor=2)" has 15 characters and `open` 5, so
  // 8 characters from position 6 give "factor=2". For "invert()" the length is 0.
  const std::string_view inside = Trim(text.substr(open + 1, text.size() - open - 2));
  if (inside.empty()) return true;
  const auto list = SplitTopLevel(inside);
  if (!list) {
    error = "unbalanced parentheses in \"" + std::string(text) + "\"";
    return false;
  }
  for (std::string_view param : *list) {
    const std::size_t eq = param.find('=');
    const std::optional<float> value = eq == std::string_view::npos ? std::nullopt : ParseNumber(param.substr(eq + 1));
    const std::string key = eq == std::string_view::npos ? std::string() : Lower(Trim(param.substr(0, eq)));
    if (!value || key.empty()) {
      error = "bad parameter \"" + std::string(Trim(param)) + "\" of \"" + name + "\"";
      return false;
    }
    // A key given twice keeps its last value.
    params[key] = *value;
  }
  return true;
}

bool InputProcessor::ParseList(std::string_view text, std::vector<InputProcessor>& out, std::string& error) {
  text = Trim(text);
  if (text.empty()) return true;
  const auto items = SplitTopLevel(text);
  if (!items) {
    error = "unbalanced parentheses in processors \"" + std::string(text) + "\"";
    return false;
  }
  // Collected apart from `out`, so an error in a later item leaves the caller's list as it was.
  std::vector<InputProcessor> parsed;
  for (std::string_view item : *items) {
    item = Trim(item);
    if (item.empty()) {
      error = "empty processor in \"" + std::string(text) + "\"";
      return false;
    }
    std::string name;
    std::map<std::string, float> params;
    if (!ParseCall(item, name, params, error)) return false;

    // Reads the named parameters with their defaults; anything left over is a typo in the asset.
    auto take = [&](std::string_view key, float fallback) {
      // ParseCall() lower-cased the keys, so callers have to ask for "invertx", not "invertX".
      // Erasing what was read is what lets the check after the chain find unknown parameters.
      auto it = params.find(std::string(key));
      if (it == params.end()) return fallback;
      const float v = it->second;
      params.erase(it);
      return v;
    };
    const std::string lname = Lower(name);
    std::optional<InputProcessor> p;
    if (lname == "scale") {
      const float f = take("factor", 1.0f);
      p = InputProcessor(Kind::Scale, f, f);
    } else if (lname == "scalevector2") {
      const float x = take("x", 1.0f);
      p = InputProcessor(Kind::ScaleVector2, x, take("y", 1.0f));
    } else if (lname == "invert") {
      p = Invert();
    } else if (lname == "invertvector2") {
      const float x = take("invertx", 1.0f);
      // Both flags default to 1, so "invertVector2(invertY=false)" stores 1 and 0 and flips x
      // alone.
      p = InputProcessor(Kind::InvertVector2, x, take("inverty", 1.0f));
    } else if (lname == "stickdeadzone" || lname == "axisdeadzone") {
      const float min = take("min", kDefaultDeadzoneMin);
      p = InputProcessor(lname == "stickdeadzone" ? Kind::StickDeadzone : Kind::AxisDeadzone, min,
                         take("max", kDefaultDeadzoneMax));
    } else {
      error = "unknown processor \"" + std::string(name) + "\"";
      return false;
    }
    if (!params.empty()) {
      error = "unknown parameter \"" + params.begin()->first + "\" of processor \"" + std::string(name) + "\"";
      return false;
    }
    parsed.push_back(*p);
  }
  out.insert(out.end(), parsed.begin(), parsed.end());
  return true;
}

Vector2 InputProcessor::Apply(Vector2 v, int dimensions) const {
  const bool vector = dimensions == 2;
  switch (kind_) {
    case Kind::Scale:
    case Kind::ScaleVector2:
      return {v.x * a_, vector ? v.y * b_ : v.y};
    case Kind::Invert:
      return -v;
    case Kind::InvertVector2:
      return {a_ != 0.0f ? -v.x : v.x, b_ != 0.0f && vector ? -v.y : v.y};
    case Kind::StickDeadzone: {
      if (!vector) return {AxisDeadzoneOf(v.x, a_, b_), 0.0f};
      const float magnitude = v.magnitude();
      // A zero vector has no direction, and the next line would divide by its length.
      if (magnitude <= 0.0f) return Vector2::zero;
      // Changes the length and keeps the direction. With the defaults, (0.3, 0.4) has length 0.5,
      // which maps to 0.46875, so both parts are multiplied by 0.9375. The result is about (0.281,
      // 0.375), and a length above `max` comes out as 1.
      return v * (Deadzone(magnitude, a_, b_) / magnitude);
    }
    case Kind::AxisDeadzone:
      // Each component is treated alone, so the direction can shift: with the defaults (0.3, 0.4)
      // becomes about (0.219, 0.344), and a component below `min` drops to 0.
      return {AxisDeadzoneOf(v.x, a_, b_), vector ? AxisDeadzoneOf(v.y, a_, b_) : v.y};
  }
  return v;
}

}  // namespace engine
