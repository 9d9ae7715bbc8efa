#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/core/Component.h"

namespace game {

// Gathers the user's consent through the consent platform before the ad network starts.
class GoogleMobileAdsConsentController : public engine::Component {
 public:
  // An error message, or none.
  using Completion = std::function<void(std::optional<std::string>)>;

  // Runs when the consent form completed without error. Nothing in the game assigns it.
  static inline std::function<void()> Showform;

  // The stored consent status is obtained or not required.
  bool CanRequestAds() const;

  // Updates the consent information and shows the form when one is required. onComplete gets the
  // error, or none once ads may be requested; after a form shown without error it is not called.
  void GatherConsent(Completion onComplete);
  // For a settings button: the privacy options form. Only an error reaches onComplete.
  void ShowPrivacyOptionsForm(Completion onComplete);
};

}  // namespace game
