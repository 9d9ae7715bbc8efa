/*
 * Keeps the SDK-wide settings in state owned by the simulated network. Initialize fixes its
 * outcome at the call and delivers it after the configured latency. It also copies the
 * event-thread flag, so a later change is not recorded until the next Initialize.
 */
#include "platform/ads_sdk/MobileAds.h"

#include "platform/ads_sdk/SimulatedAdNetwork.h"

namespace engine::ads {

void MobileAds::SetiOSAppPauseOnBackground(bool pause) {
  SimulatedAdNetwork::Instance().sdk().iOSAppPauseOnBackground = pause;
}

void MobileAds::SetRequestConfiguration(const RequestConfiguration& configuration) {
  auto& sdk = SimulatedAdNetwork::Instance().sdk();
  sdk.requestConfiguration = configuration;
  sdk.requestConfigurationSet = true;
}

RequestConfiguration MobileAds::GetRequestConfiguration() {
  return SimulatedAdNetwork::Instance().sdk().requestConfiguration;
}

void MobileAds::Initialize(std::function<void(const InitializationStatus*)> done) {
  SimulatedAdNetwork& net = SimulatedAdNetwork::Instance();
  net.EnsurePresenter();
  net.sdk().raiseAdEventsOnMainThread = RaiseAdEventsOnUnityMainThread;
  ++net.sdk().initializeCalls;
  const bool ok = net.config().initializationSucceeds;
  net.After(net.config().initializationLatency, [ok, done = std::move(done)] {
    SimulatedAdNetwork::Instance().sdk().initialized = ok;
    if (!done) return;
    if (!ok) return done(nullptr);
    InitializationStatus status;
    status.Adapters["com.google.android.gms.ads.MobileAds"] = {true, "Simulated ad network ready."};
    // `status` is a local of this callback, so a receiver that needs it later must copy it.
    done(&status);
  });
}

}  // namespace engine::ads
