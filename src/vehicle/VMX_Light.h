#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "platform/core/Color.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace engine {
class Light;
}

namespace game {

class TractorController;

// Writes to any lamp's values so far (see LampValue).
inline std::atomic<std::uint64_t> lampValueWrites{0};

// A value a lamp reads every frame. Reading it is plain; every write is counted, so that the
// controller can tell at a glance when a sleeping lamp has to look again.
template <class T>
class LampValue {
 public:
  LampValue(T v) : v_(v) {}  // set and read like the plain value it stands for
  LampValue(const LampValue&) = default;
  LampValue& operator=(T v) {
    v_ = v;
    lampValueWrites.fetch_add(1, std::memory_order_relaxed);
    return *this;
  }
  LampValue& operator=(const LampValue& o) { return *this = o.v_; }
  operator T() const { return v_; }

 private:
  T v_;
};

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
  LampValue<LightType> lightType = LightType::HeadLight;  ///< what the lamp is (headlight 0, high beam 5, ...)
  // Left or right lamp for the indicators; taken from which side of the vehicle the lamp sits on
  // when the lamp starts, unless overrideSide is set.
  LampValue<IndicatorSide> indicatorSide = IndicatorSide::Left;  ///< which indicator this lamp blinks with
  bool overrideSide = false;   ///< keep the authored indicatorSide
  LampValue<float> inertia = 0.05f;         ///< fade time of the lamp (s), 0..1: bulbs are not instant
  LampValue<float> brakeThreshold = 0.1f;   ///< brake pedal from which the brake lamps light, 0..1
  LampValue<float> tailLightFactor = 0.3f;  ///< brake lamps glow at this share with the headlights on, 0..1

  // --- state -----------------------------------------------------------------------------------
  LampValue<bool> broken = false;  ///< set by the damage model; a broken lamp stays dark
  LampValue<float> defaultIntensity = 1.0f;  ///< the light's authored intensity, read on start, >= 0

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

  // A lamp whose light sits exactly where its inputs put it leaves the Update pass; the controller
  // wakes it, within the same frame, once the vehicle's lamp state or a lamp's own values move.
  // Made at the top of the controller's Update, this does so when the Update ends (whichever way);
  // `seen` keeps the vehicle's lamp inputs from the last frame.
  class WakeAtFrameEnd {
   public:
    WakeAtFrameEnd(TractorController& car, std::array<std::uint64_t, 3>& seen) : car_(car), seen_(seen) {}
    ~WakeAtFrameEnd() { WakeMoved(car_, seen_); }
    WakeAtFrameEnd(const WakeAtFrameEnd&) = delete;
    WakeAtFrameEnd& operator=(const WakeAtFrameEnd&) = delete;

   private:
    TractorController& car_;
    std::array<std::uint64_t, 3>& seen_;
  };
  static void WakeMoved(TractorController& car, std::array<std::uint64_t, 3>& seen);

 private:
  TractorController* FindCarController();
  engine::Light* FindLightSource();
  engine::Ref<TractorController> carController_;
  engine::Ref<engine::Light> light_;
  float targetShare_ = 0.0f;
  float share_ = 0.0f;

  bool Settled(const TractorController& c) const;  // an Update now would write what is there already
  void Sleep();
  bool asleep_ = false;
};

}  // namespace game
