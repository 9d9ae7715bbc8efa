#pragma once

#include "platform/core/Color.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace engine {
class Light;
}

namespace game {

class TractorController;

// One lamp of a vehicle. It sits on an object with an engine::Light below the vehicle and switches
// that light from the controller's lamp state each frame: the controller itself switches nothing.
class VMX_Light : public engine::Component {
 public:
  // The numbers are stored by the customisation panel (headlight 0, high beam 5): keep them.
  enum class LightType {
    HeadLight = 0,
    BrakeLight = 1,
    ReverseLight = 2,
    Indicator = 3,
    ParkLight = 4,
    HighBeamHeadLight = 5,
  };
  enum class IndicatorSide { Left, Right };

  // --- editor-set values -----------------------------------------------------------------------
  LightType lightType = LightType::HeadLight;  ///< what the lamp is (headlight 0, high beam 5, ...)
  // Left or right lamp for the indicators; taken from which side of the vehicle the lamp sits on
  // when the lamp starts, unless overrideSide is set.
  IndicatorSide indicatorSide = IndicatorSide::Left;  ///< which indicator this lamp blinks with
  bool overrideSide = false;   ///< keep the authored indicatorSide
  float inertia = 0.05f;        ///< fade time of the lamp (s), 0..1: bulbs are not instant
  float brakeThreshold = 0.1f;  ///< brake pedal from which the brake lamps light, 0..1
  float tailLightFactor = 0.3f; ///< brake lamps glow at this share with the headlights on, 0..1

  // --- state -----------------------------------------------------------------------------------
  bool broken = false;          ///< set by the damage model; a broken lamp stays dark
  float defaultIntensity = 1.0f;  ///< the light's authored intensity, read on start, >= 0

  // Both cached; the cached case stays inline (asked every frame by every lamp).
  TractorController* CarController() { return carController_.exists() ? carController_.get() : FindCarController(); }
  engine::Light* LightSource() { return light_.exists() ? light_.get() : FindLightSource(); }  // null without a light
  // The light source's colour (white when there is no light).
  engine::Color color();
  void setColor(const engine::Color& c);

  // The share 0..1 of its full intensity a lamp of this type should show for the vehicle's state.
  // The indicators blink from the timer: on for the first half of each second.
  struct LampState {
    bool lowBeam = false;
    bool highBeam = false;
    int indicators = 0;     // the controller's IndicatorsOn: 0 off, 1 right, 2 left, 3 all
    float indicatorTimer = 0.0f;
    float brakeInput = 0.0f;
    bool reversing = false;
  };
  static float TargetShare(LightType type, IndicatorSide side, const LampState& state, float brakeThreshold,
                           float tailLightFactor);
  float targetShare() const { return targetShare_; }

  void Start() override;
  void Update() override;

 private:
  TractorController* FindCarController();
  engine::Light* FindLightSource();
  engine::Ref<TractorController> carController_;
  engine::Ref<engine::Light> light_;
  float targetShare_ = 0.0f;
  float share_ = 0.0f;
};

}  // namespace game
