#pragma once

#include "platform/core/Component.h"

namespace game {

// A small menu helper for demo scenes: every operation takes at most one integer so a button can
// be bound to it.
class DemoGame : public engine::Component {
 public:
  int selectedVehicleIndex = 0;
  int selectedBehaviorIndex = 0;

  void SelectVehicle(int index) { selectedVehicleIndex = index; }
  // Clears the way for a new vehicle: the current player vehicle's object goes.
  void Spawn();
  void SetBehavior(int index) { selectedBehaviorIndex = index; }
  void InitBehavior();
  // 0..3 pick a control scheme; anything else is ignored.
  void SetMobileController(int index);
  void SetQuality(int index);
  void Quit();
};

}  // namespace game
