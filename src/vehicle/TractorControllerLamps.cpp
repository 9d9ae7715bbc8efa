// Waking the vehicle's settled lamps when what they show may move.
#include <bit>
#include <cfloat>

#include "platform/core/Mathf.h"
#include "platform/core/Time.h"
#include "vehicle/TractorController.h"
#include "vehicle/VMX_Light.h"

namespace game {

void VMX_Light::WakeMoved(TractorController& car, std::array<std::uint64_t, 3>& seen) {
  // Everything of the vehicle a lamp's Update reads, packed: the blink clock only as the half of the
  // second it is in, and only while an indicator is on; the frame time only as whether a settled
  // fade stays put (finite and not negative); the lamps' own values as the count of their writes.
  const float dt = engine::Time::deltaTime;
  const bool fadeHolds = dt >= 0.0f && dt <= FLT_MAX;
  const auto on = static_cast<std::uint32_t>(car.indicatorsOn);
  const bool blinkOn = on != 0 && engine::Mathf::Repeat(car.indicatorTimer, 1.0f) < 0.5f;
  const std::array<std::uint64_t, 3> now{
      std::bit_cast<std::uint32_t>(car.brakeInput) | std::uint64_t{static_cast<std::uint32_t>(car.direction)} << 32,
      1u | std::uint64_t{car.lowBeamHeadLightsOn} << 1 | std::uint64_t{car.highBeamHeadLightsOn} << 2 |
          std::uint64_t{blinkOn} << 3 | std::uint64_t{fadeHolds} << 4 | std::uint64_t{on} << 32,
      lampValueWrites.load(std::memory_order_relaxed)};
  if (fadeHolds && now == seen) return;
  seen = now;
  // Something moved: wake each sleeping lamp that an Update would now change (a lamp of another
  // controller below this one is that controller's to wake).
  for (VMX_Light* l : car.AllLights())
    if (l->asleep_ && l->carController_.get() == &car && !l->Settled(car)) {
      l->asleep_ = false;
      l->WakeUpdate();
    }
}

}  // namespace game
