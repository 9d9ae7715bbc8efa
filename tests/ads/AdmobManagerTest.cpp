// The ad network manager on the simulated network: the memory gate, initialisation, consent,
// banner slots and the full-screen slots' reloads.
#include "AdsFixture.h"

#include "platform/ads_sdk/ConsentInformation.h"

namespace adstest {

using game::AdmobManager;

// --- the memory gate ---------------------------------------------------------------------------------

TEST_F(AdsTest, MemoryGateClosesBelowTheThresholdOnly) {
  // The gate closes strictly below the threshold, counted at 1024 MB to the GB: 1023 is under 1024
  // and 2047 is under 2048, while exactly 1024 passes. With the gate off, 512 MB passes too.
  struct Case {
    int deviceMb;
    int thresholdGb;
    bool gateOn;
    bool closes;
  };
  const Case cases[] = {
      {1024, 1, true, false},  // exactly the threshold passes
      {1023, 1, true, true},
      {512, 1, false, false},  // the gate is off
      {2047, 2, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("device " + std::to_string(c.deviceMb) + " MB, threshold " + std::to_string(c.thresholdGb) + " GB");
    // Consent stored beforehand lets an open gate initialise within the single frame stepped
    // below, so one call or none tells the two outcomes apart.
    Settings({"consent.stored=obtained"});
    engine::Application::SetSystemMemorySizeOverride(c.deviceMb);
    world.log().Clear();
    AdmobManager* m = MakeManager(2, 1, 1, 1, [&](AdmobManager& a) {
      a.StopShowingAdsOnLowEndDevices = c.gateOn;
      a.minRamSize_GB = c.thresholdGb;
    });
    world.Step();
    // The manager converts this field in place, so despite its name it holds megabytes after the
    // start: 2 becomes 2048.
    EXPECT_EQ(m->minRamSize_GB, c.thresholdGb * 1024);
    EXPECT_FLOAT_EQ(m->deviceRam, static_cast<float>(c.deviceMb));
    EXPECT_EQ(m->lowRam, c.closes);
    EXPECT_EQ(net().sdk().initializeCalls, c.closes ? 0 : 1);
    EXPECT_EQ(world.log().Contains("Gathering consent."), !c.closes);
    // The manager is destroyed and a frame stepped, so it takes no part in the next case.
    engine::Destroy(m->sceneObject());
    world.Step();
  }
}

TEST_F(AdsTest, BehindAClosedGateEveryShowIsASilentNoOp) {
  engine::Application::SetSystemMemorySizeOverride(900);
  AdmobManager* m = MakeManager(2, 1, 1, 1, [](AdmobManager& a) { a.StopShowingAdsOnLowEndDevices = true; });
  world.Step();
  // Asserted first, because the zero counts below prove nothing about the gate unless it is
  // closed.
  ASSERT_TRUE(m->lowRam);
  int rewards = 0, failures = 0;
  auto r = [&] { ++rewards; };
  // The failure callback is counted as well: behind the gate neither callback runs, so a caller
  // must not wait for one of them.
  auto f = [&] { ++failures; };
  m->Show_BannerAd(0);
  m->LoadAndShow_BannerAd(1);
  m->ShowInterstitialAd(0);
  m->ShowRewardedAd(0, r, f);
  m->ShowRewarded_InterstitalAd(0, r, f);
  m->ShowRewarded_InterstitalAd(0, r);
  // Ten seconds give a delayed load or a late callback time to show up before the checks.
  StepSeconds(10);
  EXPECT_EQ(rewards + failures, 0);
  EXPECT_TRUE(net().banners().empty());
  for (AdFormat fmt : {AdFormat::Banner, AdFormat::Interstitial, AdFormat::Rewarded, AdFormat::RewardedInterstitial})
    EXPECT_EQ(net().loadRequests(fmt), 0);
  EXPECT_FALSE(net().showing());
  EXPECT_EQ(net().sdk().initializeCalls, 0);
}

// --- initialisation ------------------------------------------------------------------------------------

TEST_F(AdsTest, InitialisationRunsOnceAndAgainOnlyAfterAFailure) {
  // Each round runs two managers in turn. After a success, the static flag outlives the first
  // manager and the second adds no call, so the count stays 1. After a failure the flag is empty
  // again and the second manager tries anew, making 2.
  for (bool succeeds : {true, false}) {
    SCOPED_TRACE(succeeds ? "initialisation succeeds" : "initialisation reports no status");
    // Consent is there before start and its completion (0.3 s) arrives while the initialisation
    // (0.5 s) is pending: that second call returns at once.
    Settings({"consent.stored=obtained", succeeds ? "initialization=success" : "initialization=no_status"});
    AdmobManager* first = MakeManager();
    StepSeconds(1);
    EXPECT_EQ(net().sdk().initializeCalls, 1);
    if (succeeds) {
      EXPECT_EQ(AdmobManager::_isInitialized, std::optional<bool>(true));
    } else {
      EXPECT_FALSE(AdmobManager::_isInitialized.has_value());
    }
    // A later scene's manager: initialises again only when the first attempt failed.
    engine::Destroy(first->sceneObject());
    AdmobManager* second = MakeManager();
    StepSeconds(1);
    EXPECT_EQ(net().sdk().initializeCalls, succeeds ? 1 : 2);
    engine::Destroy(second->sceneObject());
    world.Step();
  }
}

TEST_F(AdsTest, InitialisationStartsThePreloadInScaledTime) {
  Settings({"consent.stored=obtained", "interstitial.latency=0", "rewarded.latency=0"});
  // The arguments ask for no banner, two interstitials, one rewarded and no rewarded interstitial.
  // The preload goes through them in turn: the first interstitial, the second two seconds later,
  // and the rewarded ad after another two.
  AdmobManager* m = MakeManager(0, 2, 1, 0);
  StepUntil([&] { return m->InterstitialReady(0); });
  ASSERT_TRUE(m->InterstitialReady(0));
  EXPECT_EQ(net().loadRequests(AdFormat::Interstitial), 1);
  // Paused: the 2-second wait before slot 1 stands still however much real time passes.
  world.setTimeScale(0.0f);
  StepSeconds(10);
  EXPECT_EQ(net().loadRequests(AdFormat::Interstitial), 1);
  EXPECT_EQ(net().loadRequests(AdFormat::Rewarded), 0);
  world.setTimeScale(1.0f);
  // Slightly more than the two-second wait, so the frame that ends it is surely included.
  StepSeconds(2.1);
  EXPECT_EQ(net().loadRequests(AdFormat::Interstitial), 2);
  StepSeconds(2.1);
  EXPECT_EQ(net().loadRequests(AdFormat::Rewarded), 1);
  EXPECT_TRUE(m->InterstitialReady(1));
}

// --- consent ---------------------------------------------------------------------------------------------

TEST_F(AdsTest, ConsentPaths) {
  struct Case {
    const char* name;
    std::vector<std::string> settings;
    bool initialisedAtStart;  // in the first frame, before any consent completion
    int initialiseCalls;      // after everything has settled
    int showformCalls;
  };
  // Just the two statuses stored before the start initialise in the first frame. Errors in the
  // update or the form do not block ads; they initialise a little later. A form that was shown
  // hands over to Showform, and this run makes no initialise call.
  const Case cases[] = {
      {"obtained before start", {"consent.stored=obtained"}, true, 1, 0},
      {"not required before start", {"consent.stored=not_required"}, true, 1, 0},
      {"update error", {"consent.update=error"}, false, 1, 0},
      {"not required, found by the update", {"consent.status=not_required"}, false, 1, 0},
      {"form shown: Showform instead of the completion", {"consent.status=required"}, false, 0, 1},
      {"form error", {"consent.status=required", "consent.form=error"}, false, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Settings({});
    std::string why;
    ASSERT_TRUE(net().SetOverrides(c.settings, why)) << why;
    net().Reset();
    int showform = 0;
    // The hook captures this round's counter by reference, so each round installs its own.
    game::GoogleMobileAdsConsentController::Showform = [&] { ++showform; };
    world.log().Clear();
    AdmobManager* m = MakeManager();
    world.Step();
    // Checked after one frame, before a consent completion can arrive; this separates the stored
    // statuses from the paths that initialise later.
    EXPECT_EQ(AdmobManager::_isInitialized.has_value(), c.initialisedAtStart);
    StepSeconds(2);
    EXPECT_EQ(net().sdk().initializeCalls, c.initialiseCalls);
    EXPECT_EQ(showform, c.showformCalls);
    EXPECT_TRUE(world.log().Contains("Gathering consent."));
    engine::Destroy(m->sceneObject());
    world.Step();
  }
}

TEST_F(AdsTest, ConsentGivenOnTheFormInitialisesAtTheNextStart) {
  Settings({"consent.status=required"});
  // Showform unset: the form's completion does nothing at all.
  AdmobManager* m = MakeManager();
  StepSeconds(2);
  EXPECT_EQ(net().sdk().initializeCalls, 0);
  // Consent has been obtained by now, yet the count above is still zero: the answer takes effect
  // at the next start.
  EXPECT_EQ(engine::ads::ConsentInformation::ConsentStatus(), engine::ads::ConsentStatus::Obtained);
  // The next start of the game: the stored status (kept in the data folder) reads obtained.
  engine::Destroy(m->sceneObject());
  world.Step();
  // The reset has to leave the stored consent in place, or the new manager could not initialise
  // within its first frame.
  net().Reset();
  MakeManager();
  world.Step();
  EXPECT_EQ(net().sdk().initializeCalls, 1);
  EXPECT_TRUE(AdmobManager::_isInitialized.has_value());
}

// --- banners ---------------------------------------------------------------------------------------------

TEST_F(AdsTest, BannerLoadedWhileWantedStaysVisible) {
  Settings({"consent.stored=obtained", "banner.latency=1"});
  AdmobManager* m = MakeManager();
  world.Step();
  m->Show_BannerAd(0);
  // The view exists and is marked as wanted at once, while the loaded flag waits for the
  // one-second latency. The step of 1.1 seconds takes the test past it.
  ASSERT_TRUE(m->_bannerViews[0]);
  EXPECT_TRUE(m->_bannerShowing[0]);
  EXPECT_FALSE(m->_bannerLoaded[0]);
  StepSeconds(1.1);
  EXPECT_TRUE(m->_bannerLoaded[0]);
  EXPECT_TRUE(m->_bannerViews[0]->isVisible());
  // Drawn by the SDK's canvas at the top, 320x50 points.
  engine::SceneObject* widget = engine::SceneObject::FindObject("AdsSdk/AdBanners/AdBanner1");
  ASSERT_NE(widget, nullptr);
}

TEST_F(AdsTest, BannerHiddenBeforeItArrivesHidesOnArrival) {
  Settings({"consent.stored=obtained", "banner.latency=1"});
  AdmobManager* m = MakeManager();
  world.Step();
  m->Show_BannerAd(1);
  // Hiding withdraws the wish but not the load: the banner still arrives and is marked loaded, and
  // stays invisible because the showing flag is false by then.
  m->Hide_BannerAd(1);
  StepSeconds(1.1);
  EXPECT_TRUE(m->_bannerLoaded[1]);
  EXPECT_FALSE(m->_bannerShowing[1]);
  EXPECT_FALSE(m->_bannerViews[1]->isVisible());
  EXPECT_EQ(engine::SceneObject::FindObject("AdsSdk/AdBanners/AdBanner1"), nullptr);  // not drawn
}

TEST_F(AdsTest, FailedBannerIsNotLoadedAgainUntilDestroyed) {
  Settings({"consent.stored=obtained", "banner.fill=never", "banner.latency=0.5"});
  AdmobManager* m = MakeManager();
  world.Step();
  m->Show_BannerAd(0);
  StepSeconds(1);
  EXPECT_FALSE(m->_bannerLoaded[0]);
  ASSERT_TRUE(m->_bannerViews[0]);  // the view stays
  // The network would fill now, but the slot does not ask again.
  std::string why;
  ASSERT_TRUE(net().SetOverrides({"banner.fill=always", "banner.latency=0.5"}, why));
  // Both ways of showing are tried, and the request count stays at 1 because the failed view still
  // occupies the slot. Destroying it empties the slot, so the next show makes request 2.
  m->Show_BannerAd(0);
  m->LoadAndShow_BannerAd(0);
  StepSeconds(1);
  EXPECT_FALSE(m->_bannerLoaded[0]);
  EXPECT_EQ(net().loadRequests(AdFormat::Banner), 1);
  // Destroyed, the slot loads afresh.
  m->Destroy_BannerAd(0);
  EXPECT_FALSE(m->_bannerViews[0]);
  m->Show_BannerAd(0);
  StepSeconds(1);
  EXPECT_TRUE(m->_bannerLoaded[0]);
  EXPECT_TRUE(m->_bannerViews[0]->isVisible());
  EXPECT_EQ(net().loadRequests(AdFormat::Banner), 2);
}

TEST_F(AdsTest, BannerIndexOutsideTheSlotsIsIgnored) {
  AdmobManager* m = MakeManager(2);
  world.Step();
  // With two slots, the valid indexes are 0 and 1. The values tried are one below, the first past
  // the end and one far outside, each on all four banner calls.
  for (int i : {-1, 2, 99}) {
    m->Show_BannerAd(i);
    m->LoadAndShow_BannerAd(i);
    m->Hide_BannerAd(i);
    m->Destroy_BannerAd(i);
  }
  EXPECT_TRUE(net().banners().empty());
  EXPECT_EQ(m->_bannerViews.size(), 2u);
}

// --- full-screen slots ------------------------------------------------------------------------------------

TEST_F(AdsTest, FullScreenSlotReloadsAfterCloseAndAfterAFailedShow) {
  for (bool failShow : {false, true}) {
    SCOPED_TRACE(failShow ? "show fails" : "shown and closed");
    Settings({"consent.stored=obtained", "interstitial.latency=0.2", "interstitial.display_seconds=1",
              failShow ? "interstitial.show_failure=always" : "interstitial.show_failure=never"});
    AdmobManager* m = MakeManager(0, 1, 0, 0);
    ASSERT_TRUE(StepUntil([&] { return m->InterstitialReady(0); }));
    // Kept for comparison with the reloaded ad: readiness alone would also hold if the slot had
    // simply kept the old one.
    const auto first = m->_interstitialAd[0];
    m->ShowInterstitialAd(0);
    // Checked right after the call: a successful show is on screen at once, a failed one is not.
    EXPECT_EQ(net().showing().has_value(), !failShow);
    // Covers the one-second display and the 0.2 second reload, 1.2 seconds together, with some
    // slack. After a failed show just the reload is needed.
    StepSeconds(1.6);
    EXPECT_FALSE(net().showing());
    EXPECT_EQ(net().loadRequests(AdFormat::Interstitial), 2);
    EXPECT_TRUE(m->InterstitialReady(0));
    EXPECT_NE(m->_interstitialAd[0], first);
    engine::Destroy(m->sceneObject());
    world.Step();
  }
}

TEST_F(AdsTest, InterstitialLoadFailureLeavesTheSlotEmptyUntilTheNextShowRequest) {
  Settings({"consent.stored=obtained", "interstitial.fill=never", "interstitial.latency=0.2"});
  AdmobManager* m = MakeManager(0, 1, 0, 0);
  // Many times the 0.2 second latency, so a retry by the manager itself would have raised the
  // count above 1.
  StepSeconds(5);
  EXPECT_EQ(net().loadRequests(AdFormat::Interstitial), 1);  // no retry by itself
  EXPECT_FALSE(m->_interstitialAd[0]);
  // The request finds an empty slot: nothing is shown, but it starts the second load.
  m->ShowInterstitialAd(0);
  EXPECT_FALSE(net().showing());
  EXPECT_EQ(net().loadRequests(AdFormat::Interstitial), 2);
}

TEST_F(AdsTest, RewardedShowOnASlotStillLoadingFailsOnceAndLoadsAgain) {
  Settings({"consent.stored=obtained", "rewarded.latency=3"});
  AdmobManager* m = MakeManager(0, 0, 1, 0);
  StepSeconds(0.6);  // initialised; the preload's load is on its way
  ASSERT_EQ(net().loadRequests(AdFormat::Rewarded), 1);
  int rewards = 0, failures = 0;
  // The preload needs three seconds and is still under way. The show reports its failure before
  // returning and starts a second load beside the first.
  m->ShowRewardedAd(0, [&] { ++rewards; }, [&] { ++failures; });
  EXPECT_EQ(failures, 1);
  EXPECT_EQ(net().loadRequests(AdFormat::Rewarded), 2);
  // Long enough for both loads to finish. The ad that arrives late fills the slot but does not pay
  // out the request that already failed.
  StepSeconds(4);
  EXPECT_TRUE(m->RewardedReady(0));  // the last load to complete holds the slot
  EXPECT_EQ(rewards, 0);
}

// Two managers run side by side, one in test mode and one not, which shows that the choice belongs
// to the instance. The rewarded unit is padded with spaces and a line break, and the stored id
// must come out without them.
TEST_F(AdsTest, TestModeUsesThePublishedTestUnitsAndOwnUnitsAreTrimmed) {
  AdmobManager* test = MakeManager(1, 1, 1, 1);
  AdmobManager* own = MakeManager(1, 1, 1, 1, [](AdmobManager& a) {
    a._TestMode = false;
    a._RewardedAdUnit[0].Android = "  ca-app-pub-1/2 \n";
  });
  world.Step();
  EXPECT_EQ(test->RewardedAdId[0], "ca-app-pub-3940256099942544/5224354917");
  EXPECT_EQ(test->_BannerAdId[0], "ca-app-pub-3940256099942544/6300978111");
  EXPECT_EQ(own->RewardedAdId[0], "ca-app-pub-1/2");
  EXPECT_EQ(own->_BannerAdId[0], "own-banner-0");
}

}  // namespace adstest
