#pragma once

#include "platform/core/Component.h"

namespace engine {

// The ears of the scene: positional sound is heard from this object's pose.
class AudioListener : public Component {
 public:
  // The first enabled listener on an active object; none when there is none.
  static AudioListener* current();
};

}  // namespace engine
