#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "ads/AdmobManager.h"
#include "ads/AdsController.h"
#include "ads/AdsPrefab.h"
#include "ads/GoogleMobileAdsConsentController.h"
#include "platform/ads_sdk/SimulatedAdNetwork.h"
#include "platform/app/Application.h"
#include "platform/audio/AudioSettings.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/input/InputDevices.h"
#include "test_support/HeadlessWorld.h"

namespace adstest {

using engine::ads::AdFormat;
using engine::ads::SimulatedAdNetwork;

// A headless world with a fresh simulated ad network (its settings the file's plus the test's
// overrides) and nothing left over from another test: no facade, no initialisation, real memory.
class AdsTest : public ::testing::Test {
 protected:
  test::HeadlessWorld world;

  void SetUp() override {
    engine::InputDevices::current().SetScreenSize(1920, 1080);
    world.OpenStore();
    Settings({});
  }
  void TearDown() override {
    net().Reset();
    game::AdmobManager::_isInitialized.reset();
    game::AdsController::Instance.reset();
    game::GoogleMobileAdsConsentController::Showform = nullptr;
    engine::Application::SetSystemMemorySizeOverride(0);
    engine::AudioSettings::Reset();
  }

  static SimulatedAdNetwork& net() { return SimulatedAdNetwork::Instance(); }

  // Network settings for this test over the file's; everything the network knew is forgotten.
  void Settings(std::initializer_list<std::string> overrides) {
    std::string why;
    ASSERT_TRUE(net().SetOverrides(std::vector<std::string>(overrides), why)) << why;
    net().Reset();
    game::AdmobManager::_isInitialized.reset();
    std::error_code ec;
    std::filesystem::remove(world.dataDir() / "ads_consent.json", ec);  // as a fresh install
  }

  // A manager with its consent controller and the given numbers of slots (banner slot 0 the top
  // banner, slot 1 the bottom-left rectangle), built like a scene so Start runs in the next frame.
  game::AdmobManager* MakeManager(int banners = 2, int interstitials = 1, int rewarded = 1, int rewardedInter = 1,
                                  const std::function<void(game::AdmobManager&)>& edit = {}) {
    game::AdmobManager* manager = nullptr;
    world.Build("Ads", [&](engine::SceneObject* root) {
      manager = root->AddComponent<game::AdmobManager>();
      manager->_consentController = root->AddComponent<game::GoogleMobileAdsConsentController>();
      for (int i = 0; i < banners; ++i) {
        game::_bannerAd b;
        b.Android = "own-banner-" + std::to_string(i);
        b._AdPosition = i == 1 ? engine::ads::AdPosition::BottomLeft : engine::ads::AdPosition::Top;
        b.adSize = i == 1 ? game::BannerAdSize::MediumRectangle : game::BannerAdSize::Banner;
        manager->_BannerAdUnit.push_back(b);
      }
      manager->_InterstitialAdUnit.resize(interstitials);
      manager->_RewardedAdUnit.resize(rewarded);
      manager->_RewardedInterstitalAdUnit.resize(rewardedInter);
      if (edit) edit(*manager);
    });
    return manager;
  }

  // The game's ads object as the first scene builds it.
  game::AdsController* MakeFacade() {
    {
      engine::ActivationBatch batch;
      game::BuildAdsController();
    }
    return game::AdsController::Instance.get();
  }

  void StepSeconds(double s) { world.StepSeconds(s); }
  bool StepUntil(const std::function<bool()>& pred, double maxSeconds = 30.0) {
    return world.StepUntil(pred, static_cast<int>(maxSeconds / world.frameTime()) + 1);
  }
};

}  // namespace adstest
