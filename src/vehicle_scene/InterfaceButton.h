#pragma once

#include <memory>

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Ref.h"
#include "platform/core/Vector2.h"
#include "platform/core/Vector3.h"
#include "vehicle/VMX_Inputs.h"

namespace game {

class MobileBtnControll;
class VMX_UIJoystick;
class VMX_UISteeringWheelController;

// The on-screen controls. Shows the controls of the selected scheme (touch buttons, tilt, steering
// wheel, joystick) and combines pedals, wheel, joystick and tilt into `mobileInputs` every frame;
// the input manager copies that record while on-screen controls are switched on.
class InterfaceButton : public engine::Component {
 public:
  // One record for the whole run; it keeps its last values while the controls are off.
  static inline const std::shared_ptr<VMX_Inputs> mobileInputs = std::make_shared<VMX_Inputs>();

  // --- editor-set -------------------------------------------------------------------------------
  engine::Ref<MobileBtnControll> gasButton;
  engine::Ref<MobileBtnControll> gradualGasButton;
  engine::Ref<MobileBtnControll> brakeButton;  // required
  engine::Ref<MobileBtnControll> leftButton;   // required
  engine::Ref<MobileBtnControll> rightButton;  // required
  engine::Ref<MobileBtnControll> handbrakeButton;
  engine::Ref<MobileBtnControll> NOSButton;
  engine::Ref<MobileBtnControll> NOSButtonSteeringWheel;  // the boost button of the wheel layout
  engine::Ref<VMX_UISteeringWheelController> steeringWheel;
  engine::Ref<VMX_UIJoystick> joystick;
  bool useGradualThrottle = false;

  // Shows every control (of the two gas pedals the selected one) while on-screen controls are
  // on, hides them all otherwise. Runs before the first frame and whenever the player's vehicle
  // changes.
  void CheckButtons();

  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  void SchemeStep();
  void TiltOn();
  void TiltOff();
  // Activates or deactivates a control's scene object; true when it was hidden and is now shown.
  static bool Show(engine::SceneObject* obj, bool shown);
  void RestoreBrakePosition(bool requireCaptured);

  float throttleInput = 0.0f;
  float brakeInput = 0.0f;
  float leftInput = 0.0f;
  float rightInput = 0.0f;
  float steeringWheelInput = 0.0f;
  float handbrakeInput = 0.0f;
  float boostInput = 0.0f;
  float gyroInput = 0.0f;
  float joystickInput = 0.0f;
  bool canUseNos = false;
  engine::Vector3 orgBrakeButtonPos;           // screen position before the first frame
  engine::Vector2 orgBrakeAnchoredPosition;    // the same place in layout terms (survives resizes)
  bool lastUseGradualThrottle = false;
  bool checkedEnabled_ = false;  // mobileControllerEnabled as the last button check saw it

  engine::Event<>::Token vehicleChangedToken_ = 0;
};

}  // namespace game
