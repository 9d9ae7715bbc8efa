#pragma once

#include <functional>
#include <string>

#include "ads/AdmobManager.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"

namespace engine {
class SceneObject;
class Text;
}  // namespace engine

namespace game {

// The loading overlay the facade drives while it counts down to an advertisement.
struct _loadingAdStuff {
  engine::Ref<engine::SceneObject> Canvas;
  engine::Ref<engine::SceneObject> _Timer_Panel;
  engine::Ref<engine::SceneObject> _BackGround;
  int _CountdownTime = 5;  // seconds
  engine::Ref<engine::Text> _CountdownDisplay;
};

// The one service through which the game asks for advertisements. It picks the slot and the
// format, falls back from rewarded to rewarded interstitial, reports through the caller's
// callbacks and drives the countdown overlay; the network work is AdmobManager's. Made in the
// first scene, it survives scene loads; later copies remove themselves.
class AdsController : public engine::Component {
 public:
  using Callback = std::function<void()>;

  static inline engine::Ref<AdsController> Instance;

  bool TestMode = true;
  engine::Ref<AdmobManager> _admobManager;
  _loadingAdStuff _LoadingAdStuff;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  // --- what game code calls -----------------------------------------------------------------------
  void ShowBannerTop();
  void HideBannerTop();
  void ShowAdaptive_Top();
  void HideAdaptive_Top();
  void ShowRectangleBottomLeft();
  void HideRectangleBottomLeft();
  void HideAllBanners();
  void HideBanner_Admob(int index);
  void DestroyBanner_Admob(int index);
  void ShowInterstitialAd_Admob();
  void ShowInterstitialAd_Loading_Admob();
  void ShowRewardedAd_Admob(Callback _reward);
  void ShowRewardedAd_Admob(Callback _reward, Callback _failed);
  void ShowRewardedAd_Loading_Admob(Callback _reward);
  void ShowRewardedAd_Loading_Admob(Callback _reward, Callback _failed);
  void ShowRewardedInterstitialAd_Admob(Callback _reward);
  void ShowRewardedInterstitialAd_Admob(Callback _reward, Callback _failed);
  void Test_ShowReward();
  void Test_ShowRewardLoading();
  void Test_ShowRewardInter();

 private:
  void ShowBanner_Admob(int index);
  void ShowInterstitial(int index);
  void ShowInterstitial_Loading(int index, bool showWhenLoaded, bool showbackGround, bool pauseTimeScale);
  void ShowRewardedAd(int index, Callback _reward, Callback _failed);
  void ShowRewarded_Loading(int index, Callback _reward, Callback _failed, bool showWhenLoaded, bool showbackGround,
                            bool pauseTimeScale);
  void ShowRewardedInterstitialAd(int index, Callback _reward, Callback _failed);
  engine::Routine InterstitialCountdown(int index, bool showWhenLoaded, bool showbackGround, bool pauseTimeScale);
  engine::Routine RewardedCountdown(int index, Callback _reward, Callback _failed, bool showWhenLoaded,
                                    bool showbackGround, bool pauseTimeScale);
  void Display(const std::string& text);
  static void Test_Reward() {}
  // The status hook: it writes nothing.
  void PrintStatus(const std::string& _string, bool errorLog = false);
};

}  // namespace game
