#pragma once

#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/core/Vector2.h"

namespace engine {
class EngineSystem;
class SceneObject;
}  // namespace engine

namespace furrow {

// What the scenario runner needs of the UI layer: finding objects by their path of names, checking
// that a press would reach them, reading widgets, typing into input fields.
class ScenarioUi {
 public:
  // The event system the game's frame needs for pointers and typing, when none is running yet
  // (kept alive by the caller, added to the world by it); null when one exists already.
  static std::unique_ptr<engine::EngineSystem> MakeEventSystemIfMissing();

  // Where a press on `path` lands: the first active object whose path of names ends with it, that
  // takes presses (interactable, no canvas group above saying no) and is what a pointer at its
  // centre reaches (not covered by another widget). False with the reason otherwise.
  static bool FindPressTarget(const std::string& path, engine::Vector2& centre, std::string& why);

  // true / false (inactive) / null (no object at the path).
  static nlohmann::ordered_json ActiveState(const std::string& path);
  static bool IsActive(const std::string& path);
  // The text a label, text-mesh label or input field shows (a button's: its label's); null without one.
  static nlohmann::ordered_json ReadText(const std::string& path);
  // A slider's value, a toggle's state, a dropdown's index or an input field's text; null without one.
  static nlohmann::ordered_json ReadValue(const std::string& path);

  // Focuses the input field at `path`, replaces its text by typing and ends the edit as Enter does,
  // stepping frames with `frame` between the keys. False with the reason when there is no
  // interactable input field there or a frame fails.
  static bool Type(const std::string& path, const std::string& text, const std::function<bool()>& frame,
                   std::string& why);
};

}  // namespace furrow
