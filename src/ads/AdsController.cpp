/*
 * Turns the game's requests for banners, interstitials and rewarded ads into calls on the ad
 * manager, choosing the slot and the fallback. The short public entries fix an index and flags,
 * then go through one private method per format, which checks the manager and its unit list before
 * reading slot state. The loading variants run a coroutine that opens the overlay, sets the time
 * scale, counts real seconds and then shows what is ready. Callbacks are moved along this chain to
 * the manager, or the failure callback runs here when no ad is ready.
 */
#include "ads/AdsController.h"

#include <cstdio>

#include "platform/app/Application.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/ui/Text.h"

namespace game {

namespace {

void SetActive(const engine::Ref<engine::SceneObject>& obj, bool active) {
  if (obj.exists()) obj->SetActive(active);
}

// Tests only that a slot is filled, not that its ad can show now, which is the manager's ready
// check. The range test comes first, so a negative index or a list still empty before start-up is
// never read.
template <class V>
bool Holds(const V& slots, int index) {
  return index >= 0 && static_cast<std::size_t>(index) < slots.size() && slots[index] != nullptr;
}

// Rounds to a whole number, so 5.0 gives "5". snprintf cuts a longer text to the buffer instead of
// overrunning it.
std::string NoDecimals(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.0f", v);
  return buf;
}

}  // namespace

void AdsController::PrintStatus(const std::string&, bool) {}

void AdsController::Awake() {
  if (!Instance.exists()) {
    Instance = engine::Ref<AdsController>(this);
    // Keeping the root rather than this object carries the children along, so the manager and the
    // overlay survive scene loads too.
    engine::DontDestroyOnLoad(sceneObject()->root());
  } else if (Instance.get() != this) {
    engine::Destroy(sceneObject());
  }
  if (_admobManager.exists()) _admobManager->_TestMode = TestMode;
}

void AdsController::Start() {
  SetActive(_LoadingAdStuff.Canvas, false);
  SetActive(_LoadingAdStuff._Timer_Panel, false);
  // Stays in force for the life of the service; OnDestroy of the same instance gives it back.
  engine::Application::sleepTimeout = engine::Application::NeverSleep;
}

// A duplicate removed by Awake also ends here. Without the instance test it would let the screen
// sleep while the surviving service still runs.
void AdsController::OnDestroy() {
  // Quitting: the screen may sleep again as the system says.
  if (Instance.get() == this) engine::Application::sleepTimeout = engine::Application::SystemSetting;
}

// --- banners ------------------------------------------------------------------------------------------

void AdsController::ShowBannerTop() { ShowBanner_Admob(0); }
void AdsController::HideBannerTop() { HideBanner_Admob(0); }
// The adaptive and top entries share slot 0, so hiding either one hides the other; slot 1 is the
// rectangle.
void AdsController::ShowAdaptive_Top() { ShowBanner_Admob(0); }
void AdsController::HideAdaptive_Top() { HideBanner_Admob(0); }
void AdsController::ShowRectangleBottomLeft() { ShowBanner_Admob(1); }
void AdsController::HideRectangleBottomLeft() { HideBanner_Admob(1); }

void AdsController::HideAllBanners() {
  if (!_admobManager.exists()) return;
  for (int i = 0; i < static_cast<int>(_admobManager->_BannerAdUnit.size()); ++i) HideBanner_Admob(i);
}

void AdsController::ShowBanner_Admob(int index) {
  AdmobManager* m = _admobManager.get();
  if (!m || m->_BannerAdUnit.empty() || index < 0 || index >= static_cast<int>(m->_BannerAdUnit.size())) return;
  // The slot state exists once the manager has started.
  if (index >= static_cast<int>(m->_bannerShowing.size())) return;
  PrintStatus("(_admobManager._BannerAdUnit[index] = " + m->_BannerAdUnit[index].ToString());
  PrintStatus(std::string("(_admobManager._bannerLoaded[index] = ") + (m->_bannerLoaded[index] ? "True" : "False"));
  PrintStatus(std::string("(_admobManager._bannerShowing[index] = ") + (m->_bannerShowing[index] ? "True" : "False"));
  // Loaded true with showing false is the one case for a direct show. Any other pair, such as
  // loaded false and showing true while an earlier request is pending, goes on to the load call.
  if (m->_bannerLoaded[index] && !m->_bannerShowing[index]) {
    m->Show_BannerAd(index);
    return;
  }
  // A slot that is loading becomes visible on arrival; one already showing stays as it is.
  PrintStatus("No Admob Banner Ad Loaded so loading LoadAndShow_BannerAd");
  m->_bannerShowing[index] = true;
  m->LoadAndShow_BannerAd(index);
}

// The range is checked against the configured units, not the state lists, so a hide requested
// before the manager has started is still passed on.
void AdsController::HideBanner_Admob(int index) {
  AdmobManager* m = _admobManager.get();
  if (!m || m->_BannerAdUnit.empty()) return PrintStatus("Simple_BannerAdUnit is Null");
  if (index < 0 || index >= static_cast<int>(m->_BannerAdUnit.size())) return;
  m->Hide_BannerAd(index);
  PrintStatus("Hide_BannerAd is called ad Index = " + std::to_string(index));
}

void AdsController::DestroyBanner_Admob(int index) {
  AdmobManager* m = _admobManager.get();
  if (!m || m->_BannerAdUnit.empty()) return PrintStatus("Simple_BannerAdUnit is Null");
  if (index < 0 || index >= static_cast<int>(m->_BannerAdUnit.size())) return;
  m->Destroy_BannerAd(index);
}

// --- interstitial -------------------------------------------------------------------------------------

void AdsController::ShowInterstitialAd_Admob() { ShowInterstitial(0); }
void AdsController::ShowInterstitialAd_Loading_Admob() { ShowInterstitial_Loading(0, false, true, true); }

// When the slot is not ready nothing appears now: the call only starts a load, so that a later
// request may find an ad.
void AdsController::ShowInterstitial(int index) {
  AdmobManager* m = _admobManager.get();
  if (!m || m->_InterstitialAdUnit.empty()) return PrintStatus("_InterstitialAdUnit is Null");
  if (m->InterstitialReady(index)) m->ShowInterstitialAd(index);
  else m->RequestAndLoadInterstitialAd(index);
}

// The check stands before the coroutine, so with no units the overlay never opens and the game is
// not paused.
void AdsController::ShowInterstitial_Loading(int index, bool showWhenLoaded, bool showbackGround, bool pauseTimeScale) {
  if (!_admobManager.exists() || _admobManager->_InterstitialAdUnit.empty()) return PrintStatus("_InterstitialAdUnit is Null");
  StartCoroutine(InterstitialCountdown(index, showWhenLoaded, showbackGround, pauseTimeScale));
}

engine::Routine AdsController::InterstitialCountdown(int index, bool showWhenLoaded, bool showbackGround,
                                                     bool pauseTimeScale) {
  SetActive(_LoadingAdStuff.Canvas, true);
  SetActive(_LoadingAdStuff._Timer_Panel, true);
  SetActive(_LoadingAdStuff._BackGround, showbackGround);
  // Without the pause the scale is set to 1, not left as it was. The wait below uses real time
  // because a wait in game time would not end at scale 0.
  engine::Time::timeScale = pauseTimeScale ? 0.0f : 1.0f;
  // With 5 the display reads 5, 4, 3, 2, 1, one second each. A time of zero or less skips the
  // loop.
  float currentTime = static_cast<float>(_LoadingAdStuff._CountdownTime);
  while (currentTime > 0.0f) {
    Display(NoDecimals(currentTime));
    co_await engine::WaitForSecondsRealtime{1.0f};
    // Looked at once per second after the wait, so even an ad already in the slot leaves the first
    // number up for a full second.
    if (showWhenLoaded && _admobManager.exists() && Holds(_admobManager->_interstitialAd, index)) currentTime = 0.0f;
    else currentTime -= 1.0f;
  }
  Display("0");
  SetActive(_LoadingAdStuff._Timer_Panel, false);
  engine::Time::timeScale = 1.0f;
  // Asked afresh because the slot or the manager may have changed during the countdown. Without an
  // ad the canvas closes here.
  if (_admobManager.exists() && _admobManager->InterstitialReady(index)) _admobManager->ShowInterstitialAd(index);
  else SetActive(_LoadingAdStuff.Canvas, false);
}

// --- rewarded -----------------------------------------------------------------------------------------

void AdsController::ShowRewardedAd_Admob(Callback _reward) { ShowRewardedAd(0, std::move(_reward), {}); }
void AdsController::ShowRewardedAd_Admob(Callback _reward, Callback _failed) {
  ShowRewardedAd(0, std::move(_reward), std::move(_failed));
}
void AdsController::ShowRewardedAd_Loading_Admob(Callback _reward) {
  ShowRewarded_Loading(0, std::move(_reward), {}, false, true, true);
}
void AdsController::ShowRewardedAd_Loading_Admob(Callback _reward, Callback _failed) {
  ShowRewarded_Loading(0, std::move(_reward), std::move(_failed), false, true, true);
}
void AdsController::ShowRewardedInterstitialAd_Admob(Callback _reward) {
  ShowRewardedInterstitialAd(0, std::move(_reward), {});
}
void AdsController::ShowRewardedInterstitialAd_Admob(Callback _reward, Callback _failed) {
  ShowRewardedInterstitialAd(0, std::move(_reward), std::move(_failed));
}
void AdsController::Test_ShowReward() { ShowRewardedAd(0, &AdsController::Test_Reward, {}); }
void AdsController::Test_ShowRewardLoading() {
  ShowRewarded_Loading(0, &AdsController::Test_Reward, {}, false, true, true);
}
void AdsController::Test_ShowRewardInter() { ShowRewardedInterstitialAd(0, &AdsController::Test_Reward, {}); }

void AdsController::ShowRewardedAd(int, Callback _reward, Callback _failed) {
  // Always slot 0 of each format, whatever the index says.
  AdmobManager* m = _admobManager.get();
  if (!m || m->_RewardedAdUnit.empty()) return PrintStatus("_RewardedAdUnit is Null");
  if (m->RewardedReady(0)) {
    m->ShowRewardedAd(0, std::move(_reward), std::move(_failed));
    return;
  }
  if (!m->_RewardedInterstitalAdUnit.empty() && m->RewardedInterstitialReady(0)) {
    // Refills the empty rewarded slot before the fallback is shown, so the next request may get
    // the preferred format again.
    m->RequestAndLoadRewardedAd(0);
    m->ShowRewarded_InterstitalAd(0, std::move(_reward), std::move(_failed));
    return;
  }
  // Runs inside the caller's own request, before it returns. Rewarded uses it to ask for a
  // rewarded interstitial, which enters this class again, so keep no half-changed state across the
  // call. The test is needed because calling an empty std::function throws.
  if (_failed) _failed();
  m->RequestAndLoadRewarded_InterstitalAd(0);
}

// Works on slot 0 whatever the index. There is no fallback to the rewarded format: a miss reports
// failure and starts a load for a later request.
void AdsController::ShowRewardedInterstitialAd(int, Callback _reward, Callback _failed) {
  AdmobManager* m = _admobManager.get();
  if (!m || m->_RewardedInterstitalAdUnit.empty()) return PrintStatus("_RewardedInterstitialAdUnit is Null");
  if (m->RewardedInterstitialReady(0)) {
    m->ShowRewarded_InterstitalAd(0, std::move(_reward), std::move(_failed));
    return;
  }
  if (_failed) _failed();
  m->RequestAndLoadRewarded_InterstitalAd(0);
}

void AdsController::ShowRewarded_Loading(int index, Callback _reward, Callback _failed, bool showWhenLoaded,
                                         bool showbackGround, bool pauseTimeScale) {
  if (!_admobManager.exists() || _admobManager->_RewardedAdUnit.empty()) return PrintStatus("_RewardedAdUnit is Null");
  StartCoroutine(RewardedCountdown(index, std::move(_reward), std::move(_failed), showWhenLoaded, showbackGround,
                                   pauseTimeScale));
}

// The callbacks are taken by value because the coroutine keeps its parameters across each wait,
// long after the caller has returned.
engine::Routine AdsController::RewardedCountdown(int index, Callback _reward, Callback _failed, bool showWhenLoaded,
                                                 bool showbackGround, bool pauseTimeScale) {
  SetActive(_LoadingAdStuff.Canvas, true);
  SetActive(_LoadingAdStuff._Timer_Panel, true);
  SetActive(_LoadingAdStuff._BackGround, showbackGround);
  engine::Time::timeScale = pauseTimeScale ? 0.0f : 1.0f;
  // Uses the countdown as loading time. One request at most goes out: an empty rewarded slot comes
  // first, and the rewarded interstitial is loaded only when a rewarded ad is already held.
  if (AdmobManager* m = _admobManager.get()) {
    if (!Holds(m->_rewardedAd, index)) m->RequestAndLoadRewardedAd(index);
    else if (!Holds(m->_rewardedIntertitialAd, index)) m->RequestAndLoadRewarded_InterstitalAd(index);
  }
  float currentTime = static_cast<float>(_LoadingAdStuff._CountdownTime);
  while (currentTime > 0.0f) {
    Display(NoDecimals(currentTime));
    co_await engine::WaitForSecondsRealtime{1.0f};
    // Fetched again after each wait, since the manager may have gone in the meantime.
    AdmobManager* m = _admobManager.get();
    // Either format may end the count early, because ShowRewardedAd can serve the request with
    // either.
    if (showWhenLoaded && m && (Holds(m->_rewardedAd, index) || Holds(m->_rewardedIntertitialAd, index)))
      currentTime = 0.0f;
    else
      currentTime -= 1.0f;
  }
  Display("0");
  SetActive(_LoadingAdStuff._Timer_Panel, false);
  engine::Time::timeScale = 1.0f;
  ShowRewardedAd(0, std::move(_reward), std::move(_failed));
}

void AdsController::Display(const std::string& text) {
  if (_LoadingAdStuff._CountdownDisplay.exists()) _LoadingAdStuff._CountdownDisplay->text = text;
}

}  // namespace game
