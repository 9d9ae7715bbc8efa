/*
 * Answers consent calls from the simulated settings, delaying each reply through the network's
 * queue. The usual order is Update, which moves the stored status to what the settings find, then
 * the form, which turns Required into Obtained. Simulated failures leave the status as it was. An
 * empty callback is accepted, and the status still changes without one.
 */
#include "platform/ads_sdk/ConsentInformation.h"

#include "platform/ads_sdk/SimulatedAdNetwork.h"

namespace engine::ads {

namespace {
constexpr int kInternalError = 1;

void Answer(double latency, FormCallback done, std::optional<FormError> error) {
  SimulatedAdNetwork::Instance().After(latency, [done = std::move(done), error] {
    if (done) done(error);
  });
}
}  // namespace

engine::ads::ConsentStatus ConsentInformation::ConsentStatus() { return SimulatedAdNetwork::Instance().consentStatus(); }

void ConsentInformation::Update(const ConsentRequestParameters&, FormCallback done) {
  SimulatedAdNetwork& net = SimulatedAdNetwork::Instance();
  net.EnsurePresenter();
  const AdNetworkConfig& c = net.config();
  if (c.consentUpdateFails) return Answer(c.consentLatency, std::move(done), FormError{kInternalError, "Consent update failed (simulated)."});
  net.After(c.consentLatency, [done = std::move(done)] {
    SimulatedAdNetwork& n = SimulatedAdNetwork::Instance();
    // Failure is settled at the call, but the status found is read here, at delivery. It is set
    // before `done` runs, so the callback can read it.
    if (n.consentStatus() != engine::ads::ConsentStatus::Obtained) n.SetConsentStatus(n.config().consentFound);
    if (done) done(std::nullopt);
  });
}

void ConsentInformation::Reset() { SimulatedAdNetwork::Instance().SetConsentStatus(engine::ads::ConsentStatus::Unknown); }

void ConsentForm::LoadAndShowConsentFormIfRequired(FormCallback done) {
  SimulatedAdNetwork& net = SimulatedAdNetwork::Instance();
  net.EnsurePresenter();
  const AdNetworkConfig& c = net.config();
  // Any status but Required, Unknown included, ends here without a form or an error.
  if (net.consentStatus() != engine::ads::ConsentStatus::Required) return Answer(0.0, std::move(done), std::nullopt);
  if (c.consentFormFails) return Answer(c.consentLatency, std::move(done), FormError{kInternalError, "Consent form failed (simulated)."});
  net.After(c.consentLatency, [done = std::move(done)] {
    SimulatedAdNetwork::Instance().SetConsentStatus(engine::ads::ConsentStatus::Obtained);
    if (done) done(std::nullopt);
  });
}

// Reports success or failure only; the stored status stays as it is either way.
void ConsentForm::ShowPrivacyOptionsForm(FormCallback done) {
  SimulatedAdNetwork& net = SimulatedAdNetwork::Instance();
  net.EnsurePresenter();
  const AdNetworkConfig& c = net.config();
  Answer(c.consentLatency, std::move(done),
         c.consentFormFails ? std::optional<FormError>(FormError{kInternalError, "Privacy options form failed (simulated)."})
                            : std::nullopt);
}

}  // namespace engine::ads
