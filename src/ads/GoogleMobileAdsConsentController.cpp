/*
 * Asks the consent platform for the user's status and shows its form when needed. The completion
 * is captured by value, so it outlives the call that passed it. An update error, an allowing
 * status or a form error ends the chain there; a form finished without error goes to Showform
 * instead.
 */
#include "ads/GoogleMobileAdsConsentController.h"

#include "platform/ads_sdk/ConsentInformation.h"
#include "platform/app/Log.h"

namespace game {

using namespace engine::ads;

namespace {
bool StoredStatusAllowsAds() {
  const ConsentStatus s = ConsentInformation::ConsentStatus();
  return s == ConsentStatus::Obtained || s == ConsentStatus::NotRequired;
}
}  // namespace

bool GoogleMobileAdsConsentController::CanRequestAds() const { return StoredStatusAllowsAds(); }

void GoogleMobileAdsConsentController::GatherConsent(Completion onComplete) {
  engine::Log::Info("Gathering consent.");
  ConsentRequestParameters request;
  request.TagForUnderAgeOfConsent = false;
  request.ConsentDebugSettings.DebugGeography = DebugGeography::Disabled;
  // Leaves before the update, so without a completion neither the request nor the form takes
  // place.
  if (!onComplete) return;
  ConsentInformation::Update(request, [onComplete](std::optional<FormError> updateError) {
    if (updateError) return onComplete(updateError->Message);
    engine::Log::Info("Consent information updated.");
    // No form is needed once the refreshed status allows ads.
    if (StoredStatusAllowsAds()) return onComplete(std::nullopt);
    ConsentForm::LoadAndShowConsentFormIfRequired([onComplete](std::optional<FormError> formError) {
      if (formError) return onComplete(formError->Message);
      if (Showform) Showform();
    });
  });
}

void GoogleMobileAdsConsentController::ShowPrivacyOptionsForm(Completion onComplete) {
  engine::Log::Info("Showing privacy options form.");
  if (!onComplete) return;
  ConsentForm::LoadAndShowConsentFormIfRequired([onComplete](std::optional<FormError> formError) {
    if (formError) onComplete(formError->Message);
  });
}

}  // namespace game
