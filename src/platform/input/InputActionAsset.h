#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/app/Resources.h"
#include "platform/input/InputAction.h"
#include "platform/input/InputActionMap.h"

namespace engine {

// A binding group: the bindings of one kind of controller ("Keyboard Mouse", "Gamepad", ...).
struct InputControlScheme {
  std::string name;
  std::vector<std::string> devices;  // "<Keyboard>", "<Mouse>"
};

// The game's input actions: maps of actions with their bindings, loaded from a JSON file
// (assets/input/VMX_InputActions.json):
//
//   { "name": "...",
//     "controlSchemes": [ { "name": "Gamepad", "devices": ["<Gamepad>"] }, ... ],
//     "maps": [ { "name": "Vehicle", "actions": [
//       { "name": "Throttle", "type": "Axis",            // Button (default), Axis or Vector2
//         "processors": "...", "pressPoint": 0.5,        // optional
//         "bindings": [
//           { "path": "<Gamepad>/rightTrigger", "groups": "Gamepad", "processors": "..." },
//           { "composite": "1DAxis(minValue=0,maxValue=1)", "groups": "Keyboard Mouse",
//             "parts": { "positive": ["<Keyboard>/w", "<Keyboard>/upArrow"] } } ] } ] } ] }
//
// Every path must name a control, every group a declared scheme (when schemes are declared), and
// names must be unique within their map; otherwise the whole file is refused.
class InputActionAsset {
 public:
  explicit InputActionAsset(std::string name = {}) : name_(std::move(name)) {}
  InputActionAsset(const InputActionAsset&) = delete;
  InputActionAsset& operator=(const InputActionAsset&) = delete;

  const std::string& name() const { return name_; }

  // A new map, or the existing one of that name.
  InputActionMap& AddActionMap(std::string_view name);
  InputActionMap* FindActionMap(std::string_view name) const;
  // "Vehicle/Throttle", or an action name alone (the first map that has it). Action names may
  // themselves hold '/' ("Start/Stop Engine"). Case does not matter; nullptr when there is none.
  InputAction* FindAction(std::string_view name) const;
  const std::vector<std::unique_ptr<InputActionMap>>& actionMaps() const { return maps_; }

  void AddControlScheme(InputControlScheme scheme) { schemes_.push_back(std::move(scheme)); }
  const std::vector<InputControlScheme>& controlSchemes() const { return schemes_; }
  const InputControlScheme* FindControlScheme(std::string_view name) const;

  // Only bindings of this group count from the next evaluation on (e.g. "Gamepad"); empty: all.
  void SetBindingMask(std::string group) { bindingMask_ = std::move(group); }
  const std::string& bindingMask() const { return bindingMask_; }

  void Enable();
  void Disable();
  bool enabled() const;  // some action of it is enabled

  // --- loading ----------------------------------------------------------------------------------
  // The loader behind Resources::Load<InputActionAsset> and LoadFromFile; reports bad fields to
  // the context and then yields none.
  static std::shared_ptr<InputActionAsset> FromJson(const nlohmann::json& json, ResourceContext& context);
  // A fresh asset from a file. A missing file yields none silently (a caller that needs it says
  // so); an unreadable or malformed one yields none with one error line naming the file and line,
  // written once until the file changes, so a caller may retry every frame.
  static std::shared_ptr<InputActionAsset> LoadFromFile(const std::filesystem::path& file);
  // <assetDir>/input/VMX_InputActions.json; a missing file is reported as a missing required asset.
  static std::shared_ptr<InputActionAsset> LoadDefault();
  static std::filesystem::path DefaultFile();

 private:
  std::string name_;
  std::vector<std::unique_ptr<InputActionMap>> maps_;
  std::vector<InputControlScheme> schemes_;
  std::string bindingMask_;
};

}  // namespace engine
