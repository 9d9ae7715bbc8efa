#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/ads_sdk/AdTypes.h"

namespace engine {
class ResourceContext;
}

namespace engine::ads {

// The consent platform's statuses, by their numbers.
enum class ConsentStatus { Unknown = 0, NotRequired = 1, Required = 2, Obtained = 3 };
const char* ToString(ConsentStatus status);

// How the simulated network behaves for one format.
struct AdFormatBehaviour {
  double fill = 1.0;            // chance that a load finds an ad: 1 "always", 0 "never"
  double latency = 1.0;         // real seconds a load takes
  double showFailure = 0.0;     // chance that a show fails to open
  double displaySeconds = 5.0;  // full-screen: real seconds until the ad has been watched
  bool reward = true;           // rewarded formats: watching to the end earns the reward
  double rewardAmount = 10.0;
  std::string rewardType = "Reward";
  long long paidMicros = 1000;  // what one impression earns
};

// The simulated ad network's settings: resources/ads_network.json, then the `--ads KEY=VALUE`
// overrides of the run. Keys are the file's, joined with dots: "seed", "rewarded.fill",
// "consent.form". Fills and show failures take "always", "never" or a chance 0..1.
struct AdNetworkConfig {
  static constexpr const char* kResourcePath = "ads_network";

  std::uint32_t seed = 1;
  bool initializationSucceeds = true;  // false: initialisation completes without a status
  double initializationLatency = 0.5;
  ConsentStatus consentStored = ConsentStatus::Unknown;  // stored status on a first start
  ConsentStatus consentFound = ConsentStatus::NotRequired;  // what an update finds for this user
  bool consentUpdateFails = false;
  bool consentFormFails = false;  // false: the user consents on the form
  double consentLatency = 0.3;
  double dpScale = 2.625;   // canvas units (reference pixels) per density-independent point
  bool autoClose = true;    // a full-screen ad closes itself once watched
  std::array<AdFormatBehaviour, kAdFormatCount> formats{};

  AdFormatBehaviour& of(AdFormat f) { return formats[static_cast<int>(f)]; }
  const AdFormatBehaviour& of(AdFormat f) const { return formats[static_cast<int>(f)]; }

  // Sets one key. False, with `why`, for an unknown key or a value it cannot take.
  bool Apply(std::string_view key, const nlohmann::json& value, std::string& why);
  // The same from command-line text: numbers and true/false as such, anything else as a string.
  bool ApplyText(std::string_view key, std::string_view text, std::string& why);
  // "KEY=VALUE" split and applied.
  bool ApplyAssignment(std::string_view assignment, std::string& why);

  // The resource loader: every leaf of the file through Apply.
  static std::optional<AdNetworkConfig> FromJson(const nlohmann::json& j, ResourceContext& context);
  // Every key Apply knows, for messages.
  static std::string KnownKeys();
};

}  // namespace engine::ads
