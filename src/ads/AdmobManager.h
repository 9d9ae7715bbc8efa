#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ads/AdUnits.h"
#include "ads/GoogleMobileAdsConsentController.h"
#include "platform/ads_sdk/BannerView.h"
#include "platform/ads_sdk/FullScreenAd.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"

namespace game {

// The one component that talks to the advertising SDK: consent, initialisation, preloading of the
// full-screen formats, and load / show / hide / destroy per format and slot. The ads facade
// (AdsController) forwards to it and reads its slot state. Every failure goes to PrintStatus,
// which writes nothing; a show request that finds nothing ready starts a load instead.
class AdmobManager : public engine::Component {
 public:
  using Callback = std::function<void()>;

  // --- editor-set ---------------------------------------------------------------------------------
  bool _TestMode = true;  // the facade overwrites it on creation
  bool StopShowingAdsOnLowEndDevices = false;
  int minRamSize_GB = 1;  // megabytes after start-up
  engine::Ref<GoogleMobileAdsConsentController> _consentController;
  std::vector<_bannerAd> _BannerAdUnit;
  std::vector<_InterstitialAd> _InterstitialAdUnit;
  std::vector<_RewardedAd> _RewardedAdUnit;
  std::vector<_RewardedInterstitalAd> _RewardedInterstitalAdUnit;

  // --- set at start-up ----------------------------------------------------------------------------
  float deviceRam = 0.0f;  // megabytes
  bool lowRam = false;     // the memory gate closed: every operation returns at once
  std::vector<std::string> _BannerAdId;
  std::vector<std::string> InterstitialAdId;
  std::vector<std::string> RewardedAdId;
  std::vector<std::string> RewardedInterstitialAdId;

  // --- slot state (read by the facade) ------------------------------------------------------------
  std::vector<std::shared_ptr<engine::ads::BannerView>> _bannerViews;
  std::vector<bool> _bannerLoaded;
  std::vector<bool> _bannerShowing;
  std::vector<bool> _bannerShowingForAppOpen;
  std::vector<std::shared_ptr<engine::ads::InterstitialAd>> _interstitialAd;
  std::vector<std::shared_ptr<engine::ads::RewardedAd>> _rewardedAd;
  std::vector<std::shared_ptr<engine::ads::RewardedInterstitialAd>> _rewardedIntertitialAd;

  // Never started (or the last attempt failed), requested (false), initialised (true). Class-wide:
  // it outlives the component, so a later scene's manager does not initialise again.
  static inline std::optional<bool> _isInitialized;

  void Start() override;

  // --- banners ------------------------------------------------------------------------------------
  void LoadAndShow_BannerAd(int index);
  void Show_BannerAd(int index);
  void Hide_BannerAd(int index);
  void Destroy_BannerAd(int index);

  // --- interstitial -------------------------------------------------------------------------------
  void RequestAndLoadInterstitialAd(int index);
  void ShowInterstitialAd(int index);
  void DestroyInterstitialAd(int index);

  // --- rewarded -----------------------------------------------------------------------------------
  void RequestAndLoadRewardedAd(int index);
  void ShowRewardedAd(int index, Callback _reward = {}, Callback _failed = {});
  void DestroyRewardedlAd(int index);

  // --- rewarded interstitial ----------------------------------------------------------------------
  void RequestAndLoadRewarded_InterstitalAd(int index);
  void ShowRewarded_InterstitalAd(int index, Callback _reward);
  void ShowRewarded_InterstitalAd(int index, Callback _reward, Callback _failed);
  void DestroyRewarded_InterstitalAd(int index);

  // A slot of the format holds an ad that can show now.
  bool InterstitialReady(int index) const;
  bool RewardedReady(int index) const;
  bool RewardedInterstitialReady(int index) const;

 private:
  void Start_Banner();
  void Start_Interstitial();
  void Start_Rewarded();
  void Start_RewardedInterstitial();
  void Start_UserConsent();
  void InitializeGoogleMobileAdsConsent();
  void InitializeGoogleMobileAds();
  engine::Routine InitiliazeAdUnits();
  void HideBannersForOpenApp();
  void ShowBannersForOpenApp();
  // The status hook: every diagnostic text of the manager comes here; it writes nothing.
  void PrintStatus(const std::string& _string, bool errorLog = false);

  bool BannerSlot(int index) const;
  // The identifier of a slot: the format's published test unit in test mode, else its own.
  std::string IdFor(engine::ads::AdFormat format, const std::string& own) const;

  std::vector<std::string> testAdUnits_;  // by format, from the build's settings
};

}  // namespace game
