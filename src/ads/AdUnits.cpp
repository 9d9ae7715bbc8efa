/*
 * Maps a banner slot's editor size to the SDK's size type and gives the slot a readable form.
 */
#include "ads/AdUnits.h"

namespace game {

engine::ads::AdSize _bannerAd::_AdSize() {
  using engine::ads::AdSize;
  // Each enumerator needs a case here: one without would leave _adsize empty on the first call,
  // and the dereference below requires a value.
  switch (adSize) {
    case BannerAdSize::Banner: _adsize = AdSize::Banner(); break;
    case BannerAdSize::MediumRectangle: _adsize = AdSize::MediumRectangle(); break;
    case BannerAdSize::IABBanner: _adsize = AdSize::IABBanner(); break;
    case BannerAdSize::Leaderboard: _adsize = AdSize::Leaderboard(); break;
    case BannerAdSize::adaptiveSize:
      _adsize = AdSize::GetCurrentOrientationAnchoredAdaptiveBannerAdSizeWithWidth(AdSize::FullWidth);
      break;
  }
  return *_adsize;
}

std::string _bannerAd::ToString() const {
  return "_bannerAd(" + Android + ", " + engine::ads::ToString(_AdPosition) + ", size " +
         std::to_string(static_cast<int>(adSize)) + ")";
}

}  // namespace game
