/*
 * Scans the current world on each call and caches nothing, so a switched listener is noticed at
 * once.
 */
#include "platform/audio/AudioListener.h"

#include "platform/core/World.h"

namespace engine {

AudioListener* AudioListener::current() {
  const World* w = World::current();
  if (!w) return nullptr;
  for (AudioListener* l : w->FindObjectsOfType<AudioListener>())
    if (l->enabled()) return l;
  return nullptr;
}

}  // namespace engine
