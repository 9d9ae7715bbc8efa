/*
 * Runs banner, interstitial, rewarded and rewarded interstitial ads through the mobile ads SDK,
 * with one numbered slot per configured unit. Start() resolves the unit ids and sizes the slot
 * tables; the consent step then leads to SDK initialization, which starts a routine that preloads
 * the full-screen formats. A full-screen request empties its slot and the load callback fills it
 * again. Showing uses the ad in the slot or asks for a load, and closing a full-screen ad requests
 * the next one. When Start() sets lowRam, load and show calls return early.
 */
#include "ads/AdmobManager.h"

#include <cstdio>

#include "ads/AdUnitSettings.h"
#include "platform/ads_sdk/MobileAds.h"
#include "platform/app/Application.h"
#include "platform/app/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Text.h"

namespace game {

using namespace engine::ads;

namespace {

// The sign is tested before the cast, so only values from 0 up are converted to the unsigned type.
// An empty table rejects every index.
template <class V>
bool InRange(int index, const V& v) {
  return index >= 0 && static_cast<std::size_t>(index) < v.size();
}

std::string Paid(const char* format, const AdValue& v) {
  // "Rewarded ad paid {0} {1}." with the value and the currency code.
  std::string s = format;
  // Replaces the first occurrence of a key and leaves the text alone when the key is absent. With
  // the format above, an integer value of 5000 and the code "USD" give "Rewarded ad paid 5000
  // USD."
  auto put = [&s](const std::string& key, const std::string& value) {
    if (auto at = s.find(key); at != std::string::npos) s.replace(at, key.size(), value);
  };
  put("{0}", std::to_string(v.Value));
  put("{1}", v.CurrencyCode);
  return s;
}

// Uses %g to drop trailing zeros: 10.0 becomes "10" and 0.5 stays "0.5", where std::to_string
// would give "10.000000". It keeps six significant digits, so the longest result fits the buffer
// easily.
std::string Amount(double a) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", a);
  return buf;
}

}  // namespace

// The body is empty, so messages passed here go nowhere; a message that must be seen goes to
// engine::Log, as in Start(). Many methods write "return PrintStatus(...)" as a short early exit,
// which works because both return void.
void AdmobManager::PrintStatus(const std::string&, bool) {}

// In test mode the slot's own id is ignored and all slots of a format share that format's test
// unit. testAdUnits_ is indexed without a check, so Start() must size it before the first call.
// Otherwise the id is trimmed, so stray spaces around it do no harm, and copied into a string of
// its own.
std::string AdmobManager::IdFor(AdFormat format, const std::string& own) const {
  if (_TestMode) return testAdUnits_[static_cast<int>(format)];
  return std::string(engine::Trim(own));
}

bool AdmobManager::BannerSlot(int index) const {
  // The tables exist from start-up on; a request before that finds no slot.
  return InRange(index, _BannerAdUnit) && InRange(index, _bannerViews);
}

// The order of the tests matters: the index must be valid before the slot is read, and the slot
// must hold an ad before it is asked. A slot is null from its request until the load callback, so
// an ad still loading counts as not ready. The two methods below follow the same pattern.
bool AdmobManager::InterstitialReady(int index) const {
  return InRange(index, _interstitialAd) && _interstitialAd[index] && _interstitialAd[index]->CanShowAd();
}
bool AdmobManager::RewardedReady(int index) const {
  return InRange(index, _rewardedAd) && _rewardedAd[index] && _rewardedAd[index]->CanShowAd();
}
bool AdmobManager::RewardedInterstitialReady(int index) const {
  return InRange(index, _rewardedIntertitialAd) && _rewardedIntertitialAd[index] &&
         _rewardedIntertitialAd[index]->CanShowAd();
}

// --- start-up ---------------------------------------------------------------------------------------

void AdmobManager::Start() {
  MobileAds::SetiOSAppPauseOnBackground(true);
  // The ad callbacks in this class change the slot tables without a lock, so they depend on being
  // raised on the main thread.
  MobileAds::RaiseAdEventsOnUnityMainThread = true;

  // Sized before the settings are read, so IdFor() can index every format even when Load() returns
  // nothing. This must stay ahead of the four Start_ calls, which resolve ids through it. The
  // settings' own testMode is not consulted here; IdFor() goes by _TestMode.
  testAdUnits_.assign(kAdFormatCount, std::string());
  if (auto settings = AdUnitSettings::Load())
    for (int f = 0; f < kAdFormatCount; ++f) testAdUnits_[f] = settings->testAdUnits[f];
  // The tables are built before the memory and consent checks, so they have their full size
  // whichever way Start() ends.
  Start_Banner();
  Start_Interstitial();
  Start_Rewarded();
  Start_RewardedInterstitial();

  // The limit is converted in place before the comparison: 2 becomes 2048, and a device reporting
  // 1900 is then below it. On such a device, with the option on, Start() ends before consent and
  // SDK initialization.
  minRamSize_GB = minRamSize_GB * 1024;
  deviceRam = static_cast<float>(engine::Application::systemMemorySize());
  if (StopShowingAdsOnLowEndDevices && deviceRam < static_cast<float>(minRamSize_GB)) {
    lowRam = true;
    return;
  }
  if (!_consentController.exists()) {
    engine::Log::Error("AdmobManager: _consentController is not set; advertisements stay off");
    return;
  }
  Start_UserConsent();
}

// Ids are resolved once, here, so a later change to _TestMode or to the units does not reach them.
// The view table and the three flag tables get the same length, which is why BannerSlot() can
// check the views alone and vouch for the flags too.
void AdmobManager::Start_Banner() {
  const std::size_t n = _BannerAdUnit.size();
  _BannerAdId.clear();
  for (const _bannerAd& u : _BannerAdUnit) _BannerAdId.push_back(IdFor(AdFormat::Banner, u.Android));
  _bannerViews.assign(n, nullptr);
  _bannerLoaded.assign(n, false);
  _bannerShowing.assign(n, false);
  _bannerShowingForAppOpen.assign(n, false);
}

void AdmobManager::Start_Interstitial() {
  // Cleared before filling, so that position i in the id list stays the id of slot i even if this
  // runs again. The two methods below do the same for their formats.
  InterstitialAdId.clear();
  for (const auto& u : _InterstitialAdUnit) InterstitialAdId.push_back(IdFor(AdFormat::Interstitial, u.Android));
  _interstitialAd.assign(_InterstitialAdUnit.size(), nullptr);
}

void AdmobManager::Start_Rewarded() {
  RewardedAdId.clear();
  for (const auto& u : _RewardedAdUnit) RewardedAdId.push_back(IdFor(AdFormat::Rewarded, u.Android));
  _rewardedAd.assign(_RewardedAdUnit.size(), nullptr);
}

void AdmobManager::Start_RewardedInterstitial() {
  RewardedInterstitialAdId.clear();
  for (const auto& u : _RewardedInterstitalAdUnit)
    RewardedInterstitialAdId.push_back(IdFor(AdFormat::RewardedInterstitial, u.Android));
  _rewardedIntertitialAd.assign(_RewardedInterstitalAdUnit.size(), nullptr);
}

// When requests are already allowed, initialization starts at once and need not wait for the
// consent form. Gathering runs in both cases, and its callback asks for initialization again; the
// guard there lets just one attempt through.
void AdmobManager::Start_UserConsent() {
  if (_consentController->CanRequestAds()) InitializeGoogleMobileAds();
  InitializeGoogleMobileAdsConsent();
}

void AdmobManager::InitializeGoogleMobileAdsConsent() {
  PrintStatus("Google Mobile Ads gathering consent.");
  // The callback may arrive after this object is gone, so it holds a Ref that can be tested and
  // not a bare this. The SDK callbacks further down do the same.
  engine::Ref<AdmobManager> self(this);
  _consentController->GatherConsent([self](std::optional<std::string> error) {
    if (!self.exists()) return;
    if (error) self->PrintStatus("Failed to gather consent with error: " + *error, true);
    else if (self->_consentController.exists() && self->_consentController->CanRequestAds())
      self->PrintStatus("Google Mobile Ads consent updated.");
    self->InitializeGoogleMobileAds();
  });
}

void AdmobManager::InitializeGoogleMobileAds() {
  // Three states: empty means not begun, false means under way, true means done. Testing
  // has_value() and not the value also stops a second call while the first is still running.
  if (_isInitialized.has_value()) return;
  _isInitialized = false;
  PrintStatus("Google Mobile Ads Initializing.");
  // The configuration goes in before Initialize() so that it is in place when the SDK starts. In
  // test mode, or while consent does not allow requests, this step is skipped.
  if (!_TestMode && _consentController.exists() && _consentController->CanRequestAds()) {
    RequestConfiguration config;
    config.TagForChildDirectedTreatment = TagForChildDirectedTreatment::False;
    config.TagForUnderAgeOfConsent = TagForUnderAgeOfConsent::False;
    config.SameAppKeyEnabled = true;
    MobileAds::SetRequestConfiguration(config);
  }
  engine::Ref<AdmobManager> self(this);
  MobileAds::Initialize([self](const InitializationStatus* status) {
    // A null status means failure. _isInitialized is used here without self, so it is a static
    // member: it is shared by all managers and can be updated even when this one no longer exists,
    // which is why it is set before the exists() test.
    if (!status) {
      _isInitialized.reset();  // a later call may try again
      if (self.exists()) self->PrintStatus("Google Mobile Ads initialization failed.", true);
      return;
    }
    _isInitialized = true;
    if (!self.exists()) return;
    self->PrintStatus("Google Mobile Ads initialization complete.");
    // Preloading needs the object active, like any routine.
    if (self->sceneObject()->activeInHierarchy()) self->StartCoroutine(self->InitiliazeAdUnits());
  });
}

// Spaces the preload requests two seconds apart instead of sending them together. With two
// interstitials, one rewarded and one rewarded interstitial slot, they go out at about 0, 2, 4 and
// 6 seconds. Banners are not part of this; they load on demand.
engine::Routine AdmobManager::InitiliazeAdUnits() {
  for (int i = 0; i < static_cast<int>(_InterstitialAdUnit.size()); ++i) {
    RequestAndLoadInterstitialAd(i);
    co_await engine::WaitForSeconds{2.0f};
  }
  for (int i = 0; i < static_cast<int>(_RewardedAdUnit.size()); ++i) {
    RequestAndLoadRewardedAd(i);
    co_await engine::WaitForSeconds{2.0f};
  }
  for (int i = 0; i < static_cast<int>(_RewardedInterstitalAdUnit.size()); ++i) {
    RequestAndLoadRewarded_InterstitalAd(i);
    co_await engine::WaitForSeconds{2.0f};
  }
  co_await engine::NextFrame{};
}

// --- banners ----------------------------------------------------------------------------------------

void AdmobManager::LoadAndShow_BannerAd(int index) {
  if (lowRam) return PrintStatus("LowRAM");
  PrintStatus("_Banner LoadAndShow called ");
  if (_BannerAdUnit.empty()) return PrintStatus("_BannerAdUnit " + std::to_string(index) + " is Null");
  if (!BannerSlot(index)) return;
  // A slot holds one view at a time. While it has one, loaded or not, a further call stops here;
  // Destroy_BannerAd() frees the slot for a new view.
  if (_bannerViews[index])
    return PrintStatus("returning Because _bannerViews[index] " + _bannerViews[index]->ToString());
  _bannerAd& unit = _BannerAdUnit[index];
  auto view = BannerView::Create(_BannerAdId[index], unit._AdSize(), unit._AdPosition);
  // Stored before the handlers are attached and the load begins, since current() compares against
  // the slot and would otherwise reject this view's own events.
  _bannerViews[index] = view;
  engine::Ref<AdmobManager> self(this);
  // A view of this slot that was destroyed meanwhile raises nothing; the guard is for safety.
  std::weak_ptr<BannerView> weak = view;
  // True while the slot still holds the view that raised the event, so a late event from an
  // earlier view cannot alter the flags of its successor. The view is captured weakly because the
  // handlers live inside it: a shared_ptr there would keep the view alive through itself.
  auto current = [self, index, weak] {
    return self.exists() && InRange(index, self->_bannerViews) && self->_bannerViews[index] == weak.lock();
  };
  view->OnBannerAdLoaded.Subscribe([self, index, current] {
    if (!current()) return;
    self->_bannerLoaded[index] = true;
    // A banner appears by itself once loaded, so one that nobody has asked to show is hidden here.
    // Show_BannerAd() sets the flag before it starts a load, and its banner therefore stays
    // visible.
    if (!self->_bannerShowing[index]) self->Hide_BannerAd(index);
  });
  view->OnBannerAdLoadFailed.Subscribe([self, index, current](const LoadAdError&) {
    if (!current()) return;
    self->_bannerLoaded[index] = false;
  });
  view->OnAdPaid.Subscribe([](const AdValue&) {});
  view->OnAdImpressionRecorded.Subscribe([] {});
  view->OnAdClicked.Subscribe([] {});
  view->OnAdFullScreenContentOpened.Subscribe([] {});
  view->OnAdFullScreenContentClosed.Subscribe([] {});
  // Comes last, so the handlers are in place before a result can arrive.
  view->LoadAd(AdRequest{});
}

void AdmobManager::Show_BannerAd(int index) {
  if (lowRam || index < 0 || _BannerAdUnit.empty() || !BannerSlot(index)) return;
  PrintStatus("_Banner Show");
  if (!_bannerViews[index] || !_bannerLoaded[index]) {
    // The wish is recorded before the load, for the loaded handler to read. If a view is already
    // loading, the call below returns early, and this flag alone makes the banner stay up when it
    // arrives.
    _bannerShowing[index] = true;
    LoadAndShow_BannerAd(index);
    return;
  }
  _bannerViews[index]->Show();
  _bannerShowing[index] = true;
}

void AdmobManager::Hide_BannerAd(int index) {
  if (lowRam || _BannerAdUnit.empty()) return;
  if (!BannerSlot(index)) return PrintStatus("_bannerViews " + std::to_string(index) + " is Out of bound");
  if (_bannerViews[index]) _bannerViews[index]->Hide();
  // Cleared even when there is no view or it is still loading, so a banner that arrives later is
  // hidden by its loaded handler.
  _bannerShowing[index] = false;
}

void AdmobManager::Destroy_BannerAd(int index) {
  if (lowRam) return PrintStatus("LowRAM");
  PrintStatus("_Banner Destroy");
  if (_BannerAdUnit.empty()) return PrintStatus("_BannerAdUnit " + std::to_string(index) + " is Null");
  if (!BannerSlot(index)) return PrintStatus("_bannerViews " + std::to_string(index) + " is Out of bound");
  if (_bannerViews[index]) _bannerViews[index]->Destroy();
  // Together these put the slot back to its start-up state, so the next load creates a fresh view
  // and does not show it unless asked.
  _bannerViews[index] = nullptr;
  _bannerLoaded[index] = false;
  _bannerShowing[index] = false;
}

void AdmobManager::HideBannersForOpenApp() {
  for (int i = 0; i < static_cast<int>(_bannerShowing.size()); ++i)
    if (_bannerShowing[i]) {
      // The mark is needed because Hide_BannerAd() clears _bannerShowing. With slots 0 and 2
      // showing out of three, those two are marked and hidden, and slot 1 stays unmarked. A second
      // call before the banners return finds none showing and leaves the marks as they are.
      _bannerShowingForAppOpen[i] = true;
      Hide_BannerAd(i);
    }
}

void AdmobManager::ShowBannersForOpenApp() {
  for (int i = 0; i < static_cast<int>(_bannerShowingForAppOpen.size()); ++i)
    if (_bannerShowingForAppOpen[i]) {
      // The mark is used up here, so a repeated call does nothing more. Show_BannerAd() also copes
      // with a view destroyed in the meantime, by loading a new one.
      _bannerShowingForAppOpen[i] = false;
      Show_BannerAd(i);
    }
}

// --- interstitial -----------------------------------------------------------------------------------

void AdmobManager::RequestAndLoadInterstitialAd(int index) {
  if (lowRam) return PrintStatus("LowRAM");
  if (index < 0 || _InterstitialAdUnit.empty() || !InRange(index, InterstitialAdId) || !InRange(index, _interstitialAd))
    return;
  // The old ad is released and the slot emptied before the request, so InterstitialReady() is
  // false until the new ad arrives.
  if (_interstitialAd[index]) _interstitialAd[index]->Destroy();
  _interstitialAd[index] = nullptr;
  engine::Ref<AdmobManager> self(this);
  InterstitialAd::Load(InterstitialAdId[index], AdRequest{},
                       [self, index](std::shared_ptr<InterstitialAd> ad, std::optional<LoadAdError> error) {
                         // A failed load leaves the slot empty and is not retried here; the next
                         // ShowInterstitialAd() on this slot asks again.
                         if (!ad || error || !self.exists() || !InRange(index, self->_interstitialAd)) return;
                         self->_interstitialAd[index] = ad;
                         ad->OnAdPaid.Subscribe([](const AdValue&) {});
                         // An interstitial is used up by one showing, so closing it requests the
                         // next. A failure to open is handled the same way, since that ad is of no
                         // further use either.
                         ad->OnAdFullScreenContentClosed.Subscribe([self, index] {
                           if (self.exists()) self->RequestAndLoadInterstitialAd(index);
                         });
                         ad->OnAdFullScreenContentFailed.Subscribe([self, index](const AdError&) {
                           if (self.exists()) self->RequestAndLoadInterstitialAd(index);
                         });
                       });
}

void AdmobManager::ShowInterstitialAd(int index) {
  if (lowRam || index < 0 || _InterstitialAdUnit.empty() || !InRange(index, InterstitialAdId)) return;
  // With nothing ready, this call shows no ad and only requests one for a later call.
  if (InterstitialReady(index)) _interstitialAd[index]->Show();
  else RequestAndLoadInterstitialAd(index);
}

void AdmobManager::DestroyInterstitialAd(int index) {
  if (lowRam || index < 0 || _InterstitialAdUnit.empty() || !InRange(index, _interstitialAd)) return;
  // Unlike closing an ad, this requests no replacement; the slot stays empty until the next
  // request or show call.
  if (_interstitialAd[index]) _interstitialAd[index]->Destroy();
  _interstitialAd[index] = nullptr;
}

// --- rewarded ---------------------------------------------------------------------------------------

void AdmobManager::RequestAndLoadRewardedAd(int index) {
  if (lowRam) return PrintStatus("LowRAM");
  if (_RewardedAdUnit.empty()) return PrintStatus("_RewardedAdUnit is Null");
  if (!InRange(index, RewardedAdId) || !InRange(index, _rewardedAd))
    return PrintStatus("Rewarded Ad " + std::to_string(index) + " is Out of bound");
  if (_rewardedAd[index]) _rewardedAd[index]->Destroy();
  _rewardedAd[index] = nullptr;
  engine::Ref<AdmobManager> self(this);
  RewardedAd::Load(RewardedAdId[index], AdRequest{},
                   [self, index](std::shared_ptr<RewardedAd> ad, std::optional<LoadAdError> error) {
                     // The manager is checked first because the messages below go through it. The
                     // error is tested before the null ad, so the second message is kept for the
                     // case where the SDK supplies neither.
                     if (!self.exists() || !InRange(index, self->_rewardedAd)) return;
                     if (error) return self->PrintStatus("Rewarded ad failed to load an ad with error : " + error->ToString(), true);
                     if (!ad) return self->PrintStatus("Unexpected error: Rewarded load event fired with null ad and null error.", true);
                     self->_rewardedAd[index] = ad;
                     ad->OnAdPaid.Subscribe([self](const AdValue& v) {
                       if (self.exists()) self->PrintStatus(Paid("Rewarded ad paid {0} {1}.", v));
                     });
                     ad->OnAdFullScreenContentOpened.Subscribe([self] {
                       if (self.exists()) self->PrintStatus("Rewarded ad full screen content opened.");
                     });
                     // Reloads on closing and not when the reward is granted, because a new
                     // request destroys the ad in the slot, which is still on screen at that
                     // point.
                     ad->OnAdFullScreenContentClosed.Subscribe([self, index] {
                       if (!self.exists()) return;
                       self->PrintStatus("Rewarded ad full screen content closed.");
                       self->RequestAndLoadRewardedAd(index);
                     });
                     ad->OnAdFullScreenContentFailed.Subscribe([self, index](const AdError& e) {
                       if (!self.exists()) return;
                       self->RequestAndLoadRewardedAd(index);
                       self->PrintStatus("Rewarded ad failed to open full screen content with error : " + e.ToString(), true);
                     });
                   });
}

void AdmobManager::ShowRewardedAd(int index, Callback _reward, Callback _failed) {
  if (lowRam) return PrintStatus("LowRAM");
  if (_RewardedAdUnit.empty()) return PrintStatus("_RewardedAdUnit is Null");
  if (!InRange(index, _RewardedAdUnit) || !InRange(index, _rewardedAd)) {
    if (_failed) _failed();
    return;
  }
  if (RewardedReady(index)) {
    // The reward callback comes from the SDK when the reward is earned, not when the ad opens or
    // closes. It is captured by copy, since it runs after this method has returned.
    _rewardedAd[index]->Show([_reward](const Reward&) {
      if (_reward) _reward();
    });
    return;
  }
  // The caller hears at once that no ad was ready, and is not kept waiting for the load requested
  // below. That load serves a later attempt.
  if (_failed) _failed();
  RequestAndLoadRewardedAd(index);
}

void AdmobManager::DestroyRewardedlAd(int index) {
  if (lowRam) return PrintStatus("LowRAM");
  if (_RewardedAdUnit.empty()) return PrintStatus("_RewardedAdUnit is Null");
  if (!InRange(index, _rewardedAd)) return;
  if (_rewardedAd[index]) _rewardedAd[index]->Destroy();
  _rewardedAd[index] = nullptr;
}

// --- rewarded interstitial ----------------------------------------------------------------------------

void AdmobManager::RequestAndLoadRewarded_InterstitalAd(int index) {
  if (lowRam) return PrintStatus("LowRAM");
  if (_RewardedInterstitalAdUnit.empty()) return PrintStatus("_RewardedInterstitalAdUnit is Null");
  if (index < 0 || !InRange(index, RewardedInterstitialAdId) || !InRange(index, _rewardedIntertitialAd)) return;
  // Follows the same cycle as the rewarded format: empty the slot, request, fill it in the
  // callback, and request again once the ad closes or fails to open.
  if (_rewardedIntertitialAd[index]) _rewardedIntertitialAd[index]->Destroy();
  _rewardedIntertitialAd[index] = nullptr;
  engine::Ref<AdmobManager> self(this);
  RewardedInterstitialAd::Load(
      RewardedInterstitialAdId[index], AdRequest{},
      [self, index](std::shared_ptr<RewardedInterstitialAd> ad, std::optional<LoadAdError> error) {
        if (!self.exists() || !InRange(index, self->_rewardedIntertitialAd)) return;
        if (error) return self->PrintStatus("RewardedInterstital ad failed to load with error: " + error->GetMessage(), true);
        if (!ad) return self->PrintStatus("RewardedInterstital ad failed to load.", true);
        self->_rewardedIntertitialAd[index] = ad;
        ad->OnAdPaid.Subscribe([self](const AdValue& v) {
          if (self.exists()) self->PrintStatus(Paid("Rewarded interstitial ad paid {0} {1}.", v));
        });
        ad->OnAdFullScreenContentClosed.Subscribe([self, index] {
          if (!self.exists()) return;
          self->PrintStatus("Rewarded interstitial ad full screen content closed.");
          self->RequestAndLoadRewarded_InterstitalAd(index);
        });
        ad->OnAdFullScreenContentFailed.Subscribe([self, index](const AdError& e) {
          if (!self.exists()) return;
          self->RequestAndLoadRewarded_InterstitalAd(index);
          self->PrintStatus("Rewarded interstitial ad failed to open full screen content with error : " + e.ToString(), true);
        });
      });
}

void AdmobManager::ShowRewarded_InterstitalAd(int index, Callback _reward) {
  if (lowRam) return PrintStatus("LowRAM");
  if (index < 0 || _RewardedInterstitalAdUnit.empty() || !InRange(index, _rewardedIntertitialAd)) return;
  if (RewardedInterstitialReady(index)) {
    engine::Ref<AdmobManager> self(this);
    _rewardedIntertitialAd[index]->Show([self, _reward](const Reward& reward) {
      // Called before the manager is tested and independent of it, so a reward already earned is
      // still granted if the manager has gone in the meantime.
      if (_reward) _reward();
      if (self.exists()) self->PrintStatus("RewardedInterstital ad granted a reward: " + Amount(reward.Amount));
    });
    return;
  }
  PrintStatus("RewardedInterstitial ad is not ready yet.");
  RequestAndLoadRewarded_InterstitalAd(index);
}

void AdmobManager::ShowRewarded_InterstitalAd(int index, Callback _reward, Callback _failed) {
  if (lowRam) return PrintStatus("LowRAM");
  if (_RewardedInterstitalAdUnit.empty()) return PrintStatus("_RewardedInterstitalAdUnit is Null");
  // A bad index needs no test of its own: the slot counts as not ready, _failed runs, and the
  // request below returns at its own range check.
  if (RewardedInterstitialReady(index)) {
    _rewardedIntertitialAd[index]->Show([_reward](const Reward&) {
      if (_reward) _reward();
    });
    return;
  }
  PrintStatus("Rewarded_Interstitalad is not ready yet, failed.");
  if (_failed) _failed();
  RequestAndLoadRewarded_InterstitalAd(index);
}

void AdmobManager::DestroyRewarded_InterstitalAd(int index) {
  if (lowRam) return PrintStatus("LowRAM");
  if (_RewardedInterstitalAdUnit.empty()) return PrintStatus("_RewardedInterstitalAdUnit is Null");
  if (!InRange(index, _rewardedIntertitialAd)) return;
  // An empty slot is accepted, so destroying twice does no harm.
  if (_rewardedIntertitialAd[index]) _rewardedIntertitialAd[index]->Destroy();
  _rewardedIntertitialAd[index] = nullptr;
}

}  // namespace game
