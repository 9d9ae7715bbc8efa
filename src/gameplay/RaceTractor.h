#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace game {

// What the four race tractors (the player's and the rival's, on either field) have in common: a
// class-wide Instance, the first one created, and the race state the other side reads and clears.
template <class T>
class RaceTractor : public engine::Component {
 public:
  static inline engine::Ref<T> Instance;

  // --- state ------------------------------------------------------------------------------------
  bool Check = false;  // worked a patch and not finished

  void Awake() override {
    if (!Instance.exists()) Instance = static_cast<T*>(this);
  }
};

}  // namespace game
