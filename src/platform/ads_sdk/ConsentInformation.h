#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/ads_sdk/AdNetworkConfig.h"

namespace engine::ads {

enum class DebugGeography { Disabled = 0, EEA = 1, NotEEA = 2 };

struct ConsentDebugSettings {
  engine::ads::DebugGeography DebugGeography = engine::ads::DebugGeography::Disabled;
};

struct ConsentRequestParameters {
  bool TagForUnderAgeOfConsent = false;
  engine::ads::ConsentDebugSettings ConsentDebugSettings;
};

struct FormError {
  int ErrorCode = 0;
  std::string Message;
};

using FormCallback = std::function<void(std::optional<FormError>)>;

// The user-messaging platform: the consent status stored on the device, and its update.
class ConsentInformation {
 public:
  static engine::ads::ConsentStatus ConsentStatus();
  // Asks the platform what this user needs; the stored status follows (an obtained consent stays).
  // `done` gets a form error or none, on the main thread in a later frame.
  static void Update(const ConsentRequestParameters& parameters, FormCallback done);
  // Forgets the stored status (as clearing the app's data would).
  static void Reset();
};

// The consent form of the user-messaging platform.
class ConsentForm {
 public:
  // Shows the form when the stored status says consent is required; the user's answer is stored.
  // Without a form to show, `done` gets none at once (in a later frame).
  static void LoadAndShowConsentFormIfRequired(FormCallback done);
  static void ShowPrivacyOptionsForm(FormCallback done);
};

}  // namespace engine::ads
