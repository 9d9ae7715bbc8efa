#pragma once

#include <optional>
#include <string>

#include "platform/ads_sdk/AdTypes.h"

namespace game {

// Banner sizes as the editor offers them.
enum class BannerAdSize { Banner = 0, MediumRectangle = 1, IABBanner = 2, Leaderboard = 3, adaptiveSize = 4 };

// One banner slot. The Android identifier is the one used; the iOS one is kept for that build.
// (The editor calls them ANDROID and IOS; ANDROID is a macro on that platform's toolchain.)
struct _bannerAd {
  std::string Android;
  std::string IOS;
  engine::ads::AdPosition _AdPosition = engine::ads::AdPosition::Top;
  BannerAdSize adSize = BannerAdSize::Banner;
  std::optional<engine::ads::AdSize> _adsize;  // filled by _AdSize()

  // The SDK size of adSize (adaptive: the anchored adaptive size at full screen width), cached.
  engine::ads::AdSize _AdSize();
  std::string ToString() const;
};

struct _InterstitialAd {
  std::string Android;
  std::string IOS;
};

struct _RewardedAd {
  std::string Android;
  std::string IOS;
};

struct _RewardedInterstitalAd {
  std::string Android;
  std::string IOS;
};

}  // namespace game
