/*
 * Turns binding text into controls and reads them against a device state snapshot. A plain binding
 * resolves its path once, at construction, while a composite is parsed first and then gains its
 * controls through With, so it reads zero until a part is added. Read picks the strongest control,
 * or lets ReadComposite combine the parts, and then runs the processors on the result. Parts are
 * tied together by slot numbers: PartSlot assigns them, With stores them and ReadComposite indexes
 * its arrays by them.
 */
#include "platform/input/InputBinding.h"
#include "platform/core/Text.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <map>

namespace engine {

namespace {


// How strongly a control is actuated: |x| for an axis, the length for a vector.
float Magnitude(Vector2 v, int dimensions) { return dimensions == 2 ? v.magnitude() : std::fabs(v.x); }

// A composite part read as a button: the press point every button uses.
constexpr float kPartPressPoint = 0.5f;

}  // namespace

InputBinding::InputBinding(std::string_view path, std::string_view groups)
    : path_(Trim(path)), groups_(Trim(groups)), controls_(InputControl::Resolve(path)) {}

std::optional<InputBinding> InputBinding::Composite(std::string_view text, std::string* error) {
  std::string problem;
  std::string name;
  std::map<std::string, float> params;
  auto fail = [&](std::string why) -> std::optional<InputBinding> {
    if (error != nullptr) *error = std::move(why);
    return std::nullopt;
  };
  if (!InputProcessor::ParseCall(text, name, params, problem)) return fail(problem);

  InputBinding b;
  b.path_ = std::string(Trim(text));
  const std::string kind = Lower(name);
  // Removes each parameter it reads, so whatever is left in the map at the end is unknown to this
  // composite. The map compares keys exactly, so they must arrive in lower case.
  auto take = [&](const char* key, float fallback) {
    auto it = params.find(key);
    if (it == params.end()) return fallback;
    const float v = it->second;
    params.erase(it);
    return v;
  };
  if (kind == "1daxis" || kind == "axis") {
    b.composite_ = CompositeKind::Axis1D;
    b.minValue_ = take("minvalue", -1.0f);
    b.maxValue_ = take("maxvalue", 1.0f);
    const float side = take("whichsidewins", 0.0f);
    // Values such as 0.5 are refused here, so the cast to int below loses nothing.
    if (side != 0.0f && side != 1.0f && side != 2.0f) return fail("whichSideWins must be 0, 1 or 2");
    b.whichSideWins_ = static_cast<int>(side);
  } else if (kind == "2dvector" || kind == "dpad") {
    b.composite_ = CompositeKind::Vector2D;
    const float mode = take("mode", 0.0f);
    if (mode != 0.0f && mode != 1.0f && mode != 2.0f) return fail("mode must be 0, 1 or 2");
    b.vectorMode_ = static_cast<int>(mode);
  } else {
    return fail("unknown composite \"" + name + "\"");
  }
  // Reports just the first leftover in key order; a 1DAxis given "mode" ends here, because only
  // the vector branch takes it.
  if (!params.empty()) return fail("unknown parameter \"" + params.begin()->first + "\" of composite \"" + name + "\"");
  return b;
}

// Slots are counted per kind, so 0 is "negative" on an axis and "up" on a vector. ReadComposite
// relies on these numbers, so change both together.
int InputBinding::PartSlot(CompositeKind kind, std::string_view part) {
  const std::string p = Lower(Trim(part));
  if (kind == CompositeKind::Axis1D) {
    if (p == "negative") return 0;
    if (p == "positive") return 1;
  } else if (kind == CompositeKind::Vector2D) {
    if (p == "up") return 0;
    if (p == "down") return 1;
    if (p == "left") return 2;
    if (p == "right") return 3;
  }
  return -1;
}

bool InputBinding::IsPartName(CompositeKind kind, std::string_view part) { return PartSlot(kind, part) >= 0; }

InputBinding& InputBinding::With(std::string_view part, std::string_view path, bool* added) {
  const int slot = PartSlot(composite_, part);
  // A bad slot skips resolving, so an unknown part and an unknown path both end as an empty list
  // and add nothing. That keeps slot -1 out of parts_, where it would index out of bounds.
  std::vector<InputControl> controls = slot >= 0 ? InputControl::Resolve(path) : std::vector<InputControl>{};
  if (added != nullptr) *added = !controls.empty();
  if (!controls.empty()) parts_.push_back(Part{slot, std::string(Trim(path)), std::move(controls)});
  return *this;
}

InputBinding& InputBinding::WithGroups(std::string_view groups) {
  groups_ = std::string(Trim(groups));
  return *this;
}

InputBinding& InputBinding::WithProcessors(std::string_view processors, std::string* error) {
  std::string problem;
  if (!InputProcessor::ParseList(processors, processors_, problem) && error != nullptr) *error = problem;
  return *this;
}

InputBinding& InputBinding::WithProcessor(const InputProcessor& processor) {
  processors_.push_back(processor);
  return *this;
}

bool InputBinding::InGroup(std::string_view group) const {
  const std::string wanted = Lower(Trim(group));
  std::string_view rest = groups_;
  while (!rest.empty()) {
    const std::size_t semi = rest.find(';');
    if (Lower(Trim(rest.substr(0, semi))) == wanted) return true;
    // Needed for the last group: npos + 1 wraps to 0, so remove_prefix would drop nothing and the
    // loop would never end.
    if (semi == std::string_view::npos) break;
    rest.remove_prefix(semi + 1);
  }
  return false;
}

bool InputBinding::resolved() const { return isComposite() ? !parts_.empty() : !controls_.empty(); }

int InputBinding::dimensions() const {
  switch (composite_) {
    case CompositeKind::Axis1D: return 1;
    case CompositeKind::Vector2D: return 2;
    case CompositeKind::None: break;
  }
  // One two-dimensional control is enough to make the whole binding two-dimensional; with no
  // controls it stays at 1.
  int dims = 1;
  for (const InputControl& c : controls_) dims = std::max(dims, c.dimensions());
  return dims;
}

std::vector<std::string> InputBinding::PartPaths(std::string_view part) const {
  std::vector<std::string> out;
  const int slot = PartSlot(composite_, part);
  for (const Part& p : parts_)
    if (p.slot == slot) out.push_back(p.path);
  return out;
}

InputBinding::Reading InputBinding::ReadComposite(const InputDeviceState& state) const {
  std::array<float, 4> strength{};
  std::array<const std::string*, 4> source{};
  for (const Part& p : parts_) {
    for (const InputControl& c : p.controls) {
      const float m = Magnitude(c.Read(state), c.dimensions());
      // The strict comparison leaves source null for a part at rest and gives ties to the control
      // added first. The stored pointer refers to a string inside parts_, so it must not be kept
      // across a later With.
      if (m > strength[static_cast<std::size_t>(p.slot)]) {
        strength[static_cast<std::size_t>(p.slot)] = m;
        source[static_cast<std::size_t>(p.slot)] = &p.path;
      }
    }
  }

  Reading r;
  if (composite_ == CompositeKind::Axis1D) {
    const float negative = strength[0], positive = strength[1];
    // A side scaled to nothing (minValue 0 on a one-sided axis) cancels nothing either.
    bool useNegative = negative > 0.0f && minValue_ != 0.0f, usePositive = positive > 0.0f && maxValue_ != 0.0f;
    // With minValue=0 and both sides held, only usePositive is true, so this block is skipped and
    // the positive side counts. With the default -1 both are true and whichSideWins_ 0 clears
    // both, giving 0.
    if (useNegative == usePositive) {
      // Both sides (or neither): the asset says which wins, else they cancel out.
      const bool both = useNegative;
      useNegative = both && whichSideWins_ == 2;
      usePositive = both && whichSideWins_ == 1;
    }
    r.dimensions = 1;
    if (usePositive) {
      r.value.x = positive * maxValue_;
      r.control = source[1];
    } else if (useNegative) {
      r.value.x = negative * minValue_;
      r.control = source[0];
    }
    return r;
  }

  // 2DVector
  auto part = [&](std::size_t slot) {
    if (vectorMode_ == 2) return strength[slot];
    // A strength of 0.4 gives 0 here but 0.4 in mode 2.
    return strength[slot] >= kPartPressPoint ? 1.0f : 0.0f;
  };
  r.dimensions = 2;
  r.value = {part(3) - part(2), part(0) - part(1)};
  // Up and right together give (1, 1), which becomes about (0.71, 0.71), so diagonals are no
  // longer than straight directions.
  if (vectorMode_ == 0) r.value = r.value.normalized();
  // The reported control is chosen by raw strength, so it can be set even when the value is zero,
  // as with opposite parts held. Ties go to the lower slot.
  float best = 0.0f;
  for (std::size_t i = 0; i < 4; ++i) {
    if (strength[i] > best) {
      best = strength[i];
      r.control = source[i];
    }
  }
  return r;
}

InputBinding::Reading InputBinding::Read(const InputDeviceState& state) const {
  Reading r;
  if (isComposite()) {
    r = ReadComposite(state);
  } else {
    r.dimensions = dimensions();
    // Starting below zero lets the first control win even at rest, so a resolved plain binding
    // reports its path where an idle composite reports null.
    float best = -1.0f;
    for (const InputControl& c : controls_) {
      const Vector2 v = c.Read(state);
      const float m = Magnitude(v, c.dimensions());
      if (m > best) {
        best = m;
        r.value = v;
        r.control = &path_;
      }
    }
  }
  // Processors run in the order they were added and after the choice of control, so they cannot
  // change which control wins.
  for (const InputProcessor& p : processors_) r.value = p.Apply(r.value, r.dimensions);
  return r;
}

}  // namespace engine
