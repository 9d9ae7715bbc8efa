#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ads_sdk/AdTypes.h"
#include "platform/core/Event.h"

namespace engine::ads {

struct BannerState;

// A banner slot on screen: made with an ad unit, a size and a position, loaded with a request.
// A banner that arrives shows itself (as the platform presents it); Hide and Show only change
// whether it is drawn.
// Events arrive on the main thread in a later frame. Destroying the view (or dropping the last
// reference to it) takes the banner off the screen for good.
class BannerView : public std::enable_shared_from_this<BannerView> {
 public:
  static std::shared_ptr<BannerView> Create(const std::string& adUnitId, const AdSize& size, AdPosition position);
  ~BannerView();
  BannerView(const BannerView&) = delete;
  BannerView& operator=(const BannerView&) = delete;

  Event<> OnBannerAdLoaded;
  Event<LoadAdError> OnBannerAdLoadFailed;
  Event<AdValue> OnAdPaid;
  Event<> OnAdImpressionRecorded;
  Event<> OnAdClicked;
  Event<> OnAdFullScreenContentOpened;
  Event<> OnAdFullScreenContentClosed;

  void LoadAd(const AdRequest& request);
  void Show();
  void Hide();
  void Destroy();

  bool isLoaded() const;
  bool isVisible() const;
  bool isDestroyed() const;
  const std::string& GetAdUnitID() const { return adUnitId_; }
  AdSize GetAdSize() const { return size_; }
  AdPosition position() const { return position_; }
  std::string ToString() const;

  explicit BannerView(const std::string& adUnitId, const AdSize& size, AdPosition position);

 private:
  void Impression();

  std::string adUnitId_;
  AdSize size_;
  AdPosition position_;
  std::shared_ptr<BannerState> state_;
};

}  // namespace engine::ads
