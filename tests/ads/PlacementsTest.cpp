// The placement components: coins for a rewarded ad, the watched-ads counter (and its durability),
// the 3-2-1 screen before an interstitial, the rectangle panel and the event placement.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "AdsFixture.h"
#include "ads/AdEventController.h"
#include "ads/NextAdsScreen.h"
#include "ads/RectangleAds.h"
#include "ads/Rewarded.h"
#include "ads/RewardedCounter.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace adstest {

using engine::SceneObject;
using engine::SettingsStore;

// Runs the placement components in a headless world and checks the saved coins and counts, the
// objects they switch on or off and the ads they request. PlacementTest supplies the facade and a
// builder for a single component, while CounterTest and NextAdsTest build their own objects on top
// of it. StartFacade must run before manager() or any test that expects an ad; the counter tests
// do without it. Balances and counts go through the static SettingsStore, so tests seed a key just
// before the action that reads it.
class PlacementTest : public AdsTest {
 protected:
  game::AdsController* ads = nullptr;

  void StartFacade(std::initializer_list<std::string> settings) {
    // The rewarded formats display for 1 s, so tests can wait for a whole ad in a short step.
    std::vector<std::string> all = {"consent.stored=obtained", "interstitial.latency=0.2", "rewarded.latency=0.2",
                                    "rewarded_interstitial.latency=0.2", "banner.latency=0.2",
                                    "rewarded.display_seconds=1", "rewarded_interstitial.display_seconds=1"};
    all.insert(all.end(), settings.begin(), settings.end());
    std::string why;
    ASSERT_TRUE(net().SetOverrides(all, why)) << why;
    net().Reset();
    ads = MakeFacade();
    StepSeconds(5.5);  // initialised and preloaded
  }
  game::AdmobManager& manager() { return *ads->_admobManager; }

  // Builds an object with one T on it and returns the component, which stays owned by the world.
  // With active false the object is switched off inside the build, so a test can attach listeners
  // or set the scene before enabling it for the first time.
  template <class T>
  T* Placement(const std::string& name, bool active = true) {
    T* c = nullptr;
    SceneObject* root = world.Build(name, [&](SceneObject* o) {
      c = o->AddComponent<T>();
      if (!active) o->SetActive(false);
    });
    (void)root;
    return c;
  }
};

TEST_F(PlacementTest, RewardedPaysExactly200CoinsForTheTypeCoinsOnly) {
  StartFacade({});
  struct Case {
    const char* type;
    int paid;
  };
  // The match is exact and case-sensitive: from a balance of 50, "coins" leads to 250, while
  // "Coins" and the empty type leave 50.
  const Case cases[] = {{"coins", 200}, {"Coins", 0}, {"tractor", 0}, {"", 0}};
  auto* rewarded = Placement<game::Rewarded>("RewardedCoins");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("type \"") + c.type + "\"");
    // Each round uses up the ad, so the next one depends on the reload having finished.
    ASSERT_TRUE(manager().RewardedReady(0));
    // Set again in each round so that an earlier payout does not carry over.
    SettingsStore::SetInt("ucoins", 50);
    rewarded->Rewardedshow(c.type);
    EXPECT_TRUE(net().showing());  // shown whatever it pays
    StepSeconds(1.6);               // watched, closed, reloaded
    EXPECT_EQ(SettingsStore::GetInt("ucoins"), 50 + c.paid);
  }
}

TEST_F(PlacementTest, RewardedWithNothingToShowPaysNothing) {
  StartFacade({"rewarded.fill=never", "rewarded_interstitial.fill=never"});
  auto* rewarded = Placement<game::Rewarded>("RewardedCoins");
  rewarded->Rewardedshow("coins");
  StepSeconds(3);
  // Stronger than reading a balance of 0: the key was never written at all.
  EXPECT_FALSE(SettingsStore::HasKey("ucoins"));
  EXPECT_FALSE(net().showing());
}

TEST_F(PlacementTest, RewardedFailurePathTakesARewardedInterstitial) {
  StartFacade({"rewarded.fill=never"});
  auto* rewarded = Placement<game::Rewarded>("RewardedCoins");
  SettingsStore::SetInt("ucoins", 10);
  rewarded->Rewardedshow("coins");
  ASSERT_TRUE(net().showing());
  EXPECT_EQ(net().showing()->ad->format(), AdFormat::RewardedInterstitial);
  StepSeconds(1.6);
  // The fallback ad pays the same 200 on top of the 10, and pays it once.
  EXPECT_EQ(SettingsStore::GetInt("ucoins"), 210);
}

// --- the counter -------------------------------------------------------------------------------------------

class CounterTest : public PlacementTest {
 protected:
  // Builds a counter with a total of 3 under its own storage key. The sound player is optional, to
  // test the counter without one, and active false leaves the object off so that a test decides
  // when it is enabled.
  game::RewardedCounter* MakeCounter(bool withSound, bool active = true) {
    game::RewardedCounter* counter = nullptr;
    world.Build("RewardedCounter", [&](SceneObject* o) {
      if (withSound) o->AddComponent<engine::AudioSource>()->playOnAwake = false;
      counter = o->AddComponent<game::RewardedCounter>();
      counter->_Vault = "testcounter";
      counter->_TotalCount = 3;
      // 2205 samples at 22050 Hz last 0.1 s and the 4410 below 0.2 s; the tests tell the two clips
      // apart by name.
      counter->_CounterSound = engine::AudioClip::Create("tick", std::vector<float>(2205, 0.1f), 22050);
      counter->_RewardSound = engine::AudioClip::Create("tada", std::vector<float>(4410, 0.1f), 22050);
      counter->_WatchedCountText = engine::RectTransform::Create("_WatchedCountText", o)->sceneObject()->AddComponent<engine::Text>();
      counter->_TotalCountText = engine::RectTransform::Create("_TotalCountText", o)->sceneObject()->AddComponent<engine::Text>();
      counter->_OnRewarded.AddListener([this] { ++onRewarded; });
      if (!active) o->SetActive(false);
    });
    return counter;
  }
  int onRewarded = 0;
};

TEST_F(CounterTest, CountsToTheTotalWithItsSoundsAndRaisesOnRewardedOnce) {
  game::RewardedCounter* c = MakeCounter(true);
  // The labels are filled in by the time the build returns, with no frame stepped.
  EXPECT_EQ(c->_WatchedCountText->text, "0");
  EXPECT_EQ(c->_TotalCountText->text, "3");
  auto* source = c->GetComponent<engine::AudioSource>();
  std::vector<std::string> sounds;
  for (int i = 1; i <= 3; ++i) {
    c->Rewarded();
    EXPECT_EQ(SettingsStore::GetInt("testcounter"), i);
    EXPECT_EQ(c->_WatchedCountText->text, std::to_string(i));
    ASSERT_FALSE(source->oneShots().empty());
    // Takes the latest one-shot after each reward, giving one name per round in playing order.
    sounds.push_back(source->oneShots().back().clip->name());
  }
  // The third reward reaches the total and plays the reward sound in place of the tick, not after
  // it.
  EXPECT_EQ(sounds, (std::vector<std::string>{"tick", "tick", "tada"}));
  EXPECT_EQ(onRewarded, 1);
}

TEST_F(CounterTest, WithoutASoundPlayerItLogsAndStillCounts) {
  game::RewardedCounter* c = MakeCounter(false);
  c->Rewarded();
  EXPECT_EQ(SettingsStore::GetInt("testcounter"), 1);
  EXPECT_EQ(world.log().CountContaining(engine::LogLevel::Error, "_aS is empty"), 1u);
}

TEST_F(CounterTest, UsedUpCounterHidesTheMomentItIsEnabled) {
  // Stored before the counter is built, and equal to its total of 3, so the counter is already
  // used up when it is enabled.
  SettingsStore::SetInt("testcounter", 3);
  game::RewardedCounter* c = MakeCounter(true, false);
  c->sceneObject()->SetActive(true);
  // The object switches itself off inside the SetActive(true) call, before any frame could draw
  // it.
  EXPECT_FALSE(c->sceneObject()->activeSelf());
  // With 2 of 3 watched the same object stays on, so the stored count is read again on each
  // enable.
  SettingsStore::SetInt("testcounter", 2);
  c->sceneObject()->SetActive(true);
  EXPECT_TRUE(c->sceneObject()->activeSelf());
}

TEST_F(CounterTest, CountIsOnDiskTheMomentTheRewardIsCounted) {
  // A directory apart from the parent's, so the child does not write to the store that the parent
  // has open.
  const std::filesystem::path dir = world.dataDir() / "killed";
  game::RewardedCounter* c = MakeCounter(true);
  // The child inherits unwritten stdio buffers, so they are emptied before the fork to keep output
  // from appearing twice.
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // The game process: a store of its own, one reward counted, then killed with no chance to
    // commit anything on the way out.
    SettingsStore::Open(dir);
    // Has to follow Open, because the counter writes to whichever store is open at the time.
    c->Rewarded();
    ::raise(SIGKILL);
    ::_exit(1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  // Dying by signal shows that the child did not leave through an exit; comparing with SIGKILL
  // then rules out a crash on the way.
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGKILL);
  // The parent shares no memory with the child after the fork, so a 1 here can only come from what
  // Rewarded put on disk.
  auto store = engine::SettingsDatabase::Open(dir);
  EXPECT_EQ(store->GetInt("testcounter"), 1);
}

// --- the 3-2-1 screen ----------------------------------------------------------------------------------------

class NextAdsTest : public PlacementTest {
 protected:
  game::NextAdsScreen* screen = nullptr;
  // The digits and the screen itself are built switched off, so the count starts when a test
  // enables the screen.
  void Make() {
    world.Build("NextAdsScreen", [&](SceneObject* o) {
      screen = o->AddComponent<game::NextAdsScreen>();
      screen->thre = SceneObject::Create("thre", o);
      screen->two = SceneObject::Create("two", o);
      screen->one = SceneObject::Create("one", o);
      screen->zero = SceneObject::Create("zero", o);
      for (SceneObject* d : {screen->thre.get(), screen->two.get(), screen->one.get(), screen->zero.get()})
        d->SetActive(false);
      o->SetActive(false);
    });
  }
  // Joins every digit that is on, so two at once would read "32" and none reads "". One comparison
  // therefore checks both which digit shows and that it shows alone.
  std::string Digit() const {
    std::string on;
    if (screen->thre->activeSelf()) on += "3";
    if (screen->two->activeSelf()) on += "2";
    if (screen->one->activeSelf()) on += "1";
    if (screen->zero->activeSelf()) on += "0";
    return on;
  }
};

TEST_F(NextAdsTest, CountsThreeTwoOneZeroAsksForTheInterstitialOnOneAndClosesAfterFour) {
  StartFacade({"interstitial.fill=never"});  // nothing shows, so nothing pauses the game
  Make();
  const int loads = net().loadRequests(AdFormat::Interstitial);
  screen->sceneObject()->SetActive(true);
  struct Sample {
    double at;
    const char* digit;
    int interstitialAsks;
  };
  // Sampled in the middle of each second, half a second from the changes, so frame rounding cannot
  // alter a result. The request is absent at 1.5 s and present at 2.5 s, and does not repeat at
  // 3.5 s.
  const Sample samples[] = {{0.5, "3", 0}, {1.5, "2", 0}, {2.5, "1", 1}, {3.5, "0", 1}};
  double t = 0.0;
  for (const Sample& s : samples) {
    // The times are absolute, so this steps only the difference: 0.5 s first, then 1 s each time.
    StepSeconds(s.at - t);
    t = s.at;
    SCOPED_TRACE("at " + std::to_string(s.at) + " s");
    EXPECT_EQ(Digit(), s.digit);
    EXPECT_EQ(net().loadRequests(AdFormat::Interstitial) - loads, s.interstitialAsks);
    EXPECT_TRUE(screen->sceneObject()->activeSelf());
  }
  // Reaches 4.5 s, half a second past the close.
  StepSeconds(1.0);
  EXPECT_FALSE(screen->sceneObject()->activeSelf());
  EXPECT_EQ(Digit(), "");
  // Enabled again, it plays again from 3.
  screen->sceneObject()->SetActive(true);
  EXPECT_EQ(Digit(), "3");
}

TEST_F(NextAdsTest, StandsStillOnThreeWhileTheGameIsPaused) {
  Make();
  // This screen counts in scaled time, so a pause freezes it, unlike the facade's countdown
  // overlay.
  world.setTimeScale(0.0f);
  screen->sceneObject()->SetActive(true);
  // More than twice the four-second run, so a screen that ignored the pause would have closed by
  // now.
  StepSeconds(10);
  EXPECT_EQ(Digit(), "3");
  EXPECT_TRUE(screen->sceneObject()->activeSelf());
}

// --- banner placements ------------------------------------------------------------------------------------

TEST_F(PlacementTest, RectanglePanelSwapsTheTopBannerForTheRectangleWhileOpen) {
  StartFacade({});
  ads->ShowBannerTop();
  StepSeconds(0.5);
  // Built switched off so that the top banner is up before the panel opens.
  auto* panel = Placement<game::RectangleAds>("RectanglePanel", false);
  panel->sceneObject()->SetActive(true);
  StepSeconds(0.5);
  // The manager's flags and the views' own visibility are checked separately, since either could
  // change without the other.
  EXPECT_FALSE(manager()._bannerShowing[0]);
  EXPECT_TRUE(manager()._bannerShowing[1]);
  EXPECT_TRUE(manager()._bannerViews[1]->isVisible());
  EXPECT_FALSE(manager()._bannerViews[0]->isVisible());
  panel->sceneObject()->SetActive(false);
  // Both banners are loaded by now, so closing the panel swaps them back with no step in between.
  EXPECT_TRUE(manager()._bannerShowing[0]);
  EXPECT_FALSE(manager()._bannerShowing[1]);
  EXPECT_TRUE(manager()._bannerViews[0]->isVisible());
  EXPECT_FALSE(manager()._bannerViews[1]->isVisible());
}

TEST_F(PlacementTest, EventPlacementRaisesItsEventsAndSimpleBannersOnlyLog) {
  StartFacade({});
  // Starts off so that both listeners are attached before the first enable, which they would
  // otherwise miss.
  auto* placement = Placement<game::AdEventController>("AdEvents", false);
  int enabled = 0, disabled = 0;
  placement->onEnable.AddListener([&] { ++enabled; });
  placement->onDisable.AddListener([&] { ++disabled; });
  placement->sceneObject()->SetActive(true);
  placement->sceneObject()->SetActive(false);
  EXPECT_EQ(enabled, 1);
  EXPECT_EQ(disabled, 1);
  placement->Show_SimpleBanner_Top();
  placement->Hide_SimpleBanner_TopLeft();
  StepSeconds(1);
  // The preload asks for no banners, so the simple calls must leave the total at zero.
  EXPECT_EQ(net().loadRequests(AdFormat::Banner), 0);
  EXPECT_TRUE(world.log().Contains("Show_SimpleBanner_Top"));
  EXPECT_TRUE(world.log().Contains("Hide_SimpleBanner_TopLeft"));
  placement->Show_MrectBanner_BottomLeft();
  // True with no step taken, so the flag is set when the banner is asked for, before its 0.2 s
  // load can finish.
  EXPECT_TRUE(manager()._bannerShowing[1]);
  EXPECT_TRUE(world.log().Contains("Show_MrectBanner_BottomLeft"));
}

}  // namespace adstest
