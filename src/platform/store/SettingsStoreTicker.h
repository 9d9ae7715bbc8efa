#pragma once

#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/store/SettingsStore.h"

namespace engine {

// Commits the store's pending writes from the frame loop, so a write reaches disk within 100 ms.
class SettingsStoreTicker : public EngineSystem {
 public:
  void FrameEnd() override { SettingsStore::Tick(Time::unscaledDeltaTime); }
};

}  // namespace engine
