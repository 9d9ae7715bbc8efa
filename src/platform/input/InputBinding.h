#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Vector2.h"
#include "platform/input/InputControl.h"
#include "platform/input/InputProcessor.h"
#include "platform/input/InputTypes.h"

namespace engine {

// One way to drive an action: a control path ("<Keyboard>/w") or a composite made of parts
// ("1DAxis" with negative and positive, "2DVector" with up, down, left, right), with the binding
// groups (control schemes) it belongs to and its own processors.
//
// 1DAxis(minValue=-1,maxValue=1,whichSideWins=0): positive pressed gives its value x maxValue,
// negative pressed gives its value x minValue; both or neither pressed give 0 unless whichSideWins
// says 1 (positive) or 2 (negative). minValue=0 makes a one-sided axis: its negative side does
// nothing and cancels nothing. A part bound to several controls follows the strongest of them.
// 2DVector(mode=0): (right - left, up - down); mode 0 reads the parts as buttons and normalises,
// 1 reads them as buttons, 2 uses their analog values.
class InputBinding {
 public:
  enum class CompositeKind { None, Axis1D, Vector2D };

  // A binding to the control(s) `path` names; one that names none reads zero.
  explicit InputBinding(std::string_view path, std::string_view groups = {});
  // A composite from its text ("1DAxis(minValue=0)"); nullopt with `error` set when the kind or a
  // parameter is unknown.
  static std::optional<InputBinding> Composite(std::string_view text, std::string* error = nullptr);

  // Set-up, chainable. Adds a control to a composite part ("positive", "<Keyboard>/d"); an unknown
  // part, a non-composite binding or a path that names no control leaves the binding unchanged and
  // returns false through `added` when given.
  InputBinding& With(std::string_view part, std::string_view path, bool* added = nullptr);
  InputBinding& WithGroups(std::string_view groups);
  // Appends processors; a malformed text adds none (and sets `error` when given).
  InputBinding& WithProcessors(std::string_view processors, std::string* error = nullptr);
  InputBinding& WithProcessor(const InputProcessor& processor);

  const std::string& path() const { return path_; }  // the control path, or the composite's text
  const std::string& groups() const { return groups_; }
  bool isComposite() const { return composite_ != CompositeKind::None; }
  CompositeKind compositeKind() const { return composite_; }
  // Whether `group` is one of this binding's ';'-separated groups (case does not matter).
  bool InGroup(std::string_view group) const;
  // Some control is behind it (for a composite: behind some part).
  bool resolved() const;
  int dimensions() const;
  // The control paths of a composite part, in the order added.
  std::vector<std::string> PartPaths(std::string_view part) const;
  static bool IsPartName(CompositeKind kind, std::string_view part);

  struct Reading {
    Vector2 value;           // after this binding's processors; one-dimensional values in x
    int dimensions = 1;
    const std::string* control = nullptr;  // path of the control that gave the value
  };
  Reading Read(const InputDeviceState& state) const;

 private:
  InputBinding() = default;
  struct Part {
    int slot;
    std::string path;
    std::vector<InputControl> controls;
  };
  static int PartSlot(CompositeKind kind, std::string_view part);
  Reading ReadComposite(const InputDeviceState& state) const;

  std::string path_;
  std::string groups_;
  std::vector<InputControl> controls_;  // plain bindings
  std::vector<InputProcessor> processors_;
  CompositeKind composite_ = CompositeKind::None;
  std::vector<Part> parts_;
  float minValue_ = -1.0f;
  float maxValue_ = 1.0f;
  int whichSideWins_ = 0;
  int vectorMode_ = 0;
};

}  // namespace engine
