#pragma once

#include "platform/core/Color.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace engine {
class Dropdown;
class Image;
class SceneObject;
class Text;
}  // namespace engine

namespace game {

class InterfaceDashboard;
class TractorController;

// The driving canvas: writes the speed, rpm and gear labels, the recording label and the telltale
// colours from the InterfaceDashboard on the same object, and shows or hides whole groups by its
// display type (the scene manager and the customisation panel switch it).
class TractorInterface : public engine::Component {
 public:
  enum class DisplayType { Full = 0, Customization = 1, TopButtonsOnly = 2, Off = 3 };

  DisplayType displayType = DisplayType::Full;

  engine::Ref<TractorController> vehicle;
  bool autoAssignVehicle = true;

  // --- groups (editor-set) ----------------------------------------------------------------------
  engine::Ref<engine::SceneObject> controllerButtons;  // the on-screen controls
  engine::Ref<engine::SceneObject> gauges;
  engine::Ref<engine::SceneObject> customizationMenu;

  // --- labels and lamps (editor-set, optional) --------------------------------------------------
  engine::Ref<engine::Text> RPMLabel;
  engine::Ref<engine::Text> KMHLabel;
  engine::Ref<engine::Text> GearLabel;
  engine::Ref<engine::Text> recordingLabel;

  engine::Ref<engine::Image> ABS;
  engine::Ref<engine::Image> ESP;
  engine::Ref<engine::Image> Park;
  engine::Ref<engine::Image> Headlights;
  engine::Ref<engine::Image> leftIndicator;
  engine::Ref<engine::Image> rightIndicator;
  engine::Ref<engine::Image> heatIndicator;
  engine::Ref<engine::Image> fuelIndicator;
  engine::Ref<engine::Image> rpmIndicator;

  engine::Color color_On{255.0f / 255.0f, 235.0f / 255.0f, 4.0f / 255.0f, 1.0f};
  engine::Color color_Off = engine::Color::white;

  engine::Ref<engine::Dropdown> mobileControllersDropdown;  // the on-screen control scheme

  void SetDisplayType(DisplayType type) { displayType = type; }

  void Update() override;
  void LateUpdate() override;

 private:
  InterfaceDashboard* Inputs();

  engine::Ref<InterfaceDashboard> inputs;
};

}  // namespace game
