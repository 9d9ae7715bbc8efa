/*
 * Gives the ad enums their text forms and works out the size of adaptive banners, asking the
 * simulated network for the screen width when the caller sets none.
 */
#include "platform/ads_sdk/AdTypes.h"

#include <algorithm>

#include "platform/ads_sdk/SimulatedAdNetwork.h"

namespace engine::ads {

// These strings are also the prefixes of the settings keys, as in "rewarded.fill", so changing one
// renames the settings for that format.
const char* KeyOf(AdFormat format) {
  switch (format) {
    case AdFormat::Banner: return "banner";
    case AdFormat::Interstitial: return "interstitial";
    case AdFormat::Rewarded: return "rewarded";
    case AdFormat::RewardedInterstitial: return "rewarded_interstitial";
  }
  return "banner";
}

const char* DisplayNameOf(AdFormat format) {
  switch (format) {
    case AdFormat::Banner: return "Banner";
    case AdFormat::Interstitial: return "Interstitial";
    case AdFormat::Rewarded: return "Rewarded";
    case AdFormat::RewardedInterstitial: return "Rewarded interstitial";
  }
  return "Banner";
}

const char* ToString(AdPosition position) {
  switch (position) {
    case AdPosition::Top: return "Top";
    case AdPosition::Bottom: return "Bottom";
    case AdPosition::TopLeft: return "TopLeft";
    case AdPosition::TopRight: return "TopRight";
    case AdPosition::BottomLeft: return "BottomLeft";
    case AdPosition::BottomRight: return "BottomRight";
    case AdPosition::Center: return "Center";
  }
  return "Top";
}

AdSize AdSize::GetCurrentOrientationAnchoredAdaptiveBannerAdSizeWithWidth(int width) {
  // FullWidth, zero and negative widths all mean the whole screen.
  if (width == FullWidth || width <= 0) width = SimulatedAdNetwork::Instance().ScreenWidthPoints();
  // Anchored adaptive banners grow with the width they span, between a phone's 50 and a
  // tablet's 90 points.
  const int height = std::clamp(width / 8, 50, 90);
  // The division is on integers: 320 gives 40, raised to 50; 411 gives 51; 1024 gives 128, lowered
  // to 90.
  return {width, height, true};
}

std::string AdSize::ToString() const {
  // An adaptive size of 411 by 51 reads "411x51 adaptive".
  return std::to_string(Width) + "x" + std::to_string(Height) + (Adaptive ? " adaptive" : "");
}

}  // namespace engine::ads
