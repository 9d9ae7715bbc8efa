#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "ads/AdUnits.h"
#include "platform/ads_sdk/AdTypes.h"

namespace engine {
class ResourceContext;
}

namespace game {

// The build's advertising settings (resources/ad_units.json): whether the build runs in test mode,
// the ad network's published test ad unit of each format, and the game's own slots per format.
// Scene builders copy the slots into the ad network manager; the manager reads the test units.
struct AdUnitSettings {
  static constexpr const char* kResourcePath = "ad_units";

  bool testMode = true;
  std::array<std::string, engine::ads::kAdFormatCount> testAdUnits;  // by AdFormat
  std::vector<_bannerAd> banners;
  std::vector<_InterstitialAd> interstitials;
  std::vector<_RewardedAd> rewarded;
  std::vector<_RewardedInterstitalAd> rewardedInterstitials;

  const std::string& testAdUnit(engine::ads::AdFormat f) const { return testAdUnits[static_cast<int>(f)]; }

  // The settings of this build; none (with the file's error logged) when the file is missing or bad.
  static std::shared_ptr<AdUnitSettings> Load();
  static std::optional<AdUnitSettings> FromJson(const nlohmann::json& j, engine::ResourceContext& context);
};

}  // namespace game
