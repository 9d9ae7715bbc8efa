#pragma once

#include "platform/scene/SceneManager.h"

namespace game {

// The ads test scene ("furrow play --scene ads", scenario {"load": "ads"}): one button per
// operation of the ads facade, named after it (with "OrFailed" for the forms that also take a
// failure callback, and the slot for the indexed ones: "HideBanner_Admob1"), a "RewardedCoins"
// button whose Rewarded component asks for Rewardedshow("coins"), a RewardedCounter of 3 with
// its own "CounterRewardedAd" button, a NextAdsScreen panel ("ShowNextAdsScreen"), a panel with
// RectangleAds and AdEventController ("ToggleRectanglePanel"), and labels for the facade's state
// ("AdsState"), the coin balance ("CoinBalance") and the callbacks run ("CallbackCount").
// Builds the ads service too when no facade lives yet.
constexpr int kAdsTestScene = 200;
inline constexpr const char* kAdsCounterKey = "adstestcounter";  // the counter's store key

void RegisterAdsTestScene(engine::SceneManager& scenes);
void BuildAdsTestScene();

}  // namespace game
