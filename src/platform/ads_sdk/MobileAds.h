#pragma once

#include <functional>

#include "platform/ads_sdk/AdTypes.h"

namespace engine::ads {

// The SDK's global calls.
class MobileAds {
 public:
  // iOS: pause the app while it is in the background. Kept for the platform that honours it.
  static void SetiOSAppPauseOnBackground(bool pause);
  // Ad events raised on the main thread (the only thread the game touches its ad state from).
  // The simulated network always delivers them there, queued to the next frames.
  static inline bool RaiseAdEventsOnUnityMainThread = false;
  static void SetRequestConfiguration(const RequestConfiguration& configuration);
  static RequestConfiguration GetRequestConfiguration();

  // Starts the SDK. `done` gets the status, or none when initialisation failed (it may be tried
  // again); on the main thread in a later frame.
  static void Initialize(std::function<void(const InitializationStatus*)> done);
};

}  // namespace engine::ads
