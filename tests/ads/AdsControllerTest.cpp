// The ads facade over the manager and the simulated network: the rewarded fallback chain, the
// countdown overlay, banners asked for twice, and what a full-screen ad does to the game while it
// shows.
#include "AdsFixture.h"

#include "platform/ui/Text.h"

namespace adstest {

using game::AdmobManager;
using game::AdsController;

// Drives the real facade and its manager against the simulated network in stepped time, checking
// which ad shows, which loads are requested and what becomes of the callbacks, the time scale and
// the audio. Start applies the settings, builds the facade and steps past the preload; ads and m
// are null until it has run. The two callbacks only count, so a reward paid twice looks different
// from one paid once. Load counts are cumulative, so tests on preloaded formats compare them with
// a count taken after Start.
class FacadeTest : public AdsTest {
 protected:
  AdsController* ads = nullptr;
  AdmobManager* m = nullptr;
  int rewards = 0, failures = 0;
  AdsController::Callback reward = [this] { ++rewards; };
  AdsController::Callback failed = [this] { ++failures; };

  void Start(std::initializer_list<std::string> settings) {
    // With 0.2 s latencies, three loads and the two 2 s gaps of the preload come to about 4.6 s,
    // so the 5.5 s step below ends after it.
    std::vector<std::string> all = {"consent.stored=obtained", "interstitial.latency=0.2", "rewarded.latency=0.2",
                                    "rewarded_interstitial.latency=0.2", "banner.latency=0.5"};
    all.insert(all.end(), settings.begin(), settings.end());
    std::string why;
    // ASSERT returns from the enclosing function without a value, so Start has to stay void.
    ASSERT_TRUE(net().SetOverrides(all, why)) << why;
    net().Reset();
    ads = MakeFacade();
    ASSERT_NE(ads, nullptr);
    m = ads->_admobManager.get();
    ASSERT_NE(m, nullptr);
    // The preload: interstitial, 2 s, rewarded, 2 s, rewarded interstitial.
    StepSeconds(5.5);
  }
  // Dereferences the ad on screen, so a test must assert net().showing() first.
  AdFormat Showing() const { return net().showing()->ad->format(); }
  std::string Countdown() const { return ads->_LoadingAdStuff._CountdownDisplay->text; }
};

TEST_F(FacadeTest, RewardedChainShowsTheRewardedAdWhenReady) {
  Start({});
  ASSERT_TRUE(m->RewardedReady(0));
  ads->ShowRewardedAd_Admob(reward, failed);
  // Checked with no step in between: a ready ad is up by the time the call returns.
  ASSERT_TRUE(net().showing());
  EXPECT_EQ(Showing(), AdFormat::Rewarded);
  StepSeconds(5.5);
  EXPECT_EQ(rewards, 1);
  EXPECT_EQ(failures, 0);
}

TEST_F(FacadeTest, RewardedChainFallsBackToAReadyRewardedInterstitial) {
  Start({"rewarded.fill=never"});
  ASSERT_FALSE(m->RewardedReady(0));
  ASSERT_TRUE(m->RewardedInterstitialReady(0));
  // The preload has already asked for this slot, so only the difference from here on belongs to
  // the call under test.
  const int rewardedLoads = net().loadRequests(AdFormat::Rewarded);
  ads->ShowRewardedAd_Admob(reward, failed);
  EXPECT_EQ(net().loadRequests(AdFormat::Rewarded), rewardedLoads + 1);  // rewarded slot 0 reloads
  ASSERT_TRUE(net().showing());
  EXPECT_EQ(Showing(), AdFormat::RewardedInterstitial);
  StepSeconds(5.5);
  EXPECT_EQ(rewards, 1);
  EXPECT_EQ(failures, 0);
}

TEST_F(FacadeTest, RewardedChainWithNothingReadyFailsAtOnceAndLoadsTheRewardedInterstitial) {
  Start({"rewarded.fill=never", "rewarded_interstitial.fill=never"});
  const int rewardedLoads = net().loadRequests(AdFormat::Rewarded);
  const int interLoads = net().loadRequests(AdFormat::RewardedInterstitial);
  ads->ShowRewardedAd_Admob(reward, failed);
  EXPECT_EQ(failures, 1);  // before any load completes
  EXPECT_EQ(net().loadRequests(AdFormat::RewardedInterstitial), interLoads + 1);
  // In the fallback test above the rewarded slot reloads as the other ad shows; when neither is
  // ready only the rewarded interstitial is requested.
  EXPECT_EQ(net().loadRequests(AdFormat::Rewarded), rewardedLoads);
  // Far longer than the 0.2 s latency, so the new load has failed too by now, and that late
  // failure must not raise the count to 2.
  StepSeconds(3);
  EXPECT_EQ(rewards, 0);
  EXPECT_EQ(failures, 1);
  EXPECT_FALSE(net().showing());
}

TEST_F(FacadeTest, RewardedWithoutAFailureCallbackAndNothingReadyDoesNothingVisible) {
  Start({"rewarded.fill=never", "rewarded_interstitial.fill=never"});
  // Neither call passes a failure callback, so the failing path has to cope with its absence.
  ads->ShowRewardedAd_Admob(reward);
  ads->ShowRewardedInterstitialAd_Admob(reward);
  StepSeconds(3);
  EXPECT_EQ(rewards, 0);
  EXPECT_FALSE(net().showing());
  EXPECT_FALSE(ads->_LoadingAdStuff.Canvas->activeInHierarchy());
}

TEST_F(FacadeTest, CountdownOfZeroShowsZeroAndTheAdInTheSameFrame) {
  Start({});
  ASSERT_TRUE(m->InterstitialReady(0));
  ads->_LoadingAdStuff._CountdownTime = 0;
  // A marker text: reading "0" afterwards proves that the countdown wrote the label even with no
  // seconds to count.
  ads->_LoadingAdStuff._CountdownDisplay->text = "untouched";
  ads->ShowInterstitialAd_Loading_Admob();
  EXPECT_EQ(Countdown(), "0");
  ASSERT_TRUE(net().showing());
  EXPECT_EQ(Showing(), AdFormat::Interstitial);
  EXPECT_FALSE(ads->_LoadingAdStuff._Timer_Panel->activeSelf());
  EXPECT_TRUE(ads->_LoadingAdStuff.Canvas->activeSelf());
}

TEST_F(FacadeTest, PausedGameStillCountsDownInRealTimeAndEndsAtTimeScaleOne) {
  Start({"interstitial.fill=never"});
  // A wait measured in scaled time would never end at scale 0, so the countdown moving at all
  // shows that it uses real time.
  world.setTimeScale(0.0f);
  ads->ShowInterstitialAd_Loading_Admob();
  EXPECT_TRUE(ads->_LoadingAdStuff._Timer_Panel->activeInHierarchy());
  EXPECT_TRUE(ads->_LoadingAdStuff._BackGround->activeInHierarchy());
  // The first reading is taken before any step, so five one-second steps give six readings, "5"
  // down to "0".
  std::vector<std::string> seen = {Countdown()};
  for (int i = 0; i < 5; ++i) {
    StepSeconds(1.0);
    seen.push_back(Countdown());
    // The fifth step ends the countdown, which changes the time scale, so only the first four can
    // expect it still at 0.
    if (i < 4) {
      EXPECT_EQ(engine::Time::timeScale, 0.0f);
    }
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"5", "4", "3", "2", "1", "0"}));
  // The countdown began at 0 and still ends at 1, whereas a full-screen ad puts back the scale it
  // found.
  EXPECT_EQ(engine::Time::timeScale, 1.0f);
  EXPECT_FALSE(ads->_LoadingAdStuff._Timer_Panel->activeSelf());
  EXPECT_FALSE(ads->_LoadingAdStuff.Canvas->activeSelf());  // nothing to show
}

TEST_F(FacadeTest, RewardedCountdownEndsInTheFallbackChain) {
  Start({"rewarded.fill=never", "rewarded_interstitial.fill=never"});
  world.setTimeScale(0.0f);
  ads->ShowRewardedAd_Loading_Admob(reward, failed);
  // Just past the five seconds of the countdown; the failure callback has to survive the wait and
  // fire once at its end.
  StepSeconds(5.1);
  EXPECT_EQ(failures, 1);
  EXPECT_EQ(engine::Time::timeScale, 1.0f);
  EXPECT_TRUE(ads->_LoadingAdStuff.Canvas->activeSelf());  // left on: it draws nothing itself
  EXPECT_FALSE(ads->_LoadingAdStuff._Timer_Panel->activeInHierarchy());
}

TEST_F(FacadeTest, ShowBannerTopTwiceChangesNothing) {
  Start({});
  ads->ShowBannerTop();
  // Kept to compare identity: the same view after each later call means that the banner was not
  // rebuilt.
  const auto view = m->_bannerViews[0];
  ASSERT_TRUE(view);
  ads->ShowBannerTop();  // still loading
  EXPECT_EQ(m->_bannerViews[0], view);
  // An absolute count works here because the preload requests no banners.
  EXPECT_EQ(net().loadRequests(AdFormat::Banner), 1);
  StepSeconds(1);
  ASSERT_TRUE(m->_bannerLoaded[0]);
  ads->ShowBannerTop();  // loaded and showing
  EXPECT_EQ(m->_bannerViews[0], view);
  EXPECT_EQ(net().loadRequests(AdFormat::Banner), 1);
  EXPECT_TRUE(view->isVisible());
  EXPECT_TRUE(m->_bannerShowing[0]);
  // Hidden and asked for again: shown without a new load.
  ads->HideBannerTop();
  EXPECT_FALSE(view->isVisible());
  ads->ShowBannerTop();
  EXPECT_TRUE(view->isVisible());
  EXPECT_EQ(net().loadRequests(AdFormat::Banner), 1);
}

TEST_F(FacadeTest, RectangleAndHideAllUseTheirSlots) {
  Start({});
  // The rectangle is asked for first and still lands in slot 1: slots belong to placements, not to
  // the order of calls.
  ads->ShowRectangleBottomLeft();
  ads->ShowBannerTop();
  StepSeconds(1);
  ASSERT_TRUE(m->_bannerViews[1]);
  EXPECT_EQ(m->_bannerViews[1]->position(), engine::ads::AdPosition::BottomLeft);
  EXPECT_EQ(m->_bannerViews[1]->GetAdSize().Height, 250);
  ads->HideAllBanners();
  EXPECT_FALSE(m->_bannerViews[0]->isVisible());
  EXPECT_FALSE(m->_bannerViews[1]->isVisible());
  ads->DestroyBanner_Admob(1);
  EXPECT_FALSE(m->_bannerViews[1]);
  // Hiding keeps a view alive and destroying removes it, so the hidden top banner is the one left.
  EXPECT_EQ(net().banners().size(), 1u);
}

TEST_F(FacadeTest, FullScreenAdPausesTimeAndAudioAndPaysOnlyWhenWatchedToTheEnd) {
  Start({"rewarded.display_seconds=3"});
  ads->ShowRewardedAd_Admob(reward, failed);
  world.Step();
  EXPECT_EQ(engine::Time::timeScale, 0.0f);
  EXPECT_TRUE(engine::AudioSettings::paused);
  engine::SceneObject* overlay = engine::SceneObject::FindObject("AdsSdk/AdOverlay");
  ASSERT_NE(overlay, nullptr);
  EXPECT_EQ(engine::SceneObject::FindObject("AdsSdk/AdOverlay/AdCard/AdFormatLabel")->GetComponent<engine::Text>()->text,
            "Rewarded");
  // Closed early: no reward, the game runs again.
  StepSeconds(1);
  ASSERT_TRUE(world.Click("CloseAdBtn"));
  EXPECT_FALSE(net().showing());
  EXPECT_EQ(engine::Time::timeScale, 1.0f);
  EXPECT_FALSE(engine::AudioSettings::paused);
  // Leaves time for a late reward to turn up and for the 0.2 s reload that the next part needs.
  StepSeconds(4);
  EXPECT_EQ(rewards, 0);
  // Closing early counts as neither a reward nor a failure.
  EXPECT_EQ(failures, 0);
  // The closed ad made way for a fresh one; watched to the end it pays and closes itself.
  ASSERT_TRUE(m->RewardedReady(0));
  // A scale other than 1 tells restoring the old value apart from simply writing 1.
  world.setTimeScale(0.5f);
  ads->ShowRewardedAd_Admob(reward, failed);
  // The 3 s display ends within 3.2 s although the ad holds the time scale at 0, so it runs on
  // real time.
  StepSeconds(3.2);
  EXPECT_EQ(rewards, 1);
  EXPECT_FALSE(net().showing());
  EXPECT_EQ(engine::Time::timeScale, 0.5f);  // as it was before the ad
}

TEST_F(FacadeTest, SecondFacadeRemovesItselfAndTheFirstSurvivesSceneLoads) {
  Start({});
  world.scenes().Register(5, [] {});
  world.scenes().LoadNow(5);
  world.Step();
  ASSERT_TRUE(AdsController::Instance.exists());
  EXPECT_EQ(AdsController::Instance.get(), ads);
  // A Ref can be asked whether its object still exists; a raw pointer could not be tested after
  // the copy is destroyed.
  engine::Ref<engine::SceneObject> copy;
  world.Build("AdsController", [&](engine::SceneObject* root) {
    copy = root;
    root->AddComponent<AdsController>()->TestMode = false;
  });
  world.Step();
  EXPECT_FALSE(copy.exists());
  EXPECT_EQ(AdsController::Instance.get(), ads);
  EXPECT_EQ(engine::Application::sleepTimeout, engine::Application::NeverSleep);
}

}  // namespace adstest
